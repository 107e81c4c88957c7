// The G-code writer and reader against baselines in the same process: a 1,000,000-move toolpath
// (lines, arcs, rapids) posted through the LinuxCNC post beside printing its coordinates alone;
// the 1,000,000-line program read back beside LinuxCNC's own interpreter (rs274, when installed)
// reading the same file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "core/cam/gcode_reader.h"
#include "core/cam/gcode_writer.h"

namespace {

using namespace cad::cam;

constexpr int kMoves = 1000000;

/// A million moves zig-zagging over a 300 x 200 mm area: feeds, every fourth an arc, a rapid
/// every hundred.
const OperationOutput& bigOperation()
{
    static const OperationOutput output = [] {
        OperationOutput out;
        out.name = "Pocket1";
        out.tool.id = "t1";
        out.tool.number = 1;
        out.tool.diameter = 6;
        out.tool.description = "6 mm flat";
        out.rpm = 8000;
        out.clearance = 15;
        out.toolpath.reserve(kMoves);
        double x = 0.0;
        double y = 0.0;
        for (int i = 0; i < kMoves; ++i) {
            Move move;
            const double nx = std::fmod(i * 0.37, 300.0);
            const double ny = std::fmod(i * 0.011, 200.0);
            move.x = nx;
            move.y = ny;
            move.z = -1.0 - (i % 7) * 0.125;
            move.feed = 800;
            if (i % 100 == 0) {
                move.kind = MoveKind::Rapid;
                move.feed = 0;
                move.z = 5;
            } else if (i % 4 == 0) {
                move.kind = MoveKind::CounterClockwiseArc;
                move.cx = (x + nx) / 2.0 + 0.5 * (ny - y);
                move.cy = (y + ny) / 2.0 - 0.5 * (nx - x);
            }
            x = nx;
            y = ny;
            out.toolpath.push_back(move);
        }
        return out;
    }();
    return output;
}

Machine bigMachine()
{
    const std::vector<Machine> machines = builtInMachines();
    return *findMachine(machines, "generic-linuxcnc-mill");
}

Post linuxCncPost()
{
    const std::vector<Post> posts = builtInPosts();
    return *findPost(posts, "linuxcnc-mill");
}

const std::string& bigProgram()
{
    static const std::string program = [] {
        const cad::Result<PostResult> posted =
            writeProgram({bigOperation()}, bigMachine(), linuxCncPost(), PostOptions{});
        if (!posted.ok()) {
            throw std::runtime_error(posted.error());
        }
        return posted->code;
    }();
    return program;
}

void BM_WriteProgram(benchmark::State& state)
{
    const std::vector<OperationOutput> outputs = {bigOperation()};
    const Machine machine = bigMachine();
    const Post post = linuxCncPost();
    for (auto _ : state) {
        const cad::Result<PostResult> posted = writeProgram(outputs, machine, post, PostOptions{});
        benchmark::DoNotOptimize(posted.ok() ? posted->code.size() : 0);
    }
    state.counters["moves"] = kMoves;
}
BENCHMARK(BM_WriteProgram)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Baseline: every end point's three coordinates printed with snprintf into one text.
void BM_PrintCoordinatesOnly(benchmark::State& state)
{
    const OperationOutput& output = bigOperation();
    for (auto _ : state) {
        std::string text;
        char buffer[96];
        for (const ToolpathStep& step : output.toolpath) {
            const Move& move = std::get<Move>(step);
            const int n = std::snprintf(buffer, sizeof buffer, "X%.3f Y%.3f Z%.3f\n", move.x, move.y, move.z);
            text.append(buffer, static_cast<std::size_t>(n));
        }
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_PrintCoordinatesOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadGcode(benchmark::State& state)
{
    const std::string& program = bigProgram();
    std::size_t lines = 0;
    for (const char c : program) {
        lines += c == '\n' ? 1 : 0;
    }
    for (auto _ : state) {
        const GcodeReading reading = readGcode(program);
        benchmark::DoNotOptimize(reading.blocks.size());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_ReadGcode)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Baseline: LinuxCNC's interpreter reading the same program from a file (skipped without it).
void BM_Rs274ReadsTheSameProgram(benchmark::State& state)
{
    if (!std::filesystem::exists("/usr/bin/rs274")) {
        state.SkipWithError("rs274 (Debian linuxcnc-uspace) is not installed");
        for (auto _ : state) {
        }
        return;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kcad_gcode_bench";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "tool.tbl") << "T1 P1 D6 Z0 ;\n";
    std::ofstream(folder / "in.ngc", std::ios::binary) << bigProgram();
    const std::string command =
        "cd '" + folder.string() +
        "' && LC_ALL=C /usr/bin/rs274 -t tool.tbl -g in.ngc out.txt < /dev/null > /dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("rs274 failed on the program");
            break;
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Rs274ReadsTheSameProgram)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
