// The drawing forms refreshed as a person changes a field, each beside the bare work of the same
// values in the same process:
// - Flat Pattern of a part of 12 bends, the K-factor changed, beside a bare flatPattern;
// - Nest Parts of 10 bodies x 50 on 600 x 400 sheets, the spacing changed, beside the bodies' cut
//   drawings and a bare nestParts;
// - Import of a 5 MB PDF of 1,000 rectangles, the width changed, beside a bare readDrawingFile and
//   drawingToSketch; and the form's opening beside the same.
// Reports the median and 95th percentile of a refresh (record, message and preview; the view's paint
// after it timed apart), the bare median and their ratio (aim: at most 1.1).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_drawing_forms
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>

#include "app/forms/drawing_files.h"
#include "app/forms/drawing_forms.h"
#include "app/forms/form_card.h"
#include "app/sketcher/sketch_session.h"
#include "bench/shell_bench_support.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/exchange/body_cut_drawing.h"
#include "core/exchange/drawing_reader.h"
#include "core/exchange/drawing_to_sketch.h"
#include "core/sheetmetal/flat_pattern.h"
#include "core/sheetmetal/nesting.h"
#include "core/sketch/entity_edges.h"

namespace {

namespace fs = std::filesystem;
using cad::bench::millisecondsOf;
using cad::bench::percentile;

constexpr int kSteps = 20;

void run(cad::ui::MainWindow& window, const cad::CommandRecord& record)
{
    const cad::CommandResult result = window.commandStack().run(record);
    if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
}

/// `steps` changes of the open form (`change` (i) writes the field, the card refreshes), each
/// beside `bare` (i), the same work alone; the counters of the benchmark.
void timeSteps(benchmark::State& state, cad::ui::MainWindow& window, const std::function<void(int)>& change,
               const std::function<void(int)>& bare)
{
    cad::ui::FormCard& card = *window.formCard();
    std::vector<double> refreshes, builds, paints;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i, ++step) {
            refreshes.push_back(millisecondsOf([&] {
                change(step);
                card.refresh();
            }));
            paints.push_back(millisecondsOf([] { QApplication::processEvents(); }));
            builds.push_back(millisecondsOf([&] { bare(step); }));
        }
    }
    const double median = percentile(refreshes, 0.5);
    const double bareMedian = percentile(builds, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = percentile(refreshes, 0.95);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["median_ratio"] = median / std::max(bareMedian, 1e-9);
    state.counters["paint_median_ms"] = percentile(paints, 0.5);
    if (card.previewPresentation().IsNull()) {
        state.SkipWithError(("no preview was shown: " + card.form().message().toStdString()).c_str());
    }
}

void BM_FlatPatternFormOf12Bends(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    // A staircase of 13 legs of 20 mm: 12 bends of 90 degrees, 1 thick, radius 1, 40 wide.
    run(*window, cad::CommandRecord("create_sketch").set("plane", std::string("XY")));
    double x = 0.0, y = 0.0;
    for (int i = 0; i < 13; ++i) {
        const double nx = i % 2 == 0 ? x + 20.0 : x;
        const double ny = i % 2 == 0 ? y : y + 20.0;
        run(*window, cad::CommandRecord("add_line")
                         .set("sketch", std::string("Sketch1"))
                         .set("x1", x)
                         .set("y1", y)
                         .set("x2", nx)
                         .set("y2", ny));
        x = nx;
        y = ny;
    }
    run(*window, cad::CommandRecord("sheet_flange")
                     .set("sketch", std::string("Sketch1"))
                     .set("thickness", 1.0)
                     .set("bend_radius", 1.0)
                     .set("width", 40.0));
    window->openFlatPatternForm("Body1");
    cad::ui::FeatureForm& form = window->formCard()->form();
    QApplication::processEvents();
    const cad::GeometryObject& body = *window->document().findAs<cad::GeometryObject>("Body1");
    timeSteps(
        state, *window, [&](int i) { form.setLength("k_factor", 0.40 + 0.001 * (i % 50)); },
        [&](int i) {
            benchmark::DoNotOptimize(cad::geometry::flatPattern(body.shape().shape, 0.40 + 0.001 * (i % 50),
                                                                1.0, {}, 0.01, cad::BendTable{}));
        });
    state.counters["bends"] = static_cast<double>(
        cad::geometry::flatPattern(body.shape().shape, 0.44, 1.0, {}, 0.01, cad::BendTable{})->bends.size());
    window->closeForm();
}
BENCHMARK(BM_FlatPatternFormOf12Bends)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NestFormOf10BodiesBy50(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        run(*window, cad::CommandRecord("create_box")
                         .set("width", 20.0 + 3.0 * i)
                         .set("depth", 15.0 + 2.0 * i)
                         .set("height", 2.0)
                         .set("y", 60.0 * i));
        names.push_back("Box" + std::to_string(i + 1));
    }
    window->openNestForm();
    cad::ui::FeatureForm& form = window->formCard()->form();
    form.setPicks("bodies", names);
    form.setInteger("quantity", 50);
    form.setLength("sheet_width", 600.0);
    form.setLength("sheet_height", 400.0);
    form.setLength("margin", 5.0);
    window->refreshForm();
    QApplication::processEvents();
    timeSteps(
        state, *window, [&](int i) { form.setLength("spacing", 2.0 + 0.01 * i); },
        [&](int i) {
            std::vector<cad::geometry::NestPart> parts;
            for (const std::string& name : names) {
                cad::Result<cad::CutDrawing> drawing = cad::bodyCutDrawing(window->document(), name, {});
                cad::geometry::NestPart part;
                part.name = name;
                part.curves = drawing->curves;
                part.width = drawing->width;
                part.height = drawing->height;
                part.quantity = 50;
                parts.push_back(std::move(part));
            }
            cad::geometry::SheetSettings sheet;
            sheet.spacing = 2.0 + 0.01 * i;
            benchmark::DoNotOptimize(cad::geometry::nestParts(parts, sheet));
        });
    // Where a refresh's time goes beyond the bare work: the sheets' preview edges.
    const cad::Result<cad::geometry::Nest> nest = cad::ui::nestOfForm(window->document(), form);
    std::vector<double> edges;
    for (int i = 0; i < 5 && nest.ok(); ++i) {
        edges.push_back(millisecondsOf([&] {
            benchmark::DoNotOptimize(cad::ui::drawingPreviewShape(
                nest->curves, [](const gp_Pnt2d& p) { return gp_Pnt(p.X(), p.Y() - 420.0, 0.0); }));
        }));
    }
    state.counters["edges_median_ms"] = percentile(edges, 0.5);
    state.counters["placed"] = nest.ok() ? static_cast<double>(nest->placed.size()) : 0.0;
    window->closeForm();
}
BENCHMARK(BM_NestFormOf10BodiesBy50)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A PDF of about 5 MB: 1,000 rectangles in its page's content and an unused stream of filler.
std::string writeFivePdf()
{
    std::string pattern = (fs::temp_directory_path() / "kcad-drawing-forms-XXXXXX").string();
    const fs::path folder = ::mkdtemp(pattern.data());
    const std::string path = (folder / "five.pdf").string();
    std::string content;
    for (int i = 0; i < 1000; ++i) {
        content += std::to_string(i % 40 * 12) + " " + std::to_string(i / 40 * 12) + " 10 6 re S\n";
    }
    const std::string filler(5 * 1024 * 1024, 'x');
    const auto object = [](int number, const std::string& body) {
        return std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    };
    std::ofstream(path, std::ios::binary)
        << "%PDF-1.4\n"
        << object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        << object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        << object(3,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 4 0 R >>")
        << object(4,
                  "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream")
        << object(5, "<< /Length " + std::to_string(filler.size()) + " >>\nstream\n" + filler + "\nendstream")
        << "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    return path;
}

void BM_ImportFormOfA5MBPdf(benchmark::State& state)
{
    const std::string path = writeFivePdf();
    auto window = cad::bench::shownWindow();
    const auto bare = [&](double width) {
        const cad::SketchObject* sketch = window->sketchSession()->activeSketch();
        cad::Result<cad::ImportedDrawing> drawing = cad::readDrawingFile(path);
        cad::DrawingImportOptions options;
        options.width = width;
        benchmark::DoNotOptimize(
            cad::drawingToSketch(*drawing, options, sketch->entities(), sketch->constraints()));
    };
    // The opening: the file read and placed once for the width, the first refresh built.
    std::vector<double> openings, bareOpenings;
    for (int i = 0; i < 5; ++i) {
        openings.push_back(
            millisecondsOf([&] { window->openImportForm(QString::fromStdString(path), std::nullopt); }));
        QApplication::processEvents();
        bareOpenings.push_back(millisecondsOf([&] { bare(0.0); }));
    }
    cad::ui::FeatureForm& form = window->formCard()->form();
    timeSteps(
        state, *window, [&](int i) { form.setLength("width", 100.0 + i); }, [&](int i) { bare(100.0 + i); });
    state.counters["opening_median_ms"] = percentile(openings, 0.5);
    state.counters["opening_ratio"] =
        percentile(openings, 0.5) / std::max(percentile(bareOpenings, 0.5), 1e-9);
    state.counters["file_mb"] = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
    // Where a refresh's time goes beyond the bare work: the placed curves' edges.
    {
        const cad::SketchObject* sketch = window->sketchSession()->activeSketch();
        cad::Result<cad::ImportedDrawing> drawing = cad::readDrawingFile(path);
        cad::DrawingImportOptions options;
        options.width = 120.0;
        const auto placed =
            cad::drawingToSketch(*drawing, options, sketch->entities(), sketch->constraints());
        std::vector<double> edges;
        for (int i = 0; i < 5; ++i) {
            edges.push_back(millisecondsOf([&] {
                benchmark::DoNotOptimize(
                    cad::sketch::curvesCompound(sketch->frame(), placed->entities, true));
            }));
        }
        state.counters["edges_median_ms"] = percentile(edges, 0.5);
    }
    window->closeForm();
    fs::remove_all(fs::path(path).parent_path());
}
BENCHMARK(BM_ImportFormOfA5MBPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_drawing_forms");
}
