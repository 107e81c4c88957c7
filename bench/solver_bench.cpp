// The sketch solver on closed loops of lines, unconstrained rectangles, a dragged chain, a large
// connected loop and an imported drawing: solve, the add-constraint check and the freedom analysis.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/sketch/freedom.h"
#include "core/sketch/levenberg_marquardt.h"
#include "core/sketch/row_qr.h"
#include "core/sketch/solve.h"
#include "core/sketch/solver_system.h"

namespace {

using namespace cad::sketch;

struct Sketch {
    std::vector<Entity> entities;
    std::vector<Constraint> constraints;
};

/// A small deterministic wobble so that nothing starts out solved.
double jitter(int i, int k)
{
    return 0.3 * std::sin(i * 12.9898 + k * 78.233);
}

Constraint make(ConstraintKind kind, std::vector<Reference> refs, const std::string& id)
{
    Constraint c;
    c.id = id;
    c.kind = kind;
    c.refs = std::move(refs);
    return c;
}

/// A closed rectilinear loop (a staircase) of `count` lines, each joined to the next; every line,
/// or every other one, horizontal or vertical in turn. Starts slightly off.
Sketch loop(int count, bool everyLine = true)
{
    const int steps = (count - 2) / 2;
    std::vector<gp_Pnt2d> corners;
    for (int i = 0; i < steps; ++i) {
        corners.emplace_back(i * 10.0, i * 10.0);
        corners.emplace_back(i * 10.0 + 10.0, i * 10.0);
    }
    corners.emplace_back(steps * 10.0, steps * 10.0);
    corners.emplace_back(0.0, steps * 10.0);
    Sketch s;
    const int n = static_cast<int>(corners.size());
    for (int i = 0; i < n; ++i) {
        const gp_Pnt2d& a = corners[static_cast<std::size_t>(i)];
        const gp_Pnt2d& b = corners[static_cast<std::size_t>((i + 1) % n)];
        s.entities.push_back(
            {"L" + std::to_string(i), Line{gp_Pnt2d(a.X() + jitter(i, 0), a.Y() + jitter(i, 1)),
                                           gp_Pnt2d(b.X() + jitter(i, 2), b.Y() + jitter(i, 3))}});
    }
    for (int i = 0; i < n; ++i) {
        const std::string here = "L" + std::to_string(i);
        const std::string next = "L" + std::to_string((i + 1) % n);
        s.constraints.push_back(
            make(ConstraintKind::Coincident, {{here, "end"}, {next, "start"}}, "C" + std::to_string(i)));
        if (everyLine || i % 2 == 0) {
            s.constraints.push_back(make(i % 2 == 0 ? ConstraintKind::Horizontal : ConstraintKind::Vertical,
                                         {{here, ""}}, "HV" + std::to_string(i)));
        }
    }
    return s;
}

Sketch rectangles(int count)
{
    Sketch s;
    for (int i = 0; i < count; ++i) {
        s.entities.push_back(
            {"Rectangle" + std::to_string(i), Rectangle{(i % 10) * 20.0, (i / 10) * 20.0, 8, 5}});
    }
    return s;
}

/// An open chain of `count` lines joined end to start, every other line horizontal, its start fixed.
Sketch chain(int count)
{
    Sketch s;
    for (int i = 0; i < count; ++i) {
        const double x = i * 5.0;
        const double y = (i % 2) * 3.0;
        s.entities.push_back({"L" + std::to_string(i), Line{gp_Pnt2d(x, y), gp_Pnt2d(x + 5.0, 3.0 - y)}});
    }
    for (int i = 0; i + 1 < count; ++i) {
        s.constraints.push_back(
            make(ConstraintKind::Coincident,
                 {{"L" + std::to_string(i), "end"}, {"L" + std::to_string(i + 1), "start"}},
                 "C" + std::to_string(i)));
    }
    for (int i = 0; i < count; i += 2) {
        s.constraints.push_back(
            make(ConstraintKind::Horizontal, {{"L" + std::to_string(i), ""}}, "H" + std::to_string(i)));
    }
    Constraint anchor = make(ConstraintKind::Fix, {{"L0", "start"}}, "Fix1");
    anchor.data = {0.0, 0.0};
    s.constraints.push_back(anchor);
    return s;
}

/// An imported drawing: 5,000 lines in chains of five joined end to end.
Sketch drawing()
{
    Sketch s;
    for (int i = 0; i < 5000; ++i) {
        const double x = (i % 5) * 10.0 + (i / 5 % 40) * 60.0;
        const double y = (i / 200) * 30.0 + jitter(i, 0);
        s.entities.push_back({"L" + std::to_string(i), Line{gp_Pnt2d(x, y), gp_Pnt2d(x + 9.5, y + 1.0)}});
        if (i % 5 != 0) {
            s.constraints.push_back(
                make(ConstraintKind::Coincident,
                     {{"L" + std::to_string(i - 1), "end"}, {"L" + std::to_string(i), "start"}},
                     "C" + std::to_string(i)));
        }
    }
    return s;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

/// Counts the minor page faults of the timed loop: fresh pages the allocator mapped.
class FaultCounter {
public:
    explicit FaultCounter(benchmark::State& state) : state_(state), start_(minorFaults()) {}
    ~FaultCounter()
    {
        state_.counters["minor_faults_per_solve"] = benchmark::Counter(
            static_cast<double>(minorFaults() - start_), benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    long start_;
};

Sketch solved(Sketch s)
{
    if (!solve(s.entities, s.constraints).ok()) {
        std::abort();
    }
    return s;
}

/// Solves a copy of the sketch again and again; `reuse` false gives every solve fresh work
/// buffers, the old way, as the baseline.
void solveBench(benchmark::State& state, const Sketch& s, bool reuse = true)
{
    std::vector<Entity> entities = s.entities;
    SolveOptions options;
    options.reuseBuffers = reuse;
    const FaultCounter faults(state);
    for (auto _ : state) {
        entities = s.entities;
        const cad::Result<void> r = solve(entities, s.constraints, options);
        if (!r.ok()) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(entities.data());
    }
    state.counters["constraints"] = static_cast<double>(s.constraints.size());
}

/// The first solve of a sketch: before each timed solve, outside the timing, this thread solves a
/// sketch of another structure (`other`), so the timed one never finds its own step systems from
/// the solve before, as when a new sketch is solved after working in another. `reuse` false gives
/// every solve fresh work buffers, the old way, as the baseline.
void firstSolveBench(benchmark::State& state, const Sketch& s, bool reuse,
                     std::optional<DragTarget> drag = {})
{
    const Sketch other = rectangles(3);
    std::vector<Entity> entities = s.entities;
    std::vector<Entity> otherEntities = other.entities;
    SolveOptions options;
    options.reuseBuffers = reuse;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        otherEntities = other.entities;
        Constraint fix = make(ConstraintKind::Fix, {{"Rectangle0", "bottom_left"}}, "Fix1");
        fix.data = {1.0, 1.0};
        if (!solve(otherEntities, {fix}, options).ok()) {
            state.SkipWithError("the other sketch did not solve");
            return;
        }
        entities = s.entities;
        options.drag = drag;
        const long before = minorFaults();
        state.ResumeTiming();
        const cad::Result<void> r = solve(entities, s.constraints, options);
        options.drag.reset();
        state.PauseTiming();
        faults += minorFaults() - before;
        state.ResumeTiming();
        if (!r.ok()) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(entities.data());
    }
    state.counters["minor_faults_per_solve"] =
        benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
    state.counters["constraints"] = static_cast<double>(s.constraints.size());
}

void addBench(benchmark::State& state, const Sketch& s, ConstraintKind kind, std::vector<Reference> refs,
              double value)
{
    Constraint c;
    c.kind = kind;
    c.refs = std::move(refs);
    c.value = value;
    std::vector<Entity> entities = s.entities;
    std::vector<Constraint> constraints = s.constraints;
    const FaultCounter faults(state);
    for (auto _ : state) {
        entities = s.entities;
        constraints = s.constraints;
        const cad::Result<void> r = checkAddConstraint(entities, constraints, c);
        if (!r.ok()) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(constraints.data());
    }
}

void freedomBench(benchmark::State& state, const Sketch& s)
{
    for (auto _ : state) {
        const Freedom f = analyseFreedom(s.entities, s.constraints);
        benchmark::DoNotOptimize(f.free);
    }
}

void BM_SolveLoop(benchmark::State& state)
{
    solveBench(state, loop(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_SolveLoop)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_SolveLoop_FreshBuffers(benchmark::State& state)
{
    solveBench(state, loop(static_cast<int>(state.range(0))), false);
}
BENCHMARK(BM_SolveLoop_FreshBuffers)->Arg(50)->Arg(200)->Arg(800)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AddLengthToLoop(benchmark::State& state)
{
    addBench(state, solved(loop(static_cast<int>(state.range(0)))), ConstraintKind::Length, {{"L1", ""}},
             12.0);
}
BENCHMARK(BM_AddLengthToLoop)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_FreedomOfLoop(benchmark::State& state)
{
    freedomBench(state, solved(loop(static_cast<int>(state.range(0)))));
}
BENCHMARK(BM_FreedomOfLoop)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_SolveRectangles(benchmark::State& state)
{
    solveBench(state, rectangles(100));
}
BENCHMARK(BM_SolveRectangles)->Unit(benchmark::kMillisecond);

void BM_AddFixToRectangles(benchmark::State& state)
{
    addBench(state, rectangles(100), ConstraintKind::Fix, {{"Rectangle7", "bottom_left"}}, 0.0);
}
BENCHMARK(BM_AddFixToRectangles)->Unit(benchmark::kMillisecond);

void BM_FreedomOfRectangles(benchmark::State& state)
{
    freedomBench(state, rectangles(100));
}
BENCHMARK(BM_FreedomOfRectangles)->Unit(benchmark::kMillisecond);

/// Dragging the free end of a 200-line chain held by 300 constraints, as the mouse moves.
void dragChain(benchmark::State& state, bool reuse)
{
    const Sketch s = solved(chain(200));
    SolveOptions options;
    options.reuseBuffers = reuse;
    options.drag = DragTarget{{"L199", "end"}, 0.0, 0.0};
    int step = 0;
    std::vector<Entity> entities = s.entities;
    const FaultCounter faults(state);
    for (auto _ : state) {
        entities = s.entities;
        const gp_Pnt2d end = std::get<Line>(entities.back().geometry).end;
        options.drag->x = end.X() + 0.5 * std::cos(step * 0.7);
        options.drag->y = end.Y() + 0.5 * std::sin(step * 0.7);
        ++step;
        const cad::Result<void> r = solve(entities, s.constraints, options);
        if (!r.ok()) {
            state.SkipWithError(r.error().c_str());
            return;
        }
    }
    state.counters["constraints"] = static_cast<double>(s.constraints.size());
}

void BM_DragChain(benchmark::State& state)
{
    dragChain(state, true);
}
BENCHMARK(BM_DragChain)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DragChain_FreshBuffers(benchmark::State& state)
{
    dragChain(state, false);
}
BENCHMARK(BM_DragChain_FreshBuffers)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

/// 1,000 lines in one closed loop held by 1,500 constraints; a length is added.
void BM_AddLengthTo1000Lines(benchmark::State& state)
{
    addBench(state, solved(loop(1000, false)), ConstraintKind::Length, {{"L1", ""}}, 12.0);
}
BENCHMARK(BM_AddLengthTo1000Lines)->Unit(benchmark::kMillisecond);

/// 2,000 constraints in one connected loop of 800 lines: every corner joined, every line horizontal
/// or vertical, and 400 lines lengthened by a fifth (lengths make the solve take several steps).
Sketch dimensionedLoop()
{
    Sketch s = loop(800);
    const int n = static_cast<int>(s.entities.size());
    // The last two lines close the loop; their lengths follow from the others.
    for (int i = 0; i < n - 2; i += 2) {
        for (const int line : i == 0 ? std::vector<int>{0, 1} : std::vector<int>{i}) {
            Constraint c = make(ConstraintKind::Length, {{"L" + std::to_string(line), ""}},
                                "Length" + std::to_string(line));
            c.value = 12.0;
            s.constraints.push_back(c);
        }
    }
    return s;
}

void BM_Solve2000Constraints(benchmark::State& state)
{
    solveBench(state, dimensionedLoop());
}
BENCHMARK(BM_Solve2000Constraints)->Unit(benchmark::kMillisecond);

void BM_Solve2000Constraints_FreshBuffers(benchmark::State& state)
{
    solveBench(state, dimensionedLoop(), false);
}
BENCHMARK(BM_Solve2000Constraints_FreshBuffers)->Unit(benchmark::kMillisecond);

/// The 2,000-constraint loop with its steps factored as one block, sparse (0) or dense (1): what
/// the sparse factorisation saves.
void BM_Solve2000OneBlock(benchmark::State& state)
{
    const Sketch s = dimensionedLoop();
    SolverSystem system(s.entities);
    if (!buildRows(system, s.constraints).ok()) {
        std::abort();
    }
    const LmOptions options{state.range(0) != 0 ? StepFactor::Dense : StepFactor::Sparse, false};
    for (auto _ : state) {
        Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXd>(system.start.data(), system.size());
        benchmark::DoNotOptimize(levenbergMarquardt(system, PinSet{}, x, options));
    }
}
BENCHMARK(BM_Solve2000OneBlock)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

/// One closed loop of 5,000 lines: 20,000 unknowns in a single connected group.
void BM_SolveLoop5000(benchmark::State& state)
{
    solveBench(state, loop(5000));
}
BENCHMARK(BM_SolveLoop5000)->Unit(benchmark::kMillisecond);

/// Argument 1: the rank check reuses the column orders of patterns it factored lately (as it runs
/// now); 0: it orders every factoring afresh, the former way.
void BM_AddLengthToLoop5000(benchmark::State& state)
{
    setReuseColumnOrders(state.range(0) != 0);
    addBench(state, solved(loop(5000)), ConstraintKind::Length, {{"L1", ""}}, 12.0);
    setReuseColumnOrders(true);
}
BENCHMARK(BM_AddLengthToLoop5000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FreedomOfLoop5000(benchmark::State& state)
{
    freedomBench(state, solved(loop(5000)));
}
BENCHMARK(BM_FreedomOfLoop5000)->Unit(benchmark::kMillisecond);

void BM_SolveImportedDrawing(benchmark::State& state)
{
    solveBench(state, drawing());
}
BENCHMARK(BM_SolveImportedDrawing)->Unit(benchmark::kMillisecond);

void BM_SolveImportedDrawing_FreshBuffers(benchmark::State& state)
{
    solveBench(state, drawing(), false);
}
BENCHMARK(BM_SolveImportedDrawing_FreshBuffers)->Unit(benchmark::kMillisecond);

void BM_FreedomOfImportedDrawing(benchmark::State& state)
{
    freedomBench(state, solved(drawing()));
}
BENCHMARK(BM_FreedomOfImportedDrawing)->Unit(benchmark::kMillisecond);

/// First solves of each problem the solver peer measures (loops of 50 to 5,000 lines, the
/// 2,000-constraint loop, the imported drawing, and the first pull on the end of the solved
/// 200-line chain): argument `kept` 1 keeps this thread's work buffers across sketches, 0 gives
/// each solve its own (the baseline).
Sketch peerProblem(int problem)
{
    switch (problem) {
        case 0:
            return loop(50);
        case 1:
            return loop(200);
        case 2:
            return loop(800);
        case 3:
            return loop(5000);
        case 4:
            return dimensionedLoop();
        case 5:
            return drawing();
        default:
            return solved(chain(200));
    }
}

void BM_FirstSolve(benchmark::State& state)
{
    const int problem = static_cast<int>(state.range(0));
    const Sketch s = peerProblem(problem);
    std::optional<DragTarget> drag;
    if (problem == 6) {
        const gp_Pnt2d end = std::get<Line>(s.entities.back().geometry).end;
        drag = DragTarget{{"L199", "end"}, end.X() + 0.5, end.Y()};
    }
    firstSolveBench(state, s, state.range(1) != 0, drag);
}
BENCHMARK(BM_FirstSolve)
    ->ArgNames({"problem", "kept"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
