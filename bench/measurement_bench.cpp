// Measuring between bodies against the bare kernel distance it starts from, in the same process:
// two 2,000-face bodies, and one face against such a body.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "bench/many_sided_prism.h"
#include "core/features/measurement.h"
#include "core/features/shape_info.h"

namespace {

using namespace cad;

/// The 2,000-face prism at (x, 0, 0).
TopoDS_Shape manySidedPrism(double x)
{
    return cad::bench::manySidedPrism(1998, x);
}

const TopoDS_Shape& firstBody()
{
    static const TopoDS_Shape body = manySidedPrism(0.0);
    return body;
}

const TopoDS_Shape& secondBody()
{
    static const TopoDS_Shape body = manySidedPrism(130.0);
    return body;
}

/// A 20 x 20 square face standing 40 mm above the first body.
const TopoDS_Shape& squareFace()
{
    static const TopoDS_Shape face =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 50), gp::DZ()), -10, 10, -10, 10).Face();
    return face;
}

void BM_MeasureBetweenTwo2000FaceBodies(benchmark::State& state)
{
    state.counters["faces"] = static_cast<double>(geometry::countSubShapes(firstBody(), TopAbs_FACE));
    for (auto _ : state) {
        benchmark::DoNotOptimize(geometry::measureBetween(firstBody(), secondBody()));
    }
}
BENCHMARK(BM_MeasureBetweenTwo2000FaceBodies)->Unit(benchmark::kMillisecond);

void BM_RawKernelDistanceTwo2000FaceBodies(benchmark::State& state)
{
    for (auto _ : state) {
        BRepExtrema_DistShapeShape distance(firstBody(), secondBody());
        benchmark::DoNotOptimize(distance.Value());
    }
}
BENCHMARK(BM_RawKernelDistanceTwo2000FaceBodies)->Unit(benchmark::kMillisecond);

void BM_MeasureBetweenAFaceAnd2000FaceBody(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(geometry::measureBetween(squareFace(), firstBody()));
    }
}
BENCHMARK(BM_MeasureBetweenAFaceAnd2000FaceBody)->Unit(benchmark::kMillisecond);

void BM_RawKernelDistanceFaceAnd2000FaceBody(benchmark::State& state)
{
    for (auto _ : state) {
        BRepExtrema_DistShapeShape distance(squareFace(), firstBody());
        benchmark::DoNotOptimize(distance.Value());
    }
}
BENCHMARK(BM_RawKernelDistanceFaceAnd2000FaceBody)->Unit(benchmark::kMillisecond);

}  // namespace
