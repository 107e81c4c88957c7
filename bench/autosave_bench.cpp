// The autosave's cost to the window, on a real X display:
// - one autosave tick of a changed 300-body document (the GUI thread stalls for it) beside a bare
//   project save of the same document to a file;
// - the scan for left autosaves over 100 session folders of runs killed by SIGKILL (each with its
//   autosave and its stale lock file).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_autosave
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/shell/autosave_session.h"
#include "app/shell/data_folder.h"
#include "bench/shell_bench_support.h"
#include "core/project/project_archive.h"

namespace cad::bench {
namespace {

/// A shown window in a data folder of its own, holding 300 boxes as one unsaved step.
struct ChangedWindow {
    QTemporaryDir data;
    std::unique_ptr<ui::MainWindow> window;

    ChangedWindow()
    {
        qputenv("KESTRAVACAD_DATA_DIR", data.path().toUtf8());
        window = shownWindow();
        CommandStack::GroupGuard group(window->commandStack());
        for (int i = 0; i < 300; ++i) {
            CommandRecord box("create_box");
            box.set("width", 10.0 + i).set("depth", 10.0).set("height", 10.0).set("y", 20.0 * i);
            if (!window->commandStack().run(box).ok) std::fprintf(stderr, "create_box failed\n");
        }
    }
};

void BM_AutosaveTick300Bodies(benchmark::State& state)
{
    ChangedWindow changed;
    ui::MainWindow& window = *changed.window;
    for (auto _ : state) {
        if (!window.autosaveTick()) state.SkipWithError("the autosave failed");
    }
}
BENCHMARK(BM_AutosaveTick300Bodies)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareSave300Bodies(benchmark::State& state)
{
    ChangedWindow changed;
    const auto file = ui::localFilePath(changed.data.filePath("bare.ksd"));
    for (auto _ : state) {
        if (!saveProject(changed.window->document(), file, "KestravaCAD autosave").ok()) {
            state.SkipWithError("the save failed");
        }
    }
}
BENCHMARK(BM_BareSave300Bodies)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// 100 session folders, each with an autosave and the lock file of a run killed by SIGKILL.
bool leaveKilledRuns(const QString& dataFolder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<std::unique_ptr<ui::AutosaveSession>> sessions;
        const Document document;
        for (int i = 0; i < 100; ++i) {
            sessions.push_back(std::make_unique<ui::AutosaveSession>(dataFolder));
            if (!sessions.back()->write(document, {}).isEmpty()) std::_Exit(1);
        }
        std::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status);
}

void BM_Recoveries100Folders(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<QTemporaryDir>();
        if (!leaveKilledRuns(data->path())) state.SkipWithError("could not leave the folders");
        auto own = std::make_unique<ui::AutosaveSession>(data->path());
        own->acquire();
        state.ResumeTiming();
        if (own->recoveries().size() != 100) state.SkipWithError("not all folders were found");
        state.PauseTiming();
        own.reset();
        data.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Recoveries100Folders)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace cad::bench

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_autosave");
}
