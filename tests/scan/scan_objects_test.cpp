// Scans, fitted primitives and deviations as document objects: summaries, the fit's JSON form
// read defensively, placing fits with their scan, and deviations measured only when what they
// were measured from changes, and measured from curved bodies against their exact surface.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_json.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"
#include "core/scan/vec3.h"
#include "tests/scan/fit_fixtures.h"

namespace cad::test {
namespace {

std::shared_ptr<const scan::Mesh> cloudOf(const std::vector<scan::Vec3>& points)
{
    auto mesh = std::make_shared<scan::Mesh>();
    for (const scan::Vec3& p : points) {
        mesh->vertices.push_back(
            {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    return mesh;
}

TEST(ScanObject, SummaryCountsTrianglesOrPoints)
{
    const auto mesh = [](std::size_t vertices, std::size_t triangles) {
        auto out = std::make_shared<scan::Mesh>();
        out->vertices.resize(vertices);
        out->triangles.resize(triangles, scan::Triangle{0, 1, 2});
        return out;
    };
    const struct {
        std::shared_ptr<const scan::Mesh> mesh;
        std::string summary;
    } cases[] = {
        {mesh(3, 999), "999 triangles"},
        {mesh(3, 1000), "1,000 triangles"},
        {mesh(3, 1234567), "1,234,567 triangles"},
        {mesh(12, 0), "12 points"},
        {mesh(0, 0), "0 points"},
        {nullptr, "empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanObject("Scan1", c.mesh, "a.stl").summary(), c.summary);
}

TEST(ScanObject, PlacementIsTheTransformAsAKernelTransformation)
{
    ScanObject scanObject("Scan1", cloudOf({{0, 0, 0}}), "a.xyz");
    scanObject.transform.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    scanObject.transform.translation = {1, 2, 3};
    const gp_Pnt moved = gp_Pnt(1, 0, 0).Transformed(scanObject.placement());
    EXPECT_NEAR(moved.X(), 1.0, 1e-12);
    EXPECT_NEAR(moved.Y(), 3.0, 1e-12);
    EXPECT_NEAR(moved.Z(), 3.0, 1e-12);
    // A rotation without an inverse, as only a damaged file holds, draws unmoved instead of throwing.
    scanObject.transform.rotation = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(scanObject.placement().Form(), gp_Identity);
}

TEST(ScanTexts, NumbersWithoutTheProcessLocale)
{
    EXPECT_EQ(scan::groupThousands(0), "0");
    EXPECT_EQ(scan::groupThousands(999), "999");
    EXPECT_EQ(scan::groupThousands(1000), "1,000");
    EXPECT_EQ(scan::groupThousands(24680), "24,680");
    EXPECT_EQ(scan::groupThousands(18446744073709551615ull), "18,446,744,073,709,551,615");
    EXPECT_EQ(scan::formatMm(0.0123, 3), "0.012 mm");
    EXPECT_EQ(scan::formatFixed(3.14159, 2), "3.14");
    EXPECT_EQ(scan::formatFixed(12, 0), "12");
}

TEST(FitJson, WritesAndReadsEachKind)
{
    scan::Fit cylinder;
    cylinder.kind = static_cast<std::int32_t>(scan::FitKind::Cylinder);
    cylinder.origin = {1, 2, 3};
    cylinder.axis = {0, 1, 0};
    cylinder.radius = 4;
    cylinder.extent = {-1, 5};
    cylinder.rms = 0.25;
    cylinder.maxError = 9;
    const Json written = scan::fitToJson("Scan1", cylinder, 321);
    EXPECT_EQ(written["scan"], "Scan1");
    EXPECT_EQ(written["kind"], "cylinder");
    EXPECT_EQ(written["triangles"], 321);
    EXPECT_FALSE(written.contains("angle"));
    EXPECT_FALSE(written.contains("frame"));
    const scan::Fit read = scan::fitFromJson(written);
    EXPECT_EQ(read.kind, cylinder.kind);
    EXPECT_EQ(read.origin, cylinder.origin);
    EXPECT_EQ(read.axis, cylinder.axis);
    EXPECT_EQ(read.radius, 4);
    EXPECT_EQ(read.extent, cylinder.extent);
    EXPECT_EQ(read.rms, 0.25);
    EXPECT_EQ(read.maxError, 0.0);

    scan::Fit plane;
    plane.half = {2, 3};
    plane.frame = {1, 0, 0};
    const Json planeJson = scan::fitToJson("", plane, 0);
    EXPECT_EQ(planeJson["half"], Json::array({2.0, 3.0}));
    EXPECT_FALSE(planeJson.contains("radius"));
    EXPECT_EQ(scan::fitFromJson(planeJson).half, plane.half);
}

TEST(FitJson, KeysOfAnotherTypeReadAsAbsent)
{
    const Json cases[] = {
        Json::parse(R"({"kind": 3, "origin": [1, "2", 3], "axis": {"x": 1}, "radius": "5", "extent": [1],
                        "rms": null, "half": "x", "frame": [1, 2]})"),
        Json::parse(R"({"kind": "torus"})"),
        Json::parse("[1, 2, 3]"),
        Json::parse("\"plane\""),
        Json(nullptr),
    };
    for (const Json& definition : cases) {
        SCOPED_TRACE(definition.dump());
        const scan::Fit fit = scan::fitFromJson(definition);
        EXPECT_EQ(fit.kind, static_cast<std::int32_t>(scan::FitKind::Plane));
        EXPECT_EQ(fit.origin, (std::array<double, 3>{0, 0, 0}));
        EXPECT_EQ(fit.axis, (std::array<double, 3>{0, 0, 1}));
        EXPECT_EQ(fit.radius, 0.0);
        EXPECT_EQ(fit.rms, 0.0);
        EXPECT_EQ(fit.extent, (std::array<double, 2>{0, 0}));
        FitObject object("Extract1", definition);
        EXPECT_NO_THROW((void)object.summary());
        EXPECT_NO_THROW((void)object.dependencies());
    }
    // The axis is made unit length; a zero axis stays zero.
    EXPECT_EQ(scan::fitFromJson(Json::parse(R"({"axis": [0, 0, 3]})")).axis,
              (std::array<double, 3>{0, 0, 1}));
    EXPECT_EQ(scan::fitFromJson(Json::parse(R"({"axis": [0, 0, 0]})")).axis,
              (std::array<double, 3>{0, 0, 0}));
}

TEST(FitObject, SummaryNamesKindSizeAndRms)
{
    const struct {
        std::string definition;
        std::string summary;
    } cases[] = {
        {R"({"kind": "cylinder", "radius": 12.7, "rms": 0.031})", "Cylinder \u00d8 25.400 mm, 0.031 mm RMS"},
        {R"({"kind": "cone", "angle": 0.5235987755982988, "rms": 0.05})", "Cone 60.00\u00b0, 0.050 mm RMS"},
        {R"({"kind": "sphere", "radius": 2, "rms": 0})", "Sphere \u00d8 4.000 mm, 0.000 mm RMS"},
        {R"({"kind": "plane", "rms": 0.0004})", "Plane, 0.000 mm RMS"},
        {R"({"kind": "freeform", "rms": 1})", "Freeform, 1.000 mm RMS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitObject("Extract1", Json::parse(c.definition)).summary(), c.summary);
}

TEST(FitObject, FollowsItsScanAndReportsItsLoss)
{
    Document document;
    auto* scanObject = static_cast<ScanObject*>(
        document.addObject(std::make_unique<ScanObject>("Scan1", cloudOf({{0, 0, 0}}), "a.xyz")));
    auto* fit = static_cast<FitObject*>(document.addObject(std::make_unique<FitObject>(
        "Extract1",
        Json::parse(R"({"scan": "Scan1", "kind": "cylinder", "origin": [1, 0, 0], "axis": [0, 0, 1],
                                    "radius": 2})"))));
    EXPECT_TRUE(fit->update(document));
    EXPECT_FALSE(fit->update(document));
    scanObject->transform.rotation = {0, 0, 1, 0, 1, 0, -1, 0, 0};  // +Z onto +X
    scanObject->transform.translation = {0, 5, 0};
    EXPECT_TRUE(fit->update(document));
    ASSERT_TRUE(fit->axis());
    EXPECT_NEAR(fit->axis()->Direction().X(), 1.0, 1e-12);
    EXPECT_NEAR(fit->origin()->Z(), -1.0, 1e-12);
    EXPECT_NEAR(fit->origin()->Y(), 5.0, 1e-12);
    EXPECT_FALSE(fit->frame());

    TakenObject taken = document.takeObject(scanObject->id());
    EXPECT_TRUE(fit->update(document));
    EXPECT_EQ(fit->error, "Its scan is gone.");
    EXPECT_FALSE(fit->update(document));
    EXPECT_FALSE(fit->origin());
    EXPECT_FALSE(fit->axis());
    document.addObject(std::move(taken.object));
    EXPECT_TRUE(fit->update(document));
    EXPECT_TRUE(fit->origin());
}

TEST(ShapeToMesh, TrianglesFaceOutOfTheSolid)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 20, 30).Shape();
    const Result<scan::Mesh> mesh = scan::shapeToMesh(box, 0.01);
    ASSERT_TRUE(mesh) << mesh.error();
    EXPECT_EQ(mesh->triangles.size(), 12u);
    EXPECT_EQ(mesh->vertices.size(), 8u);
    EXPECT_TRUE(mesh->normals.empty());
    double volume = 0.0;  // positive only when every triangle faces out
    for (const scan::Triangle& t : mesh->triangles) {
        const scan::Vec3 a = scan::toDouble(mesh->vertices[t[0]]);
        volume += scan::dot(a, scan::cross(scan::toDouble(mesh->vertices[t[1]]),
                                           scan::toDouble(mesh->vertices[t[2]]))) /
                  6.0;
    }
    EXPECT_NEAR(volume, 6000.0, 1e-6);
    EXPECT_TRUE(scan::shapeToMesh(TopoDS_Shape(), 0.01)->triangles.empty());
}

// Deviations from kernel bodies with curved faces, against the distance to the exact surface:
// the body is meshed at a tenth of the tolerance, so every measured value lies within that of the
// true signed distance (plus float rounding of the points).
TEST(DeviationObject, CurvedBodiesMeasureTheirExactSurfaceWithinATenthOfTheTolerance)
{
    const double kPi = std::acos(-1.0);
    struct Case {
        const char* name;
        TopoDS_Shape body;
        // A point at `offset` from the exact surface (outwards positive), from parameters u, v in [0, 1).
        std::function<scan::Vec3(double u, double v, double offset)> at;
    };
    const TopoDS_Shape tube = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(40.0, 80.0).Shape(),
                                              BRepPrimAPI_MakeCylinder(15.0, 80.0).Shape())
                                  .Shape();
    const std::vector<Case> cases = {
        {"sphere", BRepPrimAPI_MakeSphere(20.0).Shape(),
         [&](double u, double v, double offset) {
             const double polar = std::acos(1.0 - 2.0 * v);
             const double r = 20.0 + offset;
             return scan::Vec3{r * std::sin(polar) * std::cos(2 * kPi * u),
                               r * std::sin(polar) * std::sin(2 * kPi * u), r * std::cos(polar)};
         }},
        // Half the points on the outer wall, half in the bore, away from the ends; the bore's
        // outside (where the material is not) is towards its axis.
        {"tube", tube, [&](double u, double v, double offset) {
             const bool bore = u < 0.5;
             const double r = bore ? 15.0 - offset : 40.0 + offset;
             const double around = 4 * kPi * u;
             return scan::Vec3{r * std::cos(around), r * std::sin(around), 5.0 + 70.0 * v};
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        document.addObject(std::make_unique<GeometryObject>("Body1", c.body));
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<scan::Vec3> points;
        std::vector<double> offsets;
        for (int k = 0; k < 20000; ++k) {
            const double offset = -0.08 + 0.16 * unit(random);
            const double u = unit(random);
            points.push_back(c.at(u, unit(random), offset));
            offsets.push_back(offset);
        }
        document.addObject(std::make_unique<ScanObject>("Scan1", cloudOf(points), "c.xyz"));
        auto* deviation = static_cast<DeviationObject*>(document.addObject(DeviationObject::create(
            "Deviation1", Json{{"scan", "Scan1"}, {"body", "Body1"}, {"tolerance", 0.1}})));
        ASSERT_TRUE(deviation->update(document)) << deviation->error();
        const std::vector<float>& values = *deviation->deviations();
        ASSERT_EQ(values.size(), points.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            ASSERT_FALSE(std::isnan(values[i])) << i;
            worst = std::max(worst, std::abs(values[i] - offsets[i]));
        }
        EXPECT_LE(worst, 0.01 + 1e-5);
        EXPECT_EQ(deviation->stats().count, points.size());
        RecordProperty(std::string(c.name) + ": largest difference from the exact distance (mm)",
                       std::to_string(worst));
    }
}

/// A document with the box from (0, 0, 0) to (10, 10, 10) as Box1 and a cloud Scan1.
class DeviationFixture : public ::testing::Test {
protected:
    DeviationFixture()
    {
        document.addObject(std::make_unique<GeometryObject>(
            "Box1", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape()));
        scanObject = static_cast<ScanObject*>(document.addObject(std::make_unique<ScanObject>(
            "Scan1", cloudOf({{5, 5, 10.02}, {5, 5, 9.95}, {5, 10.01, 5}, {5, 5, 200}}), "c.xyz")));
        deviation = static_cast<DeviationObject*>(document.addObject(DeviationObject::create(
            "Deviation1", Json{{"scan", "Scan1"}, {"body", "Box1"}, {"tolerance", 0.1}})));
    }

    Document document;
    ScanObject* scanObject = nullptr;
    DeviationObject* deviation = nullptr;
};

TEST_F(DeviationFixture, MeasuresOnlyWhenWhatItMeasuredChanges)
{
    EXPECT_TRUE(deviation->update(document));
    EXPECT_EQ(deviation->summary(),
              "Within \u00b10.100 mm: 100.0%. Average -0.007 mm, RMS 0.032 mm, from -0.050 to 0.020 mm "
              "(1 points too far to measure).");
    EXPECT_NEAR(deviation->colourRange(), 0.3, 1e-12);
    const std::uint64_t measured = DeviationObject::measurementCount();
    const auto values = deviation->deviations();
    EXPECT_FALSE(deviation->update(document));
    EXPECT_EQ(DeviationObject::measurementCount(), measured);
    EXPECT_EQ(deviation->deviations(), values);

    // A range alone changes the colour scale, not the measurement.
    setObjectDefinition(*deviation,
                        Json{{"scan", "Scan1"}, {"body", "Box1"}, {"tolerance", 0.1}, {"range", 0.5}});
    EXPECT_FALSE(deviation->update(document));
    EXPECT_EQ(deviation->colourRange(), 0.5);

    // Another placement, another mesh with the same points, and another tolerance each measure.
    scanObject->transform.translation = {0, 0, 1};
    EXPECT_TRUE(deviation->update(document));
    scanObject->setMesh(std::make_shared<const scan::Mesh>(*scanObject->mesh()));
    EXPECT_TRUE(deviation->update(document));
    setObjectDefinition(*deviation, Json{{"scan", "Scan1"}, {"body", "Box1"}, {"tolerance", 0.2}});
    EXPECT_TRUE(deviation->update(document));
    EXPECT_EQ(DeviationObject::measurementCount(), measured + 3);
}

TEST_F(DeviationFixture, AFreedMeshNeverMatchesANewOneAtItsAddress)
{
    EXPECT_TRUE(deviation->update(document));
    const std::uint64_t measured = DeviationObject::measurementCount();
    const scan::Mesh points = *scanObject->mesh();
    const scan::Mesh* old = scanObject->mesh().get();
    // The measured mesh is freed, and new meshes of the same size are made until one lands at its
    // address (the allocator gives it back soon); none may count as the measured one.
    scanObject->setMesh(nullptr);
    std::vector<std::shared_ptr<const scan::Mesh>> made;
    for (int i = 0; i < 64 && (made.empty() || made.back().get() != old); ++i) {
        made.push_back(std::make_shared<const scan::Mesh>(points));
    }
    scanObject->setMesh(made.back());
    EXPECT_TRUE(deviation->update(document));
    EXPECT_EQ(DeviationObject::measurementCount(), measured + 1);
}

TEST_F(DeviationFixture, LossOfScanOrBodyIsKeptAsItsError)
{
    EXPECT_TRUE(deviation->update(document));
    TakenObject body = document.takeObject(document.objectNamed("Box1")->id());
    EXPECT_TRUE(deviation->update(document));
    EXPECT_EQ(deviation->summary(), "Its body is gone or empty.");
    EXPECT_EQ(deviation->deviations(), nullptr);
    EXPECT_FALSE(deviation->update(document));
    document.addObject(std::move(body.object));
    EXPECT_TRUE(deviation->update(document));
    EXPECT_TRUE(deviation->error().empty());
    scanObject->setMesh(nullptr);
    EXPECT_TRUE(deviation->update(document));
    EXPECT_EQ(deviation->error(), "Its scan is gone.");
}

TEST(DeviationObject, KeysOfAnotherTypeReadAsAbsent)
{
    Document document;
    for (const Json& definition : {Json::parse(R"({"scan": 5, "body": [], "tolerance": "x", "range": "y"})"),
                                   Json::parse("[1, 2]"), Json(nullptr)}) {
        auto deviation = DeviationObject::create("Deviation1", definition);
        EXPECT_EQ(deviation->tolerance(), 0.1);
        EXPECT_EQ(deviation->scanName(), "");
        EXPECT_NEAR(deviation->colourRange(), 0.3, 1e-12);
        EXPECT_EQ(deviation->dependencies(), (std::vector<std::string>{"", ""}));
        EXPECT_TRUE(deviation->update(document));
        EXPECT_EQ(deviation->summary(), "Its scan is gone.");
    }
}

}  // namespace
}  // namespace cad::test
