// The scan forms in the window on scans of about a million triangles or points, each beside the
// bare work of the change in the same process:
// - Fill Holes on a scan with 500 holes: the first refresh (holes found, dots and outlines made)
//   reported, and a later one, a dot clicked off and on (aim: under 20 ms), beside the bare
//   search for the boundary loops;
// - Align with "Rest on plane" on a cloud of 1,000,000 points: one change of the form (aim: under
//   150 ms) beside two bare align_scan computations;
// - Move Scan at 1,000,000 triangles: one field change with its live pose (aim: under 5 ms) beside
//   the bare move computed and the scan's presentation moved by hand.
// Run on a display: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_scan_forms
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>

#include "app/forms/form_card.h"
#include "app/rendering/scan_presentation.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "bench/shell_bench_support.h"
#include "core/scan/align_scan.h"
#include "core/scan/mesh_writer.h"
#include "core/scan/repair.h"
#include "core/scan/scan_object.h"

namespace {

using namespace cad;

std::filesystem::path folder()
{
    static const std::filesystem::path path = [] {
        std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("kcad-scan-forms-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return path;
}

/// A height field of 708 x 708 points 0.5 mm apart (999,698 triangles less the holes), with
/// `across` x `along` round holes 2 mm across cut out of it (none for 0).
scan::Mesh terrain(int across, int along)
{
    constexpr int side = 708;
    scan::Mesh mesh;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const double x = 0.5 * i;
            const double y = 0.5 * j;
            mesh.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(2.0 * std::sin(x * 0.05) * std::cos(y * 0.07))});
        }
    }
    const double pitchX = 0.5 * (side - 1) / (across + 1);
    const double pitchY = 0.5 * (side - 1) / (along + 1);
    const auto open = [&](double x, double y) {
        if (across == 0 || along == 0) return false;
        const double cx = pitchX * std::round(x / pitchX);
        const double cy = pitchY * std::round(y / pitchY);
        const bool inside =
            cx > 0.0 && cy > 0.0 && cx < pitchX * (across + 0.5) && cy < pitchY * (along + 0.5);
        return inside && std::hypot(x - cx, y - cy) < 1.0;
    };
    const auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * side + i); };
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            if (open(0.5 * i + 0.25, 0.5 * j + 0.25)) continue;
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
            mesh.triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

std::unique_ptr<ui::MainWindow> holder;

ui::MainWindow& window()
{
    if (!holder) holder = bench::shownWindow();
    return *holder;
}

/// Imports the scan written to `file` once; its name in the document.
std::string imported(const std::string& file, const std::function<void(const std::string&)>& write)
{
    const std::string path = (folder() / file).string();
    const std::string name = std::filesystem::path(file).stem().string();
    if (window().document().findAs<ScanObject>(name) == nullptr) {
        write(path);
        const CommandRecord record = CommandRecord("import_scan").set("path", path).set("name", name);
        if (!window().commandStack().run(record).ok)
            std::fprintf(stderr, "%s was not imported\n", file.c_str());
        QApplication::processEvents();
    }
    return name;
}

std::string holedScan()
{
    return imported("holed.stl", [](const std::string& path) {
        if (!scan::writeMeshFile(terrain(25, 20), path)) std::fprintf(stderr, "holed.stl was not written\n");
    });
}

std::string plainScan()
{
    return imported("plain.stl", [](const std::string& path) {
        if (!scan::writeMeshFile(terrain(0, 0), path)) std::fprintf(stderr, "plain.stl was not written\n");
    });
}

std::string cloudScan()
{
    return imported("cloud.xyz", [](const std::string& path) {
        std::ofstream out(path);
        for (int j = 0; j < 1000; ++j) {
            for (int i = 0; i < 1000; ++i) {
                out << 0.5 * i << ' ' << 0.5 * j << ' ' << 5.0 + std::sin(0.01 * i) * std::cos(0.013 * j)
                    << '\n';
            }
        }
    });
}

/// The scan picked into the open form.
void pickScan(const std::string& name)
{
    window().formCard()->form().setPicks(QStringLiteral("scan"), {name});
}

void BM_FillHolesFirstRefresh(benchmark::State& state)
{
    const std::string name = holedScan();
    std::size_t holes = 0;
    for (auto _ : state) {
        window().openScanRepairForm(QStringLiteral("fill_holes"));
        pickScan(name);
        holes = window().formCard()->picker().markers().size();
        state.PauseTiming();
        window().closeForm();
        state.ResumeTiming();
    }
    state.counters["holes"] = static_cast<double>(holes);
}
BENCHMARK(BM_FillHolesFirstRefresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// A dot clicked off, then on again: two refreshes an iteration.
void BM_FillHolesDotToggled(benchmark::State& state)
{
    const std::string name = holedScan();
    window().openScanRepairForm(QStringLiteral("fill_holes"));
    pickScan(name);
    ui::FeatureForm& form = window().formCard()->form();
    form.setActivePick(QStringLiteral("holes"));
    const std::string dot = "@hole1";
    for (auto _ : state) {
        form.addPick(dot);
        form.addPick(dot);
    }
    state.counters["holes_chosen"] = static_cast<double>(form.picks(QStringLiteral("holes")).size());
    window().closeForm();
}
BENCHMARK(BM_FillHolesDotToggled)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_BoundaryLoops_Baseline(benchmark::State& state)
{
    const std::string name = holedScan();
    const auto mesh = window().document().findAs<ScanObject>(name)->mesh();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scan::boundaryLoops(*mesh));
    }
}
BENCHMARK(BM_BoundaryLoops_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

CommandRecord restRecord(const std::string& name)
{
    return CommandRecord("align_scan")
        .set("scan", name)
        .set("primary", std::string("XY"))
        .set("primary_to", std::string("XY"))
        .set("rest", true);
}

/// "Rest on plane" switched on and off: one change each, two changes an iteration.
void BM_AlignRestChange(benchmark::State& state)
{
    const std::string name = cloudScan();
    window().openAlignForm();
    pickScan(name);
    ui::FeatureForm& form = window().formCard()->form();
    form.setPicks(QStringLiteral("primary"), {"XY"});
    bool on = false;
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            on = !on;
            form.setFlag(QStringLiteral("rest"), on);
            window().refreshForm();
        }
    }
    if (!window().formCard()->form().message().isEmpty()) {
        std::fprintf(stderr, "%s\n", window().formCard()->form().message().toStdString().c_str());
    }
    window().closeForm();
}
BENCHMARK(BM_AlignRestChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// Two bare computations of the alignment, what a change asks for at most.
void BM_TwoAlignScans_Baseline(benchmark::State& state)
{
    const std::string name = cloudScan();
    const CommandRecord record = restRecord(name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(alignScan(window().document(), record));
        benchmark::DoNotOptimize(alignScan(window().document(), record));
    }
}
BENCHMARK(BM_TwoAlignScans_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// "Move X" typed anew, with the live pose: one change an iteration.
void BM_MoveFieldChange(benchmark::State& state)
{
    const std::string name = plainScan();
    window().openMoveScanForm();
    pickScan(name);
    ui::FeatureForm& form = window().formCard()->form();
    double x = 0.0;
    for (auto _ : state) {
        x += 1.0;
        form.setLength(QStringLiteral("x"), x);
        window().refreshForm();
    }
    window().closeForm();
}
BENCHMARK(BM_MoveFieldChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_BareMoveShown_Baseline(benchmark::State& state)
{
    const std::string name = plainScan();
    const auto* scan = window().document().findAs<ScanObject>(name);
    double x = 0.0;
    for (auto _ : state) {
        x += 1.0;
        const Result<scan::RigidTransform> move =
            moveScan(CommandRecord("move_scan").set("scan", name).set("x", x));
        ui::showScanAt(window().presenter(), window().viewport(), *scan, scan->transform.then(move.value()));
    }
    ui::restoreScanPlacements(window().document(), window().presenter(), window().viewport());
}
BENCHMARK(BM_BareMoveShown_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_scan_forms", [] {
        // The window goes while the application object still exists.
        holder.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    });
}
