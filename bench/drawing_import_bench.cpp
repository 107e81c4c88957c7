// Drawing import: the DXF reader on 100,000 LINE entities (a 5 MB file) against python3-ezdxf's
// readfile of the same file in the same run, and import_drawing of 25,000 closed squares (100,000
// lines joined by 100,000 coincidents) through the command stack with its undo and redo, against
// reading the same file alone.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "core/exchange/drawing_reader.h"
#include "core/exchange/drawing_to_sketch.h"
#include "core/exchange/dxf_reader.h"

namespace {

namespace fs = std::filesystem;

/// A folder of the benchmark's own with the two drawings, removed at exit.
struct Drawings {
    Drawings()
    {
        std::string pattern = (fs::temp_directory_path() / "kcad-drawing-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        lines = (folder / "lines.dxf").string();
        squares = (folder / "squares.dxf").string();
        write(lines, linesBody());
        write(squares, squaresBody());
    }
    ~Drawings()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    static std::string number(double value)
    {
        char buffer[32];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        return std::string(buffer, end);
    }

    /// 100,000 LINE entities on a 300-wide grid, as a DXF R12 writer gives them.
    static std::string linesBody()
    {
        std::string body;
        for (int i = 0; i < 100000; ++i) {
            const double x = i % 300;
            const double y = i / 300;
            body += "  0\nLINE\n  8\n0\n 10\n" + number(x) + "\n 20\n" + number(y) + "\n 30\n0.0\n 11\n" +
                    number(x + 0.5) + "\n 21\n" + number(y + 0.25) + "\n 31\n0.0\n";
        }
        return body;
    }

    /// 25,000 closed 1 mm squares, 2 mm apart on a 200-wide grid.
    static std::string squaresBody()
    {
        std::string body;
        for (int i = 0; i < 25000; ++i) {
            const double x = 2.0 * (i % 200);
            const double y = 2.0 * (i / 200);
            body += "  0\nLWPOLYLINE\n  8\n0\n 90\n4\n 70\n1\n";
            for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}}) {
                body += " 10\n" + number(x + dx) + "\n 20\n" + number(y + dy) + "\n";
            }
        }
        return body;
    }

    static void write(const std::string& path, const std::string& entities)
    {
        std::ofstream(path, std::ios::binary)
            << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$INSUNITS\n 70\n4\n  0\nENDSEC\n"
            << "  0\nSECTION\n  2\nENTITIES\n"
            << entities << "  0\nENDSEC\n  0\nEOF\n";
    }

    fs::path folder;
    std::string lines;
    std::string squares;
};

const Drawings& drawings()
{
    static const Drawings files;
    return files;
}

void BM_ReadDxf100kLines(benchmark::State& state)
{
    const std::string& path = drawings().lines;  // the files are written before the clock starts
    for (auto _ : state) {
        cad::Result<cad::ImportedDrawing> drawing = cad::readDxfDrawing(path);
        if (!drawing.ok() || drawing->curves.size() != 100000) {
            state.SkipWithError("the DXF reader failed");
            return;
        }
        benchmark::DoNotOptimize(drawing);
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
}
BENCHMARK(BM_ReadDxf100kLines)->Unit(benchmark::kMillisecond);

/// Baseline: python3-ezdxf's readfile of the same file, timed inside Python (start-up excluded).
void BM_EzdxfReadfile100kLines(benchmark::State& state)
{
    const std::string command =
        "/usr/bin/python3 -W ignore -c \"import sys, time, ezdxf; t = time.perf_counter(); "
        "d = ezdxf.readfile(sys.argv[1]); print(time.perf_counter() - t, "
        "len(d.modelspace()))\" " +
        drawings().lines;
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        double seconds = -1.0;
        long entities = 0;
        if (pipe == nullptr || std::fscanf(pipe, "%lf %ld", &seconds, &entities) != 2 || entities != 100000) {
            if (pipe != nullptr) ::pclose(pipe);
            state.SkipWithError("python3-ezdxf could not read the file");
            return;
        }
        ::pclose(pipe);
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_EzdxfReadfile100kLines)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

cad::CommandRecord importSquares()
{
    return cad::bench::record("import_drawing", {{"sketch", "Sketch1"}, {"path", drawings().squares}});
}

/// Baseline: reading the squares' file alone.
void BM_ReadSquares(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(cad::readDrawingFile(drawings().squares));
}
BENCHMARK(BM_ReadSquares)->Unit(benchmark::kMillisecond);

/// The conversion step alone: the squares' curves into entities and constraints.
void BM_DrawingToSketch25kSquares(benchmark::State& state)
{
    const cad::Result<cad::ImportedDrawing> drawing = cad::readDrawingFile(drawings().squares);
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::drawingToSketch(*drawing, {}, {}, {}));
    }
}
BENCHMARK(BM_DrawingToSketch25kSquares)->Unit(benchmark::kMillisecond);

void BM_ImportDrawing25kSquares(benchmark::State& state)
{
    (void)drawings();
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<cad::bench::SketchSession>(std::vector<cad::sketch::Entity>{});
        state.ResumeTiming();
        cad::bench::mustRun(session->stack, importSquares());
        state.PauseTiming();
        const auto* sketch = session->document.findAs<cad::SketchObject>("Sketch1");
        state.counters["lines"] = static_cast<double>(sketch->entities().size());
        state.counters["coincidents"] = static_cast<double>(sketch->constraints().size());
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportDrawing25kSquares)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_UndoImportDrawing25kSquares(benchmark::State& state)
{
    cad::bench::SketchSession session({});
    cad::bench::mustRun(session.stack, importSquares());
    for (auto _ : state) {
        (void)session.stack.undo();
        state.PauseTiming();
        (void)session.stack.redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoImportDrawing25kSquares)->Unit(benchmark::kMillisecond);

void BM_RedoImportDrawing25kSquares(benchmark::State& state)
{
    cad::bench::SketchSession session({});
    cad::bench::mustRun(session.stack, importSquares());
    for (auto _ : state) {
        state.PauseTiming();
        (void)session.stack.undo();
        state.ResumeTiming();
        (void)session.stack.redo();
    }
}
BENCHMARK(BM_RedoImportDrawing25kSquares)->Unit(benchmark::kMillisecond);

}  // namespace
