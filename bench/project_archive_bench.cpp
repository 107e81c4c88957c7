// Project files: saving and opening 100 extrudes with their sketches, against same-process
// baselines (writing the same bytes with a plain stream; the recompute an open runs), and the
// peak memory of writing and reading a 120 MB "scans/" entry through the zip adapter (run that
// one alone: --benchmark_filter=ScanEntry, it reports the growth of the peak resident size).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/project/project_archive.h"
#include "core/project/zip_archive.h"

namespace {

using namespace cad;
using namespace cad::bench;
namespace fs = std::filesystem;

constexpr int kExtrudes = 100;

const fs::path& benchFolder()
{
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("kcad-bench-project-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

struct Model {
    CommandRegistry registry = registerCoreCommands();
    Document document;
    CommandStack stack{document, registry};

    Model()
    {
        for (int i = 0; i < kExtrudes; ++i) {
            const std::string sketch = "Sketch" + std::to_string(i + 1);
            const double x = 30.0 * i;
            for (const CommandRecord& command :
                 {record("create_sketch", {{"plane", std::string("XY")}}),
                  record("add_rectangle", {{"sketch", sketch}, {"x1", x}, {"y1", 0.0}, {"x2", x + 20}, {"y2", 10.0}}),
                  record("extrude", {{"sketch", sketch}, {"distance", 5.0 + i % 7}})}) {
                const CommandResult result = stack.run(command);
                if (!result.ok) throw std::runtime_error(command.toText() + ": " + result.message);
            }
        }
    }
};

Model& model()
{
    static Model built;
    return built;
}

void BM_Save100Extrudes(benchmark::State& state)
{
    const fs::path file = benchFolder() / "save.ksd";
    for (auto _ : state) {
        const Result<void> saved = saveProject(model().document, file, "bench");
        if (!saved.ok()) state.SkipWithError(saved.error().c_str());
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(file));
}
BENCHMARK(BM_Save100Extrudes)->Unit(benchmark::kMillisecond);

void BM_Baseline_WriteSameBytesPlainly(benchmark::State& state)
{
    const fs::path file = benchFolder() / "base.ksd";
    (void)saveProject(model().document, file, "bench");
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        std::ofstream out(benchFolder() / "plain.bin", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}
BENCHMARK(BM_Baseline_WriteSameBytesPlainly)->Unit(benchmark::kMillisecond);

void BM_DocumentJsonText100Extrudes(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(documentToJsonText(model().document));
}
BENCHMARK(BM_DocumentJsonText100Extrudes)->Unit(benchmark::kMillisecond);

void BM_Open100Extrudes(benchmark::State& state)
{
    const fs::path file = benchFolder() / "open.ksd";
    (void)saveProject(model().document, file, "bench");
    for (auto _ : state) {
        Result<std::unique_ptr<Document>> loaded = loadProject(file);
        if (!loaded.ok()) state.SkipWithError(loaded.error().c_str());
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_Open100Extrudes)->Unit(benchmark::kMillisecond);

// The recompute an open ends with: open time less this is the reading itself.
void BM_Baseline_RecomputeOf100Extrudes(benchmark::State& state)
{
    const fs::path file = benchFolder() / "recompute.ksd";
    (void)saveProject(model().document, file, "bench");
    Result<std::unique_ptr<Document>> loaded = loadProject(file);
    for (auto _ : state) loaded.value()->recomputeAll();
}
BENCHMARK(BM_Baseline_RecomputeOf100Extrudes)->Unit(benchmark::kMillisecond);

long peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ScanEntry120MB_PeakMemory(benchmark::State& state)
{
    constexpr std::size_t kSize = std::size_t{120} << 20;
    const fs::path file = benchFolder() / "scan.ksd";
    double writeRatio = 0;
    double readRatio = 0;
    for (auto _ : state) {
        std::string blob(kSize, '\0');
        std::mt19937 random(7);
        // Mesh-like data: float coordinates that deflate compresses a little.
        for (std::size_t i = 0; i + 4 <= blob.size(); i += 4) {
            const float value = static_cast<float>(random() % 100000) * 0.01f;
            std::memcpy(blob.data() + i, &value, 4);
        }
        const long start = peakKilobytes();
        {
            ZipWriter writer;
            writer.add("manifest.json", "{}", 6);
            addArchiveEntry(writer, "scans/Scan1.mesh", blob);
            std::optional<std::string> bytes = writer.finish();
            std::ofstream(file, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        }
        const long afterWrite = peakKilobytes();
        blob = std::string();
        {
            ZipReader::Opened opened = ZipReader::open(file);
            Result<std::string> read = opened.reader->read("scans/Scan1.mesh");
            benchmark::DoNotOptimize(read);
        }
        const long afterRead = peakKilobytes();
        // The blob itself was resident before `start`; the growth is what the archive added.
        writeRatio = static_cast<double>(afterWrite - start) * 1024.0 / kSize + 1.0;
        readRatio = static_cast<double>(afterRead) * 1024.0 / kSize;
    }
    state.counters["write_peak_x_size"] = writeRatio;
    state.counters["process_peak_x_size_after_read"] = readRatio;
}
BENCHMARK(BM_ScanEntry120MB_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
