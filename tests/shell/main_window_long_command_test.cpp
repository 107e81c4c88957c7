// The window during a long command: the kernel's polls keep the view painting, a close asked for
// meanwhile stops the kernel work and closes the window after it, MCP requests and user input
// wait, and the busy cursor shows.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/mcp/mcp_bridge.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "core/features/deadline.h"
#include "tests/shell/socket_line.h"

namespace cad::ui {
namespace {

using namespace std::chrono_literals;

/// Kernel work as the kernel's algorithms do it: busy until its deadline `limit` from now,
/// polling the deadline every millisecond. Answers the milliseconds it ran.
qint64 pollingKernelWork(std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    geometry::Deadline deadline(limit);
    while (!deadline.UserBreak()) {
        std::this_thread::sleep_for(1ms);
    }
    return clock.elapsed();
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

TEST(MainWindowLongCommand, ViewPaintsAndACloseStopsTheKernelWorkThenCloses)
{
    MainWindow window;
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int frames = 0;
    QObject::connect(window.viewport(), &QOpenGLWidget::frameSwapped, [&] { ++frames; });
    QTest::qWait(200);

    int framesAtResize = -1;
    int framesBeforeClose = -1;
    bool busyCursor = false;
    bool visibleAfterClose = false;
    QTimer::singleShot(150, &window, [&] {
        framesAtResize = frames;
        window.resize(1000, 650);
        window.viewport()->requestRedraw();
    });
    QTimer::singleShot(800, &window, [&] {
        framesBeforeClose = frames;
        busyCursor = QApplication::overrideCursor() != nullptr &&
                     QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        window.close();
        visibleAfterClose = window.isVisible();
    });
    qint64 ranMs = 0;
    window.runResponsive([&] {
        EXPECT_TRUE(window.commandRunning());
        ranMs = pollingKernelWork(20s);
    });

    EXPECT_GT(framesBeforeClose, framesAtResize) << "no frame was painted while the kernel worked";
    EXPECT_TRUE(busyCursor);
    EXPECT_TRUE(visibleAfterClose) << "the window closed under the running command";
    // Unstopped, the work runs its whole 20 s; a busy machine may hold the close back for seconds.
    EXPECT_LT(ranMs, 15000) << "the close did not stop the kernel work";
    EXPECT_FALSE(window.commandRunning());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The close asked for meanwhile follows once the command has returned.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
}

TEST(MainWindowLongCommand, RequestsAndInputWaitUntilTheCommandEnds)
{
    QTemporaryDir folder;
    qunsetenv("KESTRAVACAD_MCP");
    qputenv("KESTRAVACAD_MCP_PIPE", folder.filePath("s").toUtf8());
    MainWindow window;
    qputenv("KESTRAVACAD_MCP", "0");
    ASSERT_NE(window.mcpBridge(), nullptr);
    ASSERT_TRUE(window.mcpBridge()->serving());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EventCounter keys(QEvent::KeyPress);
    window.viewport()->installEventFilter(&keys);

    std::future<std::string> reply;
    bool untouchedMeanwhile = false;
    window.runResponsive([&] {
        reply = test::sendLine(folder.filePath("s").toStdString(),
                               R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"create_sketch",)"
                               R"("arguments":{"plane":"XY"}}})"
                               "\n");
        QTimer::singleShot(300, &window, [&] { QTest::keyClick(window.viewport(), Qt::Key_Escape); });
        QTimer::singleShot(900, &window, [&] {
            untouchedMeanwhile = window.document().objects().empty() &&
                                 reply.wait_for(0s) != std::future_status::ready;
        });
        pollingKernelWork(1200ms);
    });
    EXPECT_TRUE(untouchedMeanwhile) << "a request ran inside the running command";
    EXPECT_EQ(keys.count, 0) << "a key reached the view while the command ran";
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply.wait_for(0s) == std::future_status::ready; }, 10000));
    EXPECT_NE(reply.get().find("Created Sketch1."), std::string::npos);
    QTest::keyClick(window.viewport(), Qt::Key_Escape);
    EXPECT_EQ(keys.count, 1) << "input after the command did not reach the view";
    window.viewport()->removeEventFilter(&keys);
}

}  // namespace
}  // namespace cad::ui
