// Send in the Report an Issue dialog with a model of just under 20 MiB: the GUI thread's share
// (saving the model, Base64, building the report) beside Base64 of the same bytes, in this process
// with Qt and by coreutils' base64 program. The upload runs on a worker and is not timed here.
// Aim: the GUI thread's share under 1 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QThreadPool>

#include "app/services/report_dialog.h"
#include "core/document/document.h"
#include "core/scan/scan_object.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace cad;

/// The model aimed at: 20 MiB less a margin, so that it is attached.
constexpr double kModelBytes = 20.0 * 1024 * 1024 - 256 * 1024;

/// A grid of `cells` x `cells` squares whose heights are noise, so that the project's archive
/// cannot squeeze the vertices much.
std::shared_ptr<const scan::Mesh> noisyGrid(int cells)
{
    auto mesh = std::make_shared<scan::Mesh>();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> height(0.0f, 5.0f);
    const int n = cells + 1;
    mesh->vertices.reserve(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            mesh->vertices.push_back({0.1f * x, 0.1f * y, height(random)});
        }
    }
    mesh->triangles.reserve(std::size_t{2} * cells * cells);
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            const auto corner = static_cast<std::uint32_t>(y * n + x);
            mesh->triangles.push_back({corner, corner + 1, corner + n + 1});
            mesh->triangles.push_back({corner, corner + n + 1, corner + n});
        }
    }
    mesh->computeNormals();
    return mesh;
}

/// The document with one scan whose project file is just under 20 MiB, and those bytes.
struct Model {
    std::unique_ptr<Document> document;
    QByteArray bytes;

    Model()
    {
        int cells = 500;
        for (int attempt = 0; attempt < 3; ++attempt) {
            document = std::make_unique<Document>();
            document->addObject(std::make_unique<ScanObject>("Scan1", noisyGrid(cells), "grid.stl"));
            bytes = ui::reportModelBytes(*document);
            if (bytes.isEmpty()) {
                return;
            }
            if (bytes.size() <= ui::kLargestReportModel && bytes.size() > kModelBytes * 0.97) {
                return;
            }
            cells = static_cast<int>(cells * std::sqrt(kModelBytes / static_cast<double>(bytes.size())));
        }
    }
};

Model& model()
{
    static Model made;
    return made;
}

bool checkModel(benchmark::State& state)
{
    const qsizetype size = model().bytes.size();
    if (size == 0 || size > ui::kLargestReportModel) {
        state.SkipWithError("the model could not be made at the size aimed at");
        return false;
    }
    state.counters["model_MiB"] = static_cast<double>(size) / (1024.0 * 1024.0);
    return true;
}

/// A filled dialog with the model ticked; the submission only says "sent". With `saved`, the model
/// source gives the bytes saved before instead of saving again.
std::unique_ptr<ui::ReportDialog> makeDialog(bool saved = false)
{
    ui::ReportContext context;
    context.versionText = "0.9.4 (2026-10-09)";
    context.systemText = "Benchmark";
    context.commandLog = [] { return QStringLiteral("> create_box(width=20, depth=20, height=20)"); };
    if (saved) {
        context.model = [] { return model().bytes; };
    } else {
        context.model = [] { return ui::reportModelBytes(*model().document); };
    }
    context.modelName = "Untitled.ksd";
    auto dialog = std::make_unique<ui::ReportDialog>(std::move(context), [](const nlohmann::json&) {
        ReportResult result;
        result.sent = true;
        return result;
    });
    dialog->findChild<QLineEdit*>("reportTitle")->setText("A big model");
    dialog->findChild<QPlainTextEdit*>("reportDescription")->setPlainText("Attached.");
    dialog->findChild<QCheckBox*>("reportModel")->setChecked(true);
    return dialog;
}

/// Times Send alone: the dialog is made before and the worker's submission waited for after.
void timeSends(benchmark::State& state, bool saved)
{
    if (!checkModel(state)) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ui::ReportDialog> dialog = makeDialog(saved);
        state.ResumeTiming();
        dialog->send();
        state.PauseTiming();
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        dialog.reset();
        state.ResumeTiming();
    }
}

void BM_SendWith20MiBModel_GuiThread(benchmark::State& state)
{
    timeSends(state, false);
}
BENCHMARK(BM_SendWith20MiBModel_GuiThread)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same Send with the model's bytes at hand: Base64 and the report alone.
void BM_SendWith20MiBModel_GuiThreadWithoutSave(benchmark::State& state)
{
    timeSends(state, true);
}
BENCHMARK(BM_SendWith20MiBModel_GuiThreadWithoutSave)->Unit(benchmark::kMillisecond)->Iterations(5);

// Of which the model's project file bytes alone.
void BM_SendWith20MiBModel_ModelOnly(benchmark::State& state)
{
    if (!checkModel(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::reportModelBytes(*model().document));
    }
}
BENCHMARK(BM_SendWith20MiBModel_ModelOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Base64Of20MiB_QtBaseline(benchmark::State& state)
{
    if (!checkModel(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(model().bytes.toBase64());
    }
}
BENCHMARK(BM_Base64Of20MiB_QtBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Base64Of20MiB_CoreutilsBaseline(benchmark::State& state)
{
    if (!checkModel(state)) {
        return;
    }
    test::TemporaryFolder folder{"kcad-bench-report-send"};
    const std::filesystem::path file = folder.path() / "model.ksd";
    std::ofstream(file, std::ios::binary).write(model().bytes.constData(), model().bytes.size());
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("base64"),
                      {QStringLiteral("-w0"), QString::fromStdString(file.string())});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("base64 did not run");
            return;
        }
    }
}
BENCHMARK(BM_Base64Of20MiB_CoreutilsBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // The dialog is never shown: without a display it lives on the offscreen platform.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
