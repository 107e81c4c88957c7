// The Machine workspace's forms in the window, each refresh timed beside the bare core evaluation
// of the same definition in the same iterations:
// - the setup form over two bodies of 19,998 faces: a stock field changed, one refresh (record,
//   stock preview and work-zero markers) beside one bare evaluateCamSetup (aim: under 100 ms and
//   at most 2.5 times the bare);
// - the operation form: adaptive clearing of a 300 x 200 mm pocket with a 6 mm tool, and drilling
//   500 holes: a field changed, one refresh up to the preview shown, beside the bare
//   evaluateCamOperation (aim: under 200 ms each); and how long the refresh itself holds the window
//   while the toolpath is worked out on the form's worker thread (held_ms, held_per_bare).
// Run on a display: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_cam_forms
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "app/forms/form_card.h"
#include "bench/shell_bench_support.h"
#include "core/cam/cam_objects.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/setup_evaluation.h"
#include "core/cam/tool_library.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/scan/mesh.h"
#include "core/scan/mesh_writer.h"

namespace {

using namespace cad;

std::filesystem::path folder()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("kcad-cam-forms-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return path;
}

/// The data folder's tools/Shop.json: T5, a 6 mm flat end mill, and T9, a 4 mm drill.
void writeToolLibrary()
{
    cam::Tool mill;
    mill.id = "t5";
    mill.number = 5;
    mill.description = "6 mm flat end mill";
    mill.diameter = 6;
    mill.fluteLength = 20;
    cam::ToolPreset milling;
    milling.rpm = 8000;
    milling.feed = 800;
    milling.plungeFeed = 300;
    mill.presets = {milling};
    cam::Tool drill;
    drill.id = "t9";
    drill.number = 9;
    drill.type = cam::ToolType::Drill;
    drill.description = "4 mm drill";
    drill.diameter = 4;
    drill.tipAngle = 118;
    drill.fluteLength = 30;
    cam::ToolPreset drilling;
    drilling.rpm = 2500;
    drilling.feed = 200;
    drilling.plungeFeed = 200;
    drill.presets = {drilling};
    cam::ToolLibrary library;
    library.name = "Shop";
    library.tools = {mill, drill};
    if (!cam::saveToolLibrary(library, (folder() / "tools" / "Shop.json").string())) {
        std::fprintf(stderr, "the tool library was not written\n");
    }
}

std::unique_ptr<ui::MainWindow> holder;

ui::MainWindow& window()
{
    if (!holder) {
        writeToolLibrary();
        ::setenv("KESTRAVACAD_DATA_DIR", folder().c_str(), 1);
        holder = bench::shownWindow();
    }
    return *holder;
}

Document& document()
{
    return window().document();
}

void run(const CommandRecord& record)
{
    const CommandResult result = window().commandStack().run(record);
    if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
    QApplication::processEvents();
}

/// Runs the record; the names of the objects it added, in document order.
std::vector<std::string> runAdding(const CommandRecord& record)
{
    std::set<std::string> before;
    for (const auto& object : document().objects()) before.insert(object->name());
    run(record);
    std::vector<std::string> added;
    for (const auto& object : document().objects()) {
        if (!before.contains(object->name())) added.push_back(object->name());
    }
    return added;
}

/// The first object of `T` among `names`; empty when none.
template <class T>
std::string firstOf(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (document().findAs<const T>(name) != nullptr) return name;
    }
    std::fprintf(stderr, "an expected object was not made\n");
    return {};
}

std::string setupOver(const std::string& bodies)
{
    return firstOf<CamSetup>(runAdding(CommandRecord("add_setup")
                                           .set("machine", std::string("generic-linuxcnc-mill"))
                                           .set("bodies", bodies)));
}

/// A faceted ball of radius 50 mm centred at (`x`, 0, 50): 101 meridians by 100 parallels, 19,998
/// triangles, each corner moved out or in by up to 0.05 mm so that no two triangles lie on one
/// plane and each stays a face of its own, as on a scanned part.
scan::Mesh facetedBall(double x)
{
    constexpr int around = 101;
    constexpr int rows = 100;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.05, 0.05);
    scan::Mesh mesh;
    const auto corner = [&](double polar, double azimuth) {
        const double r = 50.0 + jitter(random);
        mesh.vertices.push_back({static_cast<float>(x + r * std::sin(polar) * std::cos(azimuth)),
                                 static_cast<float>(r * std::sin(polar) * std::sin(azimuth)),
                                 static_cast<float>(50.0 + r * std::cos(polar))});
    };
    corner(0.0, 0.0);
    for (int row = 1; row < rows; ++row) {
        for (int i = 0; i < around; ++i) {
            corner(std::numbers::pi * row / rows, 2.0 * std::numbers::pi * i / around);
        }
    }
    corner(std::numbers::pi, 0.0);
    const auto at = [](int row, int i) {
        return static_cast<std::uint32_t>(1 + (row - 1) * around + i % around);
    };
    const auto bottom = static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    for (int i = 0; i < around; ++i) {
        mesh.triangles.push_back({0, at(1, i), at(1, i + 1)});
        for (int row = 1; row + 1 < rows; ++row) {
            mesh.triangles.push_back({at(row, i), at(row + 1, i), at(row + 1, i + 1)});
            mesh.triangles.push_back({at(row, i), at(row + 1, i + 1), at(row, i + 1)});
        }
        mesh.triangles.push_back({at(rows - 1, i), bottom, at(rows - 1, i + 1)});
    }
    return mesh;
}

/// The bodies of the balls' setup.
std::vector<std::string> balls;

/// Two faceted balls of 19,998 faces each, 150 mm apart, imported from STL files, and a setup over
/// both; the setup's name.
std::string ballSetup()
{
    static const std::string name = [] {
        std::string bodies;
        for (const double x : {0.0, 150.0}) {
            const std::filesystem::path path =
                folder() / ("ball" + std::to_string(static_cast<int>(x)) + ".stl");
            if (!scan::writeMeshFile(facetedBall(x), path))
                std::fprintf(stderr, "%s was not written\n", path.c_str());
            const std::string body =
                firstOf<GeometryObject>(runAdding(CommandRecord("import_model").set("path", path.string())));
            bodies += (bodies.empty() ? "" : "; ") + body;
            balls.push_back(body);
        }
        return setupOver(bodies);
    }();
    return name;
}

/// A plate 320 x 220 x 20 mm with a 300 x 200 mm pocket 5 mm deep, away from the other parts, a
/// setup over it and an adaptive clearing of the pocket's floor with T5; the operation's name.
std::string adaptivePocket()
{
    static const std::string name = [] {
        const std::string sketch =
            firstOf<SketchObject>(runAdding(CommandRecord("create_sketch").set("plane", std::string("XY"))));
        run(CommandRecord("add_rectangle")
                .set("sketch", sketch)
                .set("x1", 0.0)
                .set("y1", 300.0)
                .set("x2", 320.0)
                .set("y2", 520.0));
        const std::vector<std::string> plate =
            runAdding(CommandRecord("extrude").set("sketch", sketch).set("distance", 20.0));
        const std::string body = firstOf<GeometryObject>(plate);
        const std::string top = body + "/" + firstOf<FeatureObject>(plate) + ".end";
        const std::string floorSketch =
            firstOf<SketchObject>(runAdding(CommandRecord("create_sketch").set("on", top)));
        run(CommandRecord("add_rectangle")
                .set("sketch", floorSketch)
                .set("x1", -150.0)
                .set("y1", -100.0)
                .set("x2", 150.0)
                .set("y2", 100.0));
        const std::string cut = firstOf<FeatureObject>(runAdding(CommandRecord("extrude")
                                                                     .set("sketch", floorSketch)
                                                                     .set("distance", -5.0)
                                                                     .set("operation", std::string("cut"))));
        run(CommandRecord("set_visibility").set("object", floorSketch).set("visible", false));
        const std::string setup = setupOver(body);
        return firstOf<CamOperation>(runAdding(CommandRecord("add_operation")
                                                   .set("setup", setup)
                                                   .set("strategy", std::string("adaptive"))
                                                   .set("library", std::string("Shop"))
                                                   .set("tool", std::int64_t{5})
                                                   .set("geometry", body + "/" + cut + ".end")));
    }();
    return name;
}

/// A plate 260 x 210 x 10 mm with 500 through holes of 4 mm on a 10 mm grid (25 x 20), a setup
/// over it and a drilling of every hole's wall with T9; the operation's name.
std::string drilledPlate()
{
    static const std::string name = [] {
        const std::string sketch =
            firstOf<SketchObject>(runAdding(CommandRecord("create_sketch").set("plane", std::string("XY"))));
        run(CommandRecord("add_rectangle")
                .set("sketch", sketch)
                .set("x1", 400.0)
                .set("y1", 0.0)
                .set("x2", 660.0)
                .set("y2", 210.0));
        const std::vector<std::string> plate =
            runAdding(CommandRecord("extrude").set("sketch", sketch).set("distance", 10.0));
        const std::string body = firstOf<GeometryObject>(plate);
        // On the top face, whose sketch origin is the face's middle.
        const std::string top = body + "/" + firstOf<FeatureObject>(plate) + ".end";
        const std::string points =
            firstOf<SketchObject>(runAdding(CommandRecord("create_sketch").set("on", top)));
        for (int i = 0; i < 25; ++i) {
            for (int j = 0; j < 20; ++j) {
                run(CommandRecord("add_point")
                        .set("sketch", points)
                        .set("x", -120.0 + 10.0 * i)
                        .set("y", -95.0 + 10.0 * j));
            }
        }
        const std::string hole = firstOf<FeatureObject>(runAdding(CommandRecord("hole")
                                                                      .set("sketch", points)
                                                                      .set("target", body)
                                                                      .set("diameter", 4.0)
                                                                      .set("through", true)));
        run(CommandRecord("set_visibility").set("object", points).set("visible", false));
        std::string walls;
        for (int i = 1; i <= 500; ++i) {
            walls +=
                (walls.empty() ? "" : "; ") + body + "/" + hole + ".wall(Point" + std::to_string(i) + ")";
        }
        const std::string setup = setupOver(body);
        return firstOf<CamOperation>(runAdding(CommandRecord("add_operation")
                                                   .set("setup", setup)
                                                   .set("strategy", std::string("drilling"))
                                                   .set("library", std::string("Shop"))
                                                   .set("tool", std::int64_t{9})
                                                   .set("geometry", walls)));
    }();
    return name;
}

/// One refresh of the open form up to its preview shown, also when the form builds it on the next
/// turn of the event loop or on its worker thread; ms. `held` gets how long the refresh itself kept
/// the window from its event loop (ms).
double timedRefresh(double* held = nullptr)
{
    ui::FormCard& card = *window().formCard();
    const std::uint64_t before = card.previewRuns();
    double heldMs = 0.0;
    const double total = bench::millisecondsOf([&] {
        heldMs = bench::millisecondsOf([&] { window().refreshForm(); });
        QElapsedTimer waited;
        waited.start();
        while ((card.previewRuns() == before || card.previewComputing()) && waited.elapsed() < 120000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (card.previewComputing()) QThread::msleep(1);
        }
    });
    if (held != nullptr) *held = heldMs;
    return total;
}

/// The refresh's times against the bare evaluation's in the same iterations: the benchmark's time
/// is the refresh's (manual time), the counters give the bare mean and the ratio of the means.
struct Beside {
    std::vector<double> refresh;
    std::vector<double> bare;
    /// How long each refresh kept the window from its event loop; empty when not measured.
    std::vector<double> held;

    void report(benchmark::State& state) const
    {
        double refreshSum = 0.0;
        double bareSum = 0.0;
        for (const double ms : refresh) refreshSum += ms;
        for (const double ms : bare) bareSum += ms;
        const double count = static_cast<double>(std::max<std::size_t>(1, refresh.size()));
        state.counters["refresh_ms"] = refreshSum / count;
        state.counters["refresh_p90_ms"] = bench::percentile(refresh, 0.9);
        state.counters["bare_ms"] = bareSum / count;
        state.counters["per_bare"] = bareSum > 0.0 ? refreshSum / bareSum : 0.0;
        if (!held.empty()) {
            double heldSum = 0.0;
            for (const double ms : held) heldSum += ms;
            state.counters["held_ms"] = heldSum / count;
            state.counters["held_per_bare"] = bareSum > 0.0 ? heldSum / bareSum : 0.0;
        }
    }
};

/// The setup form on a setup of two 19,998-face bodies: the stock's top typed anew, one refresh,
/// then the bare evaluation of the setup with that top.
void BM_SetupFormStockChange(benchmark::State& state)
{
    const std::string setupName = ballSetup();
    const auto* setup = document().findAs<const CamSetup>(setupName);
    if (setup == nullptr) {
        state.SkipWithError("the setup was not made");
        return;
    }
    std::size_t faces = 0;
    for (const std::string& body : balls) {
        if (const auto* made = document().findAs<const GeometryObject>(body)) {
            TopTools_IndexedMapOfShape map;
            TopExp::MapShapes(made->shape().shape, TopAbs_FACE, map);
            faces += static_cast<std::size_t>(map.Extent());
        }
    }
    window().hooks().openSetupForm(QString::fromStdString(setupName));
    QApplication::processEvents();
    ui::FeatureForm& form = window().formCard()->form();
    Json definition = setup->params();
    double top = 1.0;
    Beside times;
    for (auto _ : state) {
        top = top >= 5.0 ? 1.0 : top + 0.5;
        form.setLength(QStringLiteral("stock_top"), top);
        const double refresh = timedRefresh();
        definition["stock_top"] = top;
        const double bare = bench::millisecondsOf([&] {
            const Result<cam::SetupOutput> output = evaluateCamSetup(document(), definition);
            if (!output.ok()) std::fprintf(stderr, "%s\n", output.error().c_str());
            benchmark::DoNotOptimize(output);
        });
        times.refresh.push_back(refresh);
        times.bare.push_back(bare);
        state.SetIterationTime(refresh / 1e3);
        QApplication::processEvents();
    }
    if (window().formCard()->previewPresentation().IsNull()) std::fprintf(stderr, "no stock preview\n");
    if (window().formCard()->picker().markers().empty()) std::fprintf(stderr, "no work-zero markers\n");
    state.counters["faces"] = static_cast<double>(faces);
    times.report(state);
    window().closeForm();
}
BENCHMARK(BM_SetupFormStockChange)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

/// The operation form on `operation`: `key` set to each of `values` in turn, one refresh up to the
/// preview, then the bare evaluation of the stored definition with that value.
void refreshOperationForm(benchmark::State& state, const std::string& operation, const char* key,
                          const std::vector<double>& values)
{
    if (!window().hooks().openOperationForm) {
        state.SkipWithError("this build has no operation form");
        return;
    }
    const auto* stored = document().findAs<const CamOperation>(operation);
    if (stored == nullptr) {
        state.SkipWithError("the operation was not made");
        return;
    }
    window().hooks().openOperationForm(QString::fromStdString(stored->strategyName()),
                                       QString::fromStdString(operation));
    QApplication::processEvents();
    ui::FeatureForm& form = window().formCard()->form();
    Json definition = stored->params();
    std::size_t next = 0;
    Beside times;
    for (auto _ : state) {
        const double value = values[next++ % values.size()];
        form.setLength(QString::fromLatin1(key), value);
        double held = 0.0;
        const double refresh = timedRefresh(&held);
        times.held.push_back(held);
        definition[key] = value;
        const double bare = bench::millisecondsOf([&] {
            const Result<cam::EvaluatedOperation> evaluated =
                evaluateCamOperation(document(), operation, definition);
            if (!evaluated.ok()) std::fprintf(stderr, "%s\n", evaluated.error().c_str());
            benchmark::DoNotOptimize(evaluated);
        });
        times.refresh.push_back(refresh);
        times.bare.push_back(bare);
        state.SetIterationTime(refresh / 1e3);
        QApplication::processEvents();
    }
    if (const QString message = form.message(); !message.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", operation.c_str(), message.toStdString().c_str());
    }
    if (window().formCard()->previewPresentation().IsNull()) std::fprintf(stderr, "no toolpath preview\n");
    state.counters["moves"] = static_cast<double>(stored->output.toolpath.size());
    times.report(state);
    window().closeForm();
}

/// Adaptive clearing of the 300 x 200 mm pocket: the wall stock typed anew.
void BM_OperationFormAdaptivePocket(benchmark::State& state)
{
    refreshOperationForm(state, adaptivePocket(), "allowance", {0.1, 0.2, 0.3, 0.4, 0.5});
}
BENCHMARK(BM_OperationFormAdaptivePocket)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

/// Drilling 500 holes: the retract height typed anew.
void BM_OperationFormDrilling500Holes(benchmark::State& state)
{
    refreshOperationForm(state, drilledPlate(), "retract", {4.0, 4.5, 5.5, 6.0, 6.5});
}
BENCHMARK(BM_OperationFormDrilling500Holes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_cam_forms", [] { holder.reset(); });
}
