// Standard views relative to the user's front, the stored front, home and projection (also as a
// new view reads them at start), and the animated turn and roll steps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <QSettings>

#include <AIS_ListOfInteractive.hxx>
#include <AIS_ViewCube.hxx>

#include "tests/rendering/support/viewport_fixture.h"

namespace cad::rendering::test {
namespace {

class ViewportViews : public ViewportTest {
    ProgramMultisampling multisampling_;

public:
    void SetUp() override
    {
        ViewportTest::SetUp();
        displayBox();
        showAndRender();
    }
    const Handle(Graphic3d_Camera) & camera() { return viewport().view()->Camera(); }
    void look(const gp_Dir& direction, const gp_Dir& up)
    {
        camera()->SetDirection(direction);
        camera()->SetUp(up);
        camera()->OrthogonalizeUp();
    }
};

QVariantList list(const std::vector<double>& values)
{
    QVariantList result;
    for (double v : values) result.push_back(v);
    return result;
}

std::vector<double> storedNumbers(const char* key)
{
    std::vector<double> numbers;
    for (const QVariant& v : QSettings().value(key).toList()) numbers.push_back(v.toDouble());
    return numbers;
}

Handle(AIS_ViewCube) viewCubeOf(Viewport& viewport)
{
    AIS_ListOfInteractive objects;
    viewport.context()->DisplayedObjects(objects);
    for (const Handle(AIS_InteractiveObject) & object : objects) {
        if (Handle(AIS_ViewCube) cube = Handle(AIS_ViewCube)::DownCast(object)) return cube;
    }
    return {};
}

/// The camera direction of a standard view in a view with the given stored settings.
void expectStandardViews(Viewport& viewport, const gp_Dir& front, const gp_Dir& frontUp, const char* where)
{
    viewport.setStandardView(V3d_Yneg);
    EXPECT_TRUE(viewport.view()->Camera()->Direction().IsEqual(front, 1e-9)) << where << ": front";
    EXPECT_TRUE(viewport.view()->Camera()->Up().IsEqual(frontUp, 1e-9)) << where << ": front up";
    viewport.setStandardView(V3d_Zpos);
    EXPECT_TRUE(viewport.view()->Camera()->Direction().IsEqual(gp_Dir(0, 0, -1), 1e-9)) << where << ": top";
}

TEST_F(ViewportViews, FrontFromAnObliqueViewSnapsToIdentity)
{
    look(gp_Dir(0.6, 0.8, 0.1), gp_Dir(0, 0.1, 1));
    viewport().setFrontFromView();
    EXPECT_EQ((std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}), storedNumbers(kFrontSetting));
    expectStandardViews(viewport(), gp_Dir(0, 1, 0), gp_Dir(0, 0, 1), "this view");
}

TEST_F(ViewportViews, FrontFromALeftViewTurnsTheStandardViewsAlsoAfterARestart)
{
    look(gp_Dir(-1, 0, 0), gp_Dir(0, 0, 1));
    const CameraState before = stateOf(camera());
    viewport().setFrontFromView();
    EXPECT_TRUE(sameCamera(before, stateOf(camera()), 1e-12)) << "the camera does not move";
    EXPECT_EQ((std::vector<double>{0, -1, 0, 1, 0, 0, 0, 0, 1}), storedNumbers(kFrontSetting));
    const Handle(AIS_ViewCube) cube = viewCubeOf(viewport());
    ASSERT_FALSE(cube.IsNull());
    EXPECT_LT(gp_Pnt(0, 1, 0).Transformed(cube->LocalTransformation()).Distance(gp_Pnt(-1, 0, 0)), 1e-12)
        << "the cube's front face turns with the front";
    expectStandardViews(viewport(), gp_Dir(-1, 0, 0), gp_Dir(0, 0, 1), "this view");

    Viewport restarted;
    EXPECT_EQ((Rotation{0, -1, 0, 1, 0, 0, 0, 0, 1}), restarted.frontRotation());
    const Handle(Graphic3d_Camera) front = restarted.standardViewCamera(V3d_Yneg);
    EXPECT_TRUE(front->Direction().IsEqual(gp_Dir(-1, 0, 0), 1e-9));
    EXPECT_TRUE(restarted.standardViewCamera(V3d_Zpos)->Direction().IsEqual(gp_Dir(0, 0, -1), 1e-9));

    viewport().resetFront();
    EXPECT_FALSE(QSettings().contains(kFrontSetting));
    expectStandardViews(viewport(), gp_Dir(0, 1, 0), gp_Dir(0, 0, 1), "after reset");
}

TEST_F(ViewportViews, BadStoredFrontsGiveIdentity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QVariant stored[] = {
        list({0, 0, 0, 0, 0, 0, 0, 0, 0}), list({nan, 0, 0, 0, 1, 0, 0, 0, 1}),
        list({2, 0, 0, 0, 2, 0, 0, 0, 2}), list({1, 0, 0, 0, 1, 0, 0, 0}),
        QVariant(QStringLiteral("front")),
    };
    for (const QVariant& value : stored) {
        QSettings().setValue(kFrontSetting, value);
        Viewport restarted;
        EXPECT_EQ(kIdentityRotation, restarted.frontRotation()) << value.toString().toStdString();
        EXPECT_TRUE(restarted.standardViewCamera(V3d_Yneg)->Direction().IsEqual(gp_Dir(0, 1, 0), 1e-9));
    }
}

TEST_F(ViewportViews, HomeIsTheStoredViewOrTheFittedDefault)
{
    const gp_Dir axonometric = viewport().standardViewCamera(V3d_XposYnegZpos)->Direction();
    struct Case {
        const char* name;
        QVariant stored;
        gp_Dir expected;
    };
    const Case cases[] = {
        {"nothing stored", QVariant(), axonometric},
        {"a stored view", list({0, 1, 0, 0, 0, 1}), gp_Dir(0, 1, 0)},
        {"five numbers", list({0, 1, 0, 0, 0}), axonometric},
        {"up equal to the direction", list({0, 1, 0, 0, 1, 0}), axonometric},
        {"zero direction", list({0, 0, 0, 0, 0, 1}), axonometric},
    };
    for (const Case& testCase : cases) {
        QSettings().setValue(kHomeSetting, testCase.stored);
        viewport().goHome(false);
        EXPECT_TRUE(camera()->Direction().IsEqual(testCase.expected, 1e-9)) << testCase.name;
        const Handle(Graphic3d_Camera) fitted = viewport().fittedCamera(camera());
        EXPECT_TRUE(sameCamera(stateOf(fitted), stateOf(camera()), 1e-9)) << testCase.name << ": fitted";
    }

    look(gp_Dir(1, 0, -1), gp_Dir(0, 0, 1));
    viewport().setHomeFromView();
    viewport().setStandardView(V3d_Zpos);
    viewport().goHome(true);
    finishAnimation();
    EXPECT_TRUE(camera()->Direction().IsEqual(gp_Dir(1, 0, -1), 1e-9)) << "animated home";
    viewport().resetHome();
    EXPECT_FALSE(QSettings().contains(kHomeSetting));
    viewport().goHome(false);
    EXPECT_TRUE(camera()->Direction().IsEqual(axonometric, 1e-9)) << "after reset";
}

TEST_F(ViewportViews, TurnStepsComeBackToTheStart)
{
    struct Case {
        const char* name;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"up then down", {TurnUp, TurnDown}},
        {"four left", {TurnLeft, TurnLeft, TurnLeft, TurnLeft}},
        {"four roll right", {RollRight, RollRight, RollRight, RollRight}},
    };
    for (const Case& testCase : cases) {
        viewport().goHome(false);
        const CameraState start = stateOf(camera());
        for (int step : testCase.steps) {
            viewport().turnView(step);
            finishAnimation();
        }
        EXPECT_TRUE(sameCamera(start, stateOf(camera()), 1e-6)) << testCase.name;
    }

    viewport().goHome(false);
    const gp_Dir direction = camera()->Direction();
    const gp_Dir up = camera()->Up();
    viewport().turnView(TurnUp);
    finishAnimation();
    EXPECT_TRUE(camera()->Direction().IsEqual(up.Reversed(), 1e-9)) << "turn up looks along -up";
    EXPECT_TRUE(camera()->Up().IsEqual(direction, 1e-9));
    viewport().turnView(99);
    EXPECT_TRUE(viewport().ViewAnimation()->IsStopped()) << "an unknown step does nothing";
}

TEST_F(ViewportViews, PerspectiveIsStoredAndReadAtStart)
{
    EXPECT_FALSE(viewport().isPerspective());
    viewport().setPerspective(true);
    EXPECT_TRUE(viewport().isPerspective());
    EXPECT_TRUE(QSettings().value(kPerspectiveSetting).toBool());
    {
        Viewport restarted;
        EXPECT_TRUE(restarted.isPerspective());
    }
    viewport().setPerspective(false);
    Viewport restarted;
    EXPECT_FALSE(restarted.isPerspective());
}

}  // namespace
}  // namespace cad::rendering::test
