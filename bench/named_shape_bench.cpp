// Element naming of a large body: a plate with a grid of through-holes whose walls are split into
// quarters, so 2,500 holes give 10,006 faces. The plate is built once, outside the timing.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Ax2.hxx>

#include "core/document/named_shape.h"

namespace {

/// A 10 mm plate with `side` x `side` holes of radius 3 mm on a 10 mm grid, each hole wall split
/// into four faces.
const TopoDS_Shape& plate(int side)
{
    static std::map<int, TopoDS_Shape> built;
    TopoDS_Shape& shape = built[side];
    if (!shape.IsNull()) return shape;
    const double pitch = 10.0;
    TopTools_ListOfShape arguments;
    arguments.Append(BRepPrimAPI_MakeBox(side * pitch, side * pitch, 10.0).Shape());
    TopTools_ListOfShape tools;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const gp_Ax2 axis(gp_Pnt((i + 0.5) * pitch, (j + 0.5) * pitch, -1.0), gp::DZ());
            tools.Append(BRepPrimAPI_MakeCylinder(axis, 3.0, 12.0).Shape());
        }
    }
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.SetRunParallel(true);
    cut.Build();
    ShapeUpgrade_ShapeDivideClosed divide(cut.Shape());
    divide.SetNbSplitPoints(3);
    divide.Perform();
    shape = divide.Result();
    return shape;
}

std::vector<std::string> namesOf(const cad::geometry::ElementNames& names)
{
    std::vector<std::string> list;
    list.reserve(names.entries.size());
    for (const auto& entry : names.entries) list.push_back(entry.name);
    return list;
}

/// Times `name` on the plate; fails the run when any run gives other names than the first run of
/// the same benchmark (repetitions included).
template <class Name>
void run(benchmark::State& state, const std::string& label, Name name)
{
    static std::map<std::string, std::vector<std::string>> firstNames;
    const TopoDS_Shape& shape = plate(static_cast<int>(state.range(0)));
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::vector<std::string>& first = firstNames[label];
    for (auto _ : state) {
        const cad::geometry::ElementNames names = name(shape);
        state.PauseTiming();
        if (first.empty()) {
            first = namesOf(names);
        } else if (namesOf(names) != first) {
            state.SkipWithError("the names differ between runs");
        }
        state.ResumeTiming();
    }
    state.counters["faces"] = faces.Extent();
    state.counters["elements"] = static_cast<double>(first.size());
}

// No hints: every face is "Face", so every face needs its neighbour key and centre.
void BM_ResetUnhinted(benchmark::State& state)
{
    run(state, "unhinted", [](const TopoDS_Shape& shape) {
        cad::geometry::ElementNames names;
        names.reset(shape);
        return names;
    });
}
BENCHMARK(BM_ResetUnhinted)->Arg(50)->Unit(benchmark::kMillisecond);

// The same with the memory of a feature that named the same shape before, as every rebuild of an
// unchanged feature does: the names must be those of the plain run (same label), and the time
// is compared with it.
void BM_ResetUnhintedRemembered(benchmark::State& state)
{
    cad::geometry::NameMemory memory;
    run(state, "unhinted", [&memory](const TopoDS_Shape& shape) {
        cad::geometry::ElementNames names;
        names.reset(shape, &memory);
        return names;
    });
    state.counters["remembered"] = static_cast<double>(memory.size());
}
BENCHMARK(BM_ResetUnhintedRemembered)->Arg(50)->Unit(benchmark::kMillisecond);

// An imported body: the hole walls all share "Body1.face".
void BM_NameFacesBySide(benchmark::State& state)
{
    run(state, "sides",
        [](const TopoDS_Shape& shape) { return cad::geometry::nameFacesBySide("Body1", shape); });
}
BENCHMARK(BM_NameFacesBySide)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
