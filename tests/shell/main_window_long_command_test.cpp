// The window during a long command: the kernel's polls keep the view painting, a close asked for
// meanwhile stops the kernel work and closes the window after it, MCP requests and user input
// wait, the busy cursor shows, and toolpaths that take too long end at the command's time limit;
// while a worker does the kernel work, the window is only painted.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/mcp/mcp_bridge.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "core/cam/tool_library.h"
#include "core/features/deadline.h"
#include "tests/shell/socket_line.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/shop_tools.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

using namespace std::chrono_literals;
using cad::test::kStateWaitMs;

/// Kernel work as the kernel's algorithms do it: busy, polling its deadline every millisecond,
/// until `done` answers true or the deadline `limit` from now ends it. Answers whether the window
/// abandoned the work (as a close does).
bool pollingKernelWork(
    std::chrono::milliseconds limit, const std::function<bool()>& done = [] { return false; })
{
    geometry::Deadline deadline(limit);
    while (!deadline.UserBreak() && !done()) {
        std::this_thread::sleep_for(1ms);
    }
    return deadline.abandoned();
}

/// Counts the events of some types that reach an object.
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : type_(type) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == type_ ? 1 : 0;
        return false;
    }
    int count = 0;

private:
    QEvent::Type type_;
};

/// A window of its own for each test, 900 x 600, in a folder of the test's own; the frames its view
/// presents are counted.
class MainWindowLongCommand : public ::testing::Test {
protected:
    /// The window, shown and exposed; with `serveMcp` it answers MCP on `socket()`.
    MainWindow& openWindow(bool serveMcp = false)
    {
        if (serveMcp) {
            qunsetenv("KESTRAVACAD_MCP");
            qputenv("KESTRAVACAD_MCP_PIPE", socket().toUtf8());
        }
        window_ = std::make_unique<MainWindow>();
        if (serveMcp) {
            qputenv("KESTRAVACAD_MCP", "0");
        }
        window_->resize(900, 600);
        window_->show();
        exposed = QTest::qWaitForWindowExposed(window_.get(), cad::test::kStateWaitMs);
        QObject::connect(window_->viewport(), &QOpenGLWidget::frameSwapped, [this] { ++frames; });
        return *window_;
    }
    /// The path of the window's MCP socket.
    QString socket() const { return folder.filePath("s"); }

    QTemporaryDir folder;
    bool exposed = false;
    int frames = 0;

private:
    std::unique_ptr<MainWindow> window_;
};

/// Whether the application shows the busy cursor.
bool busyCursorShown()
{
    return QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

TEST_F(MainWindowLongCommand, ViewPaintsAndACloseStopsTheKernelWorkThenCloses)
{
    MainWindow& window = openWindow();
    ASSERT_TRUE(exposed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, kStateWaitMs)) << "the window painted no frame";

    // The steps run from the event loop's turns inside the command: the first turn resizes the
    // window and asks for a frame; the first frame painted after that asks to close the window.
    int framesAtResize = -1;
    int framesBeforeClose = -1;
    bool busyAtStart = false;
    bool busyAtClose = false;
    bool visibleAfterClose = false;
    QTimer::singleShot(0, &window, [&] {
        framesAtResize = frames;
        window.resize(1000, 650);
        window.viewport()->requestRedraw();
    });
    const QMetaObject::Connection closing =
        QObject::connect(window.viewport(), &QOpenGLWidget::frameSwapped, &window, [&] {
            if (framesAtResize < 0 || framesBeforeClose >= 0 || frames <= framesAtResize) {
                return;
            }
            framesBeforeClose = frames;
            busyAtClose = busyCursorShown();
            window.close();
            visibleAfterClose = window.isVisible();
        });
    bool abandoned = false;
    window.runResponsive([&] {
        EXPECT_TRUE(window.commandRunning());
        busyAtStart = busyCursorShown();
        // Unstopped, the work runs until its deadline: the test's guard.
        abandoned = pollingKernelWork(std::chrono::milliseconds(kStateWaitMs));
    });
    QObject::disconnect(closing);

    EXPECT_GT(framesBeforeClose, framesAtResize) << "no frame was painted while the kernel worked";
    EXPECT_TRUE(busyAtStart) << "no busy cursor when the work started";
    EXPECT_TRUE(busyAtClose) << "no busy cursor while the work ran";
    EXPECT_TRUE(visibleAfterClose) << "the window closed under the running command";
    EXPECT_TRUE(abandoned) << "the close did not stop the kernel work";
    EXPECT_FALSE(window.commandRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The close asked for meanwhile follows once the command has returned.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, kStateWaitMs));
}

TEST_F(MainWindowLongCommand, WhileAWorkerDoesTheKernelWorkOnlyTheWindowIsPainted)
{
    MainWindow& window = openWindow();
    ASSERT_TRUE(exposed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, kStateWaitMs)) << "the window painted no frame";

    bool timerRan = false;
    bool queuedRan = false;
    bool ranMeanwhile = true;
    int framesMeanwhile = 0;
    window.runResponsive([&] {
        QTimer::singleShot(0, &window, [&] { timerRan = true; });
        QTimer::singleShot(20, &window, [&] { timerRan = true; });
        QMetaObject::invokeMethod(
            &window, [&] { queuedRan = true; }, Qt::QueuedConnection);
        const int before = frames;
        window.viewport()->requestRedraw();
        // What the view's meshing does while its worker meshes: wait, polling for the display, here
        // for 400 ms and until a frame was painted (the deadline is the test's guard). The timer
        // and the queued call are due all along.
        const geometry::Deadline least(400ms);
        const geometry::Deadline deadline{std::chrono::milliseconds(kStateWaitMs)};
        while (!deadline.passedWhileWaiting() && (!least.passedWhileWaiting() || frames == before)) {
            std::this_thread::sleep_for(5ms);
        }
        framesMeanwhile = frames - before;
        ranMeanwhile = timerRan || queuedRan;
    });
    EXPECT_GT(framesMeanwhile, 0) << "the view was not painted while the worker worked";
    EXPECT_FALSE(ranMeanwhile) << "a timer or queued call ran beside the worker";
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan && queuedRan; }, kStateWaitMs)) << "they were lost";
}

TEST_F(MainWindowLongCommand, RequestsAndInputWaitUntilTheCommandEnds)
{
    MainWindow& window = openWindow(true);
    ASSERT_NE(window.mcpBridge(), nullptr);
    ASSERT_TRUE(window.mcpBridge()->serving());
    ASSERT_TRUE(exposed);
    EventCounter keys(QEvent::KeyPress);
    window.viewport()->installEventFilter(&keys);
    // Each try of a request reaches the bridge as a queued call; one that finds a command running
    // is tried again later.
    EventCounter tries(QEvent::MetaCall);
    window.mcpBridge()->installEventFilter(&tries);

    std::future<std::string> reply;
    bool untouchedMeanwhile = false;
    bool keySent = false;
    window.runResponsive([&] {
        reply = cad::test::sendLine(
            socket().toStdString(),
            R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"create_sketch",)"
            R"("arguments":{"plane":"XY"}}})"
            "\n");
        QTimer::singleShot(0, &window, [&] {
            QTest::keyClick(window.viewport(), Qt::Key_Escape);
            keySent = true;
        });
        // The command runs until the request was turned away once and tried again, and the key
        // was pressed (the deadline is the test's guard).
        pollingKernelWork(std::chrono::milliseconds(kStateWaitMs),
                          [&] { return keySent && tries.count >= 2; });
        untouchedMeanwhile =
            window.document().objects().empty() && reply.wait_for(0s) != std::future_status::ready;
    });
    window.mcpBridge()->removeEventFilter(&tries);
    EXPECT_GE(tries.count, 2) << "the request never reached the window during the command";
    EXPECT_TRUE(keySent);
    EXPECT_TRUE(untouchedMeanwhile) << "a request ran inside the running command";
    EXPECT_EQ(keys.count, 0) << "a key reached the view while the command ran";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reply.wait_for(0s) == std::future_status::ready; }, kStateWaitMs));
    EXPECT_NE(reply.get().find("Created Sketch1."), std::string::npos);
    QTest::keyClick(window.viewport(), Qt::Key_Escape);
    EXPECT_EQ(keys.count, 1) << "input after the command did not reach the view";
    window.viewport()->removeEventFilter(&keys);
}

TEST_F(MainWindowLongCommand, SlowToolpathsEndAtTheCommandsTimeLimitWhileTheViewPaints)
{
    qputenv("KESTRAVACAD_DATA_DIR", folder.filePath("data").toUtf8());
    ASSERT_TRUE(
        cam::saveToolLibrary(cad::test::shopLibrary(), folder.filePath("data/tools/Shop.json").toStdString())
            .ok());
    MainWindow& window = openWindow(true);
    ASSERT_TRUE(exposed);

    // A plate with a pocket as deep as the parameter d, and two dozen fine pockets on its floor:
    // quick at 0.2 mm deep, many times the 2 s limit at 8 mm, even on a fast machine.
    const auto run = [&window](CommandRecord record) {
        const CommandResult result = window.commandStack().run(record);
        ASSERT_TRUE(result.ok) << record.toText() << ": " << result.message;
    };
    run(CommandRecord("set_parameter")
            .set("name", std::string("d"))
            .set("expression", std::string("0.2 mm")));
    run(CommandRecord("create_sketch").set("plane", std::string("XY")));
    run(CommandRecord("add_rectangle")
            .set("sketch", std::string("Sketch1"))
            .set("x1", 0.0)
            .set("y1", 0.0)
            .set("x2", 80.0)
            .set("y2", 60.0));
    run(CommandRecord("extrude").set("sketch", std::string("Sketch1")).set("distance", 10.0));
    run(CommandRecord("create_sketch").set("on", std::string("Body1/Extrude1.end")));
    run(CommandRecord("add_rectangle")
            .set("sketch", std::string("Sketch2"))
            .set("x1", -35.0)
            .set("y1", -25.0)
            .set("x2", 35.0)
            .set("y2", 25.0));
    run(CommandRecord("extrude")
            .set("sketch", std::string("Sketch2"))
            .set("distance", std::string("-d"))
            .set("operation", std::string("cut")));
    run(CommandRecord("add_setup")
            .set("machine", std::string("generic-linuxcnc-mill"))
            .set("bodies", std::string("Body1")));
    for (int i = 0; i < 24; ++i) {
        run(CommandRecord("add_operation")
                .set("strategy", std::string("pocket"))
                .set("library", std::string("Shop"))
                .set("tool", std::int64_t{7})
                .set("geometry", std::string("Body1/Extrude2.end"))
                .set("stepover", 0.2)
                .set("stepdown", 0.025));
    }
    window.commandStack().setTimeLimit(2s);
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(window.document());
    const std::size_t steps = window.commandStack().undoSteps().size();

    int framesEarly = -1;
    int framesLate = -1;
    bool runningEarly = false;
    bool runningLate = false;
    QImage during;
    // The steps run from the event loop's turns inside the command: the first turn that finds it
    // running resizes the window and asks for a frame; the first turn after a frame was painted
    // takes a picture of the window.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        if (framesEarly < 0) {
            if (window.commandRunning()) {
                framesEarly = frames;
                runningEarly = true;
                window.resize(1000, 650);
                window.viewport()->requestRedraw();
            }
        } else if (frames > framesEarly) {
            framesLate = frames;
            runningLate = window.commandRunning();
            during = window.grab().toImage();
            watch.stop();
        }
    });
    watch.start(10);
    QElapsedTimer clock;
    clock.start();
    std::future<std::string> reply = cad::test::sendLine(
        socket().toStdString(),
        R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"set_parameter",)"
        R"("arguments":{"name":"d","expression":"8 mm"}}})"
        "\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.wait_for(0s) == std::future_status::ready; }, 90000));
    watch.stop();
    const qint64 tookMs = clock.elapsed();
    const std::string answer = reply.get();

    EXPECT_NE(answer.find("set_parameter took too long (more than 2 s): nothing was changed."),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find(R"("isError":true)"), std::string::npos) << answer;
    // The 2 s limit, then taking the command back: the toolpaths alone would take many times
    // longer. The bound is a guard with room for a loaded machine and the sanitizers.
    EXPECT_LT(tookMs, 90000) << "the toolpaths ran past the command's limit";
    EXPECT_TRUE(runningEarly && runningLate) << "the command ended before the checks";
    EXPECT_GT(framesLate, framesEarly) << "no frame was painted while the toolpaths were computed";
    ASSERT_FALSE(during.isNull());
    if (const QString shots = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        during.save(shots + "/long_toolpaths_during_command.png");
    }
    EXPECT_EQ(during.size(), QSize(1000, 650) * during.devicePixelRatio())
        << "the window was not laid out anew";
    EXPECT_TRUE(cad::test::sameState(before, cad::test::takeSnapshot(window.document())));
    EXPECT_EQ(window.commandStack().undoSteps().size(), steps);
    qunsetenv("KESTRAVACAD_DATA_DIR");
}

}  // namespace
}  // namespace cad::ui
