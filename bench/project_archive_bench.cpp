// Project files: saving and opening 100 extrudes with their sketches, against same-process
// baselines (writing the same bytes with a plain stream; the recompute an open runs), and the
// peak memory of writing and reading a 120 MB "scans/" entry through the zip adapter (run that
// one alone: --benchmark_filter=ScanEntry, it reports the growth of the peak resident size); the
// document text of a plate of 100 and of 400 cut features, and opening the first beside reading
// its archive and parsing its text bare.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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
                  record("add_rectangle",
                         {{"sketch", sketch}, {"x1", x}, {"y1", 0.0}, {"x2", x + 20}, {"y2", 10.0}}),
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

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// The CPU time of the calling thread so far, in milliseconds: the work on the path the caller
/// waits for, which a loaded machine stretches in wall time but not here.
double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

/// One body of 100 features: a plate, then through cuts and bosses joined to it in turn on a grid,
/// each from a sketch of its own.
constexpr int kBodyFeatures = 100;

struct LongHistory {
    CommandRegistry registry = registerCoreCommands();
    Document document;
    CommandStack stack{document, registry};
    double buildMs = 0;

    LongHistory()
    {
        const auto start = std::chrono::steady_clock::now();
        const double side = 200.0;
        mustRun(stack, record("create_sketch", {{"plane", std::string("XY")}}));
        mustRun(
            stack,
            record(
                "add_rectangle",
                {{"sketch", std::string("Sketch1")}, {"x1", 0.0}, {"y1", 0.0}, {"x2", side}, {"y2", side}}));
        mustRun(stack, record("extrude", {{"sketch", std::string("Sketch1")}, {"distance", 10.0}}));
        for (int i = 1; i < kBodyFeatures; ++i) {
            const std::string sketch = "Sketch" + std::to_string(i + 1);
            const double x = 10.0 + 20.0 * (i % 10);
            const double y = 10.0 + 20.0 * (i / 10);
            mustRun(stack, record("create_sketch", {{"plane", std::string("XY")}}));
            if (i % 2 == 1) {
                mustRun(
                    stack,
                    record("add_rectangle",
                           {{"sketch", sketch}, {"x1", x - 4}, {"y1", y - 3}, {"x2", x + 4}, {"y2", y + 3}}));
                mustRun(stack, record("extrude", {{"sketch", sketch},
                                                  {"distance", 30.0},
                                                  {"extent", std::string("symmetric")},
                                                  {"operation", std::string("cut")},
                                                  {"target", std::string("Body1")}}));
            } else {
                mustRun(stack,
                        record("add_circle", {{"sketch", sketch}, {"cx", x}, {"cy", y}, {"radius", 5.0}}));
                mustRun(stack, record("extrude", {{"sketch", sketch},
                                                  {"distance", 20.0},
                                                  {"operation", std::string("join")},
                                                  {"target", std::string("Body1")}}));
            }
        }
        buildMs = msSince(start);
    }
};

LongHistory& longHistory()
{
    static LongHistory built;
    return built;
}

/// A copy of the project file without its kept built results: the file as a build that keeps
/// none writes it. False when the file cannot be read or written.
bool copyWithoutBuiltResults(const fs::path& from, const fs::path& to, int& kept)
{
    ZipReader::Opened opened = ZipReader::open(from);
    if (opened.reader == nullptr) return false;
    std::vector<std::pair<std::string, std::string>> entries;
    kept = 0;
    for (const std::string& name : opened.reader->names()) {
        if (name.starts_with("built/")) {
            kept += name.ends_with(".brep") ? 1 : 0;
            continue;
        }
        Result<std::string> bytes = opened.reader->read(name);
        if (!bytes.ok()) return false;
        entries.emplace_back(name, std::move(bytes).value());
    }
    ZipWriter writer;
    for (const auto& [name, bytes] : entries) {
        if (!writer.add(name, bytes, 6)) return false;
    }
    const std::optional<std::string> archive = writer.finish();
    if (!archive) return false;
    std::ofstream(to, std::ios::binary) << *archive;
    return true;
}

// Saving and opening one body of 100 features, beside what opening cost when it checked each
// boolean result before going on (the recompute of the opened document: each feature built with
// its boolean, merging and check in turn) and beside building the same history through the
// commands that made it (measured once, when the model is made). The open takes the body's kept
// built result when the save could keep it ("kept_bodies"); the baseline opens the same file
// without it, rebuilding the body ("open_rebuilding_ms"), in the same runs. Counters are
// milliseconds per run and the ratios; the thread CPU figures are the work of the thread that
// waits for the result, which machine load leaves alone.
void BM_OpenBodyOf100Features(benchmark::State& state)
{
    const fs::path file = benchFolder() / "long.ksd";
    const fs::path rebuilding = benchFolder() / "long-rebuilding.ksd";
    LongHistory& history = longHistory();
    double saveMs = 0;
    double openMs = 0;
    double openCpuMs = 0;
    double rebuildingMs = 0;
    double rebuildingCpuMs = 0;
    int kept = 0;
    std::unique_ptr<Document> opened;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const Result<void> saved = saveProject(history.document, file, "bench");
        saveMs += msSince(start);
        if (!saved.ok() || !copyWithoutBuiltResults(file, rebuilding, kept)) {
            state.SkipWithError(saved.ok() ? "could not copy the file" : saved.error().c_str());
            return;
        }
        start = std::chrono::steady_clock::now();
        double cpuStart = threadCpuMs();
        Result<std::unique_ptr<Document>> loaded = loadProject(file);
        openCpuMs += threadCpuMs() - cpuStart;
        openMs += msSince(start);
        start = std::chrono::steady_clock::now();
        cpuStart = threadCpuMs();
        Result<std::unique_ptr<Document>> rebuilt = loadProject(rebuilding);
        rebuildingCpuMs += threadCpuMs() - cpuStart;
        rebuildingMs += msSince(start);
        if (!loaded.ok() || !rebuilt.ok()) {
            state.SkipWithError(loaded.ok() ? rebuilt.error().c_str() : loaded.error().c_str());
            return;
        }
        opened = std::move(loaded).value();
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCpuMs();
    opened->recomputeAll();
    const double rebuildCpuMs = threadCpuMs() - cpuStart;
    const double rebuildMs = msSince(start);
    const double runs = static_cast<double>(state.iterations());
    state.counters["save_ms"] = saveMs / runs;
    state.counters["open_ms"] = openMs / runs;
    state.counters["rebuild_all_ms"] = rebuildMs;
    state.counters["open_thread_cpu_ms"] = openCpuMs / runs;
    state.counters["rebuild_all_thread_cpu_ms"] = rebuildCpuMs;
    state.counters["open_per_rebuild_all_thread_cpu"] = openCpuMs / runs / rebuildCpuMs;
    state.counters["commands_ms"] = history.buildMs;
    state.counters["open_per_rebuild_all"] = openMs / runs / rebuildMs;
    state.counters["open_per_commands"] = openMs / runs / history.buildMs;
    state.counters["kept_bodies"] = kept;
    state.counters["open_rebuilding_ms"] = rebuildingMs / runs;
    state.counters["open_per_open_rebuilding"] = openMs / rebuildingMs;
    state.counters["open_per_open_rebuilding_thread_cpu"] = openCpuMs / rebuildingCpuMs;
}
BENCHMARK(BM_OpenBodyOf100Features)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A plate cut by `features - 1` rectangular pockets through it, each from a sketch of its own,
/// on a grid of 20 columns: the text a save writes grows with the features.
struct CutPlate {
    CommandRegistry registry = registerCoreCommands();
    Document document;
    CommandStack stack{document, registry};
    int features = 0;

    void grow(int to)
    {
        if (features == 0) {
            mustRun(stack, record("create_sketch", {{"plane", std::string("XY")}}));
            mustRun(stack, record("add_rectangle", {{"sketch", std::string("Sketch1")},
                                                    {"x1", 0.0},
                                                    {"y1", 0.0},
                                                    {"x2", 400.0},
                                                    {"y2", 400.0}}));
            mustRun(stack, record("extrude", {{"sketch", std::string("Sketch1")}, {"distance", 10.0}}));
            features = 1;
        }
        for (; features < to; ++features) {
            const std::string sketch = "Sketch" + std::to_string(features + 1);
            const double x = 10.0 + 20.0 * (features % 20);
            const double y = 10.0 + 20.0 * (features / 20);
            mustRun(stack, record("create_sketch", {{"plane", std::string("XY")}}));
            mustRun(stack,
                    record("add_rectangle",
                           {{"sketch", sketch}, {"x1", x - 4}, {"y1", y - 3}, {"x2", x + 4}, {"y2", y + 3}}));
            mustRun(stack, record("extrude", {{"sketch", sketch},
                                              {"distance", 30.0},
                                              {"extent", std::string("symmetric")},
                                              {"operation", std::string("cut")},
                                              {"target", std::string("Body1")}}));
        }
    }
};

/// "document.json" of the plate after 100 features and after 400 (the same document grown), and
/// the opening of the 100-feature file (kept body taken) beside the bare reading of its archive
/// and parsing of its document text in the same run. A text that grows with the features is at
/// most four times larger at 400 (plus the plate's fixed part): "text_400_per_100". Opening the
/// 400-feature file beside the 100-feature one, in turn: an open that grows with the features
/// takes about four times as long, one that grows with their square sixteen: "open_400_per_100".
/// The heap each opened document holds likewise: "held_400_per_100".
void BM_DocumentTextOfCutPlate(benchmark::State& state)
{
    static CutPlate plate;
    static double bytes100 = 0;
    static double bytes400 = 0;
    const fs::path file = benchFolder() / "cut-plate.ksd";
    const fs::path file400 = benchFolder() / "cut-plate-400.ksd";
    if (bytes100 == 0) {
        plate.grow(100);
        bytes100 = static_cast<double>(documentToJsonText(plate.document).size());
        if (!saveProject(plate.document, file, "bench").ok()) {
            state.SkipWithError("could not save the plate");
            return;
        }
        plate.grow(400);
        bytes400 = static_cast<double>(documentToJsonText(plate.document).size());
        if (!saveProject(plate.document, file400, "bench").ok()) {
            state.SkipWithError("could not save the plate");
            return;
        }
    }
    double openMs = 0;
    double bareMs = 0;
    double open400Ms = 0;
    // The heap an opened document holds while it is open, in bytes.
    double held100 = 0;
    double held400 = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = mallinfo2().uordblks;
        auto start = std::chrono::steady_clock::now();
        Result<std::unique_ptr<Document>> loaded = loadProject(file);
        openMs += msSince(start);
        held100 = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore);
        if (!loaded.ok()) {
            state.SkipWithError(loaded.error().c_str());
            return;
        }
        start = std::chrono::steady_clock::now();
        ZipReader::Opened opened = ZipReader::open(file);
        for (const std::string& name : opened.reader->names()) {
            Result<std::string> bytes = opened.reader->read(name);
            if (name == "document.json") benchmark::DoNotOptimize(Json::parse(bytes.value()));
        }
        bareMs += msSince(start);
        const std::size_t heapBefore400 = mallinfo2().uordblks;
        start = std::chrono::steady_clock::now();
        Result<std::unique_ptr<Document>> loaded400 = loadProject(file400);
        open400Ms += msSince(start);
        held400 = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(heapBefore400);
        if (!loaded400.ok()) {
            state.SkipWithError(loaded400.error().c_str());
            return;
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["text_100_bytes"] = bytes100;
    state.counters["text_400_bytes"] = bytes400;
    state.counters["text_400_per_100"] = bytes400 / bytes100;
    state.counters["file_100_bytes"] = static_cast<double>(fs::file_size(file));
    state.counters["open_100_ms"] = openMs / runs;
    state.counters["bare_read_and_parse_ms"] = bareMs / runs;
    state.counters["open_per_bare_read"] = openMs / bareMs;
    state.counters["open_400_ms"] = open400Ms / runs;
    state.counters["open_400_per_100"] = open400Ms / openMs;
    state.counters["held_100_mb"] = held100 / (1 << 20);
    state.counters["held_400_mb"] = held400 / (1 << 20);
    state.counters["held_400_per_100"] = held400 / held100;
}
BENCHMARK(BM_DocumentTextOfCutPlate)->Unit(benchmark::kMillisecond)->Iterations(5);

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
            std::ofstream(file, std::ios::binary)
                .write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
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
