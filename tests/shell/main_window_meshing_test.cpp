// Drawing what a command made, in the real window over its MCP socket: a 50 x 50 hole pattern
// answers within the command's time limit, with the window painting meanwhile and the memory
// bounded; a body the view cannot mesh within its limits refuses the command, which leaves the
// document and the view as they were.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <BRepTools.hxx>

#include "app/mcp/mcp_bridge.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "core/document/geometry_object.h"
#include "core/features/deadline.h"
#include "tests/shell/socket_line.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

using namespace std::chrono_literals;
using cad::test::DocumentSnapshot;
using cad::test::sameState;
using cad::test::takeSnapshot;

/// The process's peak resident memory since `resetPeak`, in megabytes.
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return -1.0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string toolCall(const std::string& name, const std::string& arguments)
{
    return R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":")" + name +
           R"(","arguments":)" + arguments + "}}\n";
}

void saveScreenshot(const QImage& image, const char* name)
{
    const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(folder + "/" + name + ".png");
    }
}

/// The window serving MCP on a socket of its own, with a plate of `side` mm and one 2 mm
/// through hole at (7.5, 7.5) made through its stack.
class MainWindowMeshing : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KESTRAVACAD_MCP", "1");
        qputenv("KESTRAVACAD_MCP_PIPE", folder.filePath("s").toUtf8());
        window = std::make_unique<MainWindow>();
        qputenv("KESTRAVACAD_MCP", "0");
        ASSERT_NE(window->mcpBridge(), nullptr);
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), cad::test::kStateWaitMs));
        QObject::connect(window->viewport(), &QOpenGLWidget::frameSwapped, [this] { ++frames; });
    }

    void makePlate(double side)
    {
        CommandStack& stack = window->commandStack();
        const auto run = [&](const CommandRecord& record) {
            ASSERT_TRUE(stack.run(record).ok) << record.toText();
        };
        run(CommandRecord("create_box")
                .set("width", side)
                .set("depth", side)
                .set("height", 10.0)
                .set("z", -10.0));
        run(CommandRecord("create_sketch").set("plane", std::string("XY")));
        run(CommandRecord("add_point").set("sketch", std::string("Sketch1")).set("x", 7.5).set("y", 7.5));
        run(CommandRecord("hole")
                .set("sketch", std::string("Sketch1"))
                .set("target", std::string("Box1"))
                .set("diameter", 2.0)
                .set("through", true));
        window->viewport()->fitAll();
        waitForFrame();
    }

    /// Asks the view for a frame and waits until one was painted.
    void waitForFrame()
    {
        const int before = frames;
        window->viewport()->requestRedraw();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames > before; }, cad::test::kStateWaitMs))
            << "the view painted no frame";
    }

    /// Sends the n x n pattern of the hole over the socket and waits for its reply, the event
    /// loop running meanwhile.
    std::string pattern(int n, std::chrono::seconds wait)
    {
        const std::string count = std::to_string(n);
        reply = cad::test::sendLine(
            folder.filePath("s").toStdString(),
            toolCall("pattern_rectangular", R"({"features":"Hole1","direction":"X","count":)" + count +
                                                R"(,"spacing":5,"direction2":"Y","count2":)" + count +
                                                R"(,"spacing2":5})"));
        const bool answered = QTest::qWaitFor([&] { return reply.wait_for(0s) == std::future_status::ready; },
                                              static_cast<int>(std::chrono::milliseconds(wait).count()));
        return answered ? reply.get() : std::string("(no reply)");
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
    std::future<std::string> reply;
    int frames = 0;
};

TEST_F(MainWindowMeshing, FiftyByFiftyHolePatternAnswersWithinTheLimitWhileTheWindowPaints)
{
    makePlate(260);
    // Frames and a screenshot while the command runs: a watch runs at each turn of the event loop
    // inside the command (the kernel's polls). Its first turn there resizes the window and asks
    // for a redraw; frames are counted from then on while the command runs, and the first turn
    // after one was painted takes the screenshot.
    bool asked = false;
    int framesWhileRunning = 0;
    int turnsAfterAsking = 0;
    bool shot = false;
    QObject::connect(window->viewport(), &QOpenGLWidget::frameSwapped, window.get(), [&] {
        if (asked && window->commandRunning()) {
            ++framesWhileRunning;
        }
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, window.get(), [&] {
        if (!window->commandRunning()) {
            return;
        }
        if (!asked) {
            asked = true;
            window->resize(1040, 720);
            window->viewport()->requestRedraw();
            return;
        }
        ++turnsAfterAsking;
        if (framesWhileRunning > 0 && !shot) {
            shot = true;
            saveScreenshot(window->grab().toImage(), "meshing_during_pattern");
        }
    });
    watch.start(10);
    QElapsedTimer clock;
    resetPeak();
    clock.start();
    // The limit's 60 s, and room for a loaded machine to return from the kernel's last unpolled step.
    const std::string answer = pattern(50, 150s);
    const qint64 tookMs = clock.elapsed();
    watch.stop();
    const double peak = peakMegabytes();

    ASSERT_NE(answer, "(no reply)");
    const bool refused = answer.find(R"("isError":true)") != std::string::npos;
    if (refused) {
        EXPECT_NE(answer.find("took too long"), std::string::npos) << answer;
    } else {
        EXPECT_NE(answer.find("Added RectangularPattern1 to Box1."), std::string::npos) << answer;
        const auto* body = window->document().findAs<GeometryObject>("Box1");
        ASSERT_NE(body, nullptr);
        // What the view draws is meshed, finely or coarser.
        EXPECT_TRUE(BRepTools::Triangulation(body->shape().shape, 0.2 * 64));
    }
    EXPECT_LT(peak, 2048.0) << "peak memory " << peak << " MB";
    // Within the command's limit and half as long again for a loaded machine to return from the
    // kernel's last unpolled step and take the command back.
    const auto limitMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(window->commandStack().timeLimit());
    EXPECT_LT(tookMs, limitMs.count() * 3 / 2) << "the reply took " << tookMs << " ms";
    std::printf("50 x 50 pattern: %s in %lld ms, peak %.0f MB: %s\n", refused ? "refused" : "made",
                static_cast<long long>(tookMs), peak, answer.substr(0, 300).c_str());
    // The redraw's hold (an MCP request holds the view's redraws a moment) ends in one turn and
    // the frame is painted in the next: a command that ran on for more turns painted one.
    if (turnsAfterAsking >= 3) {
        EXPECT_GT(framesWhileRunning, 0)
            << "no frame was painted in the " << turnsAfterAsking
            << " turns of the event loop the command ran after a redraw was asked for";
    }
    waitForFrame();
    saveScreenshot(window->grab().toImage(), "meshing_after_pattern");
}

TEST_F(MainWindowMeshing, BodyTheViewCannotMeshRefusesTheCommandAndLeavesEverythingAsItWas)
{
    makePlate(40);
    const auto* before = window->document().findAs<GeometryObject>("Box1");
    ASSERT_NE(before, nullptr);
    const TopoDS_Shape shapeBefore = before->shape().shape;
    const DocumentSnapshot snapshot = takeSnapshot(window->document());
    const std::size_t steps = window->commandStack().undoSteps().size();

    struct Case {
        const char* what;
        ViewMeshOptions options;
        const char* message;
    };
    const Case cases[] = {
        {"over the node budget",
         {.maxNodes = 50},
         "pattern_rectangular failed: Box1 is too large to draw on this machine (more than 50 mesh points "
         "even "
         "coarsely); try fewer copies or a simpler body."},
        {"out of time",
         {.limit = std::chrono::nanoseconds(-1)},
         "pattern_rectangular failed: Drawing Box1 took too long (more than 60 s); try fewer copies or a "
         "simpler "
         "body."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->presenter()->setMeshOptions(c.options);
        const std::string answer = pattern(3, 60s);
        window->presenter()->setMeshOptions({});
        EXPECT_NE(answer.find(R"("isError":true)"), std::string::npos) << answer;
        EXPECT_NE(answer.find(c.message), std::string::npos) << answer;
        EXPECT_TRUE(sameState(snapshot, takeSnapshot(window->document())));
        EXPECT_EQ(window->commandStack().undoSteps().size(), steps);
        // The view draws the body as it was, from its mesh.
        const Handle(AIS_ColoredShape) shown =
            window->presenter()->bodyPresentation(window->document().objectNamed("Box1")->id());
        ASSERT_FALSE(shown.IsNull());
        EXPECT_TRUE(shown->Shape().IsSame(window->document().findAs<GeometryObject>("Box1")->shape().shape));
        EXPECT_TRUE(BRepTools::Triangulation(shown->Shape(), 0.2));
    }
    waitForFrame();
    saveScreenshot(window->grab().toImage(), "meshing_refused");
    // With the view's usual limits the same request goes through.
    EXPECT_NE(pattern(3, 60s).find("Added RectangularPattern1 to Box1."), std::string::npos);
}

}  // namespace
}  // namespace cad::ui
