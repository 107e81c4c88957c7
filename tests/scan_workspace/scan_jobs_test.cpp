// Heavy scan changes started in the window: computed on a worker while the window keeps running,
// then one ordinary undoable command; a change under way when the scan changes, a job that
// throws or cannot start, and a window closed mid-job.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/shell/scan_jobs.h"
#include "core/scan/mesh_writer.h"
#include "core/scan/scan_object.h"
#include "tests/scan_workspace/scan_window_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

using namespace std::chrono_literals;

using ScanJobs = ScanWindowTest;

/// A scan of about a million triangles, every other row wound the wrong way: written once.
const std::filesystem::path& bigScanFile()
{
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("kcad-scan-jobs-" + std::to_string(::getpid()) + ".stl");
        EXPECT_TRUE(scan::writeMeshFile(gridMesh(708, true), file).ok());
        return file;
    }();
    return path;
}

struct RemoveBigScan : ::testing::Environment {
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::temp_directory_path() /
                                    ("kcad-scan-jobs-" + std::to_string(::getpid()) + ".stl"),
                                ignored);
    }
};
[[maybe_unused]] ::testing::Environment* const removeBigScan =
    ::testing::AddGlobalTestEnvironment(new RemoveBigScan);

/// Counts the ticks of a 20 ms timer while background work holds the busy cursor.
struct Ticker {
    Ticker()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QApplication::overrideCursor() != nullptr) ++ticks;
        });
        timer.start(20);
    }
    QTimer timer;
    int ticks = 0;
};

TEST_F(ScanJobs, FixNormalsRunsInTheBackgroundAndIsOneUndoableCommand)
{
    call("import_scan", {{"path", bigScanFile().string()}, {"name", "Terrain"}});
    call("rename_object", {{"object", "Terrain"}, {"name", "Hill"}}, true);
    const std::string before = exported("Terrain", "before.stl");
    ASSERT_FALSE(before.empty());
    const std::size_t steps = window().commandStack().undoSteps().size();
    const auto mesh = document().findAs<ScanObject>("Terrain")->mesh();
    window().showToast(QString());

    Ticker ticker;
    scanAction("fixNormals")->trigger();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(toast(),
              QStringLiteral("Working on %1...")
                  .arg(QString::fromStdString(document().findAs<ScanObject>("Terrain")->displayName())));
    EXPECT_EQ(window().scanWorkers().count(), 1u);
    screenshot("scan_jobs_working");
    ASSERT_TRUE(waitForScanWork());
    // The window went on: the timer kept firing while the worker computed.
    EXPECT_GT(ticker.ticks, 3) << "the window stood still while the scan was repaired";

    EXPECT_TRUE(lastToast().endsWith("'s triangles to face out.")) << lastToast().toStdString();
    ASSERT_EQ(window().commandStack().undoSteps().size(), steps + 1);
    EXPECT_EQ(window().commandStack().lastUndo()->name, "repair_scan");
    EXPECT_TRUE(window().windowActions().undo->toolTip().contains("Repair scan"))
        << window().windowActions().undo->toolTip().toStdString();
    EXPECT_NE(document().findAs<ScanObject>("Terrain")->mesh(), mesh) << "the scan was not repaired";

    call("undo");
    EXPECT_EQ(exported("Terrain", "undone.stl"), before);
}

TEST_F(ScanJobs, AChangeUndoneDuringTheJobIsComputedAgainOnTheScanAsItIsNow)
{
    call("import_scan", {{"path", bigScanFile().string()}});
    call("repair_scan", {{"scan", "Scan1"}, {"operation", "flip_normals"}});
    scanAction("fixNormals")->trigger();
    ASSERT_EQ(window().scanWorkers().count(), 1u);
    // MCP is answered during the job; the flip goes while the worker works on the flipped scan.
    call("undo");
    ASSERT_TRUE(waitForScanWork());
    ASSERT_EQ(window().commandStack().undoSteps().size(), 2u);
    const std::string background = exported("Scan1", "background.stl");

    call("undo");
    call("repair_scan", {{"scan", "Scan1"}, {"operation", "fix_normals"}});
    EXPECT_EQ(exported("Scan1", "direct.stl"), background);
}

TEST_F(ScanJobs, AJobThatThrowsOrCannotStartEndsAsAFailureWithTheCursorBack)
{
    importMesh(gridMesh(20, true), "Scan1.stl");
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(document());
    const std::size_t steps = window().commandStack().undoSteps().size();
    ScanWorkers& workers = window().scanWorkers();
    const ScanCompute compute = workers.compute;
    const auto makeThread = workers.makeThread;

    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"throws",
         [&] {
             workers.compute = [](const CommandRecord&, ScanState, const std::string&,
                                  std::string&) -> Result<ScanState> {
                 throw std::runtime_error("out of room");
             };
         },
         "repair_scan failed: out of room"},
        {"no thread",
         [&] {
             workers.makeThread = [](std::function<void()>) -> std::thread {
                 throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                         "no thread");
             };
         },
         "Couldn't start the work on Scan1: no thread"},
    };
    for (const Case& c : cases) {
        c.arrange();
        std::optional<CommandResult> done;
        window().runScanCommand(CommandRecord("repair_scan")
                                    .set("scan", std::string("Scan1"))
                                    .set("operation", std::string("smooth")),
                                [&](const CommandResult& result) { done = result; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done.has_value(); }, cad::test::kStateWaitMs)) << c.name;
        EXPECT_FALSE(done->ok) << c.name;
        EXPECT_TRUE(QString::fromStdString(done->message).startsWith(c.message)) << done->message;
        EXPECT_TRUE(toast().startsWith(c.message)) << toast().toStdString();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
        EXPECT_EQ(window().commandStack().undoSteps().size(), steps) << c.name;
        EXPECT_EQ(cad::test::takeSnapshot(document()), before) << c.name;
        workers.compute = compute;
        workers.makeThread = makeThread;
    }
}

TEST_F(ScanJobs, RecordsThatAreNotHeavyRunAtOnce)
{
    importMesh(gridMesh(20, false), "Scan1.stl");
    struct Case {
        CommandRecord record;
        bool background;
    };
    const Case cases[] = {
        {CommandRecord("scan_regions").set("scan", std::string("Scan1")).set("clear", true), false},
        {CommandRecord("scan_regions").set("scan", std::string("Scan1")).set("show", false), false},
        {CommandRecord("scan_regions").set("scan", std::string("Scan1")), true},
        {CommandRecord("scan_regions")
             .set("scan", std::string("Scan1"))
             .set("show", true)
             .set("sensitivity", 40.0),
         true},
        {CommandRecord("repair_scan").set("operation", std::string("flip_normals")), false},
        {CommandRecord("repair_scan")
             .set("scan", std::string("Scan1"))
             .set("operation", std::string("flip_normals")),
         true},
    };
    for (const Case& c : cases) {
        window().showToast(QString());
        int calls = 0;
        window().runScanCommand(c.record, [&](const CommandResult&) { ++calls; });
        EXPECT_EQ(window().scanWorkers().count() == 1, c.background) << c.record.toText();
        EXPECT_EQ(toast().startsWith("Working on Scan1..."), c.background) << c.record.toText();
        ASSERT_TRUE(waitForScanWork());
        EXPECT_EQ(calls, 1) << c.record.toText();
        if (!c.record.find("scan")) {
            // Without a scan the command's own error is shown.
            EXPECT_EQ(toast().toStdString(), "repair_scan: no scan named ''.");
        }
    }
}

TEST_F(ScanJobs, ClosingTheSavedWindowMidJobAsksNothingStopsTheWorkAndRecordsNothing)
{
    QTemporaryDir folder;
    qunsetenv("KESTRAVACAD_MCP");
    qputenv("KESTRAVACAD_MCP", "0");
    auto window = std::make_unique<MainWindow>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), cad::test::kStateWaitMs));
    window->importScan(QString::fromStdString(bigScanFile().string()));
    const QString project = folder.filePath("terrain.ksd");
    ASSERT_TRUE(window->saveTo(project));
    const std::string saved = fileBytes(project.toStdString());
    const std::size_t steps = window->commandStack().undoSteps().size();

    // Clean Up on a million triangles takes a while: time enough to close meanwhile. The work is
    // watched: a close that waited for it would see it finish with a result.
    enum class Outcome { running, finished, stopped };
    auto outcome = std::make_shared<std::atomic<Outcome>>(Outcome::running);
    window->scanWorkers().compute = [outcome, compute = window->scanWorkers().compute](
                                        const CommandRecord& record, ScanState start,
                                        const std::string& label, std::string& message) {
        Result<ScanState> result = compute(record, std::move(start), label, message);
        outcome->store(result.ok() ? Outcome::finished : Outcome::stopped);
        return result;
    };
    window->runScanCommand(
        CommandRecord("repair_scan").set("scan", std::string("Scan1")).set("operation", std::string("clean")),
        {});
    ASSERT_EQ(window->scanWorkers().count(), 1u);
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            asked = true;
            modal->close();
        }
    });
    watch.start(20);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(outcome->load(), Outcome::stopped) << "the close waited for the whole repair";
    EXPECT_FALSE(asked);
    EXPECT_EQ(window->scanWorkers().count(), 0u);
    // The job's finish still comes through the event loop (its thread queued it before it ended):
    // it records nothing.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->commandStack().undoSteps().size(), steps);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    window.reset();
    EXPECT_EQ(fileBytes(project.toStdString()), saved);
}

}  // namespace
}  // namespace cad::ui::test
