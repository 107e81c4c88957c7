// Scan file writers: the exact bytes of each format, the refusals that touch no file, a failed
// write that keeps the old file, and numbers that ignore the process locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/scan/mesh_readers.h"
#include "core/scan/mesh_writer.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/comma_locale.h"
#include "tests/support/test_pictures.h"

namespace cad::scan {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Mesh oneTriangle()
{
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    mesh.triangles = {{0, 1, 2}};
    return mesh;
}

Mesh cloudOf(std::vector<Point3f> points, std::vector<Point3f> normals = {})
{
    Mesh mesh;
    mesh.vertices = std::move(points);
    mesh.normals = std::move(normals);
    return mesh;
}

TEST(ScanWriters, OneTriangleAsBinaryStl)
{
    const test::ScratchFolder folder;
    const fs::path file = folder.path() / "one.STL";
    const Result<bool> written = writeMeshFile(oneTriangle(), file);
    ASSERT_TRUE(written.ok()) << written.error();
    const std::string bytes = contentsOf(file);
    ASSERT_EQ(bytes.size(), 134u);
    EXPECT_EQ(bytes.substr(0, 80), "KestravaCAD scan" + std::string(64, '\0'));
    EXPECT_EQ(bytes.substr(84, 12), test::rawBytes(std::array<float, 3>{0, 0, 1}));

    const Result<Mesh> back = readMeshFile(file);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->vertices, oneTriangle().vertices);
    EXPECT_EQ(back->triangles, oneTriangle().triangles);

    // admesh 0.98 takes fewer than 128 bytes after the header for an empty file, so open3d
    // checks this one; admesh reads the larger files of OutsideScanFiles.
    const test::ToolRun open3d = test::runPython(folder.path(), R"(
import sys
import numpy as np
import open3d as o3d
mesh = o3d.io.read_triangle_mesh(sys.argv[1])
print("TRIANGLES", len(mesh.triangles), np.asarray(mesh.vertices).ravel().tolist())
)",
                                                 {file.string()});
    EXPECT_NE(open3d.output.find("TRIANGLES 1 [0.0, 0.0, 0.0, 2.0, 0.0, 0.0, 0.0, 2.0, 0.0]"),
              std::string::npos)
        << open3d.output;
}

TEST(ScanWriters, TextFormatsWriteSevenDigitsAndOneBasedCorners)
{
    const test::ScratchFolder folder;
    ASSERT_TRUE(writeMeshFile(cloudOf({{0.1f, 3.14159265f, -2.0f}, {1e-9f, 123456789.0f, 0}}),
                              folder.path() / "p.xyz")
                    .ok());
    EXPECT_EQ(contentsOf(folder.path() / "p.xyz"), "0.1 3.141593 -2\n1e-09 1.234568e+08 0\n");

    ASSERT_TRUE(writeMeshFile(oneTriangle(), folder.path() / "t.OBJ").ok());
    EXPECT_EQ(contentsOf(folder.path() / "t.OBJ"), "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n");
    ASSERT_TRUE(writeMeshFile(cloudOf({{1, 2, 3}}), folder.path() / "c.obj").ok());
    EXPECT_EQ(contentsOf(folder.path() / "c.obj"), "v 1 2 3\n");
    // XYZ never holds triangles.
    ASSERT_TRUE(writeMeshFile(oneTriangle(), folder.path() / "t.xyz").ok());
    EXPECT_EQ(contentsOf(folder.path() / "t.xyz"), "0 0 0\n2 0 0\n0 2 0\n");
}

TEST(ScanWriters, PlyDeclaresWhatItHolds)
{
    const test::ScratchFolder folder;
    ASSERT_TRUE(writeMeshFile(oneTriangle(), folder.path() / "t.PLY").ok());
    const std::string header =
        "ply\nformat binary_little_endian 1.0\ncomment KestravaCAD scan\nelement vertex 3\n"
        "property float x\nproperty float y\nproperty float z\n";
    EXPECT_EQ(contentsOf(folder.path() / "t.PLY"),
              header + "element face 1\nproperty list uchar int vertex_indices\nend_header\n" +
                  test::rawBytes(std::array<float, 9>{0, 0, 0, 2, 0, 0, 0, 2, 0}) + '\3' +
                  test::rawBytes(std::array<std::uint32_t, 3>{0, 1, 2}));

    // A cloud with a normal per point stores 24 bytes a point; a mesh whose normals don't match
    // its points declares none.
    const Mesh cloud = cloudOf({{1, 2, 3}, {4, 5, 6}}, {{0, 0, 1}, {0, 1, 0}});
    ASSERT_TRUE(writeMeshFile(cloud, folder.path() / "c.ply").ok());
    const std::string withNormals = contentsOf(folder.path() / "c.ply");
    const std::string cloudHeader =
        "ply\nformat binary_little_endian 1.0\ncomment KestravaCAD scan\nelement vertex 2\n"
        "property float x\nproperty float y\nproperty float z\n"
        "property float nx\nproperty float ny\nproperty float nz\nend_header\n";
    EXPECT_EQ(withNormals.substr(0, cloudHeader.size()), cloudHeader);
    EXPECT_EQ(withNormals.size(), cloudHeader.size() + 48);
    const Result<Mesh> back = readMeshFile(folder.path() / "c.ply");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->vertices, cloud.vertices);
    EXPECT_EQ(back->normals, cloud.normals);

    Mesh mismatched = oneTriangle();
    mismatched.normals = {{0, 0, 1}};
    ASSERT_TRUE(writeMeshFile(mismatched, folder.path() / "m.ply").ok());
    EXPECT_EQ(contentsOf(folder.path() / "m.ply").find("nx"), std::string::npos);
}

TEST(ScanWriters, RefusalsTouchNoFile)
{
    const test::ScratchFolder folder;
    EXPECT_EQ(writeMeshFile(cloudOf({{1, 2, 3}}), folder.path() / "c.stl").error(),
              "A point cloud has no triangles to write as STL.");
    for (const char* name : {"m.txt", "m.asc", "m", "m.step", ".ply"}) {
        EXPECT_EQ(writeMeshFile(oneTriangle(), folder.path() / name).error(),
                  "Scans are saved as STL, PLY, OBJ or XYZ.")
            << name;
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
    EXPECT_EQ(writeMeshFile(oneTriangle(), folder.path() / "missing" / "x.stl").error(),
              "Couldn't write x.stl.");
}

TEST(ScanWriters, AFailedWriteKeepsTheOldFile)
{
    const test::ScratchFolder folder;
    const std::string old = folder.write("keep.stl", "the old bytes");
    // A folder where the temporary file would go makes the write fail (as root, too).
    fs::create_directory(old + ".saving");
    EXPECT_EQ(writeMeshFile(oneTriangle(), old).error(), "Couldn't write keep.stl.");
    EXPECT_EQ(contentsOf(old), "the old bytes");
}

TEST(ScanWriters, NumbersIgnoreACommaDecimalLocale)
{
    const test::CommaDecimalLocale locale("mesh_writer_test");
    if (!test::CommaDecimalLocale::inForce())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup.sh makes it)";
    const test::ScratchFolder folder;
    ASSERT_TRUE(writeMeshFile(cloudOf({{0.1f, 3.14159265f, -2.0f}}), folder.path() / "p.xyz").ok());
    EXPECT_EQ(contentsOf(folder.path() / "p.xyz"), "0.1 3.141593 -2\n");
    const Result<Mesh> back = readMeshData("0.5 1.25 -2.5\n", ".xyz");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->vertices, (std::vector<Point3f>{{0.5f, 1.25f, -2.5f}}));
}

}  // namespace
}  // namespace cad::scan
