// Footprints: place_footprint of a 500-entity footprint (with 499 constraints) into a sketch of
// 5,000 lines through the command stack, library read included, and its undo and redo; listing and
// finding over a library of 2,000 files. Baselines in the same process: the placed constraints
// each made against the whole entity list, as a plain reading of the placement would, and the
// 2,000 files' bytes read without parsing them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_support.h"
#include "core/document/regular_file.h"
#include "core/project/footprint_library.h"
#include "core/sketch/footprint.h"

namespace {

namespace fs = std::filesystem;
using namespace cad::sketch;

/// A data folder of the benchmark's own, set as KESTRAVACAD_DATA_DIR and removed at exit.
struct DataFolder {
    DataFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kcad-footprint-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        ::setenv("KESTRAVACAD_DATA_DIR", path.c_str(), 1);
    }
    ~DataFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

const DataFolder& dataFolder()
{
    static const DataFolder folder;
    return folder;
}

Constraint made(ConstraintKind kind, std::vector<Reference> refs, std::optional<double> value,
                const std::vector<Entity>& entities, std::string id)
{
    Constraint c = *makeConstraint(kind, std::move(refs), value, entities);
    c.id = std::move(id);
    return c;
}

/// 250 horizontal lines and 250 circles, each circle 4 from the next.
Footprint bigFootprint()
{
    Footprint footprint{"Board", "", {}, {}};
    for (int i = 0; i < 250; ++i) {
        footprint.entities.push_back({"Line" + std::to_string(i + 1), Line{{0, 2.0 * i}, {5, 2.0 * i}}});
        footprint.entities.push_back({"Circle" + std::to_string(i + 1), Circle{{4.0 * i, -5}, 1}});
    }
    for (int i = 0; i < 250; ++i) {
        footprint.constraints.push_back(made(ConstraintKind::Horizontal,
                                             {{"Line" + std::to_string(i + 1), ""}}, std::nullopt,
                                             footprint.entities, "Horizontal" + std::to_string(i + 1)));
    }
    for (int i = 1; i < 250; ++i) {
        footprint.constraints.push_back(
            made(ConstraintKind::Distance,
                 {{"Circle" + std::to_string(i), "center"}, {"Circle" + std::to_string(i + 1), "center"}},
                 4.0, footprint.entities, "Distance" + std::to_string(i)));
    }
    return footprint;
}

/// Sketch1 with 5,000 lines, every other one horizontal; the library holds Board.
struct Session : cad::bench::SketchSession {
    Session() : SketchSession(lines(), {})
    {
        const std::vector<Entity>& entities = document.findAs<cad::SketchObject>("Sketch1")->entities();
        std::vector<Constraint> constraints;
        for (int i = 0; i < 5000; i += 2) {
            constraints.push_back(made(ConstraintKind::Horizontal, {{"Line" + std::to_string(i + 1), ""}},
                                       std::nullopt, entities, "Horizontal" + std::to_string(i / 2 + 1)));
        }
        document.findAs<cad::SketchObject>("Sketch1")->setConstraints(std::move(constraints));
        const fs::path folder = dataFolder().path / "footprints";
        if (!cad::findFootprint(folder, "Board").ok()) {
            (void)cad::saveFootprint(folder, bigFootprint(), false);
        }
    }

    static std::vector<Entity> lines()
    {
        std::vector<Entity> out;
        for (int i = 0; i < 5000; ++i) {
            out.push_back({"Line" + std::to_string(i + 1), Line{{100.0 + i, 0}, {100.0 + i, 3}}});
        }
        return out;
    }
};

cad::CommandRecord placeRecord()
{
    return cad::bench::record("place_footprint",
                              {{"sketch", "Sketch1"}, {"footprint", "board"}, {"x", -50.0}, {"angle", 90.0}});
}

void BM_PlaceFootprintCommand(benchmark::State& state)
{
    Session session;
    const cad::CommandRecord record = placeRecord();
    for (auto _ : state) {
        if (!session.runAndUndo(state, record)) {
            return;
        }
    }
    state.counters["added"] = 501;
}
BENCHMARK(BM_PlaceFootprintCommand)->Unit(benchmark::kMillisecond);

void BM_UndoPlaceFootprint(benchmark::State& state)
{
    Session session;
    cad::bench::mustRun(session.stack, placeRecord());
    for (auto _ : state) {
        (void)session.stack.undo();
        state.PauseTiming();
        (void)session.stack.redo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoPlaceFootprint)->Unit(benchmark::kMillisecond);

void BM_RedoPlaceFootprint(benchmark::State& state)
{
    Session session;
    cad::bench::mustRun(session.stack, placeRecord());
    for (auto _ : state) {
        state.PauseTiming();
        (void)session.stack.undo();
        state.ResumeTiming();
        (void)session.stack.redo();
    }
}
BENCHMARK(BM_RedoPlaceFootprint)->Unit(benchmark::kMillisecond);

/// Baseline: the placed constraints each made against the whole 5,501-entity list.
void BM_PlacedConstraintsAgainstWholeList(benchmark::State& state)
{
    const Footprint footprint = bigFootprint();
    const std::vector<Entity> sketch = Session::lines();
    const FootprintPlacement placed = *placeFootprint(sketch, {}, footprint, gp_Pnt2d(-50, 0), 90);
    for (auto _ : state) {
        std::size_t count = 0;
        for (const Constraint& c : placed.constraints) {
            count += makeConstraint(c.kind, c.refs,
                                    constraintHasValue(c.kind) ? std::optional(c.value) : std::nullopt,
                                    placed.entities)
                         .ok();
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PlacedConstraintsAgainstWholeList)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A library of 2,000 small footprints (three entities, two constraints each).
const fs::path& bigLibrary()
{
    static const fs::path folder = [] {
        const fs::path out = dataFolder().path / "library";
        for (int i = 0; i < 2000; ++i) {
            Footprint footprint{"Part " + std::to_string(i), "a part", {}, {}};
            footprint.entities = {{"Line1", Line{{0, 0}, {10, 0}}},
                                  {"Circle1", Circle{{0, 5}, 1}},
                                  {"Circle2", Circle{{8, 5}, 1}}};
            footprint.constraints = {
                made(ConstraintKind::Horizontal, {{"Line1", ""}}, std::nullopt, footprint.entities,
                     "Horizontal1"),
                made(ConstraintKind::Distance, {{"Circle1", "center"}, {"Circle2", "center"}}, 8.0,
                     footprint.entities, "Distance1")};
            (void)cad::saveFootprint(out, footprint, false);
        }
        return out;
    }();
    return folder;
}

void BM_ListFootprints2000(benchmark::State& state)
{
    const fs::path& folder = bigLibrary();
    std::size_t listed = 0;
    for (auto _ : state) {
        listed = cad::listFootprints(folder).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ListFootprints2000)->Unit(benchmark::kMillisecond);

void BM_FindMissingFootprint2000(benchmark::State& state)
{
    const fs::path& folder = bigLibrary();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::findFootprint(folder, "no such part").ok());
    }
}
BENCHMARK(BM_FindMissingFootprint2000)->Unit(benchmark::kMillisecond);

/// Baseline: the 2,000 files' bytes read, nothing parsed.
void BM_ReadLibraryBytes2000(benchmark::State& state)
{
    const fs::path& folder = bigLibrary();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            bytes += cad::readRegularFile(entry.path(), cad::kMaxFootprintFileBytes).bytes.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadLibraryBytes2000)->Unit(benchmark::kMillisecond);

}  // namespace
