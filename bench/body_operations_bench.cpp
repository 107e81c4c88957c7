// Body operations against the bare kernel calls they make, in the same process: splitting a body
// of about 500 faces with a plane, and cutting a 100-face tool with two clearances from a block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/body_operation_kinds.h"
#include "core/features/boolean_step.h"
#include "core/features/shape_info.h"
#include "core/features/split_body.h"
#include "core/features/tool_clearance.h"

namespace {

using namespace cad;

/// A 200 x 200 x 5 plate with 100 posts of 4 x 4 x 10 on it (506 faces); the plane y = 0 runs
/// between two rows of posts.
const TopoDS_Shape& postPlate()
{
    static const TopoDS_Shape plate = [] {
        TopTools_ListOfShape arguments;
        arguments.Append(BRepPrimAPI_MakeBox(gp_Pnt(0, -100, 0), 200, 200, 5).Shape());
        TopTools_ListOfShape tools;
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                tools.Append(BRepPrimAPI_MakeBox(gp_Pnt(8 + 20 * i, 8 + 20 * j - 100, 5), 4, 4, 10).Shape());
            }
        }
        BRepAlgoAPI_Fuse fuse;
        fuse.SetArguments(arguments);
        fuse.SetTools(tools);
        fuse.Build();
        return fuse.Shape();
    }();
    return plate;
}

/// A 98-sided prism of radius 4 and height 10 standing on (0, 0, 0): 100 faces.
TopoDS_Shape polygonPin()
{
    BRepBuilderAPI_MakePolygon polygon;
    constexpr int kSides = 98;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2.0 * std::numbers::pi * i / kSides;
        polygon.Add(gp_Pnt(4.0 * std::cos(a), 4.0 * std::sin(a), 0.0));
    }
    polygon.Close();
    const TopoDS_Face base = BRepBuilderAPI_MakeFace(polygon.Wire()).Face();
    return BRepPrimAPI_MakePrism(base, gp_Vec(0, 0, 10)).Shape();
}

void BM_SplitBody500Faces(benchmark::State& state)
{
    Document document;
    auto* body = static_cast<GeometryObject*>(
        document.addObject(std::make_unique<GeometryObject>("Body1", postPlate())));
    (void)body->rebuild(document);
    const Json params = {{"tool", "XZ"}, {"keep", "100,50,0"}};
    for (auto _ : state) {
        Result<geometry::NamedShape> built =
            buildParamFeature(document, "SplitBody", params, body->shape(), "Split1");
        benchmark::DoNotOptimize(built);
        if (!built.ok()) state.SkipWithError(built.error().c_str());
    }
    state.counters["faces"] = geometry::countSubShapes(postPlate(), TopAbs_FACE);
}

void BM_SplitBody500FacesBareSplitter(benchmark::State& state)
{
    const TopoDS_Shape plate = postPlate();
    const TopoDS_Face tool =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), -1000, 1000, -1000, 1000).Face();
    for (auto _ : state) {
        TopTools_ListOfShape arguments;
        arguments.Append(plate);
        TopTools_ListOfShape tools;
        tools.Append(tool);
        BRepAlgoAPI_Splitter splitter;
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        splitter.SetFuzzyValue(1e-6);
        splitter.Build();
        benchmark::DoNotOptimize(splitter.Shape());
    }
}

void BM_CombineCutTwoClearances(benchmark::State& state)
{
    Document document;
    auto* block = static_cast<GeometryObject*>(document.addObject(std::make_unique<GeometryObject>(
        "Block1", BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), 20, 20, 10).Shape())));
    auto* pin = static_cast<GeometryObject*>(
        document.addObject(std::make_unique<GeometryObject>("Pin1", polygonPin())));
    (void)block->rebuild(document);
    (void)pin->rebuild(document);
    const Json params = {
        {"tools", "Pin1"}, {"operation", "cut"}, {"clearance", 0.1}, {"axial_clearance", 0.2}};
    for (auto _ : state) {
        Result<geometry::NamedShape> built =
            buildParamFeature(document, "Combine", params, block->shape(), "Combine1");
        benchmark::DoNotOptimize(built);
        if (!built.ok()) state.SkipWithError(built.error().c_str());
    }
}

void BM_CombineCutTwoClearancesBareKernel(benchmark::State& state)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), 20, 20, 10).Shape();
    const TopoDS_Shape pin = polygonPin();
    for (auto _ : state) {
        BRepOffset_MakeOffset offset;
        offset.Initialize(pin, 0.1, 1e-4, BRepOffset_Skin, false, false, GeomAbs_Intersection, false, false);
        for (TopExp_Explorer it(pin, TopAbs_FACE); it.More(); it.Next()) {
            const BRepAdaptor_Surface surface(TopoDS::Face(it.Current()));
            if (surface.GetType() == GeomAbs_Plane &&
                std::abs(surface.Plane().Axis().Direction().Z()) > 0.99) {
                offset.SetOffsetOnFace(TopoDS::Face(it.Current()), 0.2);
            }
        }
        offset.MakeOffsetShape();
        BRepAlgoAPI_Cut cut(block, offset.Shape());
        benchmark::DoNotOptimize(cut.Shape());
    }
}

}  // namespace

BENCHMARK(BM_SplitBody500Faces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitBody500FacesBareSplitter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombineCutTwoClearances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CombineCutTwoClearancesBareKernel)->Unit(benchmark::kMillisecond);
