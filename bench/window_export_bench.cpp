// Models exported from the window beside the bare writers in the same process, turn about: STEP of
// plates of 100 and 400 holes through exportModel (its save dialog answered, timed from the answer)
// beside writeStepFile and the kernel's own STEP writer of the same body; STL of a 500 mm box with
// every edge rounded, through exportModel beside writeStlFile: times, peak resident growth, sizes.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_window_export
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QTimer>

#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "app/rendering/viewport.h"
#include "bench/bench_support.h"
#include "bench/shell_bench_support.h"
#include "core/exchange/step_exchange.h"
#include "core/exchange/step_translation.h"
#include "core/exchange/stl_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using cad::bench::percentile;

const fs::path& benchFolder()
{
    static const cad::bench::BenchFolder folder("window-export");
    return folder.path;
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

/// Answers the next save dialog with `target` from inside its own event loop and notes when, and
/// when the dialog was gone (its destruction, just before the dialog's function returns).
class SaveDialogAnswer {
public:
    explicit SaveDialogAnswer(QString target) : target_(std::move(target))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tryAnswer(); });
        timer_.start();
    }
    bool answered() const { return answered_; }
    Clock::time_point answeredAt() const { return answeredAt_; }
    Clock::time_point closedAt() const { return closedAt_; }
    /// This thread's processor time when the dialog was gone, seconds.
    double closedCpu() const { return closedCpu_; }

private:
    void tryAnswer()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        // The dialog keeps its name field as typed while that field has the keyboard focus.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->clearFocus();
        dialog->selectFile(target_);
        if (dialog->selectedFiles().value(0) != target_) return;
        timer_.stop();
        answered_ = true;
        QObject::connect(dialog, &QObject::destroyed, [this] {
            closedAt_ = Clock::now();
            closedCpu_ = cad::bench::threadSeconds();
        });
        answeredAt_ = Clock::now();
        static_cast<QDialog*>(dialog)->accept();
    }

    QString target_;
    QTimer timer_;
    bool answered_ = false;
    Clock::time_point answeredAt_;
    Clock::time_point closedAt_;
    double closedCpu_ = 0.0;
};

/// One export through the window's Export action, milliseconds: from the dialog's end to the
/// export's end (the window's own part) and the GUI thread's processor time meanwhile, from the
/// dialog's answer, and in all; negative when the dialog was not answered or no file was written.
struct WindowExport {
    double afterDialogMs = -1.0;
    double afterDialogCpuMs = -1.0;
    double afterAnswerMs = -1.0;
    double wholeMs = -1.0;
};

WindowExport exportThroughWindow(cad::ui::MainWindow& window, const QString& format, const fs::path& file)
{
    SaveDialogAnswer answer(QString::fromStdString(file.string()));
    const Clock::time_point start = Clock::now();
    window.exportModel(format, {"Box1"});
    const Clock::time_point end = Clock::now();
    const double endCpu = cad::bench::threadSeconds();
    if (!answer.answered() || answer.closedAt() < answer.answeredAt() || !fs::exists(file)) return {};
    return {msBetween(answer.closedAt(), end), 1e3 * (endCpu - answer.closedCpu()),
            msBetween(answer.answeredAt(), end), msBetween(start, end)};
}

/// The body as the window's export hands it to the writers.
std::vector<cad::ExchangeBody> exportedBodies(cad::ui::MainWindow& window)
{
    cad::Result<std::vector<cad::ExchangeBody>> bodies =
        cad::collectExportBodies(window.document(), {"Box1"});
    return bodies.ok() ? std::move(bodies).value() : std::vector<cad::ExchangeBody>{};
}

/// The kernel's STEP writer alone: the shapes named in a new XCAF document, transferred and written.
bool kernelStepWrite(const std::vector<cad::ExchangeBody>& bodies, const fs::path& file)
{
    cad::prepareStepTranslators();
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    const Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    for (const cad::ExchangeBody& body : bodies) {
        TDataStd_Name::Set(shapes->AddShape(body.shape, Standard_False, Standard_True),
                           TCollection_ExtendedString(body.name.c_str(), Standard_True));
    }
    STEPCAFControl_Writer writer;
    writer.SetNameMode(Standard_True);
    const bool done =
        writer.Transfer(document, STEPControl_AsIs) && writer.Write(file.c_str()) == IFSelect_RetDone;
    XCAFApp_Application::GetApplication()->Close(document);
    return done;
}

double oneMinuteLoad()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

/// Gives the heap's free pages back to the system and sets the process's peak resident size back to
/// its present size, so that the next rise of the peak is what the next step holds at once; false
/// where Linux refuses.
bool resetPeakResident()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

/// Milliseconds of wall time and of this thread's processor time that `work` took.
template <class Work>
std::pair<double, double> timed(Work&& work)
{
    const Clock::time_point start = Clock::now();
    const double startCpu = cad::bench::threadSeconds();
    work();
    return {msBetween(start, Clock::now()), 1e3 * (cad::bench::threadSeconds() - startCpu)};
}

// STEP of a plate of `range(0)` squared holes, `range(1)` turns of each (which goes first
// alternates): the window's Export, timed from its dialog's end, beside writeStepFile of the same
// body; and, to tell where a difference lies, writeStepFile run as the window runs it (under the
// wait cursor, through runResponsive) and the kernel's bare writer. The writes are long on a big
// plate, so each runs a few times only; "ratio" is the medians' window / writeStepFile, and the
// "cpu" figures are the GUI thread's processor time, which other programs' load leaves alone.
void BM_StepExportOfAHolePlate(benchmark::State& state)
{
    const int perSide = static_cast<int>(state.range(0));
    const int turns = static_cast<int>(state.range(1));
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOfHoles(*window, perSide);
    window->viewport()->fitAll();
    QApplication::processEvents();
    const std::vector<cad::ExchangeBody> bodies = exportedBodies(*window);
    if (bodies.empty()) {
        state.SkipWithError("the plate was not made");
        return;
    }
    std::vector<double> windowMs, windowCpuMs, answeredMs, wholeMs, bareMs, bareCpuMs, responsiveMs, kernelMs;
    bool failed = false;
    int frames = 0;
    QObject::connect(window->viewport(), &QOpenGLWidget::frameSwapped, window.get(), [&frames] { ++frames; });
    int framesInResponsive = 0;
    int framesInWindowExport = 0;
    // A window left alone draws nothing: frames here are redraws that nothing asked for.
    QTest::qWait(200);
    const int idleFramesBefore = frames;
    QTest::qWait(1000);
    const int idleFrames = frames - idleFramesBefore;
    const auto throughWindow = [&](int turn) {
        const fs::path ours =
            benchFolder() / ("window-" + std::to_string(perSide) + "-" + std::to_string(turn) + ".step");
        const int framesBefore = frames;
        const WindowExport exported = exportThroughWindow(*window, "step", ours);
        framesInWindowExport += frames - framesBefore;
        QApplication::processEvents();
        if (exported.afterDialogMs < 0) {
            state.SkipWithError("the window's export wrote no file");
            failed = true;
            return;
        }
        windowMs.push_back(exported.afterDialogMs);
        windowCpuMs.push_back(exported.afterDialogCpuMs);
        answeredMs.push_back(exported.afterAnswerMs);
        wholeMs.push_back(exported.wholeMs);
    };
    const auto bare = [&] {
        cad::Result<bool> written = false;
        const auto [ms, cpuMs] =
            timed([&] { written = cad::writeStepFile(bodies, (benchFolder() / "bare.step").string()); });
        if (!written.ok()) {
            state.SkipWithError(written.error().c_str());
            failed = true;
            return;
        }
        bareMs.push_back(ms);
        bareCpuMs.push_back(cpuMs);
    };
    const double loadBefore = oneMinuteLoad();
    for (auto _ : state) {
        for (int turn = 0; turn < turns && !failed; ++turn) {
            if (turn % 2 == 0) {
                throughWindow(turn);
                if (!failed) bare();
            } else {
                bare();
                if (!failed) throughWindow(turn);
            }
            if (failed) return;
            const int framesBefore = frames;
            responsiveMs.push_back(timed([&] {
                                       QApplication::setOverrideCursor(Qt::WaitCursor);
                                       window->runResponsive([&] {
                                           (void)cad::writeStepFile(
                                               bodies, (benchFolder() / "responsive.step").string());
                                       });
                                       QApplication::restoreOverrideCursor();
                                   }).first);
            framesInResponsive += frames - framesBefore;
            QApplication::processEvents();
            kernelMs.push_back(
                timed([&] { failed = !kernelStepWrite(bodies, benchFolder() / "kernel.step"); }).first);
            if (failed) {
                state.SkipWithError("the kernel's writer failed");
                return;
            }
        }
    }
    const double windowMedian = percentile(windowMs, 0.5);
    const double bareMedian = percentile(bareMs, 0.5);
    state.counters["holes"] = perSide * perSide;
    state.counters["window_ms"] = windowMedian;
    state.counters["bare_ms"] = bareMedian;
    state.counters["ratio"] = windowMedian / bareMedian;
    state.counters["aim_ratio"] = 1.1;
    state.counters["window_cpu_ms"] = percentile(windowCpuMs, 0.5);
    state.counters["bare_cpu_ms"] = percentile(bareCpuMs, 0.5);
    state.counters["cpu_ratio"] = percentile(windowCpuMs, 0.5) / percentile(bareCpuMs, 0.5);
    state.counters["window_from_answer_ms"] = percentile(answeredMs, 0.5);
    state.counters["window_with_dialog_ms"] = percentile(wholeMs, 0.5);
    state.counters["responsive_bare_ms"] = percentile(responsiveMs, 0.5);
    state.counters["kernel_writer_ms"] = percentile(kernelMs, 0.5);
    state.counters["responsive_frames"] = framesInResponsive;
    state.counters["window_export_frames"] = framesInWindowExport;
    state.counters["idle_frames_per_s"] = idleFrames;
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(benchFolder() / "bare.step"));
    state.counters["load_1min"] = (loadBefore + oneMinuteLoad()) / 2.0;
}
BENCHMARK(BM_StepExportOfAHolePlate)
    ->Args({10, 10})
    ->Args({20, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// STL of a 500 x 300 x 200 mm box with all 12 edges rounded to 20 mm, at the window's deflection
// of 0.01 mm: the window's Export beside writeStlFile with the same options, `range(0)` turns each.
// Peak growth is the rise of the peak resident size over the resident size before the write.
void BM_StlExportOfARoundedBox(benchmark::State& state)
{
    const int turns = static_cast<int>(state.range(0));
    auto window = cad::bench::shownWindow();
    const auto run = [&](const cad::CommandRecord& record) {
        const cad::CommandResult result = window->commandStack().run(record);
        if (!result.ok) state.SkipWithError((record.name + ": " + result.message).c_str());
        return result.ok;
    };
    if (!run(cad::CommandRecord("create_box").set("width", 500.0).set("depth", 300.0).set("height", 200.0)))
        return;
    const char* faces[] = {"back", "bottom", "front", "left", "right", "top"};
    std::string edges;
    for (const char* a : faces) {
        for (const char* b : faces) {
            const std::string pair = std::string(a) + b;
            const bool opposite = pair == "backfront" || pair == "bottomtop" || pair == "leftright";
            if (std::string(a) >= b || opposite) continue;
            edges += (edges.empty() ? "" : "; ") + std::string("Edge(Box1.") + a + ", Box1." + b + ")";
        }
    }
    if (!run(cad::CommandRecord("fillet")
                 .set("body", std::string("Box1"))
                 .set("edges", edges)
                 .set("radius", 20.0))) {
        return;
    }
    window->viewport()->fitAll();
    QApplication::processEvents();
    const std::vector<cad::ExchangeBody> bodies = exportedBodies(*window);
    const bool peaks = resetPeakResident();
    std::vector<double> windowMs;
    std::vector<double> answeredMs;
    std::vector<double> bareMs;
    std::vector<double> windowPeak;
    std::vector<double> barePeak;
    const double loadBefore = oneMinuteLoad();
    for (auto _ : state) {
        for (int turn = 0; turn < turns; ++turn) {
            const fs::path ours = benchFolder() / ("window-" + std::to_string(turn) + ".stl");
            resetPeakResident();
            double before = cad::bench::statusBytes("VmRSS:");
            const WindowExport exported = exportThroughWindow(*window, "stl", ours);
            windowPeak.push_back(cad::bench::statusBytes("VmHWM:") - before);
            QApplication::processEvents();
            if (exported.afterAnswerMs < 0) {
                state.SkipWithError("the window's export wrote no file");
                return;
            }
            windowMs.push_back(exported.afterDialogMs);
            answeredMs.push_back(exported.afterAnswerMs);

            const fs::path bare = benchFolder() / "bare.stl";
            resetPeakResident();
            before = cad::bench::statusBytes("VmRSS:");
            const Clock::time_point start = Clock::now();
            const cad::Result<bool> written =
                cad::writeStlFile(bodies, bare.string(), cad::StlExportOptions{});
            bareMs.push_back(msBetween(start, Clock::now()));
            barePeak.push_back(cad::bench::statusBytes("VmHWM:") - before);
            if (!written.ok()) {
                state.SkipWithError(written.error().c_str());
                return;
            }
        }
    }
    const double windowMedian = percentile(windowMs, 0.5);
    const double bareMedian = percentile(bareMs, 0.5);
    const auto bytes = static_cast<double>(fs::file_size(benchFolder() / "bare.stl"));
    state.counters["window_ms"] = windowMedian;
    state.counters["window_from_answer_ms"] = percentile(answeredMs, 0.5);
    state.counters["bare_ms"] = bareMedian;
    state.counters["ratio"] = windowMedian / bareMedian;
    state.counters["file_bytes"] = bytes;
    state.counters["same_size"] =
        static_cast<double>(fs::file_size(benchFolder() / "window-0.stl")) == bytes ? 1 : 0;
    state.counters["triangles"] = (bytes - 84.0) / 50.0;
    if (peaks) {
        state.counters["window_peak_growth_mb"] = percentile(windowPeak, 0.5) / (1024.0 * 1024.0);
        state.counters["bare_peak_growth_mb"] = percentile(barePeak, 0.5) / (1024.0 * 1024.0);
    }
    state.counters["load_1min"] = (loadBefore + oneMinuteLoad()) / 2.0;
}
BENCHMARK(BM_StlExportOfARoundedBox)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_window_export");
}
