// The speed of the main window's services over the 3D view, on a real X display:
// - 1,000 overlay layouts of a shown window with the status line, a mode banner and a toast,
//   beside 1,000 bare moves of the same labels (the least any layout does);
// - the origin shown again with unchanged geometry over 500 bodies, beside removing and building
//   it again each time;
// - the selection readout of one face of a body of 2,000 faces (a side face of four edges, and the
//   end face of 1,998 edges), each beside describing that face alone.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_overlays
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>

#include "app/panels/origin_planes.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/selection_readout.h"
#include "bench/shell_bench_support.h"
#include "core/commands/command_record.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/measurement.h"

namespace {

constexpr int kLayouts = 1000;

/// A shown window with the status line, a mode banner and a toast up.
std::unique_ptr<cad::ui::MainWindow> windowWithOverlays()
{
    auto window = cad::bench::shownWindow();
    window->setHudText("Box1 \u203a Box1.top   \u00b7   Plane   \u00b7   100 mm\u00b2");
    auto* banner = window->viewport()->findChild<QLabel*>("modeBanner");
    banner->setText("<b>SKETCH</b> \u00b7 Sketch1");
    banner->show();
    window->showToast("Couldn't save the screenshot to /home/user/.local/share/KestravaCAD/screenshots.");
    QApplication::processEvents();
    return window;
}

void BM_LayoutOverlays1000(benchmark::State& state)
{
    auto window = windowWithOverlays();
    for (auto _ : state) {
        for (int i = 0; i < kLayouts; ++i) {
            window->layoutOverlays();
        }
    }
    state.counters["per_layout"] = benchmark::Counter(
        kLayouts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayoutOverlays1000)->Unit(benchmark::kMillisecond);

void BM_MoveLabels1000_Baseline(benchmark::State& state)
{
    auto window = windowWithOverlays();
    std::vector<QLabel*> labels;
    for (const char* name : {"hud", "hint", "modeBanner", "toast"}) {
        labels.push_back(window->viewport()->findChild<QLabel*>(name));
    }
    for (auto _ : state) {
        for (int i = 0; i < kLayouts; ++i) {
            for (QLabel* label : labels) {
                label->move(label->pos());
            }
        }
    }
}
BENCHMARK(BM_MoveLabels1000_Baseline)->Unit(benchmark::kMillisecond);

/// A shown window holding 500 boxes of 10 to 509 mm.
std::unique_ptr<cad::ui::MainWindow> windowWithBodies()
{
    auto window = windowWithOverlays();
    cad::bench::add500Boxes(*window);
    return window;
}

void BM_ShowOriginUnchanged500Bodies(benchmark::State& state)
{
    auto window = windowWithBodies();
    window->showOrigin(true);
    const auto built = window->originPresentations();
    for (auto _ : state) {
        window->showOrigin(true);
    }
    if (window->originPresentations() != built) state.SkipWithError("the origin was built again");
    state.counters["size_mm"] = window->originSize();
}
BENCHMARK(BM_ShowOriginUnchanged500Bodies)->Unit(benchmark::kMicrosecond);

void BM_ShowOriginRebuilt500Bodies_Baseline(benchmark::State& state)
{
    auto window = windowWithBodies();
    for (auto _ : state) {
        window->showOrigin(false);
        window->showOrigin(true);
    }
}
BENCHMARK(BM_ShowOriginRebuilt500Bodies_Baseline)->Unit(benchmark::kMicrosecond);

/// The size rule bounding every body again, as it would without the window's box cache.
void BM_OriginSizeUncached500Bodies_Baseline(benchmark::State& state)
{
    auto window = windowWithBodies();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::ui::originPlaneSize(window->document()));
    }
}
BENCHMARK(BM_OriginSizeUncached500Bodies_Baseline)->Unit(benchmark::kMicrosecond);

/// A document with one body: a prism over a 1,998-gon, 2,000 faces.
struct ManyFaces {
    cad::Document document;
    cad::ObjectId id = 0;
    TopoDS_Shape side;  ///< the last named side face: four edges
    TopoDS_Shape cap;   ///< an end face: 1,998 edges
};

const ManyFaces& bodyOf2000Faces()
{
    static const std::unique_ptr<ManyFaces> made = [] {
        auto body = std::make_unique<ManyFaces>();
        BRepBuilderAPI_MakePolygon polygon;
        const int sides = 1998;
        for (int i = 0; i < sides; ++i) {
            const double angle = 2.0 * M_PI * i / sides;
            polygon.Add(gp_Pnt(100.0 * std::cos(angle), 100.0 * std::sin(angle), 0.0));
        }
        polygon.Close();
        const TopoDS_Shape prism =
            BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(polygon.Wire()).Face(), gp_Vec(0, 0, 50)).Shape();
        const auto* object = static_cast<const cad::GeometryObject*>(
            body->document.addObject(std::make_unique<cad::GeometryObject>("Body1", prism)));
        body->id = object->id();
        const auto faces = object->shape().names.ofKind(TopAbs_FACE);
        if (faces.size() != 2000) std::fprintf(stderr, "%zu faces\n", faces.size());
        for (const auto& [name, face] : faces) {
            const cad::geometry::ShapeDescription description = cad::geometry::describeShape(face);
            const bool horizontal = description.plane && std::abs(description.plane->Direction().Z()) > 0.5;
            (horizontal ? body->cap : body->side) = face;
        }
        return body;
    }();
    return *made;
}

void elementReadout(benchmark::State& state, const TopoDS_Shape& face)
{
    const ManyFaces& made = bodyOf2000Faces();
    QString text;
    for (auto _ : state) {
        text = cad::ui::selectionReadout(made.document, {{made.id, face}});
        benchmark::DoNotOptimize(text);
    }
    if (!text.contains("Body1")) state.SkipWithError("no readout");
}

void BM_ElementReadoutSideFaceOf2000FaceBody(benchmark::State& state)
{
    elementReadout(state, bodyOf2000Faces().side);
}
BENCHMARK(BM_ElementReadoutSideFaceOf2000FaceBody)->Unit(benchmark::kMicrosecond);

void BM_DescribeSideFace_Baseline(benchmark::State& state)
{
    const TopoDS_Shape& face = bodyOf2000Faces().side;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::geometry::describeShape(face));
    }
}
BENCHMARK(BM_DescribeSideFace_Baseline)->Unit(benchmark::kMicrosecond);

/// The face of most edges there is in that body: its area is integrated along 1,998 edges.
void BM_ElementReadoutCapFaceOf2000FaceBody(benchmark::State& state)
{
    elementReadout(state, bodyOf2000Faces().cap);
}
BENCHMARK(BM_ElementReadoutCapFaceOf2000FaceBody)->Unit(benchmark::kMillisecond);

void BM_DescribeCapFace_Baseline(benchmark::State& state)
{
    const TopoDS_Shape& face = bodyOf2000Faces().cap;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cad::geometry::describeShape(face));
    }
}
BENCHMARK(BM_DescribeCapFace_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_overlays");
}
