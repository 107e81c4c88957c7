// The thread feature: finding its face, the side the material is on (tubes included), the open
// end, the size; cosmetic and modelled builds; and the marking drawn where the face was before a
// later feature changed it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopoDS.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/shape_info.h"
#include "core/features/thread_feature.h"
#include "tests/features/feature_fixtures.h"

namespace cad {
namespace {

using geometry::testing::volumeOf;

TopoDS_Shape block()
{
    return BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -10), 40, 40, 10).Shape();
}

TopoDS_Shape cylinder(double radius, double z, double height)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, z), gp::DZ()), radius, height).Shape();
}

/// A shaft of that diameter standing 20 mm on a 10 mm block.
TopoDS_Shape shaft(double diameter)
{
    return BRepAlgoAPI_Fuse(block(), cylinder(diameter / 2, 0, 20)).Shape();
}

/// A blind hole of that diameter 8 mm into the block.
TopoDS_Shape hole(double diameter)
{
    return BRepAlgoAPI_Cut(block(), cylinder(diameter / 2, -8, 9)).Shape();
}

/// A free-standing tube, 20 long.
TopoDS_Shape tube(double outer, double inner)
{
    return BRepAlgoAPI_Cut(cylinder(outer / 2, 0, 20), cylinder(inner / 2, -1, 22)).Shape();
}

/// The shape with its faces named by side, as a body's base shape is.
geometry::NamedShape named(const TopoDS_Shape& shape)
{
    return {shape, geometry::nameFacesBySide("Body1", shape)};
}

/// The name of the cylindrical face of that radius.
std::string roundFace(const geometry::NamedShape& body, double radius)
{
    for (const auto& [name, face] : body.names.ofKind(TopAbs_FACE)) {
        const BRepAdaptor_Surface surface(TopoDS::Face(face));
        if (surface.GetType() == GeomAbs_Cylinder && std::abs(surface.Cylinder().Radius() - radius) < 1e-9) {
            return name;
        }
    }
    return {};
}

ThreadSpec onFace(std::string face, std::string size = {}, double length = 0.0, bool modeled = false)
{
    return ThreadSpec{std::move(face), std::move(size), length, modeled};
}

TEST(ThreadFeature, ResolvesSideEndLengthAndSize)
{
    const struct {
        const char* what;
        geometry::NamedShape body;
        double radius;
        std::string size;
        double length;
        const char* designation;
        bool internal;
        double startZ;
        double directionZ;
        double threadLength;
    } cases[] = {
        {"a 5 mm hole: M6 from its mouth", named(hole(5)), 2.5, "", 0, "M6", true, 0, -1, 8},
        {"a 6 mm shaft: M6 from its free end", named(shaft(6)), 3, "", 0, "M6", false, 20, -1, 20},
        {"a 6.6 mm hole: an inch size beats M8", named(hole(6.6)), 3.3, "", 0, "5/16-18 UNC", true, 0, -1, 8},
        {"a 7.3 mm hole: a fine size", named(hole(7.3)), 3.65, "", 0, "M8x0.75", true, 0, -1, 8},
        {"a tube's outer face is outside", named(tube(10, 6)), 5, "", 0, "M10", false, 20, -1, 20},
        {"a tube's inner face is inside", named(tube(10, 6)), 3, "", 0, "M7", true, 20, -1, 20},
        {"a given size is used as it is", named(shaft(6)), 3, "1/4-20", 5, "1/4-20 UNC", false, 20, -1, 5},
        {"a length beyond the face: the whole face", named(shaft(6)), 3, "M6", 25, "M6", false, 20, -1, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string face = roundFace(c.body, c.radius);
        ASSERT_FALSE(face.empty());
        const Result<ResolvedThread> thread = resolveThread(c.body, onFace(face, c.size, c.length));
        ASSERT_TRUE(thread.ok()) << thread.error();
        EXPECT_EQ(thread->size.designation, c.designation);
        EXPECT_EQ(thread->internal, c.internal);
        EXPECT_TRUE(thread->start.IsEqual(gp_Pnt(20, 20, c.startZ), 1e-7));
        EXPECT_NEAR(thread->direction.Z(), c.directionZ, 1e-12);
        EXPECT_NEAR(thread->length, c.threadLength, 1e-7);
        EXPECT_NEAR(thread->radius, c.radius, 1e-12);
    }
}

TEST(ThreadFeature, Refusals)
{
    const geometry::NamedShape nine = named(shaft(9));
    const geometry::NamedShape six = named(shaft(6));
    const struct {
        geometry::NamedShape body;
        ThreadSpec spec;
        std::string message;
    } cases[] = {
        {nine, onFace(roundFace(nine, 4.5)), "No standard thread fits a 9 mm cylinder; give a size."},
        {named(hole(0.5)), onFace(roundFace(named(hole(0.5)), 0.25)),
         "No standard thread fits a 0.5 mm hole; give a size."},
        {six, onFace("Body1.top"), "Body1.top isn't cylindrical; threads go on round faces."},
        {six, onFace("Extrude1.side"), "Extrude1.side no longer exists: the geometry it was on has changed."},
        {six, onFace("Edge(Body1.face, Body1.top)"),
         "Edge(Body1.face, Body1.top) no longer exists: the geometry it was on has changed."},
        {six, onFace(roundFace(six, 3), "M6x0.8"),
         "'M6x0.8' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result<ResolvedThread> thread = resolveThread(c.body, c.spec);
        ASSERT_FALSE(thread.ok());
        EXPECT_EQ(thread.error(), c.message);
    }
}

/// Drops every face name: a later feature after which the threaded face is no longer found.
class Renaming : public FeatureObject {
public:
    using FeatureObject::FeatureObject;
    std::string_view typeName() const override { return "TestRenaming"; }
    std::vector<std::string> inputs() const override { return {}; }
    Result<geometry::NamedShape> build(const Document&, const geometry::NamedShape& before) const override
    {
        geometry::NamedShape after;
        after.shape = before.shape;
        after.names.reset(after.shape);
        return after;
    }
};

class ThreadFeatureBuild : public ::testing::Test {
protected:
    /// Body1 from `base` with the listed features, rebuilt.
    Result<void> buildBody(const TopoDS_Shape& base, std::vector<std::unique_ptr<FeatureObject>> features)
    {
        std::vector<std::string> names;
        for (auto& feature : features) {
            names.push_back(feature->name());
            document.addObject(std::move(feature));
        }
        body =
            static_cast<GeometryObject*>(document.addObject(std::make_unique<GeometryObject>("Body1", base)));
        body->setFeatures(std::move(names));
        return body->rebuild(document);
    }

    ParamFeature* thread(const std::string& name) { return document.findAs<ParamFeature>(name); }

    Document document;
    GeometryObject* body = nullptr;
};

TEST_F(ThreadFeatureBuild, CosmeticLeavesTheBodyAndDrawsAMarking)
{
    const TopoDS_Shape base = shaft(6);
    const std::string face = roundFace(named(base), 3);
    std::vector<std::unique_ptr<FeatureObject>> features;
    features.push_back(makeThreadFeature("Thread1", onFace(face)));
    ASSERT_TRUE(buildBody(base, std::move(features)).ok());
    EXPECT_TRUE(body->shape().shape.IsSame(base));

    const std::vector<CosmeticThread> markings = threadCosmeticThreads(document, *thread("Thread1"));
    ASSERT_EQ(markings.size(), 1u);
    EXPECT_NEAR(markings[0].radius, 2.3865655, 1e-7);
    EXPECT_NEAR(markings[0].length, 20.0, 1e-7);
    EXPECT_TRUE(markings[0].start.IsEqual(gp_Pnt(20, 20, 20), 1e-7));
    EXPECT_EQ(markings[0].label, "M6");
}

TEST_F(ThreadFeatureBuild, MarkingStaysWhereTheFaceWasBeforeALaterChange)
{
    const TopoDS_Shape base = hole(5);
    std::vector<std::unique_ptr<FeatureObject>> features;
    features.push_back(makeThreadFeature("Thread1", onFace(roundFace(named(base), 2.5))));
    features.push_back(std::make_unique<Renaming>("Later"));
    ASSERT_TRUE(buildBody(base, std::move(features)).ok());
    ASSERT_FALSE(resolveThread(body->shape(), threadSpecOf(thread("Thread1")->params())).ok());

    const std::vector<CosmeticThread> markings = threadCosmeticThreads(document, *thread("Thread1"));
    ASSERT_EQ(markings.size(), 1u);
    EXPECT_EQ(markings[0].radius, 3.0);  // an inside thread shows its major diameter
    EXPECT_NEAR(markings[0].length, 8.0, 1e-7);
    EXPECT_EQ(markings[0].label, "M6");
}

TEST_F(ThreadFeatureBuild, ModelledThreadOnAShaft)
{
    const TopoDS_Shape base = shaft(6);
    const std::string face = roundFace(named(base), 3);
    std::vector<std::unique_ptr<FeatureObject>> features;
    features.push_back(makeThreadFeature("Thread1", onFace(face, "", 10, true)));
    ASSERT_TRUE(buildBody(base, std::move(features)).ok());
    EXPECT_TRUE(geometry::isValidShape(body->shape().shape));
    const double removed = volumeOf(base) - volumeOf(body->shape().shape);
    EXPECT_GT(removed, 1.0);
    EXPECT_LT(removed, std::numbers::pi * (9.0 - 2.3865655 * 2.3865655) * 10.0);
    EXPECT_FALSE(body->shape().names.element("Thread1.thread(" + face + ")").IsNull());
    EXPECT_TRUE(threadCosmeticThreads(document, *thread("Thread1")).empty());
    // The cut named the body's faces with the feature's memory, so rebuilds keep the names.
    EXPECT_EQ(thread("Thread1")->nameMemory("combine").runs(), 1u);
}

TEST_F(ThreadFeatureBuild, TooManyTurnsAreRefusedBeforeSweeping)
{
    // M1 (pitch 0.25) along 300 mm: 1,200 turns.
    const TopoDS_Shape base = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 0.5, 300).Shape();
    std::vector<std::unique_ptr<FeatureObject>> features;
    features.push_back(makeThreadFeature("Thread1", onFace("Body1.face", "M1", 0, true)));
    const Result<void> built = buildBody(base, std::move(features));
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error(), "Thread1: A modelled thread can have at most 1000 turns; make it cosmetic.");
    // The face itself is found: only cutting so many turns is refused.
    EXPECT_TRUE(resolveThread(body->shape(), threadSpecOf(thread("Thread1")->params())).ok());
}

TEST_F(ThreadFeatureBuild, ModelledSizeThatDoesNotFit)
{
    const TopoDS_Shape base = hole(10);
    std::vector<std::unique_ptr<FeatureObject>> features;
    features.push_back(makeThreadFeature("Thread1", onFace(roundFace(named(base), 5), "M6", 0, true)));
    const Result<void> built = buildBody(base, std::move(features));
    ASSERT_FALSE(built.ok());
    EXPECT_EQ(built.error(), "Thread1: A M6 thread doesn't fit this hole's size.");
    EXPECT_TRUE(threadCosmeticThreads(document, *thread("Thread1")).empty());
}

}  // namespace
}  // namespace cad
