// What depends on the device pixel ratio: the size the kernel window is bound with, the drawn
// background, the conversions between widget points and model space, and where the view cube
// is. This suite also runs with QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <QColor>
#include <QSignalSpy>

#include <Aspect_NeutralWindow.hxx>

#include "tests/rendering/support/viewport_fixture.h"

namespace cad::rendering::test {
namespace {

class ViewportPixels : public ViewportTest {
    ProgramMultisampling multisampling_;
};

::testing::AssertionResult nearColor(const QColor& expected, QRgb actual, int tolerance = 3)
{
    const QColor got(actual);
    if (std::abs(got.red() - expected.red()) <= tolerance &&
        std::abs(got.green() - expected.green()) <= tolerance &&
        std::abs(got.blue() - expected.blue()) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected " << expected.name().toStdString() << ", got " << got.name().toStdString();
}

TEST_F(ViewportPixels, BindsTheKernelWindowAtDeviceSize)
{
    showAndRender();
    const double ratio = viewport().devicePixelRatioF();
    const int w = static_cast<int>(viewport().width() * ratio);
    const int h = static_cast<int>(viewport().height() * ratio);
    EXPECT_EQ(1, log().count(QtDebugMsg, "view attached to Qt OpenGL context " + std::to_string(w) + " x " +
                                             std::to_string(h)));
    EXPECT_EQ(1, log().count(QtDebugMsg, "view attached"));
    Standard_Integer windowWidth = 0;
    Standard_Integer windowHeight = 0;
    viewport().view()->Window()->Size(windowWidth, windowHeight);
    EXPECT_EQ(w, windowWidth);
    EXPECT_EQ(h, windowHeight);
}

TEST_F(ViewportPixels, EmptyViewDrawsTheVerticalGradient)
{
    // With the program's multisampling, and without it from the view's first frame on.
    for (const int samples : {kProgramMultisamples, 0}) {
        SCOPED_TRACE(samples);
        setViewMultisamples(samples);
        useViewport<Viewport>();
        showAndRender();
        ASSERT_EQ(samples, viewport().view()->RenderingParams().NbMsaaSamples);
        const QImage image = render();
        const double ratio = viewport().devicePixelRatioF();
        ASSERT_EQ(static_cast<int>(viewport().width() * ratio), image.width());
        ASSERT_EQ(static_cast<int>(viewport().height() * ratio), image.height());
        for (int x : {image.width() / 8, image.width() / 2}) {
            EXPECT_TRUE(nearColor(QColor(0x26, 0x2E, 0x39), image.pixel(x, 0))) << "top at x " << x;
            EXPECT_TRUE(nearColor(QColor(0x0B, 0x0E, 0x12), image.pixel(x, image.height() - 1)))
                << "bottom at x " << x;
        }
    }
}

TEST_F(ViewportPixels, TargetProjectsToTheCentreAndBack)
{
    displayBox();
    showAndRender();
    const gp_Pnt target = viewport().view()->Camera()->Center();
    const QPointF centre(viewport().width() / 2.0, viewport().height() / 2.0);
    const QPointF projected = viewport().projectToWidget(target);
    EXPECT_NEAR(centre.x(), projected.x(), 0.5);
    EXPECT_NEAR(centre.y(), projected.y(), 0.5);

    const gp_Dir normals[] = {viewport().view()->Camera()->Direction(), gp_Dir(1, 1, 1), gp_Dir(0, 0, 1)};
    for (const gp_Dir& normal : normals) {
        const std::optional<gp_Pnt> back = viewport().pointOnPlane(projected, gp_Ax3(target, normal));
        ASSERT_TRUE(back.has_value());
        EXPECT_LT(back->Distance(target), 1e-6);
    }
    const std::optional<ViewRay> ray = viewport().rayAt(projected);
    ASSERT_TRUE(ray.has_value());
    EXPECT_TRUE(ray->direction.IsEqual(viewport().view()->Camera()->Direction(), 1e-9));
}

TEST_F(ViewportPixels, EdgeOnPlanesAndEmptyWindowsGiveNoPoint)
{
    displayBox();
    showAndRender();
    const Handle(Graphic3d_Camera)& camera = viewport().view()->Camera();
    const gp_Dir side = camera->Direction().Crossed(camera->Up());
    const QPointF somewhere(123.0, 77.0);
    EXPECT_FALSE(viewport().pointOnPlane(somewhere, gp_Ax3(camera->Center(), side)).has_value());
    EXPECT_FALSE(viewport().pointOnPlane(somewhere, gp_Ax3(camera->Center(), camera->Up())).has_value());

    Handle(Aspect_NeutralWindow) window = Handle(Aspect_NeutralWindow)::DownCast(viewport().view()->Window());
    ASSERT_FALSE(window.IsNull());
    Standard_Integer w = 0;
    Standard_Integer h = 0;
    window->Size(w, h);
    window->SetSize(0, h);
    EXPECT_FALSE(
        viewport().pointOnPlane(somewhere, gp_Ax3(camera->Center(), camera->Direction())).has_value());
    EXPECT_FALSE(viewport().rayAt(somewhere).has_value());
    window->SetSize(w, h);
    EXPECT_TRUE(viewport().rayAt(somewhere).has_value());

    // A view that was never shown has no window at all.
    Viewport unbound;
    EXPECT_FALSE(unbound.pointOnPlane(somewhere, gp_Ax3(gp::Origin(), gp::DZ())).has_value());
    EXPECT_FALSE(unbound.rayAt(somewhere).has_value());
}

TEST_F(ViewportPixels, RightClickOnTheCubeWhereItIsDrawnOpensItsMenu)
{
    showAndRender();
    const double ratio = viewport().devicePixelRatioF();
    EXPECT_DOUBLE_EQ(viewport().width() - 80.0 / ratio, viewport().viewCubeCenter().x());
    EXPECT_DOUBLE_EQ(80.0 / ratio, viewport().viewCubeCenter().y());
    EXPECT_DOUBLE_EQ(46.0 / ratio, viewport().viewCubeSize());

    QSignalSpy menu(&viewport(), &Viewport::viewCubeMenuRequested);
    const QPointF cube = viewport().viewCubeCenter();
    press(Qt::RightButton, cube);
    release(Qt::RightButton, cube);
    ASSERT_EQ(1, menu.count());
    EXPECT_EQ(viewport().mapToGlobal(cube).toPoint(), menu.at(0).at(0).toPoint());

    // Just beside the cube's reach the right button orbits instead.
    const QPointF beside(cube.x() - 2.0 * viewport().viewCubeSize(),
                         cube.y() + 2.0 * viewport().viewCubeSize());
    press(Qt::RightButton, beside);
    EXPECT_EQ(Qt::BlankCursor, viewport().cursor().shape());
    release(Qt::RightButton, beside);
    EXPECT_EQ(1, menu.count());
}

}  // namespace
}  // namespace cad::rendering::test
