// Rendering on Qt's context: the first presented frame, recovery from kernel errors, the frame and
// latency figures of debug logging, the camera up repair, resizing, and moving the view to another
// window.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <Aspect_NeutralWindow.hxx>
#include <Standard_Failure.hxx>

#include "tests/rendering/support/viewport_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::rendering::test {
namespace {

class ViewportRendering : public ViewportTest {
    ProgramMultisampling multisampling_;

public:
    /// Many frames in a small window without multisampling keep these tests quick.
    void smallWindow()
    {
        host().resize(320, 240);
        viewport().view()->ChangeRenderingParams().NbMsaaSamples = 0;
    }
};

/// A view whose kernel redraw throws: the texts of `failure(n)` for call n while they are not empty.
class FailingViewport : public Viewport {
public:
    using Viewport::Viewport;
    std::function<std::string(int)> failure;
    int calls = 0;
    int succeeded = 0;

protected:
    void handleViewRedraw(const Handle(AIS_InteractiveContext) & context,
                          const Handle(V3d_View) & view) override
    {
        const std::string text = failure ? failure(calls) : std::string();
        ++calls;
        if (!text.empty()) throw Standard_Failure(text.c_str());
        ++succeeded;
        Viewport::handleViewRedraw(context, view);
    }
};

/// Delivers what waits in the event queue (the view's update requests and the frames they paint)
/// until a round paints no new frame.
void settle(FailingViewport& view)
{
    for (int round = 0; round < 100; ++round) {
        const int before = view.calls;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (view.calls == before) return;
    }
    ADD_FAILURE() << "the view kept painting";
}

/// Whether the box (yellow-brown) rather than the dark background is drawn at a widget point.
bool boxDrawnAt(Viewport& viewport, const QImage& image, const QPointF& point)
{
    const double ratio = viewport.devicePixelRatioF();
    const QColor color(image.pixel(static_cast<int>(point.x() * ratio), static_cast<int>(point.y() * ratio)));
    return color.red() > 120 && color.red() > color.blue() + 60;
}

/// What the X server shows of `window` now: the frame last presented, not one drawn for the asking.
QImage presented(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

/// Waits until the presented picture of the view's window meets `done`; false when it never does.
bool waitForPresented(ViewportTest& test, const std::function<bool(const QImage&)>& done)
{
    return QTest::qWaitFor([&] { return done(presented(test.host())); }, cad::test::kStateWaitMs);
}

// The first frame is drawn before the kernel has made its copy of the scene for highlights: it must
// show what every later frame shows, and highlighting must work and leave no trace once the copy exists.
TEST_F(ViewportRendering, FirstPresentedFrameIsTheSettledPictureAndHighlightsComeAndGo)
{
    displayBox();
    QImage first;
    int frames = 0;
    QObject::connect(&viewport(), &QOpenGLWidget::frameSwapped, &viewport(), [&] {
        if (++frames == 1) first = presented(host());
    });
    host().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames >= 1; }, cad::test::kStateWaitMs))
        << "no frame was presented";
    ASSERT_FALSE(first.isNull());

    const int before = frames;
    viewport().requestRedraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames > before; }, cad::test::kStateWaitMs));
    const QImage settled = presented(host());
    EXPECT_TRUE(boxDrawnAt(viewport(), settled, viewport().mapTo(&host(), pointOnBox())));
    EXPECT_TRUE(first == settled) << "the first frame differs from the frames after it";

    // The hover highlight draws the box's edges green; nothing of the settled picture is green.
    const auto greenPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor color(image.pixel(x, y));
                count += color.green() > color.red() + 60 && color.green() > color.blue() + 30 ? 1 : 0;
            }
        }
        return count;
    };
    ASSERT_EQ(0, greenPixels(settled));
    move(pointOnBox());
    EXPECT_TRUE(waitForPresented(*this, [&](const QImage& image) { return greenPixels(image) > 300; }))
        << "the box under the pointer is not highlighted";

    move(QPointF(8.0, viewport().height() - 8.0));
    EXPECT_TRUE(waitForPresented(*this, [&](const QImage& image) { return image == settled; }))
        << "the highlight stays once the pointer has left the box";
    EXPECT_EQ(0, log().count(QtCriticalMsg, ""));
}

// Qt paints the view when it is first sized and again when the window is first exposed, with no
// frame composed in between: the second paint keeps the picture already drawn unless something
// asked for another. What the user sees first is still the settled picture.
TEST_F(ViewportRendering, BeforeTheFirstFrameOnlyAChangeIsDrawnAgain)
{
    auto& counting = useViewport<FailingViewport>();
    displayBox();
    int framesSeen = 0;
    QImage first;
    QObject::connect(&counting, &QOpenGLWidget::frameSwapped, &counting, [&] {
        if (++framesSeen == 1) first = presented(host());
    });
    const auto paintNow = [&] {
        QPaintEvent event(counting.rect());
        QCoreApplication::sendEvent(&counting, &event);
    };
    host().show();  // sizing the view paints it once, before any event is handled
    ASSERT_EQ(0, framesSeen);
    ASSERT_EQ(1, counting.calls) << "the view was not drawn when it was first sized";

    paintNow();
    EXPECT_EQ(1, counting.calls) << "nothing changed, yet the picture was drawn again";
    counting.requestRedraw();
    paintNow();
    EXPECT_EQ(2, counting.calls) << "a redraw was asked for, yet the old picture was kept";
    move(pointOnBox());  // hovering the box asks for a frame that highlights it
    paintNow();
    EXPECT_EQ(3, counting.calls) << "the pointer moved, yet the old picture was kept";
    move(QPointF(8.0, counting.height() - 8.0));
    paintNow();
    EXPECT_EQ(4, counting.calls);

    ASSERT_TRUE(QTest::qWaitFor([&] { return framesSeen >= 1; }, cad::test::kStateWaitMs))
        << "no frame was presented";
    const int afterFirst = counting.calls;
    counting.requestRedraw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return framesSeen >= 2 && counting.calls > afterFirst; },
                                cad::test::kStateWaitMs));
    // The frame is presented when it is swapped, and the picture is asked for after that on the same
    // connection to the X server: it shows the second frame.
    EXPECT_TRUE(first == presented(host())) << "the first frame differs from the frames after it";

    // Once frames are presented every paint draws, changed or not.
    const int drawn = counting.calls;
    paintNow();
    paintNow();
    EXPECT_EQ(drawn + 2, counting.calls);
}

TEST_F(ViewportRendering, RecoversFromKernelErrorsAndLogsEachTextOnce)
{
    auto& failing = useViewport<FailingViewport>();
    failing.failure = [](int call) { return call < 2 ? "X" : call == 2 ? "Y" : ""; };
    displayBox();
    host().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host(), cad::test::kStateWaitMs));
    // The recovery repaints go on by themselves until a frame succeeds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failing.succeeded > 0; }, cad::test::kStateWaitMs));
    EXPECT_EQ(3, failing.calls - failing.succeeded);
    EXPECT_EQ(1, log().count(QtWarningMsg, "OCCT error while rendering (recovered): Standard_Failure \"X\""));
    EXPECT_EQ(1, log().count(QtWarningMsg, "OCCT error while rendering (recovered): Standard_Failure \"Y\""));
    EXPECT_TRUE(boxDrawnAt(failing, render(), failing.projectToWidget(boxCentre())));
}

TEST_F(ViewportRendering, AnErrorOnEveryFrameStopsRepaintingAfterThreeRecoveries)
{
    auto& failing = useViewport<FailingViewport>();
    failing.failure = [](int) { return "always"; };
    showAndRender();
    settle(failing);
    const int settled = failing.calls;
    failing.update();
    settle(failing);
    EXPECT_GE(failing.calls - settled, 1);
    EXPECT_LE(failing.calls - settled, 4) << "one requested frame and at most three recovery repaints";
    EXPECT_EQ(
        1, log().count(QtWarningMsg, "OCCT error while rendering (recovered): Standard_Failure \"always\""));
}

TEST_F(ViewportRendering, LogsAtMost256DistinctErrorTexts)
{
    auto& failing = useViewport<FailingViewport>();
    failing.failure = [](int call) { return "distinct " + std::to_string(call); };
    showAndRender();
    for (int i = 0; i < 300; ++i) render();
    const int logged =
        log().count(QtWarningMsg, "OCCT error while rendering (recovered): Standard_Failure \"distinct ");
    EXPECT_GT(logged, 0);
    EXPECT_LE(logged, 256);
    EXPECT_LT(logged, failing.calls);
}

TEST_F(ViewportRendering, SixtyFramesLogOneLocaleFreeStatisticsLine)
{
    smallWindow();
    showAndRender();
    for (int i = 0; i < 60; ++i) render();
    int lines = 0;
    const QRegularExpression format(
        R"(^frames: 60, avg \d+\.\d\d ms, worst \d+\.\d\d ms \(paintGL CPU time\)$)");
    for (const LoggedMessage& message : log().messages()) {
        if (message.text.rfind("frames:", 0) != 0) continue;
        ++lines;
        EXPECT_TRUE(format.match(QString::fromStdString(message.text)).hasMatch()) << message.text;
    }
    EXPECT_EQ(1, lines);
}

TEST_F(ViewportRendering, SixtyPresentedInputsLogOneLatencyLine)
{
    smallWindow();
    displayBox();
    showAndRender();
    QSignalSpy swapped(&viewport(), &QOpenGLWidget::frameSwapped);
    const QPointF centre(viewport().width() / 2.0, viewport().height() / 2.0);
    for (int i = 0; i < 60; ++i) {
        wheel(centre, i % 2 == 0 ? 120 : -120);
        ASSERT_TRUE(swapped.wait(cad::test::kStateWaitMs)) << "frame " << i;
    }
    EXPECT_EQ(1, log().count(QtDebugMsg, "latency: 60 frames, avg "));
}

TEST_F(ViewportRendering, WithDebugLoggingOffNoDebugMessageAppears)
{
    smallWindow();
    QLoggingCategory::setFilterRules("kestravacad.viewport.debug=false");
    displayBox();
    showAndRender();
    for (int i = 0; i < 70; ++i) render();
    viewport().view()->Camera()->SetUp(viewport().view()->Camera()->Direction());
    render();
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(0, log().count(QtDebugMsg, ""));
    EXPECT_NEAR(0.0, viewport().view()->Camera()->Up().Dot(viewport().view()->Camera()->Direction()), 1e-9)
        << "the repair itself still runs";
}

TEST_F(ViewportRendering, DegenerateUpVectorIsRepairedBeforeDrawing)
{
    showAndRender();
    struct Case {
        const char* name;
        gp_Dir direction;
        gp_Dir expectedUp;
    };
    const Case cases[] = {
        {"oblique", gp_Dir(1, -1, -1), gp::DZ()},
        {"level", gp_Dir(0, 1, 0), gp::DZ()},
        {"straight down", gp_Dir(0, 0, -1), gp::DY()},
        {"straight up", gp_Dir(0, 0, 1), gp::DY()},
    };
    for (const Case& testCase : cases) {
        const Handle(Graphic3d_Camera)& camera = viewport().view()->Camera();
        camera->SetDirection(testCase.direction);
        camera->SetUp(testCase.direction);
        log().clear();
        render();
        EXPECT_EQ(1, log().count(QtDebugMsg, "repaired degenerate camera up vector")) << testCase.name;
        EXPECT_NEAR(0.0, camera->Up().Dot(camera->Direction()), 1e-9) << testCase.name;
        EXPECT_GT(gp_Vec(camera->Up()).Dot(gp_Vec(testCase.expectedUp)), 0.0) << testCase.name;
        EXPECT_TRUE(camera->Direction().IsEqual(testCase.direction, 1e-9)) << testCase.name;
    }
}

TEST_F(ViewportRendering, ResizingResizesTheKernelWindowAndRedrawsFully)
{
    showAndRender();
    host().resize(640, 480);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return viewport().size() == QSize(640, 480); }, cad::test::kStateWaitMs));
    const QImage image = render();
    const double ratio = viewport().devicePixelRatioF();
    Standard_Integer w = 0;
    Standard_Integer h = 0;
    viewport().view()->Window()->Size(w, h);
    EXPECT_EQ(static_cast<int>(640 * ratio), w);
    EXPECT_EQ(static_cast<int>(480 * ratio), h);
    ASSERT_EQ(w, image.width());
    ASSERT_EQ(h, image.height());
    const QColor bottom(image.pixel(w / 8, h - 1));
    EXPECT_NEAR(0x0B, bottom.red(), 3);
    EXPECT_NEAR(0x12, bottom.blue(), 3);
}

TEST_F(ViewportRendering, GridIsDrawnOnItsPlaneUntilHidden)
{
    showAndRender();
    viewport().setStandardView(V3d_Zpos);
    // Pixels in the colour of the grid lines (#2C3642, every tenth #424F5E).
    auto gridPixels = [this] {
        const QImage image = render();
        int count = 0;
        for (int y = 0; y < image.height(); y += 2) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c(image.pixel(x, y));
                for (const QColor line : {QColor(0x2C, 0x36, 0x42), QColor(0x42, 0x4F, 0x5E)}) {
                    if (std::abs(c.red() - line.red()) <= 4 && std::abs(c.green() - line.green()) <= 4 &&
                        std::abs(c.blue() - line.blue()) <= 4) {
                        ++count;
                    }
                }
            }
        }
        return count;
    };
    const int background = gridPixels();
    const gp_Ax3 plane(gp_Pnt(0, 0, 0), gp::DZ(), gp::DX());
    viewport().showGrid(plane, 20.0, 200.0);
    EXPECT_TRUE(viewport().viewer()->IsGridActive());
    EXPECT_TRUE(viewport().viewer()->PrivilegedPlane().Location().IsEqual(plane.Location(), 1e-12));
    viewport().fitAll();
    EXPECT_GT(gridPixels(), background + 200);

    viewport().showGrid(plane, 0.0, 200.0);  // refused, the grid stays as it was
    viewport().showGrid(plane, std::nan(""), 200.0);
    EXPECT_EQ(2, log().count(QtWarningMsg, "grid refused"));
    EXPECT_TRUE(viewport().viewer()->IsGridActive());

    viewport().hideGrid();
    EXPECT_FALSE(viewport().viewer()->IsGridActive());
    EXPECT_EQ(background, gridPixels());
}

TEST_F(ViewportRendering, MovedToAnotherWindowKeepsDrawingAndTearsDownCleanly)
{
    displayBox();
    showAndRender();
    QOpenGLContext* const glContext = viewport().QOpenGLWidget::context();

    QWidget other;
    auto* layout = new QVBoxLayout(&other);
    layout->setContentsMargins(0, 0, 0, 0);
    other.resize(700, 500);
    other.move(200, 150);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, cad::test::kStateWaitMs));
    layout->addWidget(&viewport());
    viewport().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport().isVisible() && viewport().size() == other.size(); },
                                cad::test::kStateWaitMs));
    viewport().fitAll();
    EXPECT_TRUE(boxDrawnAt(viewport(), render(), viewport().projectToWidget(boxCentre())));
    // Shared contexts: the widget keeps its context and the kernel's objects in it.
    EXPECT_EQ(glContext, viewport().QOpenGLWidget::context());

    host().layout()->addWidget(&viewport());
    viewport().show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewport().isVisible() && viewport().size() == host().size(); },
                                cad::test::kStateWaitMs));
    EXPECT_TRUE(boxDrawnAt(viewport(), render(), viewport().projectToWidget(boxCentre())));
    EXPECT_EQ(0, log().count(QtCriticalMsg, ""));
    EXPECT_LE(log().count(QtWarningMsg, "native window changed"), 1);

    // Torn down by the fixture in the middle of an animation.
    viewport().goHome(true);
    render();
}

}  // namespace
}  // namespace cad::rendering::test
