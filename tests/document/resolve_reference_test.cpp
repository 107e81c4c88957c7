// Resolving reference texts against a document: every form (datums, planes, fitted primitives,
// sketches, bodies, their elements and their states after a feature) and every message.
#include <gtest/gtest.h>

#include <optional>

#include <TopoDS.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/scan/fit_json.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"
#include "core/sketch/sketch_plane.h"
#include "tests/document/reference_checks.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;
using test::BoxFeature;

/// A fit of the scan `scanName` at (1, 2, 3) along +Y; the document places it when it recomputes.
FitObject* addFit(Document& document, const std::string& name, scan::FitKind kind, double radius,
                  const std::string& scanName = "Scan1")
{
    scan::Fit fit;
    fit.kind = static_cast<std::int32_t>(kind);
    fit.origin = {1.0, 2.0, 3.0};
    fit.axis = {0.0, 1.0, 0.0};
    fit.radius = radius;
    return add<FitObject>(document, name, scan::fitToJson(scanName, fit, 0));
}

// Bodies, a sketch, planes, fits and objects that are no geometry.
struct ReferenceDocument : ::testing::Test {
    ReferenceDocument()
    {
        auto* sketch = add<SketchObject>(document, "Sketch1", *sketch::originPlane("XY"), "");
        sketch->setEntities({{"Line1", sketch::Line{{0, 0}, {10, 0}}}});
        add<BoxFeature>(document, "Box1", 10.0, 0.0, std::vector<std::string>{"Sketch1"});
        add<BoxFeature>(document, "Box2", 10.0, 20.0);
        test::addBody(document, "Body1", {"Box1", "Box2"})->setLabel("bracket");
        test::addBody(document, "Body2", {});
        add<BoxFeature>(document, "BoxA", 5.0, 0.0);
        add<BoxFeature>(document, "BoxFail", 5.0, 10.0)->failWith("It cannot.");
        add<BoxFeature>(document, "BoxB", 5.0, 20.0);
        test::addBody(document, "Body3", {"BoxA", "BoxFail", "BoxB"});

        add<PlaneObject>(document, "Plane1", Json{{"references", Json::array({"XY"})}, {"distance", 5}});
        add<PlaneObject>(document, "Plane2", Json::object());  // fails: nothing to start from
        addFit(document, "FitPlane", scan::FitKind::Plane, 0.0);
        addFit(document, "FitCylinder", scan::FitKind::Cylinder, 4.0);
        addFit(document, "FitSphere", scan::FitKind::Sphere, 6.0);
        addFit(document, "FitBad", scan::FitKind::Plane, 0.0, "Gone");  // "Its scan is gone."
        add<ScanObject>(document, "Scan1", std::make_shared<const scan::Mesh>(), "scan.stl");

        add<test::TestObject>(document, "Canvas1", "Canvas");
        add<ComponentObject>(document, "Component1");
        add<test::TestObject>(document, "X", "Sketch");
        add<test::TestObject>(document, "Left", "Canvas")->setLabel("Twin");
        add<test::TestObject>(document, "Right", "Canvas")->setLabel("Twin");
        document.recomputeAll();
    }

    Document document;
};

struct Expected {
    const char* text;
    ReferenceKind kind;
    std::optional<TopAbs_ShapeEnum> shape{};  // null shape when empty
    std::optional<gp_XYZ> point{};
    std::optional<gp_XYZ> normal{};  // the plane's main direction
    std::optional<gp_XYZ> axis{};    // the axis direction
    double radius = 0.0;
};

void expectNear(const gp_XYZ& expected, const gp_XYZ& actual, const char* what)
{
    EXPECT_TRUE(actual.IsEqual(expected, 1e-9))
        << what << ": (" << actual.X() << ", " << actual.Y() << ", " << actual.Z() << ")";
}

void check(const Expected& e, const ResolvedReference& r)
{
    EXPECT_EQ(r.kind, e.kind);
    EXPECT_EQ(r.shape.IsNull(), !e.shape.has_value());
    if (e.shape && !r.shape.IsNull()) {
        EXPECT_EQ(r.shape.ShapeType(), *e.shape);
    }
    ASSERT_EQ(r.point.has_value(), e.point.has_value());
    if (e.point) {
        expectNear(*e.point, r.point->XYZ(), "point");
    }
    ASSERT_EQ(r.plane.has_value(), e.normal.has_value());
    if (e.normal) {
        expectNear(*e.normal, r.plane->Direction().XYZ(), "normal");
    }
    ASSERT_EQ(r.axis.has_value(), e.axis.has_value());
    if (e.axis) {
        expectNear(*e.axis, r.axis->Direction().XYZ(), "axis");
    }
    EXPECT_NEAR(r.radius, e.radius, 1e-9);
}

TEST_F(ReferenceDocument, ResolvesEveryForm)
{
    const gp_XYZ origin(0, 0, 0);
    const gp_XYZ z(0, 0, 1);
    const Expected cases[] = {
        {"xy", ReferenceKind::Plane, {}, origin, z},
        {"XYplane", ReferenceKind::Plane, {}, origin, z},
        {"xz", ReferenceKind::Plane, {}, origin, gp_XYZ(0, -1, 0)},
        {"YZPLANE", ReferenceKind::Plane, {}, origin, gp_XYZ(1, 0, 0)},
        {"xaxis", ReferenceKind::Axis, {}, origin, {}, gp_XYZ(1, 0, 0)},
        {"Y", ReferenceKind::Axis, {}, origin, {}, gp_XYZ(0, 1, 0)},
        {"z", ReferenceKind::Axis, {}, origin, {}, z},
        {"X", ReferenceKind::Axis, {}, origin, {}, gp_XYZ(1, 0, 0)},  // the datum wins over the object "X"
        {"ORIGIN", ReferenceKind::Point, TopAbs_VERTEX, origin},
        {"Body1", ReferenceKind::Body, TopAbs_COMPOUND},
        {"Body1@", ReferenceKind::Body, TopAbs_COMPOUND},
        {"  Body1 / Box1.top  ", ReferenceKind::Face, TopAbs_FACE, gp_XYZ(5, 5, 10), z},
        {"Body1/Box1.bottom", ReferenceKind::Face, TopAbs_FACE, gp_XYZ(5, 5, 0), gp_XYZ(0, 0, -1)},
        {"bracket/Box2.top", ReferenceKind::Face, TopAbs_FACE, gp_XYZ(25, 5, 10), z},
        {"Body1@Box2/Box2.top", ReferenceKind::Face, TopAbs_FACE, gp_XYZ(25, 5, 10), z},
        {"Body1@Box1/Box1.right", ReferenceKind::Face, TopAbs_FACE, gp_XYZ(5, 10, 5), gp_XYZ(0, 1, 0)},
        {"Body1/Edge(Box1.left, Box1.top)",
         ReferenceKind::Edge,
         TopAbs_EDGE,
         gp_XYZ(5, 0, 10),
         {},
         gp_XYZ(1, 0, 0)},
        {"Body1/Edge(Box1.top,Box1.left)",
         ReferenceKind::Edge,
         TopAbs_EDGE,
         gp_XYZ(5, 0, 10),
         {},
         gp_XYZ(1, 0, 0)},
        {"Body1/Vertex(Box1.back, Box1.left, Box1.top)", ReferenceKind::Vertex, TopAbs_VERTEX,
         gp_XYZ(0, 0, 10)},
        {"Plane1/whatever", ReferenceKind::Plane, {}, gp_XYZ(0, 0, 5), z},
        {"plane1", ReferenceKind::Plane, {}, gp_XYZ(0, 0, 5), z},
        {"FitPlane", ReferenceKind::Plane, {}, gp_XYZ(1, 2, 3), gp_XYZ(0, 1, 0)},
        {"FitCylinder", ReferenceKind::Axis, {}, gp_XYZ(1, 2, 3), {}, gp_XYZ(0, 1, 0), 4.0},
        {"FitSphere@x/y", ReferenceKind::Point, TopAbs_VERTEX, gp_XYZ(1, 2, 3), {}, {}, 6.0},
        {"Sketch1", ReferenceKind::Sketch, TopAbs_COMPOUND, origin, z},
        {"Sketch1@X", ReferenceKind::Sketch, TopAbs_COMPOUND, origin, z},
        {"Sketch1/Line1", ReferenceKind::SketchCurve, TopAbs_EDGE, gp_XYZ(5, 0, 0), z, gp_XYZ(1, 0, 0)},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.text);
        const Result<ResolvedReference> resolved = resolveReference(document, e.text);
        ASSERT_TRUE(resolved.ok()) << resolved.error();
        check(e, *resolved);
        // For a caller that reads the shape only: the same kind and kind of shape (a body's
        // elements are the very shapes, below); the full resolution after it works everything
        // out again.
        const Result<ResolvedReference> shapeOnly = resolveReferenceShape(document, e.text);
        ASSERT_TRUE(shapeOnly.ok()) << shapeOnly.error();
        EXPECT_EQ(shapeOnly->kind, resolved->kind);
        ASSERT_EQ(shapeOnly->shape.IsNull(), resolved->shape.IsNull());
        if (!resolved->shape.IsNull()) {
            EXPECT_EQ(shapeOnly->shape.ShapeType(), resolved->shape.ShapeType());
        }
        check(e, *resolveReference(document, e.text));
    }
    for (const char* element : {"Body1/Box1.top", "Body1/Edge(Box1.left, Box1.top)"}) {
        SCOPED_TRACE(element);
        const Result<ResolvedReference> shapeOnly = resolveReferenceShape(document, element);
        ASSERT_TRUE(shapeOnly.ok()) << shapeOnly.error();
        EXPECT_TRUE(shapeOnly->shape.IsEqual(resolveReference(document, element)->shape));
        EXPECT_FALSE(shapeOnly->plane.has_value());
        EXPECT_FALSE(shapeOnly->point.has_value());
    }
}

TEST_F(ReferenceDocument, GivesEveryMessage)
{
    test::expectMessages(
        {
            {"", "An empty reference."},
            {" \t ", "An empty reference."},
            {"Body9/Face1", "'Body9/Face1': No object named 'Body9' exists."},
            {"Twin/Face1",
             "'Twin/Face1': 'Twin' is the name of more than one object (Left, Right); use the ID."},
            {"Plane2/x", "Plane2: A plane offset needs a plane or flat face to start from."},
            {"FitBad", "FitBad: Its scan is gone."},
            {"Body1@Fillet9", "'Body1@Fillet9': Body1 has no feature Fillet9."},
            {"Body1@box1", "'Body1@box1': Body1 has no feature box1."},
            {"Body3@BoxFail", "'Body3@BoxFail': Body3 hasn't been rebuilt that far yet."},
            {"Body2", "Body2 is empty."},
            {"Body2/Face1", "Body2 is empty."},
            {"Body1/Box9.top", "'Body1/Box9.top': Body1 has no element with that name now."},
            {"Body1@Box1/Box2.top", "'Body1@Box1/Box2.top': Body1 has no element with that name now."},
            {"Canvas1", "'Canvas1' isn't geometry that can be referenced."},
            {"Component1/Body1", "'Component1/Body1' isn't geometry that can be referenced."},
            {"Box1", "'Box1' isn't geometry that can be referenced."},
        },
        [&](const std::string& text) { return resolveReference(document, text); });
}

TEST_F(ReferenceDocument, AnElementNoLongerProducedIsReportedAfterTheChange)
{
    ASSERT_TRUE(resolveReference(document, "Body1/Box2.top").ok());
    auto* body = document.findAs<GeometryObject>("Body1");
    body->setFeatures({"Box1"});
    ASSERT_TRUE(body->rebuild(document).ok());
    const Result<ResolvedReference> gone = resolveReference(document, "Body1/Box2.top");
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error(), "'Body1/Box2.top': Body1 has no element with that name now.");
}

TEST_F(ReferenceDocument, ABuildSeesItsBodyAsBuiltSoFar)
{
    std::vector<std::string> seen;
    auto* probe = add<test::PassFeature>(document, "Probe");
    probe->onBuild = [&](const Document& d) {
        for (const char* text : {"Body1/Box1.top", "Body1/Box2.top"}) {
            const Result<ResolvedReference> r = resolveReference(d, text);
            seen.push_back(r.ok() ? "found" : r.error());
        }
    };
    auto* body = document.findAs<GeometryObject>("Body1");
    body->setFeatures({"Box1", "Probe", "Box2"});
    ASSERT_TRUE(body->rebuild(document).ok());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "found");
    EXPECT_EQ(seen[1], "'Body1/Box2.top': Body1 has no element with that name now.");
}

TEST_F(ReferenceDocument, MessagesQuoteInputAsValidUtf8)
{
    const Result<ResolvedReference> resolved = resolveReference(document, "Body\xff/Face1");
    ASSERT_FALSE(resolved.ok());
    EXPECT_EQ(resolved.error(), "'Body\xEF\xBF\xBD/Face1': No object named 'Body\xEF\xBF\xBD' exists.");
}

}  // namespace
}  // namespace cad
