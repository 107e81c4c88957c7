// Tool libraries from files: listing and loading 50 library files of 200 tools each, and importing
// an export of 2,000 entries, each against the bare parse of the same bytes by the JSON library
// and by the bounded reader, in the same process.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/json_text.h"
#include "core/cam/tool_library.h"

namespace {

namespace fs = std::filesystem;
using namespace cad::cam;

constexpr int kFiles = 50;
constexpr int kToolsPerFile = 200;
constexpr int kExportEntries = 2000;

Tool sampleTool(int file, int index)
{
    Tool tool;
    tool.id = "tool-" + std::to_string(file) + "-" + std::to_string(index);
    tool.type = static_cast<ToolType>(index % 16);
    tool.description = "Cutter " + std::to_string(index) + " Ø" + std::to_string(index % 20 + 1) + " mm";
    tool.vendor = "Acme";
    tool.productId = "AC-" + std::to_string(index);
    tool.diameter = 1.0 + index % 20 * 0.5;
    tool.cornerRadius = index % 3 * 0.25;
    tool.flutes = 2 + index % 3;
    tool.fluteLength = 3.0 * tool.diameter;
    tool.overallLength = 50.0 + index % 30;
    tool.number = index + 1;
    tool.lengthOffset = index + 1;
    tool.diameterOffset = index + 1;
    for (int p = 0; p < 2; ++p) {
        ToolPreset preset;
        preset.name = p == 0 ? "Aluminium" : "Steel";
        preset.rpm = 8000.0 + 500 * p + index;
        preset.chipLoad = 0.02 + 0.001 * p;
        preset.feed = 900.5 + index;
        preset.plungeFeed = 300;
        preset.stepover = 0.4 * tool.diameter;
        preset.stepdown = tool.diameter;
        preset.coolant = p == 0 ? Coolant::Mist : Coolant::Flood;
        tool.presets.push_back(preset);
    }
    return tool;
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// An export entry as the outside program writes it, in inches for every other tool.
std::string exportEntry(int index)
{
    const bool inches = index % 2 == 0;
    return R"({"guid":"g-)" + std::to_string(index) + R"(","type":")" +
           (index % 7 == 0   ? "chamfer mill"
            : index % 5 == 0 ? "drill"
                             : "flat end mill") +
           R"(","description":"Tool )" + std::to_string(index) + R"(","vendor":"Acme","product-id":"P)" +
           std::to_string(index) + R"(","unit":")" + (inches ? "inches" : "millimeters") +
           R"(","geometry":{"DC":0.25,"NOF":3,"LCF":0.75,"OAL":2.5,"SIG":118,"TA":45,"RE":0.01},)" +
           R"("post-process":{"number":)" + std::to_string(index + 1) +
           R"(,"length-offset":1,"diameter-offset":1,"manual-tool-change":false},)" +
           R"("start-values":{"presets":[{"name":"Aluminium","v_c":500,"n":8000,"f_z":0.002,"v_f":48,)" +
           R"("v_f_plunge":10,"use-stepover":true,"stepover":0.1,"tool-coolant":"flood"},)" +
           R"({"name":"Steel","v_c":200,"n":3000,"f_z":0.001,"v_f":12,"tool-coolant":"mist"}]}})";
}

/// A folder of 50 library files and one export, made once and removed at exit.
struct Fixture {
    fs::path folder;
    fs::path exportFile;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "kcad-bench-tools-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder");
        }
        folder = pattern;
        fs::create_directory(folder / "tools");
        for (int f = 0; f < kFiles; ++f) {
            ToolLibrary library;
            library.name = "Library " + std::to_string(f);
            for (int t = 0; t < kToolsPerFile; ++t) {
                library.tools.push_back(sampleTool(f, t));
            }
            library.holders = {{"h1", "ER16", 40, {{20, 32, 40}, {15, 40, 40}}}};
            const auto saved =
                saveToolLibrary(library, (folder / "tools" / ("lib" + std::to_string(f) + ".json")).string());
            if (!saved.ok()) {
                throw std::runtime_error(saved.error());
            }
        }
        std::string text = "{\"data\":[";
        for (int i = 0; i < kExportEntries; ++i) {
            text += (i == 0 ? "" : ",") + exportEntry(i);
        }
        text += "]}";
        exportFile = folder / "export.json";
        std::ofstream(exportFile, std::ios::binary) << text;
    }
    ~Fixture()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const Fixture& fixture()
{
    static const Fixture made;
    return made;
}

std::vector<std::string> libraryFiles()
{
    return listToolLibraryFiles((fixture().folder / "tools").string());
}

// The baselines: the same files read and parsed, by the JSON library and by the bounded reader.
void BM_BareLibraryParse(benchmark::State& state)
{
    const std::vector<std::string> files = libraryFiles();
    for (auto _ : state) {
        for (const std::string& file : files) {
            benchmark::DoNotOptimize(cad::Json::parse(readAll(file)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles * kToolsPerFile);
}

void BM_BoundedLibraryParse(benchmark::State& state)
{
    const std::vector<std::string> files = libraryFiles();
    for (auto _ : state) {
        for (const std::string& file : files) {
            benchmark::DoNotOptimize(cad::parseJsonText(readAll(file)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles * kToolsPerFile);
}

// What the libraries do: list the folder and load every file into tool records.
void BM_ListAndLoadLibraries(benchmark::State& state)
{
    const std::string folder = (fixture().folder / "tools").string();
    for (auto _ : state) {
        std::size_t tools = 0;
        for (const std::string& file : listToolLibraryFiles(folder)) {
            const cad::Result<ToolLibrary> library = loadToolLibrary(file);
            if (!library.ok()) {
                state.SkipWithError(library.error().c_str());
                return;
            }
            tools += library->tools.size();
        }
        benchmark::DoNotOptimize(tools);
    }
    state.SetItemsProcessed(state.iterations() * kFiles * kToolsPerFile);
}

void BM_BareExportParse(benchmark::State& state)
{
    const fs::path file = fixture().exportFile;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::Json::parse(readAll(file)));
    }
    state.SetItemsProcessed(state.iterations() * kExportEntries);
}

void BM_BoundedExportParse(benchmark::State& state)
{
    const fs::path file = fixture().exportFile;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::parseJsonText(readAll(file)));
    }
    state.SetItemsProcessed(state.iterations() * kExportEntries);
}

void BM_ImportExport(benchmark::State& state)
{
    const std::string file = fixture().exportFile.string();
    for (auto _ : state) {
        const cad::Result<ToolLibrary> library = loadToolLibrary(file);
        if (!library.ok() || library->tools.size() != static_cast<std::size_t>(kExportEntries)) {
            state.SkipWithError("the export did not import");
            return;
        }
        benchmark::DoNotOptimize(library->tools.data());
    }
    state.SetItemsProcessed(state.iterations() * kExportEntries);
}

}  // namespace

BENCHMARK(BM_BareLibraryParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundedLibraryParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAndLoadLibraries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareExportParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoundedExportParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportExport)->Unit(benchmark::kMillisecond);
