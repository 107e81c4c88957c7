// The kinds of things the reference picker picks in the main window's view besides body elements
// and sketches: scan triangles (moved and hidden scans too), placed component instances,
// construction planes and fitted planes; and the shapes it draws for references and picks.
#include <gtest/gtest.h>

#include <fstream>

#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "core/document/plane_objects.h"
#include "tests/forms/picker_fixture.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

/// A flat scan in z = 0: 10 x 10 squares of 10 mm from the origin; square (i, j) is triangles
/// 2 (10 i + j), corners (i, j), (i + 1, j), (i + 1, j + 1), and 2 (10 i + j) + 1, corners
/// (i, j), (i + 1, j + 1), (i, j + 1), in tens of millimetres.
std::string flatScan()
{
    std::vector<cad::test::Facet> facets;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            const float x = 10.0f * i, y = 10.0f * j;
            facets.push_back({{{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}}});
            facets.push_back({{{x, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}}});
        }
    }
    return cad::test::binaryStl(facets);
}

/// The box of a shape, and whether it spans exactly these bounds (within 1e-6 mm).
::testing::AssertionResult spans(const TopoDS_Shape& shape, const gp_Pnt& low, const gp_Pnt& high)
{
    if (shape.IsNull()) return ::testing::AssertionFailure() << "no shape";
    Bnd_Box box;
    BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const gp_Pnt a(x0, y0, z0), b(x1, y1, z1);
    if (a.Distance(low) > 1e-6 || b.Distance(high) > 1e-6) {
        return ::testing::AssertionFailure() << "spans (" << x0 << ", " << y0 << ", " << z0 << ") to (" << x1
                                             << ", " << y1 << ", " << z1 << ")";
    }
    return ::testing::AssertionSuccess();
}

using PickerKinds = PickerTest;

TEST_F(PickerKinds, ScanTrianglesUnderTheCursor)
{
    cad::test::TemporaryFolder folder("kcad-picker-scan");
    std::ofstream(folder / "flat.stl", std::ios::binary) << flatScan();
    call("import_scan", {{"path", (folder / "flat.stl").string()}, {"name", "Scan1"}});
    // A box standing on the scan: the scan's triangles are found through it.
    call("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}});
    call("set_view", {{"name", "top"}});
    picker().activate(filterOf({"scanTriangles", "faces"}));

    const int square = 10 * 3 + 4;  // i = 3, j = 4
    EXPECT_EQ(pickAtClick(at(gp_Pnt(37, 42, 0))), "Scan1/Triangle(" + std::to_string(2 * square) + ")");
    EXPECT_EQ(pickAtClick(at(gp_Pnt(32, 47, 0))), "Scan1/Triangle(" + std::to_string(2 * square + 1) + ")");
    EXPECT_EQ(pickAtClick(at(gp_Pnt(5, 5, 10))), "Scan1/Triangle(1)") << "under the box";
    EXPECT_EQ(pickAtClick(at(gp_Pnt(150, 50, 0))), "nothing");

    const QImage unlit = render();
    move(at(gp_Pnt(37, 42, 0)));
    EXPECT_EQ(hoverTexts.back(), "Scan1 \u203a surface");
    const QImage lit = render();
    screenshot("picker_scan_triangle_hovered");
    const auto amber = [&](const gp_Pnt& p) {
        return turnedAmber(colorAt(unlit, at(p)), colorAt(lit, at(p)));
    };
    EXPECT_TRUE(amber(gp_Pnt(38, 41, 0)));
    EXPECT_FALSE(amber(gp_Pnt(32, 47, 0))) << "the other half of the square";

    // Moved 200 mm along x: the triangles follow the scan's placement.
    call("move_scan", {{"scan", "Scan1"}, {"x", 200}});
    call("set_view", {{"name", "top"}});
    EXPECT_EQ(pickAtClick(at(gp_Pnt(237, 42, 0))), "Scan1/Triangle(" + std::to_string(2 * square) + ")");
    EXPECT_TRUE(spans(picker().resolve("Scan1/Triangle(0)"), gp_Pnt(200, 0, 0), gp_Pnt(210, 10, 0)));
    EXPECT_TRUE(picker().resolve("Scan1/Triangle(200)").IsNull()) << "past the last triangle";
    EXPECT_EQ(pickAtClick(at(gp_Pnt(5, 5, 10))), "Box1/Box1.top") << "nothing of the scan left there";

    call("set_visibility", {{"object", "Scan1"}, {"visible", false}});
    EXPECT_EQ(pickAtClick(at(gp_Pnt(237, 42, 0))), "nothing") << "a hidden scan";
}

TEST_F(PickerKinds, InstancesPlanesAndFits)
{
    call("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}});
    call("make_component", {{"bodies", "Box1"}});
    call("add_instance", {{"component", "Component1"}, {"x", 40}});
    call("add_plane", {{"references", "XY"}, {"distance", -30}});
    cad::test::TemporaryFolder folder("kcad-picker-fit");
    std::ofstream(folder / "flat.stl", std::ios::binary) << flatScan();
    call("import_scan", {{"path", (folder / "flat.stl").string()}, {"name", "Scan1"}});
    call("move_scan", {{"scan", "Scan1"}, {"y", -150}});
    call("extract_scan", {{"scan", "Scan1"}, {"kind", "plane"}, {"triangle", 0}});
    call("set_view", {{"name", "top"}});
    ASSERT_NE(document().objectNamed("Extract1"), nullptr);
    const auto* plane = dynamic_cast<const PlaneObject*>(document().objectNamed("Plane1"));
    ASSERT_NE(plane, nullptr);
    const gp_Pnt onPlane(-0.5 * plane->size, -0.5 * plane->size, -30);

    struct Case {
        const char* what;
        ReferencePicker::Filter filter;
        gp_Pnt point;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"a face of the second copy", filterOf({"faces"}), gp_Pnt(50, 10, 10), "Component1:2/Box1/Box1.top"},
        {"a face of the first copy", filterOf({"faces"}), gp_Pnt(10, 10, 10), "Component1:1/Box1/Box1.top"},
        {"a whole copy", filterOf({"bodies"}), gp_Pnt(50, 10, 10), "Component1:2"},
        {"a face refused: the copy", filterOf({"edges", "bodies"}), gp_Pnt(50, 10, 10), "Component1:2"},
        {"a face refused, no bodies", filterOf({"edges"}), gp_Pnt(50, 10, 10), "nothing"},
        {"the construction plane", filterOf({"planes"}), onPlane, "Plane1"},
        {"the plane with planes off", filterOf({"faces"}), onPlane, "nothing"},
        {"the fitted plane", filterOf({"planes"}), gp_Pnt(50, -100, 0), "Extract1"},
        {"the fitted plane is no axis", filterOf({"axes", "edges"}), gp_Pnt(50, -100, 0), "nothing"},
    };
    for (const Case& c : cases) {
        picker().activate(c.filter);
        EXPECT_EQ(pickAtClick(at(c.point)), c.expected) << c.what;
    }
    picker().activate(filterOf({"faces"}));
    move(at(gp_Pnt(50, 10, 10)));
    EXPECT_EQ(hoverTexts.back(), "Component1:2 \u203a Box1/Box1.top");
    screenshot("picker_instance_face_hovered");
}

TEST_F(PickerKinds, ShapesDrawnForReferences)
{
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    call("add_plane", {{"references", "XY"}, {"distance", 5}});
    const std::string bodyBefore = call("get_body", {{"body", "Box1"}});
    call("set_view", {{"name", "iso"}});
    picker().activate(filterOf({"originPlanes", "faces"}));
    const double s = picker().planeSize();
    EXPECT_DOUBLE_EQ(s, 100.0);

    EXPECT_TRUE(spans(picker().resolve("XY"), gp_Pnt(0.05 * s, 0.05 * s, 0), gp_Pnt(s, s, 0)));
    EXPECT_TRUE(spans(picker().resolve("XZ"), gp_Pnt(0.05 * s, 0, 0.05 * s), gp_Pnt(s, 0, s)));
    EXPECT_TRUE(spans(picker().resolve("X"), gp_Pnt(0, 0, 0), gp_Pnt(s, 0, 0)));
    EXPECT_TRUE(spans(picker().resolve("Plane1"), gp_Pnt(-s / 2, -s / 2, 5), gp_Pnt(s / 2, s / 2, 5)))
        << "a construction plane: a square of the plane size about its origin";
    const TopoDS_Shape origin = picker().resolve("Origin");
    ASSERT_EQ(origin.ShapeType(), TopAbs_VERTEX);
    EXPECT_LT(BRep_Tool::Pnt(TopoDS::Vertex(origin)).Distance(gp_Pnt(0, 0, 0)), 1e-12);
    EXPECT_TRUE(spans(picker().resolve("Box1/Box1.top"), gp_Pnt(0, 0, 10), gp_Pnt(10, 10, 10)));

    picker().setMarkers({{"tip", gp_Pnt(1, 2, 3)}});
    EXPECT_TRUE(spans(picker().resolve("@tip"), gp_Pnt(1, 2, 3), gp_Pnt(1, 2, 3)));
    for (const char* bad : {"@nope", "@", "", "/", ";", "Box1/..", "Nope/Triangle(4294967295)",
                            "Box1/Triangle(0)", "Nope", "Box1@Nope/Box1.top"}) {
        EXPECT_TRUE(picker().resolve(bad).IsNull()) << bad;
        EXPECT_NO_THROW(picker().showPicked({bad})) << bad;
    }

    // A picked body is drawn by its twelve edges; a face as itself.
    picker().showPicked({"Box1", "@nope"});
    TopTools_IndexedMapOfShape faces, edges;
    TopExp::MapShapes(picker().highlightPresentation()->Shape(), TopAbs_FACE, faces);
    TopExp::MapShapes(picker().highlightPresentation()->Shape(), TopAbs_EDGE, edges);
    EXPECT_EQ(faces.Extent(), 0);
    EXPECT_EQ(edges.Extent(), 12);
    screenshot("picker_body_picked");
    picker().showPicked({"Box1/Box1.top", "XY"});
    faces.Clear();
    TopExp::MapShapes(picker().highlightPresentation()->Shape(), TopAbs_FACE, faces);
    EXPECT_EQ(faces.Extent(), 2);
    screenshot("picker_face_and_plane_picked");
    picker().showPicked({});
    edges.Clear();
    TopExp::MapShapes(picker().highlightPresentation()->Shape(), TopAbs_EDGE, edges);
    EXPECT_EQ(edges.Extent(), 0);
    EXPECT_EQ(call("get_body", {{"body", "Box1"}}), bodyBefore) << "the bad references changed nothing";
}

}  // namespace
}  // namespace cad::ui::test
