// End to end: an MCP client repairs scans (holes, defects, pieces, smoothing, facing, density,
// meshing of clouds) and makes bodies from them. Every refusal leaves the document and the
// inspection report as they were; undo gives back the mesh and the regions from before.
#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <TopAbs_ShapeEnum.hxx>

#include "core/document/geometry_object.h"
#include "core/features/deadline.h"
#include "core/scan/repair.h"
#include "core/scan/scan_object.h"
#include "tests/mcp/scan_fixture.h"
#include "tests/scan/fit_fixtures.h"
#include "tests/scan/repair_fixtures.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class ScanRepair : public ScanFixture {
protected:
    const scan::Mesh& meshOf(const std::string& name)
    {
        const auto* found = host.document().findAs<ScanObject>(name);
        EXPECT_NE(found, nullptr);
        return *found->mesh();
    }

    const TopoDS_Shape& shapeOf(const std::string& name)
    {
        const auto* body = host.document().findAs<GeometryObject>(name);
        EXPECT_NE(body, nullptr);
        return body->shape().shape;
    }

    std::string import(const std::string& file, const scan::Mesh& mesh)
    {
        return ok("import_scan", {{"path", folder.write(file, stlBytes(mesh))}});
    }
};

TEST_F(ScanRepair, FillsACubesHoleAndMakesItASolid)
{
    scan::Mesh cube = boxMesh({0, 0, 0}, {10, 10, 10}, 1);
    cube.triangles.pop_back();
    import("cube.stl", cube);
    doneAndUndoable("scan_to_body", {{"scan", "cube"}},
                    "Made Body1 from cube (open: a surface; fill its holes for a solid).");
    EXPECT_EQ(shapeOf("Body1").ShapeType() == TopAbs_SOLID, false);
    doneAndUndoable("repair_scan", {{"scan", "cube"}, {"operation", "fill_holes"}},
                    "cube: 1 hole filled, 1 triangles added.");
    doneAndUndoable("scan_to_body", {{"scan", "cube"}}, "Made Body2 from cube (a solid).");
    EXPECT_EQ(shapeOf("Body2").ShapeType(), TopAbs_SOLID);
    EXPECT_NEAR(reportOf("Body2")["volume"].get<double>(), 1000.0, 1e-6);
    EXPECT_EQ(reportOf("Body2")["label"], "cube");
    EXPECT_EQ(ok("repair_scan", {{"scan", "cube"}, {"operation", "fill_holes"}}), "cube: Nothing to change.");

    // Undo of scan_to_body takes the body out again.
    ok("undo", Json::object());
    ok("undo", Json::object());
    EXPECT_EQ(host.document().findAs<GeometryObject>("Body2"), nullptr);
}

TEST_F(ScanRepair, RemovesDefectsAndSmallPieces)
{
    scan::Mesh cube = boxMesh({0, 0, 0}, {10, 10, 10}, 2);
    cube.triangles.push_back(cube.triangles.front());
    import("cube.stl", cube);
    doneAndUndoable("repair_scan", {{"scan", "cube"}, {"operation", "defects"}},
                    "cube: 1 triangles removed.");

    // A small box beside it: a share of 100 keeps only the largest piece; a share beyond 0 to 100
    // means nothing and is refused.
    scan::Mesh two = boxMesh({0, 0, 0}, {10, 10, 10}, 2);
    const scan::Mesh small = boxMesh({20, 0, 0}, {21, 1, 1}, 1);
    const auto offset = static_cast<std::uint32_t>(two.vertices.size());
    two.vertices.insert(two.vertices.end(), small.vertices.begin(), small.vertices.end());
    for (const scan::Triangle& t : small.triangles)
        two.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    import("two.stl", two);
    refusedAsBefore("repair_scan", {{"scan", "two"}, {"operation", "small_pieces"}, {"share", 150}},
                    "repair_scan: 'share' runs from 0 to 100.");
    doneAndUndoable("repair_scan", {{"scan", "two"}, {"operation", "small_pieces"}, {"share", 100}},
                    "two: 12 triangles removed, 8 points removed.");
    EXPECT_EQ(meshOf("Scan2").triangles.size(), 48u);
    refusedAsBefore("repair_scan", {{"scan", "two"}, {"operation", "clean"}, {"share", 1e300}},
                    "repair_scan: 'share' runs from 0 to 100.");
    // Outliers on a mesh keep every point its triangles use.
    EXPECT_GT(meshOf("Scan1").vertices.size(), 10u);
    EXPECT_EQ(ok("repair_scan", {{"scan", "cube"}, {"operation", "outliers"}}), "cube: Nothing to change.");
}

TEST_F(ScanRepair, RefusesBadRepairs)
{
    import("cube.stl", boxMesh({0, 0, 0}, {10, 10, 10}, 1));
    ok("import_scan",
       {{"path",
         folder.write("nine.xyz", "0 0 0\n1 0 0\n2 0 0\n0 1 0\n1 1 0\n2 1 0\n0 2 1\n1 2 1\n2 2 1\n")}});
    const struct {
        Json arguments;
        std::string message;
    } cases[] = {
        {{{"scan", "cube"}, {"operation", "smooth"}, {"iterations", 0.5}},
         "repair_scan: smooth 'iterations' from 1 to 100."},
        {{{"scan", "cube"}, {"operation", "smooth"}, {"iterations", 101}},
         "repair_scan: smooth 'iterations' from 1 to 100."},
        {{{"scan", "cube"}, {"operation", "refine"}},
         "repair_scan: refine needs 'size', the longest edge to leave."},
        {{{"scan", "cube"}, {"operation", "refine"}, {"size", 0.0001}},
         "repair_scan: refining to 0.0001 mm would make about 139,534,883,732 triangles, more than the "
         "5,000,000 a "
         "repair may make; choose a larger size."},
        {{{"scan", "cube"}, {"operation", "mesh"}}, "cube is a mesh already."},
        {{{"scan", "cube"}, {"operation", "fill_holes"}, {"holes", "a"}},
         "repair_scan: 'holes' is a list of hole numbers, \"0; 3\"."},
        {{{"scan", "cube"}, {"operation", "fill_holes"}, {"holes", "0; 4294967296"}},
         "repair_scan: 'holes' is a list of hole numbers, \"0; 3\"."},
        {{{"scan", "cube"}, {"operation", "x"}},
         "repair_scan: 'operation' must be clean, small_pieces, defects, fill_holes, smooth, decimate, "
         "refine, mesh, "
         "fix_normals, flip_normals or outliers."},
        {{{"scan", "cube"}, {"operation", "decimate"}, {"share", "lots"}},
         "repair_scan: 'share' must be a number."},
        {{{"scan", "Scan9"}, {"operation", "defects"}}, "repair_scan: no scan named 'Scan9'."},
        {{{"scan", "nine"}, {"operation", "mesh"}}, "Too few points to make a mesh from."},
    };
    for (const auto& c : cases) refusedAsBefore("repair_scan", c.arguments, c.message);
    // Holes given as "0; ; 3" read as 0 and 3; 1.9 iterations run one pass.
    EXPECT_EQ(ok("repair_scan", {{"scan", "cube"}, {"operation", "fill_holes"}, {"holes", "0; ; 3"}}),
              "cube: Nothing to change.");
    EXPECT_EQ(ok("repair_scan", {{"scan", "cube"}, {"operation", "smooth"}, {"iterations", 1.9}}),
              "Smoothed cube.");
}

TEST_F(ScanRepair, MakesBodiesWhereTheScanStands)
{
    const std::string shape = kOcctStlFolder.string() + "/shape.stl";
    ok("import_scan", {{"path", shape}});
    const double volume = signedVolume(meshOf("Scan1"));
    EXPECT_NEAR(volume, 328752.58, 1e-6 * 328752.58);
    doneAndUndoable("scan_to_body", {{"scan", "shape"}}, "Made Body1 from shape (a solid).");
    EXPECT_NEAR(reportOf("Body1")["volume"].get<double>(), volume, 1e-6 * volume);

    import("cube.stl", boxMesh({0, 0, 0}, {10, 10, 10}, 1));
    ok("move_scan", {{"scan", "cube"}, {"x", 100}, {"rotate_z", 90}});
    EXPECT_EQ(ok("scan_to_body", {{"scan", "cube"}, {"name", "Moved"}}), "Made Moved from cube (a solid).");
    Bnd_Box box;
    BRepBndLib::Add(shapeOf("Moved"), box);
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    EXPECT_NEAR(x0, 90.0, 1e-6);
    EXPECT_NEAR(x1, 100.0, 1e-6);
    EXPECT_NEAR(y0, 0.0, 1e-6);
    EXPECT_NEAR(y1, 10.0, 1e-6);

    // 150001 triangles: a grid of 150000 and one more.
    scan::Mesh big = gridMesh(500, 150, [](double u, double v) { return scan::Vec3{500 * u, 150 * v, 0}; });
    big.vertices.push_back({0, 0, 5});
    big.triangles.push_back({0, 1, static_cast<std::uint32_t>(big.vertices.size() - 1)});
    import("big.stl", big);
    ok("import_scan", {{"path", folder.write("points.xyz", "0 0 0\n1 0 0\n0 1 0\n")}});
    refusedAsBefore("scan_to_body", {{"scan", "big"}},
                    "big has 150001 triangles; up to 150000 can be made into a body. Reduce it first.");
    refusedAsBefore("scan_to_body", {{"scan", "points"}},
                    "A point cloud has no surface to make a body from.");
    refusedAsBefore("scan_to_body", {{"scan", "cube"}, {"name", "Moved"}},
                    "An object named 'Moved' already exists.");
    refusedAsBefore("scan_to_body", {{"scan", "nothing"}}, "scan_to_body: no scan named 'nothing'.");
}

TEST_F(ScanRepair, EveryRepairStopsAtTheCommandsDeadline)
{
    scan::Mesh cube = boxMesh({0, 0, 0}, {10, 10, 10}, 2);
    cube.triangles.pop_back();
    import("cube.stl", cube);
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += std::to_string(i % 7) + " " + std::to_string(i / 7) + " " + std::to_string(i % 3) + "\n";
    ok("import_scan", {{"path", folder.write("points.xyz", lines)}});

    const struct {
        const char* scan;
        const char* operation;
        Json more;
    } steps[] = {
        {"cube", "clean", Json::object()},        {"cube", "small_pieces", Json::object()},
        {"cube", "defects", Json::object()},      {"cube", "fill_holes", Json::object()},
        {"cube", "fill_holes", {{"flat", true}}}, {"cube", "smooth", Json::object()},
        {"cube", "fix_normals", Json::object()},  {"cube", "decimate", {{"triangles", 20}}},
        {"cube", "refine", {{"size", 1}}},        {"cube", "outliers", Json::object()},
        {"points", "outliers", Json::object()},   {"points", "small_pieces", Json::object()},
        {"points", "decimate", Json::object()},   {"points", "mesh", Json::object()},
    };
    for (const auto& step : steps) {
        Json arguments = step.more;
        arguments["scan"] = step.scan;
        arguments["operation"] = step.operation;
        SCOPED_TRACE(arguments.dump());
        // A deadline already passed: the operation's first long loop gives up, the scan as it was.
        const geometry::CommandDeadline spent(std::chrono::nanoseconds(-1));
        refusedAsBefore("repair_scan", arguments,
                        std::string("repair_scan: ") + step.operation +
                            " took too long (more than 60 s); work on a smaller scan.");
    }
    {
        const geometry::CommandDeadline spent(std::chrono::nanoseconds(-1));
        refusedAsBefore("scan_to_body", {{"scan", "cube"}},
                        "Making a solid of the mesh took too long (more than 60 s); reduce the mesh first.");
    }
    // Without it, the same calls go through.
    EXPECT_EQ(ok("repair_scan", {{"scan", "cube"}, {"operation", "fill_holes"}}),
              "cube: 1 hole filled, 1 triangles added.");
    ok("repair_scan", {{"scan", "points"}, {"operation", "outliers"}});
    EXPECT_EQ(ok("scan_to_body", {{"scan", "cube"}}), "Made Body1 from cube (a solid).");
}

TEST_F(ScanRepair, CapsAPlateBottomFlatRoundItsThroughHoles)
{
    import("plate.stl", drilledPlateOpenBelow());
    const std::string reply =
        ok("repair_scan", {{"scan", "plate"}, {"operation", "fill_holes"}, {"flat", true}});
    EXPECT_EQ(reply.rfind("plate: 1 hole filled, ", 0), 0u) << reply;
    EXPECT_TRUE(reply.ends_with("2 holes left open.")) << reply;
    EXPECT_EQ(open3dClosure(folder.path(), meshOf("Scan1")), "True True");
    EXPECT_EQ(ok("scan_to_body", {{"scan", "plate"}}), "Made Body1 from plate (a solid).");
}

TEST_F(ScanRepair, ChangesDensityAndMeshesClouds)
{
    import("sphere.stl", uvSphere({0, 0, 0}, 50.0, 100, 101));
    const std::string reply =
        ok("repair_scan", {{"scan", "sphere"}, {"operation", "decimate"}, {"triangles", 10000}});
    EXPECT_EQ(reply.rfind("sphere: 10000 triangles removed, ", 0), 0u) << reply;
    EXPECT_EQ(meshOf("Scan1").triangles.size(), 10000u);
    // A count beyond any integer is "keep everything".
    EXPECT_EQ(ok("repair_scan", {{"scan", "sphere"}, {"operation", "decimate"}, {"triangles", 1e300}}),
              "sphere: Nothing to change.");
    EXPECT_EQ(ok("repair_scan", {{"scan", "sphere"}, {"operation", "refine"}, {"size", 100}}),
              "sphere: Nothing to change.");

    const scan::Mesh cloud = sphereCloud(50000, 40.0);
    std::string lines;
    for (const scan::Point3f& p : cloud.vertices) {
        lines += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    }
    ok("import_scan", {{"path", folder.write("ball.xyz", lines)}});
    const std::string meshed = ok("repair_scan", {{"scan", "ball"}, {"operation", "mesh"}});
    const std::size_t triangles = meshOf("Scan2").triangles.size();
    EXPECT_EQ(meshed, "Meshed ball: 50000 points into " + std::to_string(triangles) + " triangles.");
    EXPECT_TRUE(scan::boundaryLoops(meshOf("Scan2")).empty());
    EXPECT_GT(signedVolume(meshOf("Scan2")), 0.0);
}

TEST_F(ScanRepair, UndoGivesBackTheMeshAndRegions)
{
    import("sphere.stl", uvSphere({0, 0, 0}, 20.0, 24, 12));
    ok("scan_regions", {{"scan", "sphere"}});
    ASSERT_FALSE(reportOf("Scan1")["regions"].is_null());
    doneAndUndoable("repair_scan", {{"scan", "sphere"}, {"operation", "smooth"}}, "Smoothed sphere.");
    EXPECT_TRUE(reportOf("Scan1")["regions"].is_null());
    const scan::Mesh before = meshOf("Scan1");
    doneAndUndoable("repair_scan", {{"scan", "sphere"}, {"operation", "flip_normals"}},
                    "Flipped sphere's triangles.");
    EXPECT_LT(signedVolume(meshOf("Scan1")), 0.0);
    doneAndUndoable("repair_scan", {{"scan", "sphere"}, {"operation", "fix_normals"}},
                    "Turned sphere's triangles to face out.");
    EXPECT_GT(signedVolume(meshOf("Scan1")), 0.0);
    ok("repair_scan", {{"scan", "sphere"}, {"operation", "flip_normals"}});
    ok("repair_scan", {{"scan", "sphere"}, {"operation", "flip_normals"}});
    EXPECT_EQ(meshOf("Scan1").triangles, before.triangles);
}

}  // namespace
}  // namespace cad::test
