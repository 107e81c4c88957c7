// End to end: an MCP client sketches scans. outline_scan of a scanned box gives four joined,
// level and upright lines; section_scan cuts boxes and cylinders, follows reference planes, and
// refuses cuts along a face, past the scan, on curved faces, on point clouds and along noise.
// Every refusal leaves the document and the inspection report as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string_view>

#include "core/document/sketch_object.h"
#include "tests/mcp/scan_fixture.h"
#include "tests/scan/fit_fixtures.h"

namespace cad::test {
namespace {

bool startsWith(std::string_view text, std::string_view head)
{
    return text.substr(0, head.size()) == head;
}

/// The 10 mm box scanned as 10 x 10 quads a face, bottom on XY, each triangle's corners turned so
/// that its first edge is a 1 mm side of its quad: a typical spacing of 1 mm.
scan::Mesh bracketMesh()
{
    scan::Mesh mesh = boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 10);
    for (scan::Triangle& t : mesh.triangles) {
        const auto edge = [&](std::size_t a, std::size_t b) {
            const auto& p = mesh.vertices[t[a]];
            const auto& q = mesh.vertices[t[b]];
            return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
        };
        while (edge(0, 1) > 1.01) t = {t[1], t[2], t[0]};
    }
    return mesh;
}

/// An open cylinder of radius 5 about Z from z = 0 to 10, 64 facets round and 10 along.
scan::Mesh cylinderMesh()
{
    return gridMesh(64, 10, [](double u, double v) {
        return scan::Vec3{5.0 * std::cos(2.0 * std::numbers::pi * u),
                          5.0 * std::sin(2.0 * std::numbers::pi * u), 10.0 * v};
    });
}

/// A strip 300 mm long and 2 mm wide across y = 0, its height jumping by up to 0.05 mm from one
/// 0.1 mm step to the next: a rough scan.
scan::Mesh roughStrip()
{
    return gridMesh(3000, 1, [](double u, double v) {
        const double i = std::round(u * 3000.0);
        const double jump = std::sin(i * 12.9898) * 43758.5453;
        return scan::Vec3{300.0 * u, 2.0 * v - 1.0, 0.05 * (jump - std::floor(jump))};
    });
}

class ScanSketch : public ScanFixture {
protected:
    const SketchObject& sketch(const std::string& name)
    {
        const SketchObject* found = host.document().findAs<SketchObject>(name);
        EXPECT_NE(found, nullptr) << name;
        static const SketchObject none("", gp_Ax3(), "");
        return found != nullptr ? *found : none;
    }

    /// How many constraints of the sketch are of `kind`.
    static int countOf(const SketchObject& s, sketch::ConstraintKind kind)
    {
        int n = 0;
        for (const sketch::Constraint& c : s.constraints()) n += c.kind == kind ? 1 : 0;
        return n;
    }
};

TEST_F(ScanSketch, OutlinesAScannedBoxAsFourJoinedLines)
{
    importMesh("bracket.stl", bracketMesh());
    doneAndUndoable("outline_scan", {{"scan", "bracket"}, {"plane", "XY"}},
                    "Created Sketch1 from the outline: 4 lines, 0 arcs, 0 circles (within 0.250 mm).");
    EXPECT_EQ(lastRecord().string("scan"), "Scan1");
    EXPECT_EQ(lastRecord().string("name"), "Sketch1");
    const SketchObject& s = sketch("Sketch1");
    ASSERT_EQ(s.entities().size(), 4u);
    EXPECT_EQ(countOf(s, sketch::ConstraintKind::Horizontal), 2);
    EXPECT_EQ(countOf(s, sketch::ConstraintKind::Vertical), 2);
    EXPECT_EQ(countOf(s, sketch::ConstraintKind::Coincident), 4);
    ASSERT_EQ(s.constraints().size(), 8u);
    // The last constraint closes the loop: the last line's end on the first line's start.
    const sketch::Constraint& closing = s.constraints().back();
    EXPECT_EQ(closing.id, "Coincident8");
    EXPECT_EQ(closing.refs, (std::vector<sketch::Reference>{{"Line4", "end"}, {"Line1", "start"}}));
    // Each line lies along a side of the box, within a raster cell (0.25 mm).
    for (const sketch::Entity& entity : s.entities()) {
        const auto* line = std::get_if<sketch::Line>(&entity.geometry);
        ASSERT_NE(line, nullptr) << entity.name;
        const bool level = std::abs(line->start.Y() - line->end.Y()) < 1e-9;
        const double across = level ? line->start.Y() : line->start.X();
        EXPECT_LE(std::min(std::abs(across), std::abs(across - 10.0)), 0.25) << entity.name;
        EXPECT_GT(line->start.Distance(line->end), 9.0) << entity.name;
    }
    EXPECT_TRUE(s.support().empty());

    refusedAsBefore(
        "outline_scan", {{"scan", "bracket"}, {"plane", "XY"}, {"offset", 1}},
        "outline_scan: unknown argument 'offset'. Expected one of: scan, plane, tolerance, arcs, snap, "
        "name.");
}

TEST_F(ScanSketch, CutsABoxOffItsFacesOnly)
{
    importMesh("bracket.stl", bracketMesh());
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 30}, {"cy", 0}, {"diameter", 8}});
    ok("extrude", {{"sketch", "Sketch1"}, {"distance", 10}});
    const struct {
        Json arguments;
        std::string message;
    } cases[] = {
        {{{"scan", "bracket"}, {"plane", "XY"}},
         "The plane lies along a face of bracket, so the cut would only follow that face's noise. Move it a "
         "little "
         "off the face: an offset of 0.1 mm or -0.1 mm, say."},
        {{{"scan", "bracket"}, {"plane", "XY"}, {"offset", 20}}, "The plane doesn't cut through bracket."},
        {{{"scan", "bracket"}, {"plane", "Body1/Extrude1.side.Circle1"}},
         "section_scan: 'Body1/Extrude1.side.Circle1' isn't a plane or a flat face."},
        {{{"scan", "Scan9"}, {"plane", "XY"}}, "section_scan: no scan named 'Scan9'."},
        {{{"scan", "bracket"}}, "section_scan: give the 'plane' to sketch on."},
        {{{"scan", "bracket"}, {"plane", "XY"}, {"offset", 5.5}, {"name", "sketch1"}},
         "An object named 'sketch1' already exists."},
    };
    for (const auto& c : cases) refusedAsBefore("section_scan", c.arguments, c.message);

    doneAndUndoable("section_scan", {{"scan", "bracket"}, {"plane", "XY"}, {"offset", 5.5}},
                    "Created Sketch2 from the cut: 4 lines, 0 arcs, 0 circles (within 0.250 mm).");
    const SketchObject& cut = sketch("Sketch2");
    EXPECT_NEAR(cut.frame().Location().Z(), 5.5, 1e-12);
    EXPECT_EQ(countOf(cut, sketch::ConstraintKind::Coincident), 4);
    // The cut runs exactly along the box's sides.
    for (const sketch::Entity& entity : cut.entities()) {
        const auto& line = std::get<sketch::Line>(entity.geometry);
        for (const gp_Pnt2d& p : {line.start, line.end}) {
            EXPECT_NEAR(
                std::min({std::abs(p.X()), std::abs(p.X() - 10.0), std::abs(p.Y()), std::abs(p.Y() - 10.0)}),
                0.0, 1e-6);
        }
    }
    // A tolerance given is the one reported; a length that is not one is refused.
    EXPECT_EQ(
        ok("section_scan",
           {{"scan", "bracket"}, {"plane", "XY"}, {"offset", "4.5"}, {"tolerance", "0.1"}, {"arcs", false}}),
        "Created Sketch3 from the cut: 4 lines, 0 arcs, 0 circles (within 0.100 mm).");
    const std::string bad = refused(
        "section_scan", {{"scan", "bracket"}, {"plane", "XY"}, {"offset", 5.5}, {"tolerance", "wide"}});
    EXPECT_EQ(bad.rfind("section_scan: 'tolerance' must be a length: ", 0), 0u) << bad;
}

TEST_F(ScanSketch, CutsACylinderIntoOneCircleOrLinesOnly)
{
    importMesh("pipe.stl", cylinderMesh());
    const std::string circle = ok("section_scan", {{"scan", "pipe"}, {"plane", "XY"}, {"offset", 5.5}});
    EXPECT_TRUE(startsWith(circle, "Created Sketch1 from the cut: 0 lines, 0 arcs, 1 circles (within 0."))
        << circle;
    const SketchObject& round = sketch("Sketch1");
    ASSERT_EQ(round.entities().size(), 1u);
    EXPECT_EQ(round.entities()[0].name, "Circle1");
    EXPECT_NEAR(std::get<sketch::Circle>(round.entities()[0].geometry).radius, 5.0, 0.01);
    EXPECT_TRUE(round.constraints().empty());

    const std::string lines =
        ok("section_scan", {{"scan", "pipe"}, {"plane", "XY"}, {"offset", 5.5}, {"arcs", false}});
    EXPECT_TRUE(startsWith(lines, "Created Sketch2 from the cut: ")) << lines;
    EXPECT_NE(lines.find(" lines, 0 arcs, 0 circles (within "), std::string::npos) << lines;
    const SketchObject& facets = sketch("Sketch2");
    ASSERT_GT(facets.entities().size(), 4u);
    for (const sketch::Entity& entity : facets.entities())
        EXPECT_TRUE(std::holds_alternative<sketch::Line>(entity.geometry));
    EXPECT_EQ(countOf(facets, sketch::ConstraintKind::Coincident),
              static_cast<int>(facets.entities().size()));
}

TEST_F(ScanSketch, ASketchFollowsTheReferencePlaneItLiesOn)
{
    importMesh("bracket.stl", bracketMesh());
    ok("add_plane", {{"kind", "offset"}, {"references", "XY"}, {"distance", 5.5}});
    const struct {
        std::string tool;
        Json arguments;
        std::string plane;
        std::string support;
    } cases[] = {
        {"section_scan", {{"scan", "Scan1"}, {"plane", "Plane1"}}, "Plane1", "Plane1"},
        {"section_scan", {{"scan", "Scan1"}, {"plane", "plane1"}}, "Plane1", "Plane1"},
        {"section_scan", {{"scan", "Scan1"}, {"plane", "Plane1"}, {"offset", 1}}, "Plane1", ""},
        {"section_scan", {{"scan", "Scan1"}, {"plane", "XY"}, {"offset", 5.5}}, "XY", ""},
        {"outline_scan", {{"scan", "Scan1"}, {"plane", "Plane1"}}, "Plane1", "Plane1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        ok(c.tool, c.arguments);
        const std::string name = lastRecord().string("name").value_or("");
        EXPECT_EQ(sketch(name).support(), c.support);
        EXPECT_EQ(lastRecord().string("plane"), c.plane);
    }
}

TEST_F(ScanSketch, RefusesPointCloudsAndCutsAlongNoise)
{
    ok("import_scan", {{"path", folder.write("points.xyz", "0 0 0\n1 0 0\n0 1 0\n0 0 1\n1 1 1\n")}});
    refusedAsBefore("section_scan", {{"scan", "points"}, {"plane", "XY"}},
                    "Sketches are made from a mesh; this scan is a point cloud (Mesh Points makes it one).");
    refusedAsBefore("outline_scan", {{"scan", "points"}, {"plane", "XY"}},
                    "Sketches are made from a mesh; this scan is a point cloud (Mesh Points makes it one).");

    importMesh("rough.stl", roughStrip());
    const std::string before = report();
    const std::string message =
        refused("section_scan", {{"scan", "rough"}, {"plane", "XZ"}, {"tolerance", 0.0005}, {"arcs", false}});
    EXPECT_EQ(report(), before);
    const std::string head = "The cut breaks up into ";
    const std::string tail =
        " pieces, too many to sketch: it runs along the scan's noise. Move the plane, or raise "
        "the tolerance.";
    ASSERT_TRUE(startsWith(message, head)) << message;
    ASSERT_GT(message.size(), head.size() + tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    const std::string count = message.substr(head.size(), message.size() - head.size() - tail.size());
    EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << count;
    EXPECT_GT(std::stoi(count), 1500);
}

}  // namespace
}  // namespace cad::test
