// Files no one on the project wrote, read by our readers (Debian's occt-misc STL samples, PLY
// written by python3-open3d), and what our writers write, read by outside readers (open3d,
// admesh).
#include <gtest/gtest.h>

#include <filesystem>

#include "core/scan/mesh_readers.h"
#include "core/scan/mesh_writer.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::scan {
namespace {

namespace fs = std::filesystem;

// The number printed after `label` in `output`, or -1.
long numberAfter(const std::string& output, const std::string& label)
{
    const std::size_t at = output.find(label);
    if (at == std::string::npos) return -1;
    std::size_t i = at + label.size();
    while (i < output.size() && (output[i] == ' ' || output[i] == ':')) ++i;
    return std::strtol(output.c_str() + i, nullptr, 10);
}

TEST(OutsideScanFiles, OcctSamplesReadAndWeldByTheRule)
{
    struct Sample {
        const char* name;
        std::size_t triangles;
        std::size_t vertices;
    };
    // bearing.stl is ASCII with 24,696 facets, 16 of which collapse in welding; head.stl is binary.
    for (const Sample& sample : {Sample{"bearing.stl", 24680, 12405}, Sample{"head.stl", 117694, 64215},
                                 Sample{"motor.stl", 13502, 6632}}) {
        const Result<Mesh> mesh = readMeshFile(test::kOcctStlFolder / sample.name);
        ASSERT_TRUE(mesh.ok()) << sample.name << ": " << mesh.error()
                               << " (occt-misc is installed by scripts/setup.sh)";
        EXPECT_EQ(mesh->triangles.size(), sample.triangles) << sample.name;
        EXPECT_EQ(mesh->vertices.size(), sample.vertices) << sample.name;
        EXPECT_EQ(mesh->normals.size(), sample.vertices) << sample.name;
    }
}

TEST(OutsideScanFiles, PlyFromOpen3dReadsLikeTheStl)
{
    const test::ScratchFolder folder;
    const std::string ascii = (folder.path() / "ascii.ply").string();
    const std::string binary = (folder.path() / "binary.ply").string();
    const test::ToolRun run = test::runPython(folder.path(), R"(
import sys
import numpy as np
import open3d as o3d
mesh = o3d.geometry.TriangleMesh()
mesh.vertices = o3d.utility.Vector3dVector(np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]], dtype=float))
mesh.triangles = o3d.utility.Vector3iVector(np.array([[0, 1, 2], [1, 3, 2]], dtype=np.int32))
ok = o3d.io.write_triangle_mesh(sys.argv[1], mesh, write_ascii=True)
ok = o3d.io.write_triangle_mesh(sys.argv[2], mesh, write_ascii=False) and ok
print("WRITTEN" if ok else "FAILED")
)",
                                              {ascii, binary});
    ASSERT_NE(run.output.find("WRITTEN"), std::string::npos)
        << run.output << " (python3-open3d is installed by scripts/setup.sh)";

    const Result<Mesh> stl = readStl(test::binaryStl(test::twoFacets()));
    ASSERT_TRUE(stl.ok());
    for (const std::string& file : {ascii, binary}) {
        const Result<Mesh> ply = readMeshFile(file);
        ASSERT_TRUE(ply.ok()) << file << ": " << ply.error();
        EXPECT_EQ(ply->vertices, stl->vertices) << file;
        EXPECT_EQ(ply->triangles, stl->triangles) << file;
        EXPECT_EQ(ply->normals, stl->normals) << file;
    }
}

TEST(OutsideScanFiles, WrittenFilesReadInOpen3dAndAdmesh)
{
    const Result<Mesh> bearing = readMeshFile(test::kOcctStlFolder / "bearing.stl");
    ASSERT_TRUE(bearing.ok()) << bearing.error();
    const test::ScratchFolder folder;
    std::vector<std::string> files;
    for (const char* name : {"bearing.ply", "bearing.obj", "bearing.stl"}) {
        files.push_back((folder.path() / name).string());
        const Result<bool> written = writeMeshFile(*bearing, files.back());
        ASSERT_TRUE(written.ok()) << name << ": " << written.error();
    }
    const test::ToolRun run = test::runPython(folder.path(), R"(
import sys
import open3d as o3d
for path in sys.argv[1:]:
    mesh = o3d.io.read_triangle_mesh(path)
    print("TRIANGLES", path.rsplit(".", 1)[1], len(mesh.triangles))
)",
                                              files);
    for (const char* format : {"ply", "obj", "stl"}) {
        EXPECT_EQ(numberAfter(run.output, std::string("TRIANGLES ") + format), 24680) << format << "\n"
                                                                                      << run.output;
    }
    const test::ToolRun admesh = test::runTool("admesh " + files.back());
    EXPECT_EQ(numberAfter(admesh.output, "Number of facets"), 24680) << admesh.output;
}

}  // namespace
}  // namespace cad::scan
