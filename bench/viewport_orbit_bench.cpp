// The 3D view orbiting a body of about a million triangles: 300 right-button moves of 2 px, one
// every 2 ms, as a mouse sends them while frames are drawn. The view draws once per frame however
// many moves arrived; the baseline in the same process draws after every move. Reports paintGL
// time, input-to-presented latency, paints and frames; fails unless paints < moves, paints <=
// frames and the camera ends turned by exactly -1.8 rad about +Z.
// Run on a display of 1600 x 1000: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_viewport_orbit
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Surface.hxx>
#include <Poly_Triangulation.hxx>
#include <Prs3d_Drawer.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "app/rendering/viewport.h"
#include "bench/gui_bench_support.h"

namespace {

using cad::rendering::Viewport;

constexpr int kMoves = 300;
constexpr int kStepPixels = 2;
constexpr int kMoveIntervalMs = 2;
constexpr double kExpectedTurn = -kMoves * kStepPixels * 0.003;

/// The view with its paints timed and its presented frames and latencies counted.
class TimedViewport : public Viewport {
public:
    TimedViewport()
    {
        connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
            ++frames;
            if (inputWaiting.isValid()) {
                const double ms = inputWaiting.nsecsElapsed() / 1e6;
                latencyTotalMs += ms;
                latencyWorstMs = std::max(latencyWorstMs, ms);
                ++latencies;
                inputWaiting.invalidate();
            }
        });
    }
    void reset()
    {
        paints = frames = latencies = 0;
        paintTotalMs = paintWorstMs = latencyTotalMs = latencyWorstMs = 0.0;
        inputWaiting.invalidate();
    }
    void inputSent()
    {
        if (!inputWaiting.isValid()) inputWaiting.start();
    }
    /// Draws a frame at once, inside the input handler (the baseline's way).
    void drawNow()
    {
        makeCurrent();
        paintGL();
        doneCurrent();
    }

    int paints = 0;
    int frames = 0;
    int latencies = 0;
    double paintTotalMs = 0.0;
    double paintWorstMs = 0.0;
    double latencyTotalMs = 0.0;
    double latencyWorstMs = 0.0;
    QElapsedTimer inputWaiting;

protected:
    void paintGL() override
    {
        QElapsedTimer timer;
        timer.start();
        Viewport::paintGL();
        const double ms = timer.nsecsElapsed() / 1e6;
        ++paints;
        paintTotalMs += ms;
        paintWorstMs = std::max(paintWorstMs, ms);
    }
};

/// A sphere of radius 50 carrying a latitude-longitude mesh of 500 x 1000 x 2 = 1,000,000
/// triangles, drawn with that mesh.
Handle(AIS_Shape) denseBody(int& triangles)
{
    constexpr int kRows = 500;
    constexpr int kColumns = 1000;
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(50.0).Shape();
    TopExp_Explorer explorer(sphere, TopAbs_FACE);
    const TopoDS_Face face = TopoDS::Face(explorer.Current());
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    Standard_Real u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    surface->Bounds(u0, u1, v0, v1);

    Handle(Poly_Triangulation) mesh =
        new Poly_Triangulation((kRows + 1) * (kColumns + 1), 2 * kRows * kColumns, Standard_True);
    auto node = [&](int row, int column) { return row * (kColumns + 1) + column + 1; };
    for (int row = 0; row <= kRows; ++row) {
        for (int column = 0; column <= kColumns; ++column) {
            const double u = u0 + (u1 - u0) * column / kColumns;
            const double v = v0 + (v1 - v0) * row / kRows;
            mesh->SetNode(node(row, column), surface->Value(u, v));
            mesh->SetUVNode(node(row, column), gp_Pnt2d(u, v));
        }
    }
    int index = 1;
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            mesh->SetTriangle(
                index++, Poly_Triangle(node(row, column), node(row, column + 1), node(row + 1, column + 1)));
            mesh->SetTriangle(
                index++, Poly_Triangle(node(row, column), node(row + 1, column + 1), node(row + 1, column)));
        }
    }
    mesh->Deflection(1e-6);
    BRep_Builder().UpdateFace(face, mesh);
    triangles = mesh->NbTriangles();
    Handle(AIS_Shape) body = new AIS_Shape(sphere);
    body->Attributes()->SetAutoTriangulation(Standard_False);
    return body;
}

struct Scene {
    std::unique_ptr<TimedViewport> viewport;
    int triangles = 0;
};

Scene& scene()
{
    static Scene s;
    if (!s.viewport) {
        s.viewport = std::make_unique<TimedViewport>();
        s.viewport->context()->Display(denseBody(s.triangles), AIS_Shaded, 0, Standard_False);
        s.viewport->setGeometry(0, 0, 1600, 1000);
        s.viewport->show();
        if (!QTest::qWaitForWindowExposed(s.viewport.get())) std::fprintf(stderr, "the view was not shown\n");
        s.viewport->grabFramebuffer();
    }
    return s;
}

void sendMouse(TimedViewport& view, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               const QPointF& position)
{
    QMouseEvent event(type, position, view.mapToGlobal(position), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
}

/// Orbits by kMoves moves; `repaintEach` draws a frame inside every move's handler (the baseline:
/// paints equal moves, and frames are presented only when the event loop gets a turn). Answers
/// the turn about +Z in radians.
double orbit(TimedViewport& view, bool repaintEach)
{
    view.goHome(false);
    view.grabFramebuffer();
    QTest::qWait(50);
    const gp_Dir start = view.view()->Camera()->Direction();
    view.reset();

    const QPointF press(300.0, 500.0);
    sendMouse(view, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, press);
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    while (sent < kMoves) {
        // Every move due by now goes in, as queued input does after a long frame.
        while (sent < kMoves && clock.elapsed() >= static_cast<qint64>(sent) * kMoveIntervalMs) {
            ++sent;
            view.inputSent();
            sendMouse(view, QEvent::MouseMove, Qt::NoButton, Qt::RightButton,
                      press + QPointF(sent * kStepPixels, 0.0));
            if (repaintEach) view.drawNow();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    // Let the last frame be drawn and presented.
    if (!QTest::qWaitFor([&] { return !view.inputWaiting.isValid(); }, 5000))
        std::fprintf(stderr, "last frame not presented\n");
    sendMouse(view, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton,
              press + QPointF(kMoves * kStepPixels, 0.0));
    QTest::qWait(20);

    const gp_Dir end = view.view()->Camera()->Direction();
    return std::atan2(start.X() * end.Y() - start.Y() * end.X(), start.X() * end.X() + start.Y() * end.Y());
}

void report(benchmark::State& state, TimedViewport& view, double turn, double seconds, int triangles)
{
    state.SetIterationTime(seconds);
    state.counters["moves"] = kMoves;
    state.counters["paints"] = view.paints;
    state.counters["frames"] = view.frames;
    state.counters["triangles"] = triangles;
    state.counters["paint_avg_ms"] = view.paints > 0 ? view.paintTotalMs / view.paints : 0.0;
    state.counters["paint_worst_ms"] = view.paintWorstMs;
    state.counters["latency_avg_ms"] = view.latencies > 0 ? view.latencyTotalMs / view.latencies : 0.0;
    state.counters["latency_worst_ms"] = view.latencyWorstMs;
    state.counters["turn_rad"] = turn;
}

void BM_OrbitDrawsOncePerFrame(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double turn = orbit(*s.viewport, false);
        report(state, *s.viewport, turn, wall.nsecsElapsed() / 1e9, s.triangles);
        if (!(s.viewport->paints < kMoves)) state.SkipWithError("paints must be fewer than moves");
        if (!(s.viewport->paints <= s.viewport->frames)) state.SkipWithError("every paint must be presented");
        if (std::abs(turn - kExpectedTurn) > 1e-9) state.SkipWithError("the orbit drifted from -1.8 rad");
    }
}
BENCHMARK(BM_OrbitDrawsOncePerFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OrbitRepaintsEveryMove_Baseline(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double turn = orbit(*s.viewport, true);
        report(state, *s.viewport, turn, wall.nsecsElapsed() / 1e9, s.triangles);
    }
}
BENCHMARK(BM_OrbitRepaintsEveryMove_Baseline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!cad::bench::prepareDisplay("bench_viewport_orbit")) {
        return 2;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scene().viewport.reset();
    return 0;
}
