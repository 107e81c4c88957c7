// Assemblies in the 3D view: 50 instances of a 20-body component (1,000 displayed copies) beside
// 80 top-level boxes. Times the assembly refresh over meshed shapes, and a command that re-dresses
// one body of the component, against displaying the same 1,000 coloured shapes bare (made,
// displayed with faces pickable, removed) in the same process; and one command that re-dresses
// 100 bodies (a refresh per notification) against the same command on a document no view shows.
// Run on a display: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_assembly_presentation
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include <AIS_ColoredShape.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/opengl_setup.h"
#include "app/rendering/viewport.h"
#include "bench/bench_support.h"
#include "core/document/geometry_object.h"

namespace {

using namespace cad;
using namespace cad::bench;

constexpr int kComponentBodies = 20;
constexpr int kInstances = 50;
constexpr int kLooseBodies = 80;

/// Builds the assembly on the stack: Box1..Box20 made Component1, 49 more instances of it in a
/// row along Y, then Box21..Box100 at the top level.
void buildAssembly(CommandStack& stack)
{
    std::string bodies;
    for (int i = 0; i < kComponentBodies; ++i) {
        mustRun(stack,
                record("create_box", {{"width", 8.0}, {"depth", 8.0}, {"height", 8.0}, {"x", 10.0 * i}}));
        bodies += (i == 0 ? "Box" : "; Box") + std::to_string(i + 1);
    }
    mustRun(stack, record("make_component", {{"bodies", bodies}}));
    for (int i = 1; i < kInstances; ++i) {
        mustRun(stack, record("add_instance", {{"component", std::string("Component1")}, {"y", 12.0 * i}}));
    }
    for (int i = 0; i < kLooseBodies; ++i) {
        mustRun(stack, record("create_box", {{"width", 5.0},
                                             {"depth", 5.0},
                                             {"height", 5.0},
                                             {"x", 10.0 * (i % 20)},
                                             {"y", -20.0 - 10.0 * (i / 20)}}));
    }
}

/// Box1..Box<count> painted in one command, in one of two colours by turns.
CommandRecord paint(int count, bool& red)
{
    red = !red;
    std::string targets;
    for (int i = 0; i < count; ++i) {
        targets += (i == 0 ? "Box" : "; Box") + std::to_string(i + 1);
    }
    return record("set_appearance",
                  {{"targets", targets}, {"appearance", std::string(red ? "#c04040" : "#4040c0")}});
}

/// Box1 of the component rounded and the rounding undone: two new shapes.
void roundOneEdgeAndUndo(benchmark::State& state, CommandStack& stack)
{
    mustRun(stack, record("fillet", {{"body", std::string("Box1")},
                                     {"edges", std::string("Edge(Box1.front, Box1.top)")},
                                     {"radius", 1.0}}));
    if (!stack.undo()) state.SkipWithError("undo failed");
}

/// The same assembly in a document that no view presents.
CommandDocument& unpresented()
{
    static CommandDocument bare;
    static const bool built = (buildAssembly(bare.stack), true);
    (void)built;
    return bare;
}

struct Scene {
    CommandDocument doc;
    std::unique_ptr<rendering::Viewport> viewport;
    std::unique_ptr<ui::DocumentPresenter> presenter;
};

Scene& scene()
{
    static Scene s;
    if (!s.viewport) {
        s.viewport = std::make_unique<rendering::Viewport>();
        s.viewport->setGeometry(0, 0, 1600, 1000);
        s.viewport->show();
        if (!QTest::qWaitForWindowExposed(s.viewport.get())) std::fprintf(stderr, "the view was not shown\n");
        s.presenter = std::make_unique<ui::DocumentPresenter>(s.doc.document, *s.viewport);
        buildAssembly(s.doc.stack);
        s.viewport->fitAll();
        s.viewport->grabFramebuffer();
    }
    return s;
}

void BM_RefreshAssembly(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        s.presenter->refreshAssembly();
    }
    state.counters["instance_bodies"] = static_cast<double>(s.presenter->instanceEntries().size());
    s.viewport->grabFramebuffer();
}
BENCHMARK(BM_RefreshAssembly)->Unit(benchmark::kMillisecond);

/// One body of the component re-dressed: the whole notification, refresh included.
void BM_OneBodyEdit(benchmark::State& state)
{
    Scene& s = scene();
    bool red = false;
    for (auto _ : state) {
        mustRun(s.doc.stack, paint(1, red));
    }
}
BENCHMARK(BM_OneBodyEdit)->Unit(benchmark::kMillisecond);

/// Two new shapes of Box1, each drawn in all 50 copies (the kernel's work included).
void BM_OneBodyShapeEditAndUndo(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        roundOneEdgeAndUndo(state, s.doc.stack);
    }
}
BENCHMARK(BM_OneBodyShapeEditAndUndo)->Unit(benchmark::kMillisecond);

void BM_OneBodyShapeEditAndUndoUnpresented_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        roundOneEdgeAndUndo(state, unpresented().stack);
    }
}
BENCHMARK(BM_OneBodyShapeEditAndUndoUnpresented_Baseline)->Unit(benchmark::kMillisecond);

void BM_DisplayBareShapes_Baseline(benchmark::State& state)
{
    Scene& s = scene();
    std::vector<std::pair<TopoDS_Shape, gp_Trsf>> copies;
    for (const auto& entry : s.presenter->instanceEntries()) {
        copies.emplace_back(entry.presentation->Shape(), entry.presentation->LocalTransformation());
    }
    const Handle(AIS_InteractiveContext)& context = s.viewport->context();
    std::vector<Handle(AIS_ColoredShape)> shown;
    shown.reserve(copies.size());
    for (auto _ : state) {
        for (const Handle(AIS_ColoredShape) & previous : shown) {
            context->Remove(previous, Standard_False);
        }
        shown.clear();
        for (const auto& [shape, placement] : copies) {
            Handle(AIS_ColoredShape) copy = new AIS_ColoredShape(shape);
            copy->SetLocalTransformation(placement);
            context->Display(copy, 1, 4, Standard_False);
            shown.push_back(copy);
        }
    }
    for (const Handle(AIS_ColoredShape) & previous : shown) {
        context->Remove(previous, Standard_False);
    }
    state.counters["shapes"] = static_cast<double>(copies.size());
}
BENCHMARK(BM_DisplayBareShapes_Baseline)->Unit(benchmark::kMillisecond);

void BM_PaintHundredBodiesWhileCopiesShow(benchmark::State& state)
{
    Scene& s = scene();
    bool red = false;
    for (auto _ : state) {
        mustRun(s.doc.stack, paint(kComponentBodies + kLooseBodies, red));
    }
    state.counters["instance_bodies"] = static_cast<double>(s.presenter->instanceEntries().size());
}
BENCHMARK(BM_PaintHundredBodiesWhileCopiesShow)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PaintHundredBodiesUnpresented_Baseline(benchmark::State& state)
{
    bool red = false;
    for (auto _ : state) {
        mustRun(unpresented().stack, paint(kComponentBodies + kLooseBodies, red));
    }
}
BENCHMARK(BM_PaintHundredBodiesUnpresented_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    cad::rendering::prepareOpenGl();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr,
                     "bench_assembly_presentation needs an X display: run it under xvfb-run -s "
                     "\"-screen 0 1600x1000x24\"\n");
        return 2;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scene().presenter.reset();
    scene().viewport.reset();
    return 0;
}
