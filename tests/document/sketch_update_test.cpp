// A sketch following what it is built on: its dependencies, its support plane or fitted plane,
// and the entities projected from body edges and other sketches.
#include <gtest/gtest.h>

#include <variant>

#include <BRepPrimAPI_MakeBox.hxx>

#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/scan/fit_object.h"
#include "core/sketch/sketch_plane.h"
#include "tests/sketch/point_matchers.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using sketch::testing::near2d;
using test::add;

const gp_Ax3 kXY = *sketch::originPlane("XY");

sketch::Entity line(const std::string& name, double x1, double y1, double x2, double y2,
                    std::string source = {})
{
    return {name, sketch::Line{{x1, y1}, {x2, y2}}, false, std::move(source), ""};
}

const sketch::Line& lineOf(const SketchObject& sketch, const std::string& name)
{
    return std::get<sketch::Line>(sketch.findEntity(name)->geometry);
}

TEST(SketchUpdate, DependenciesAreTheSupportThenEachSourceObjectOnce)
{
    struct Case {
        const char* support;
        std::vector<std::string> sources;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"XY", {}, {"XY"}},
        {"",
         {"Body1@Extrude1/Edge(Extrude1.end, Extrude1.side.Line1)", " Body1 / Edge(A, B)", "Origin", "XAxis"},
         {"Body1"}},
        {"Plane1",
         {"Sketch2/Line1", "Plane1/x", "Sketch2/Rectangle1.top", "Body1/Vertex(A, B, C)"},
         {"Plane1", "Sketch2", "Body1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.support);
        SketchObject sketch("Sketch1", kXY, c.support);
        std::vector<sketch::Entity> entities{line("Drawn", 0, 0, 1, 0)};
        for (std::size_t i = 0; i < c.sources.size(); ++i) {
            entities.push_back(line("Line" + std::to_string(i + 1), 0, 0, 1, 1, c.sources[i]));
        }
        sketch.setEntities(std::move(entities));
        EXPECT_EQ(sketch.dependencies(), c.expected);
    }
}

TEST(SketchUpdate, FollowsItsSupportBeyondTheTolerances)
{
    Document document;
    auto* plane = add<PlaneObject>(document, "Plane1", Json::object());
    auto* broken = add<PlaneObject>(document, "Plane2", Json::object());
    broken->frame = gp_Ax3(gp_Pnt(0, 0, 50), gp::DZ());
    broken->error = "Its reference is gone.";
    auto* fit = add<FitObject>(document, "Extract1", Json::object());
    fit->fit.origin = {1.0, 2.0, 3.0};
    fit->fit.axis = {0.0, 1.0, 0.0};
    auto* other = add<test::TestObject>(document, "Thing", "Thing");
    (void)other;

    struct Case {
        const char* what;
        const char* support;
        gp_Ax3 planeFrame;  // Plane1's frame for the case
        bool changes;
        gp_Ax3 expected;
    };
    const gp_Ax3 start(gp_Pnt(0, 0, 10), gp::DZ(), gp::DX());
    const gp_Ax3 tilted(gp_Pnt(0, 0, 10), gp_Dir(0, std::sin(1e-11), std::cos(1e-11)), gp::DX());
    const Case cases[] = {
        {"no support", "", start, false, start},
        {"names no object", "Plane9", start, false, start},
        {"not a plane", "Thing", start, false, start},
        {"plane in error", "Plane2", start, false, start},
        {"moved 1e-10", "Plane1", gp_Ax3(gp_Pnt(0, 0, 10 + 1e-10), gp::DZ(), gp::DX()), false, start},
        {"moved 1e-8", "Plane1", gp_Ax3(gp_Pnt(0, 0, 10 + 1e-8), gp::DZ(), gp::DX()), true,
         gp_Ax3(gp_Pnt(0, 0, 10 + 1e-8), gp::DZ(), gp::DX())},
        {"turned 1e-11 rad", "Plane1", tilted, true, tilted},
        {"fitted plane", "Extract1", start, true, gp_Ax3(scan::fitFrame(fit->fit))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plane->frame = c.planeFrame;
        SketchObject sketch("Sketch1", start, c.support);
        EXPECT_EQ(sketch.update(document), c.changes);
        EXPECT_TRUE(sketch.frame().Location().IsEqual(c.expected.Location(), 0.0));
        EXPECT_TRUE(sketch.frame().Direction().IsEqual(c.expected.Direction(), 0.0));
        EXPECT_TRUE(sketch.frame().XDirection().IsEqual(c.expected.XDirection(), 0.0));
    }
}

class ProjectedEntities : public ::testing::Test {
protected:
    ProjectedEntities()
    {
        source = add<SketchObject>(document, "Sketch2", gp_Ax3(gp_Pnt(0, 0, 5), gp::DZ(), gp::DX()), "");
        source->setEntities({line("Line1", 0, 0, 10, 0)});
        target = add<SketchObject>(document, "Sketch1", kXY, "");
        target->setEntities({line("Line1", 0, 0, 10, 0, "Sketch2/Line1")});
    }

    void moveSourceEnd(double x) { source->setEntities({line("Line1", 0, 0, x, 0)}); }

    Document document;
    SketchObject* source = nullptr;
    SketchObject* target = nullptr;
};

TEST_F(ProjectedEntities, FollowTheirSourceBeyondTheTolerance)
{
    struct Case {
        double sourceEnd;
        bool changes;
        double projectedEnd;
    };
    const Case cases[] = {{10.0, false, 10.0},
                          {10.0 + 1e-10, false, 10.0},
                          {10.0 + 1e-8, true, 10.0 + 1e-8},
                          {14.0, true, 14.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceEnd);
        moveSourceEnd(c.sourceEnd);
        EXPECT_EQ(target->update(document), c.changes);
        EXPECT_EQ(lineOf(*target, "Line1").end.X(), c.projectedEnd);
    }
    // Name, construction flag, source and group stay.
    const sketch::Entity& entity = *target->findEntity("Line1");
    EXPECT_EQ(entity.source, "Sketch2/Line1");
    EXPECT_FALSE(entity.construction);
}

TEST_F(ProjectedEntities, AnotherKindReplacesEvenWhenThePointsCoincide)
{
    // A two-point spline discretises to the same two points as the line it is projected from.
    target->setEntities({{"Spline1", sketch::Spline{{{0, 0}, {10, 0}}, false}, false, "Sketch2/Line1", ""}});
    EXPECT_TRUE(target->update(document));
    ASSERT_TRUE(std::holds_alternative<sketch::Line>(target->findEntity("Spline1")->geometry));
    EXPECT_FALSE(target->update(document));
}

TEST_F(ProjectedEntities, KeepTheirLastGeometryWhenTheSourceIsGone)
{
    moveSourceEnd(12.0);
    source->setEntities({line("Line7", 0, 0, 3, 0)});
    EXPECT_FALSE(target->update(document));
    EXPECT_EQ(lineOf(*target, "Line1").end.X(), 10.0);
}

TEST_F(ProjectedEntities, FollowABodyEdgeOntoTheSupportsNewPlane)
{
    test::addBody(document, "Box1", {}, BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 20, 10).Shape());
    auto* plane = add<PlaneObject>(document, "Plane1", Json::object());
    plane->frame = kXY;
    auto* sketch = add<SketchObject>(document, "Sketch3", kXY, "Plane1");
    sketch->setEntities({line("Line1", 0, 0, 1, 1, "Box1/Edge(Box1.front, Box1.top)")});
    EXPECT_EQ(sketch->dependencies(), (std::vector<std::string>{"Plane1", "Box1"}));
    EXPECT_TRUE(sketch->update(document));
    const sketch::Line projected = lineOf(*sketch, "Line1");
    EXPECT_NEAR(projected.start.Distance(projected.end), 40.0, 1e-9);
    EXPECT_NEAR(projected.start.Y(), 0.0, 1e-9);

    // The plane moves 5 mm along X: the sketch follows, and the edge lands 5 mm further left.
    plane->frame = gp_Ax3(gp_Pnt(5, 0, 3), gp::DZ(), gp::DX());
    EXPECT_TRUE(sketch->update(document));
    const sketch::Line moved = lineOf(*sketch, "Line1");
    EXPECT_TRUE(near2d(moved.start, projected.start.X() - 5, 0));
    EXPECT_TRUE(near2d(moved.end, projected.end.X() - 5, 0));
    EXPECT_FALSE(sketch->update(document));
}

}  // namespace
}  // namespace cad
