// The CAM presentation: the wires of 200,000 moves (aim: under 1 s) against the bare kernel
// polygon through the same points, and the in-process stock of a 300 x 300 grid cut by 5
// operations of 50,000 moves each, cold, against a refresh after the last operation changed
// (exactly one cut; aim: a quarter of cold or less).
// Run on a display: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_cam_view
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QTest>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <TopoDS_Wire.hxx>

#include "app/rendering/cam_presenter.h"
#include "app/rendering/toolpath_wires.h"
#include "app/rendering/viewport.h"
#include "bench/gui_bench_support.h"
#include "core/cam/cam_objects.h"
#include "core/cam/toolpath_building.h"
#include "core/document/document.h"

namespace {

using namespace cad;

/// `count` short feed moves zig-zagging over a 60 x 60 square at depth `z`, with a rapid up and
/// over every 1,000 moves.
cam::Toolpath zigZag(int count, double z)
{
    cam::Toolpath path{cam::rapidMove(1, 1, 5)};
    double x = 1.0;
    double y = 1.0;
    double step = 0.25;
    for (int i = 1; i < count; ++i) {
        if (i % 1000 == 0) {
            path.push_back(cam::rapidMove(x, y, 5));
            continue;
        }
        x += step;
        if (x > 59.0 || x < 1.0) {
            step = -step;
            x += 2 * step;
            y += 0.3;
            if (y > 59.0) {
                y = 1.0;
            }
        }
        path.push_back(cam::lineMove(cam::MoveRole::Cut, x, y, z, 800));
    }
    return path;
}

void BM_ToolpathShapes(benchmark::State& state)
{
    const cam::Toolpath path = zigZag(200000, -1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::toolpathShapes(path, gp_Trsf()).cutting);
    }
    state.counters["moves"] = static_cast<double>(path.size());
}
BENCHMARK(BM_ToolpathShapes)->Unit(benchmark::kMillisecond);

void BM_BarePolygon_Baseline(benchmark::State& state)
{
    const cam::Toolpath path = zigZag(200000, -1);
    for (auto _ : state) {
        BRepBuilderAPI_MakePolygon polygon;
        for (const cam::ToolpathStep& step : path) {
            const auto& move = std::get<cam::Move>(step);
            polygon.Add(gp_Pnt(move.x, move.y, move.z));
        }
        benchmark::DoNotOptimize(polygon.Wire());
    }
}
BENCHMARK(BM_BarePolygon_Baseline)->Unit(benchmark::kMillisecond);

struct Scene {
    Document document;
    std::unique_ptr<rendering::Viewport> viewport;
    CamOperation* last = nullptr;
};

Scene& scene()
{
    static Scene s;
    if (!s.viewport) {
        s.viewport = std::make_unique<rendering::Viewport>();
        s.viewport->setGeometry(0, 0, 1600, 1000);
        s.viewport->show();
        if (!QTest::qWaitForWindowExposed(s.viewport.get())) std::fprintf(stderr, "the view was not shown\n");
        // A 60 x 60 x 10 stock: cells of 0.2, 300 x 300.
        auto setup = CamSetup::create("Setup1", Json{{"machine", "bench"}});
        setup->output.stockMin = {0, 0, -10};
        setup->output.stockMax = {60, 60, 0};
        setup->output.workZero = {0, 0, 0};
        setup->updateCount = 1;
        s.document.addObject(std::move(setup));
        for (int i = 0; i < 5; ++i) {
            auto operation = CamOperation::create("Op" + std::to_string(i + 1), Json{{"setup", "Setup1"}});
            operation->output.tool.diameter = 6.0;
            operation->output.toolpath = zigZag(50000, -1.0 - i);
            operation->updateCount = 1;
            s.last = static_cast<CamOperation*>(s.document.addObject(std::move(operation)));
        }
    }
    return s;
}

void BM_StockViewCold(benchmark::State& state)
{
    Scene& s = scene();
    int cuts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto presenter = std::make_unique<ui::CamPresenter>(s.document, *s.viewport);
        presenter->setActive(true);
        state.ResumeTiming();
        presenter->setShowStock(true);
        state.PauseTiming();
        cuts = presenter->cutCount();
        presenter.reset();
        state.ResumeTiming();
    }
    state.counters["cuts"] = cuts;
}
BENCHMARK(BM_StockViewCold)->Unit(benchmark::kMillisecond);

void BM_StockViewLastOperationChanged(benchmark::State& state)
{
    Scene& s = scene();
    ui::CamPresenter presenter(s.document, *s.viewport);
    presenter.setActive(true);
    presenter.setShowStock(true);
    const int before = presenter.cutCount();
    for (auto _ : state) {
        ++s.last->updateCount;
        presenter.refreshStockView();
    }
    state.counters["cutsPerRefresh"] =
        static_cast<double>(presenter.cutCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StockViewLastOperationChanged)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!cad::bench::prepareDisplay("bench_cam_view")) {
        return 2;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scene().viewport.reset();
    return 0;
}
