// Reading STL models: the one-pass count against the kernel's reader on Debian's sample files and
// on hand-made files, and readStlFile's bodies, units, cap and refusals.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>

#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>

#include "core/exchange/stl_reader.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/plain_number.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

int kernelTriangles(const std::string& path)
{
    const Handle(Poly_Triangulation) mesh = RWStl::ReadFile(path.c_str(), M_PI / 2.0);
    return mesh.IsNull() ? 0 : mesh->NbTriangles();
}

TEST(StlCount, AgreesWithTheKernelReaderOnTheSampleFiles)
{
    for (const char* file : {"TR12J_OCC.stl", "TR12J_OCC64K.stl", "bearing.stl", "head.stl", "motor.stl",
                             "propeller.stl", "sh1.stl", "sh2.stl", "shape.stl", "video_part.stl"}) {
        SCOPED_TRACE(file);
        const std::string path = kSampleData + "/stl/" + file;
        const StlTriangleCount count = countStlTriangles(path);
        EXPECT_TRUE(count.readable);
        EXPECT_EQ(count.triangles, kernelTriangles(path));
    }
}

TEST(StlCount, AgreesWithTheKernelReaderOnHandMadeFiles)
{
    const ScratchFolder folder;
    std::vector<MeshTriangle> cube = cubeTriangles(10.0);
    std::vector<MeshTriangle> withDegenerate = cube;
    withDegenerate.push_back({gp_Pnt(1, 2, 3), gp_Pnt(1, 2, 3), gp_Pnt(4, 5, 6)});
    withDegenerate.push_back({gp_Pnt(1, 2, 3), gp_Pnt(4, 5, 6), gp_Pnt(1 + 1e-12, 2, 3)});  // equal as floats
    const double nan = std::numeric_limits<double>::quiet_NaN();
    withDegenerate.push_back({gp_Pnt(nan, 0, 0), gp_Pnt(nan, 0, 0), gp_Pnt(4, 5, 6)});  // never equal
    std::string twoParts = binaryStl(cube) + "\n  " + binaryStl(withDegenerate);
    std::string asciiParts = asciiStl(cube) + asciiStl(withDegenerate);
    std::string badVertex = asciiStl(cube);
    badVertex.replace(badVertex.find("vertex", 200), 6, "vertex x");
    badVertex.replace(badVertex.find(" 10 ", badVertex.find("vertex x")), 4, " 1a ");
    std::string missingEnd = asciiStl(cube);
    missingEnd.resize(missingEnd.rfind("endsolid"));
    std::string crLines = asciiStl(withDegenerate);
    for (std::size_t at = crLines.find('\n'); at != std::string::npos; at = crLines.find('\n', at + 2)) {
        crLines.insert(at, "\r");
    }
    const std::pair<const char*, std::string> files[] = {
        {"binary cube", binaryStl(cube)},
        {"binary with degenerate records", binaryStl(withDegenerate)},
        {"ascii with degenerate records", asciiStl(withDegenerate)},
        {"binary in two parts", twoParts},
        {"ascii in two parts", asciiParts},
        {"ascii with an unreadable vertex", badVertex},
        {"ascii without endsolid", missingEnd},
        {"ascii with carriage returns", crLines},
        {"binary with trailing bytes", binaryStl(cube) + "xyz"},
        {"empty", ""},
        {"words", "hello, world\n"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = folder.write("file.stl", bytes);
        const StlTriangleCount count = countStlTriangles(path);
        EXPECT_TRUE(count.readable);
        EXPECT_EQ(count.triangles, kernelTriangles(path));
    }
}

TEST(StlCount, RefusesPartsThatDeclareMoreRecordsThanTheyHold)
{
    const ScratchFolder folder;
    // 5 declared of 12 held: what follows the fifth record is read as a second part whose count
    // comes from a coordinate (10.0f: 1092616192 records).
    for (const std::int64_t declared : {5LL, 13LL, 81LL, 500000000LL}) {
        const StlTriangleCount count =
            countStlTriangles(folder.write("lying.stl", binaryStl(cubeTriangles(10.0), declared)));
        EXPECT_FALSE(count.readable) << declared;
    }
    EXPECT_FALSE(countStlTriangles(folder.path().string()).readable);
    EXPECT_FALSE(countStlTriangles((folder.path() / "missing.stl").string()).readable);
}

class StlRead : public ::testing::Test {
protected:
    Result<std::vector<ExchangeBody>> read(const std::string& path,
                                           units::Length unit = units::Length::Millimeters,
                                           std::int64_t cap = kMaxImportTriangles)
    {
        return readStlFile(path, unit, cap);
    }
    ShapeSummary bodyOf(const Result<std::vector<ExchangeBody>>& bodies)
    {
        EXPECT_TRUE(bodies.ok()) << bodies.error();
        if (!bodies.ok()) return {};
        EXPECT_EQ(bodies->size(), 1u);
        EXPECT_TRUE(bodies->front().colour.empty());
        return summarize(bodies->front().shape);
    }

    ScratchFolder folder;
};

TEST_F(StlRead, NumpyStlCubesBinaryAndAsciiInEveryUnit)
{
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const std::string path = (folder.path() / "Cube.STL").string();
        ASSERT_TRUE(writeCubeWithNumpyStl(path, binary));
        const Result<std::vector<ExchangeBody>> mm = read(path);
        const ShapeSummary cube = bodyOf(mm);
        EXPECT_EQ(mm->front().name, "Cube");
        EXPECT_EQ(cube.solids, 1);
        EXPECT_EQ(cube.faces, 6);
        EXPECT_NEAR(cube.volume, 1000.0, 1e-9);
        EXPECT_NEAR(bodyOf(read(path, units::Length::Inches)).volume, 16387064.0, 1e-3);
        EXPECT_NEAR(bodyOf(read(path, units::Length::Centimeters)).volume, 1e6, 1e-3);
    }
}

TEST_F(StlRead, InwardAndOpenMeshes)
{
    const ShapeSummary inward = bodyOf(read(folder.write("in.stl", binaryStl(cubeTriangles(10.0, true)))));
    EXPECT_EQ(inward.solids, 1);
    EXPECT_NEAR(inward.volume, 1000.0, 1e-9);

    std::vector<MeshTriangle> open = cubeTriangles(10.0);
    open.pop_back();
    const ShapeSummary shell = bodyOf(read(folder.write("open.stl", binaryStl(open))));
    EXPECT_EQ(shell.solids, 0);
    EXPECT_EQ(shell.shells, 1);
    EXPECT_EQ(shell.faces, 6);
}

TEST_F(StlRead, SampleShapeHasTheVolumeNumpyStlFinds)
{
    const std::string path = kSampleData + "/stl/shape.stl";
    const ProgramRun numpy = runPython(
        "import sys\nfrom stl import "
        "mesh\nprint(repr(mesh.Mesh.from_file(sys.argv[1]).get_mass_properties()[0]))",
        {path});
    ASSERT_EQ(numpy.status, 0);
    const double expected = cad::test::plainNumber(numpy.output);
    EXPECT_NEAR(expected, 328752.589, 1e-3);
    const Result<std::vector<ExchangeBody>> shape = read(path);
    EXPECT_EQ(shape->front().name, "shape");
    EXPECT_NEAR(bodyOf(shape).volume, expected, 1e-6 * expected);
}

TEST_F(StlRead, TheCapIsCheckedBeforeAnythingIsBuilt)
{
    const std::string path = folder.write("cube.stl", binaryStl(cubeTriangles(10.0)));
    EXPECT_EQ(bodyOf(read(path, units::Length::Millimeters, 12)).solids, 1);
    const Result<std::vector<ExchangeBody>> refused = read(path, units::Length::Millimeters, 11);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              path + " has 12 triangles; up to 11 can be made into a solid. Reduce the mesh first.");
}

TEST_F(StlRead, Refusals)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string fifo = (folder.path() / "pipe.stl").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sliver =
        folder.write("sliver.stl", binaryStl({{gp_Pnt(0, 0, 0), gp_Pnt(1e-10, 0, 0), gp_Pnt(0, 1, 0)}}));
    const std::string notANumber =
        folder.write("nan.stl", binaryStl({{gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(nan, 1, 0)}}));
    const std::string lying = folder.write("lying.stl", binaryStl(cubeTriangles(1.0), 500000000));
    const std::string words = folder.write("words.stl", "solid x\nnothing here\n");
    const std::pair<std::string, std::string> cases[] = {
        {(folder.path() / "missing.stl").string(),
         "No file at " + (folder.path() / "missing.stl").string() + "."},
        {folder.path().string() + "/", "No file at " + folder.path().string() + "/."},
        {fifo, "No file at " + fifo + "."},
        {sliver, sliver + ": There are no usable triangles."},
        {notANumber, notANumber + ": There are no usable triangles."},
        {lying, "Couldn't read " + lying + " as STL."},
        {words, "Couldn't read " + words + " as STL."},
    };
    for (const auto& [path, message] : cases) {
        const Result<std::vector<ExchangeBody>> refused = read(path);
        ASSERT_FALSE(refused.ok()) << path;
        EXPECT_EQ(refused.error(), message);
    }
}

TEST_F(StlRead, FailsPastTheTimeLimit)
{
    const std::string path = kSampleData + "/stl/sh1.stl";
    const Result<std::vector<ExchangeBody>> late =
        readStlFile(path, units::Length::Millimeters, kMaxImportTriangles, std::chrono::nanoseconds(0));
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error(), path + " took too long to read (more than 0 s).");
}

}  // namespace
}  // namespace cad::test
