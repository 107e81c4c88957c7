// The scan analysis forms in the window on scans of about a million triangles or points, each
// beside the bare core work in the same process:
// - Extract on a cylinder of 998,000 triangles: the first click (adjacency, growth, fit, preview)
//   beside the bare core calls; a refresh with unchanged inputs (aim: under 1 ms) beside the
//   cached growth alone;
// - Section Sketch at 998,000 triangles: a refresh of the preview for a new offset (aim: under
//   100 ms) beside the bare plane cut;
// - Outline Sketch on a strip that fills the core's 6,000-cell raster: a refresh of the preview
//   beside the bare outline;
// - Deviation of 1,000,000 points against a body of 10,218 faces: the step after the form,
//   with the window's paints counted meanwhile, beside the bare add_deviation run.
// Run on a display: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_scan_analysis_forms
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

#include <QApplication>
#include <QEvent>

#include "app/forms/form_card.h"
#include "app/scan_workspace/scan_analysis_forms.h"
#include "bench/shell_bench_support.h"
#include "core/scan/adjacency.h"
#include "core/scan/extract_scan.h"
#include "core/scan/mesh_writer.h"
#include "core/scan/plane_section.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/scan_object.h"
#include "tests/scan_workspace/scan_meshes.h"

namespace {

using namespace cad;

std::filesystem::path folder()
{
    static const std::filesystem::path path = [] {
        std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("kcad-scan-analysis-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return path;
}

std::unique_ptr<ui::MainWindow> holder;

ui::MainWindow& window()
{
    if (!holder) holder = bench::shownWindow();
    return *holder;
}

void run(const CommandRecord& record)
{
    const CommandResult result = window().commandStack().run(record);
    if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
    QApplication::processEvents();
}

/// Imports the scan written to `file` once; its name in the document.
std::string imported(const std::string& file, const std::function<void(const std::string&)>& write)
{
    const std::string path = (folder() / file).string();
    const std::string name = std::filesystem::path(file).stem().string();
    if (window().document().findAs<ScanObject>(name) == nullptr) {
        write(path);
        run(CommandRecord("import_scan").set("path", path).set("name", name));
    }
    return name;
}

/// A cylinder's side of radius 50 mm and 200 mm long, points 0.355 mm apart: 998,000 triangles.
std::string cylinderScan()
{
    return imported("big.stl", [](const std::string& path) {
        if (!scan::writeMeshFile(ui::test::cylinderMesh(50.0, 200.0, 0.355), path)) {
            std::fprintf(stderr, "big.stl was not written\n");
        }
    });
}

/// A flat strip 3,000 x 42 mm, points 0.5 mm apart (996,000 triangles): its outline at half
/// the spacing would take 12,000 cells, so the core's limit of 6,000 holds.
std::string stripScan()
{
    return imported("strip.stl", [](const std::string& path) {
        scan::Mesh mesh;
        constexpr int along = 6001;
        constexpr int across = 84;
        for (int j = 0; j < across; ++j) {
            for (int i = 0; i < along; ++i) {
                mesh.vertices.push_back({0.5f * static_cast<float>(i), 0.5f * static_cast<float>(j), 0.0f});
            }
        }
        const auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * along + i); };
        for (int j = 0; j + 1 < across; ++j) {
            for (int i = 0; i + 1 < along; ++i) {
                mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
                mesh.triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
        if (!scan::writeMeshFile(mesh, path)) std::fprintf(stderr, "strip.stl was not written\n");
    });
}

/// 1,000,000 points just inside the body's cylinder (radius 49.9 mm, 10 mm tall).
std::string cloudScan()
{
    return imported("cloud.xyz", [](const std::string& path) {
        std::ofstream out(path);
        for (int j = 0; j < 100; ++j) {
            for (int i = 0; i < 10000; ++i) {
                const double angle = 2.0 * std::numbers::pi * (i + 0.5) / 10000.0;
                out << 49.9 * std::cos(angle) << ' ' << 49.9 * std::sin(angle) << ' ' << 0.1 * j + 0.05
                    << '\n';
            }
        }
    });
}

/// A body of 10,218 faces: a cylinder's side (radius 50 mm, 10 mm tall, 0.8 mm spacing) scanned,
/// made a body triangle by triangle; its name.
std::string skinBody()
{
    static std::string name;
    if (!name.empty()) return name;
    const std::string skin = imported("skin.stl", [](const std::string& path) {
        if (!scan::writeMeshFile(ui::test::cylinderMesh(50.0, 10.0, 0.8), path)) {
            std::fprintf(stderr, "skin.stl was not written\n");
        }
    });
    const std::size_t before = window().document().objects().size();
    run(CommandRecord("scan_to_body").set("scan", skin));
    if (window().document().objects().size() > before) name = window().document().objects().back()->name();
    run(CommandRecord("set_visibility").set("object", skin).set("visible", false));
    return name;
}

/// The triangle of the cylinder's side facing +X halfway up: the click of the Extract form.
std::uint32_t clickedTriangle(const std::string& scanName)
{
    const auto* scan = window().document().findAs<ScanObject>(scanName);
    return scan::nearestTriangle(*scan->mesh(), {50.0, 0.0, 100.0}).value_or(0);
}

/// The Extract form's tolerance here, mm: the whole side grows from one click (the automatic one,
/// about 0.02 mm, stops where the seed patch's fit of so fine a scan strays).
constexpr double kTolerance = 0.1;

void openExtractWithClick(const std::string& name)
{
    window().openFitForm(QStringLiteral("cylinder"));
    window().formCard()->form().setLength(QStringLiteral("tolerance"), kTolerance);
    window().formCard()->form().setPicks(QStringLiteral("where"),
                                         {name + "/Triangle(" + std::to_string(clickedTriangle(name)) + ")"});
}

void BM_ExtractFirstClick(benchmark::State& state)
{
    const std::string name = cylinderScan();
    for (auto _ : state) {
        state.PauseTiming();
        const std::string seed = name + "/Triangle(" + std::to_string(clickedTriangle(name)) + ")";
        window().openFitForm(QStringLiteral("cylinder"));
        window().formCard()->form().setLength(QStringLiteral("tolerance"), kTolerance);
        state.ResumeTiming();
        window().formCard()->form().setPicks(QStringLiteral("where"), {seed});
        state.PauseTiming();
        std::fprintf(stderr, "%s\n", window().formCard()->form().message().toStdString().c_str());
        window().closeForm();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExtractFirstClick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// What the first click asks of the core: the adjacency, the default tolerance, the growth and
/// the fit.
void BM_ExtractCoreCalls_Baseline(benchmark::State& state)
{
    const std::string name = cylinderScan();
    const auto mesh = window().document().findAs<ScanObject>(name)->mesh();
    const std::uint32_t seed = clickedTriangle(name);
    std::size_t grown = 0;
    for (auto _ : state) {
        const scan::Adjacency adjacency = scan::buildAdjacency(*mesh);
        benchmark::DoNotOptimize(std::max(0.05 * mesh->typicalSpacing(), 3.0 * mesh->noiseLevel(adjacency)));
        const Result<std::vector<std::uint32_t>> region =
            scan::growExtractRegion(*mesh, adjacency, nullptr, {seed}, 1, kTolerance, 20.0);
        grown = region ? region->size() : 0;
        if (region) benchmark::DoNotOptimize(scan::fitPrimitive(*mesh, region.value(), 1));
    }
    state.counters["triangles"] = static_cast<double>(grown);
}
BENCHMARK(BM_ExtractCoreCalls_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ExtractUnchangedRefresh(benchmark::State& state)
{
    const std::string name = cylinderScan();
    openExtractWithClick(name);
    for (auto _ : state) {
        window().refreshForm();
    }
    window().closeForm();
}
BENCHMARK(BM_ExtractUnchangedRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

/// The cached growth the refresh asks for, alone.
void BM_ExtractCachedGrowth_Baseline(benchmark::State& state)
{
    const std::string name = cylinderScan();
    openExtractWithClick(name);
    ui::ExtractCaches caches;
    const ui::FeatureForm& form = window().formCard()->form();
    ui::growAndFit(caches, window().document(), form);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::growAndFit(caches, window().document(), form));
    }
    state.counters["computations"] = static_cast<double>(caches.grown.computations);
    window().closeForm();
}
BENCHMARK(BM_ExtractCachedGrowth_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

/// The section's offset typed anew: one refresh of record, flat-face test, cut and wires.
void BM_SectionPreviewRefresh(benchmark::State& state)
{
    const std::string name = cylinderScan();
    window().openSectionSketchForm(false);
    ui::FeatureForm& form = window().formCard()->form();
    form.setPicks(QStringLiteral("scan"), {name});
    form.setPicks(QStringLiteral("plane"), {"XY"});
    double offset = 10.0;
    for (auto _ : state) {
        offset = offset > 180.0 ? 10.0 : offset + 7.0;
        form.setLength(QStringLiteral("offset"), offset);
        window().refreshForm();
    }
    if (window().formCard()->previewPresentation().IsNull()) std::fprintf(stderr, "no section preview\n");
    window().closeForm();
}
BENCHMARK(BM_SectionPreviewRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_PlaneCut_Baseline(benchmark::State& state)
{
    const std::string name = cylinderScan();
    const auto mesh = window().document().findAs<ScanObject>(name)->mesh();
    double offset = 10.0;
    for (auto _ : state) {
        offset = offset > 180.0 ? 10.0 : offset + 7.0;
        benchmark::DoNotOptimize(scan::sectionByPlane(*mesh, {0.0, 0.0, offset}, {0.0, 0.0, 1.0}));
    }
}
BENCHMARK(BM_PlaneCut_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

/// "Arcs" switched, which leaves the plane as it was: one refresh of the outline preview.
void BM_OutlinePreviewRefresh(benchmark::State& state)
{
    const std::string name = stripScan();
    window().openSectionSketchForm(true);
    ui::FeatureForm& form = window().formCard()->form();
    form.setPicks(QStringLiteral("scan"), {name});
    form.setPicks(QStringLiteral("plane"), {"XY"});
    bool arcs = true;
    for (auto _ : state) {
        arcs = !arcs;
        form.setFlag(QStringLiteral("arcs"), arcs);
        window().refreshForm();
    }
    if (window().formCard()->previewPresentation().IsNull()) std::fprintf(stderr, "no outline preview\n");
    window().closeForm();
}
BENCHMARK(BM_OutlinePreviewRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_Outline_Baseline(benchmark::State& state)
{
    const std::string name = stripScan();
    const auto* scan = window().document().findAs<ScanObject>(name);
    const double cell = 0.5 * scan->mesh()->typicalSpacing();
    std::size_t loops = 0;
    for (auto _ : state) {
        loops = scan::outlineOnPlane(*scan->mesh(), scan->transform, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, cell)
                    .size();
    }
    state.counters["loops"] = static_cast<double>(loops);
}
BENCHMARK(BM_Outline_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// Counts the paints of the window's widgets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

CommandRecord deviationRecord(const std::string& scanName, const std::string& body)
{
    return CommandRecord("add_deviation")
        .set("scan", scanName)
        .set("body", body)
        .set("tolerance", 0.1)
        .set("range", 0.0);
}

/// The step after the Deviation form's OK, undone between runs.
void BM_DeviationStep(benchmark::State& state)
{
    const std::string body = skinBody();
    const std::string cloud = cloudScan();
    PaintCounter counter;
    QApplication::instance()->installEventFilter(&counter);
    int paints = 0;
    for (auto _ : state) {
        counter.paints = 0;
        window().runDeviationStep(deviationRecord(cloud, body));
        paints = counter.paints;
        state.PauseTiming();
        window().commandStack().undo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    QApplication::instance()->removeEventFilter(&counter);
    state.counters["paints_meanwhile"] = paints;
}
BENCHMARK(BM_DeviationStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AddDeviation_Baseline(benchmark::State& state)
{
    const std::string body = skinBody();
    const std::string cloud = cloudScan();
    for (auto _ : state) {
        benchmark::DoNotOptimize(window().commandStack().run(deviationRecord(cloud, body)));
        state.PauseTiming();
        window().commandStack().undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddDeviation_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_scan_analysis_forms", [] {
        // The window goes while the application object still exists.
        holder.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    });
}
