// Components with their file links, and fitted primitives with the plane, axis and point they
// offer as references; both as document snapshots see them.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/scan/fit_object.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

scan::Fit fitOf(scan::FitKind kind, std::array<double, 3> axis)
{
    scan::Fit fit;
    fit.kind = static_cast<std::int32_t>(kind);
    fit.origin = {1.0, 2.0, 3.0};
    fit.axis = axis;
    fit.radius = 4.0;
    return fit;
}

TEST(FitObjectTest, OffersTheGeometryOfItsKindWhileWithoutError)
{
    FitObject plane("Extract1", Json{{"scan", "Scan1"}});
    EXPECT_EQ(plane.typeName(), "Extract");
    EXPECT_EQ(plane.dependencies(), std::vector<std::string>{"Scan1"});
    plane.fit = fitOf(scan::FitKind::Plane, {0.0, 0.0, 1.0});
    ASSERT_TRUE(plane.frame().has_value());
    EXPECT_TRUE(plane.frame()->XDirection().IsEqual(gp_Dir(1, 0, 0), 1e-12));
    EXPECT_TRUE(plane.frame()->YDirection().IsEqual(gp_Dir(0, 1, 0), 1e-12));
    EXPECT_FALSE(plane.axis().has_value());
    EXPECT_TRUE(plane.origin()->IsEqual(gp_Pnt(1, 2, 3), 1e-12));

    // A normal close to world X takes world Y as the seed of its X direction.
    plane.fit = fitOf(scan::FitKind::Plane, {-1.0, 0.0, 0.0});
    EXPECT_TRUE(plane.frame()->XDirection().IsEqual(gp_Dir(0, 1, 0), 1e-12));
    EXPECT_TRUE(plane.frame()->YDirection().IsEqual(gp_Dir(0, 0, -1), 1e-12));

    FitObject cone("Extract2", Json::object());
    EXPECT_EQ(cone.dependencies(), std::vector<std::string>{""});
    cone.fit = fitOf(scan::FitKind::Cone, {0.0, 3.0, 0.0});
    EXPECT_FALSE(cone.frame().has_value());
    ASSERT_TRUE(cone.axis().has_value());
    EXPECT_TRUE(cone.axis()->Direction().IsEqual(gp_Dir(0, 1, 0), 1e-12));

    FitObject sphere("Extract3", Json::object());
    sphere.fit = fitOf(scan::FitKind::Sphere, {0.0, 0.0, 0.0});
    EXPECT_FALSE(sphere.frame().has_value());
    EXPECT_FALSE(sphere.axis().has_value());
    EXPECT_TRUE(sphere.origin().has_value());
    // A zero axis gives a frame all the same.
    EXPECT_TRUE(scan::fitFrame(sphere.fit).Direction().IsEqual(gp_Dir(0, 0, 1), 1e-12));

    cone.error = "Its scan is gone.";
    EXPECT_FALSE(cone.axis().has_value());
    EXPECT_FALSE(cone.origin().has_value());
    plane.error = "Its scan is gone.";
    EXPECT_FALSE(plane.frame().has_value());
}

TEST(ComponentAndFitSnapshots, SeeLinksCachedBodiesAndFits)
{
    Document document;
    auto* component = test::add<ComponentObject>(document, "Component1");
    EXPECT_EQ(component->typeName(), "Component");
    auto* fit = test::add<FitObject>(document, "Extract1", Json{{"scan", "Scan1"}});
    const test::DocumentSnapshot before = test::takeSnapshot(document);

    const std::function<void()> changes[] = {
        [&] {
            component->setLink(ComponentLink{"/parts/a.ksd", "1f", ""});
        },
        [&] {
            const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
            component->setLinkedBodies({LinkedBody{"Body1", {box, geometry::nameFacesBySide("Body1", box)}}});
        },
        [&] { fit->fit.radius = 2.0; },
        [&] { fit->error = "Its scan is gone."; },
    };
    for (const auto& change : changes) {
        change();
        EXPECT_FALSE(test::sameState(before, test::takeSnapshot(document)));
        component->setLink(std::nullopt);
        component->setLinkedBodies({});
        fit->fit = scan::Fit{};
        fit->error.clear();
        EXPECT_TRUE(test::untouched(before, test::takeSnapshot(document)));
    }
}

}  // namespace
}  // namespace cad
