// Camera navigation: orbit buttons, panning, wheel zoom, fitting, looking at a plane and the
// motion of a 3D mouse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QTest>

#include <AIS_AnimationCamera.hxx>
#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include "tests/rendering/support/viewport_fixture.h"

namespace cad::rendering::test {
namespace {

class ViewportNavigation : public ViewportTest {
    ProgramMultisampling multisampling_;

public:
    void SetUp() override
    {
        ViewportTest::SetUp();
        displayBox();
        showAndRender();
    }
    QPointF middle() const { return QPointF(400.0, 300.0); }
    const Handle(Graphic3d_Camera) & camera() { return viewport().view()->Camera(); }
};

/// The signed angle from `from` to `to` about `axis`.
double angleAbout(const gp_Dir& axis, const gp_Dir& from, const gp_Dir& to)
{
    return gp_Vec(from).AngleWithRef(gp_Vec(to), gp_Vec(axis));
}

TEST_F(ViewportNavigation, ShiftWithTheMiddleButtonOrbitsAndTheMiddleButtonAlonePans)
{
    const CameraState start = stateOf(camera());
    press(Qt::MiddleButton, middle(), {}, Qt::ShiftModifier);
    EXPECT_EQ(Qt::BlankCursor, viewport().cursor().shape());
    move(middle() + QPointF(50, 0), Qt::MiddleButton, Qt::ShiftModifier);
    release(Qt::MiddleButton, middle() + QPointF(50, 0), Qt::NoButton, Qt::ShiftModifier);
    render();
    EXPECT_NE(Qt::BlankCursor, viewport().cursor().shape());
    EXPECT_NEAR(-0.15,
                angleAboutZ(gp_Vec(start.center, start.eye), gp_Vec(camera()->Center(), camera()->Eye())),
                1e-9);

    const gp_Dir direction = camera()->Direction();
    const gp_Pnt centre = camera()->Center();
    press(Qt::MiddleButton, middle());
    EXPECT_NE(Qt::BlankCursor, viewport().cursor().shape());
    move(middle() + QPointF(40, 20), Qt::MiddleButton);
    render();
    release(Qt::MiddleButton, middle() + QPointF(40, 20));
    render();
    EXPECT_TRUE(camera()->Direction().IsEqual(direction, 1e-9)) << "panning does not turn";
    EXPECT_GT(camera()->Center().Distance(centre), 1.0) << "panning moves the target";
}

TEST_F(ViewportNavigation, AZoomDuringAnOrbitSurvivesTheFollowingMoves)
{
    press(Qt::RightButton, middle());
    move(middle() + QPointF(10, 0), Qt::RightButton);
    render();
    const double before = camera()->Scale();
    wheel(middle(), 240);
    render();
    const double zoomed = camera()->Scale();
    EXPECT_LT(zoomed, before * 0.95);
    move(middle() + QPointF(20, 5), Qt::RightButton);
    render();
    EXPECT_DOUBLE_EQ(zoomed, camera()->Scale());
    release(Qt::RightButton, middle() + QPointF(20, 5));
}

TEST_F(ViewportNavigation, WheelDoesNotZoomRightAfterA3dMouseTick)
{
    // A clock of our own: rendering under load or the sanitizers may take longer than the spell.
    std::int64_t now = 1'000'000;
    viewport().setClock([&now] { return now; });
    double scale = camera()->Scale();
    wheel(middle(), 120);
    render();
    EXPECT_NE(scale, camera()->Scale()) << "an ordinary wheel turn zooms";

    viewport().applySpaceMouseMotion({}, 0.008, false);
    render();
    scale = camera()->Scale();
    wheel(middle(), 120);
    render();
    EXPECT_EQ(scale, camera()->Scale()) << "within 300 ms of a 3D-mouse tick";
    now += 299;
    wheel(middle(), 120);
    render();
    EXPECT_EQ(scale, camera()->Scale()) << "299 ms after the tick";
    now += 21;
    wheel(middle(), 120);
    render();
    EXPECT_NE(scale, camera()->Scale()) << "300 ms later";
}

TEST_F(ViewportNavigation, FittedCameraIsRepeatableAndLeavesTheViewAlone)
{
    const CameraState view = stateOf(camera());
    Handle(Graphic3d_Camera) top = viewport().standardViewCamera(V3d_Zpos);
    const Handle(Graphic3d_Camera) first = viewport().fittedCamera(top);
    const Handle(Graphic3d_Camera) second = viewport().fittedCamera(top);
    EXPECT_TRUE(sameCamera(stateOf(first), stateOf(second), 1e-12));
    EXPECT_TRUE(sameCamera(view, stateOf(camera()), 1e-12));
    EXPECT_TRUE(first->Direction().IsEqual(gp_Dir(0, 0, -1), 1e-12));
}

TEST_F(ViewportNavigation, LooksStraightAtAPlane)
{
    const gp_Ax3 plane(gp_Pnt(10, 20, 30), gp_Dir(0, -1, 0), gp_Dir(1, 0, 0));
    struct Case {
        const char* name;
        std::optional<PlaneBounds> bounds;
        std::function<gp_Pnt(const CameraState&)> centre;
        std::function<double(const CameraState&)> scale;
    };
    const Case cases[] = {
        {"without bounds: the target projected, distance and scale kept", std::nullopt,
         [&](const CameraState& s) {
             const gp_Vec n(plane.Direction());
             return s.center.Translated(n * -gp_Vec(plane.Location(), s.center).Dot(n));
         },
         [](const CameraState& s) { return s.scale; }},
        {"bounds of a 0 x 0 sketch", PlaneBounds{5, 5, 5, 5},
         [&](const CameraState&) { return plane.Location().Translated(gp_Vec(5, 0, 0) + gp_Vec(0, 0, 5)); },
         [](const CameraState&) { return 0.0014; }},
        {"tall bounds", PlaneBounds{-10, -40, 10, 40}, [&](const CameraState&) { return plane.Location(); },
         [](const CameraState&) { return 80 * 1.4; }},
    };
    for (const Case& testCase : cases) {
        viewport().goHome(false);
        const CameraState start = stateOf(camera());
        const double distance = camera()->Distance();
        viewport().animateToPlane(plane, testCase.bounds);
        finishAnimation();
        EXPECT_TRUE(camera()->Direction().IsEqual(gp_Dir(0, 1, 0), 1e-9)) << testCase.name;
        EXPECT_TRUE(camera()->Up().IsEqual(plane.YDirection(), 1e-9)) << testCase.name;
        EXPECT_LT(camera()->Center().Distance(testCase.centre(start)), 1e-6) << testCase.name;
        EXPECT_NEAR(distance, camera()->Distance(), 1e-6) << testCase.name;
        EXPECT_NEAR(testCase.scale(start), camera()->Scale(), 1e-9 * std::max(1.0, testCase.scale(start)))
            << testCase.name;
    }
}

TEST_F(ViewportNavigation, SpaceMouseTicksMoveTheCamera)
{
    struct Case {
        const char* name;
        SpaceMouseMotion motion;
        bool level;
        std::function<void(const CameraState& before, const gp_Dir& direction, const gp_Dir& up,
                           double height, ViewportNavigation&)>
            check;
    };
    const Case cases[] = {
        {"roll rz = 1 for 0.1 s",
         {0, 0, 0, 0, 0, 1},
         false,
         [](const CameraState& b, const gp_Dir& d, const gp_Dir& u, double, ViewportNavigation& t) {
             EXPECT_TRUE(t.camera()->Direction().IsEqual(d, 1e-9));
             EXPECT_NEAR(-0.24, angleAbout(d, u, t.camera()->Up()), 1e-9);
             EXPECT_NEAR(b.scale, t.camera()->Scale(), 1e-9);
         }},
        {"tilt rx = 1 for 0.1 s",
         {0, 0, 0, 1, 0, 0},
         false,
         [](const CameraState&, const gp_Dir& d, const gp_Dir& u, double, ViewportNavigation& t) {
             const gp_Dir side = d.Crossed(u);
             EXPECT_NEAR(-0.24, angleAbout(side, d, t.camera()->Direction()), 1e-9);
         }},
        {"level turn ry = 1 for 0.1 s",
         {0, 0, 0, 0, 1, 0},
         true,
         [](const CameraState&, const gp_Dir& d, const gp_Dir&, double, ViewportNavigation& t) {
             EXPECT_NEAR(-0.24, angleAboutZ(gp_Vec(d), gp_Vec(t.camera()->Direction())), 1e-9);
             EXPECT_NEAR(d.Z(), t.camera()->Direction().Z(), 1e-9);
         }},
        {"zoom tz = 1 for 0.1 s",
         {0, 0, 1, 0, 0, 0},
         false,
         [](const CameraState& b, const gp_Dir&, const gp_Dir&, double, ViewportNavigation& t) {
             EXPECT_NEAR(b.scale * std::exp(-0.18), t.camera()->Scale(), 1e-9 * b.scale);
         }},
        {"pan tx = 1 for 0.1 s",
         {1, 0, 0, 0, 0, 0},
         false,
         [](const CameraState& b, const gp_Dir& d, const gp_Dir& u, double h, ViewportNavigation& t) {
             const gp_Vec expected = gp_Vec(d.Crossed(u)) * (-1.0 * h * 2.5 * 0.1);
             EXPECT_LT(gp_Vec(b.center, t.camera()->Center()).Subtracted(expected).Magnitude(), 1e-9);
             EXPECT_TRUE(t.camera()->Direction().IsEqual(d, 1e-12));
         }},
        {"broken reading",
         {std::nan(""), 0, 0, 0, 0, 1},
         false,
         [](const CameraState& b, const gp_Dir&, const gp_Dir&, double, ViewportNavigation& t) {
             EXPECT_TRUE(sameCamera(b, stateOf(t.camera()), 1e-12));
         }},
    };
    for (const Case& testCase : cases) {
        viewport().goHome(false);
        viewport().endSpaceMouseMotion();
        const CameraState before = stateOf(camera());
        const gp_Dir direction = camera()->Direction();
        const gp_Dir up = camera()->Up();
        const double height = camera()->ViewDimensions().Y();
        const QPointF pivot = viewport().projectToWidget(boxCentre());
        viewport().applySpaceMouseMotion(testCase.motion, 0.1, testCase.level);
        SCOPED_TRACE(testCase.name);
        testCase.check(before, direction, up, height, *this);
        if (testCase.motion.tx == 0.0 && testCase.motion.tz == 0.0) {
            const QPointF after = viewport().projectToWidget(boxCentre());
            EXPECT_NEAR(pivot.x(), after.x(), 1e-6) << "turns about the scene centre";
            EXPECT_NEAR(pivot.y(), after.y(), 1e-6);
        }
    }
}

TEST_F(ViewportNavigation, SpaceMousePivotStaysForOneMotion)
{
    viewport().updateSpaceMousePivot();
    Handle(AIS_Shape) far = new AIS_Shape(BRepPrimAPI_MakeBox(gp_Pnt(500, 500, 0), 10, 10, 10).Shape());
    viewport().context()->Display(far, AIS_Shaded, 0, Standard_False);
    render();
    QPointF pivot = viewport().projectToWidget(boxCentre());
    viewport().applySpaceMouseMotion({0, 0, 0, 0, 0, 1}, 0.05, false);
    EXPECT_NEAR(pivot.x(), viewport().projectToWidget(boxCentre()).x(), 1e-6) << "the old pivot holds";

    viewport().endSpaceMouseMotion();
    pivot = viewport().projectToWidget(boxCentre());
    viewport().applySpaceMouseMotion({0, 0, 0, 0, 0, 1}, 0.05, false);
    EXPECT_GT(std::abs(pivot.x() - viewport().projectToWidget(boxCentre()).x()) +
                  std::abs(pivot.y() - viewport().projectToWidget(boxCentre()).y()),
              1.0)
        << "a new motion takes the centre of both boxes";
}

}  // namespace
}  // namespace cad::rendering::test
