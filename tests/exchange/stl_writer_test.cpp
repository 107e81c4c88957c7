// Writing STL: units checked by numpy-stl, a closed mesh checked by admesh, ASCII and binary, the
// bytes of the kernel's own STL writer for the same meshes, numbers that ignore the locale, the
// smallest deflection, and the refusals.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <StlAPI_Writer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Quaternion.hxx>

#include "core/exchange/stl_records.h"
#include "core/exchange/stl_writer.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

/// A 254 x 25.4 x 12.7 mm box and a cylinder of radius 5 mm, 20 mm high, standing beside it.
std::vector<ExchangeBody> boxAndCylinder()
{
    return {{"Box", BRepPrimAPI_MakeBox(254.0, 25.4, 12.7).Shape(), {}, {}},
            {"Pin",
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(300, 0, 0), gp_Dir(0, 0, 1)), 5.0, 20.0).Shape(),
             {},
             {}}};
}

/// numpy-stl's reading of a file: its triangle count and the bounds of its points.
std::vector<double> numpyBounds(const std::string& path)
{
    const ProgramRun run = runPython(
        "import sys\nfrom stl import mesh\nm = mesh.Mesh.from_file(sys.argv[1])\n"
        "print(len(m.vectors), *m.min_, *m.max_)",
        {path});
    EXPECT_EQ(run.status, 0);
    std::istringstream in(run.output);
    std::vector<double> numbers;
    for (double value = 0.0; in >> value;) numbers.push_back(value);
    return numbers;
}

TEST(StlWrite, InchesAreMillimetresOver25Point4)
{
    const ScratchFolder folder;
    const std::string mm = (folder.path() / "mm.stl").string();
    const std::string inches = (folder.path() / "in.stl").string();
    ASSERT_TRUE(writeStlFile(boxAndCylinder(), mm, {}).ok());
    StlExportOptions options;
    options.unit = units::Length::Inches;
    ASSERT_TRUE(writeStlFile(boxAndCylinder(), inches, options).ok());

    const std::vector<double> a = numpyBounds(mm);
    const std::vector<double> b = numpyBounds(inches);
    ASSERT_EQ(a.size(), 7u);
    ASSERT_EQ(b.size(), 7u);
    EXPECT_GT(a[0], 12.0);
    EXPECT_EQ(a[0], b[0]);  // the same mesh, scaled
    const double expected[] = {0.0, -5.0, 0.0, 305.0, 25.4, 20.0};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(a[i + 1], expected[i], 0.01) << i;  // the cylinder's sides lie within the deflection
        EXPECT_NEAR(b[i + 1], a[i + 1] / 25.4, 1e-5) << i;
    }
}

TEST(StlWrite, AdmeshFindsNoDisconnectedFacets)
{
    const ScratchFolder folder;
    const std::string path = (folder.path() / "model.stl").string();
    StlExportOptions options;
    options.unit = units::Length::Inches;
    ASSERT_TRUE(writeStlFile(boxAndCylinder(), path, options).ok());
    const ProgramRun admesh = runProgram({"admesh", path});
    ASSERT_EQ(admesh.status, 0) << admesh.output;
    const std::size_t line = admesh.output.find("Total disconnected facets");
    ASSERT_NE(line, std::string::npos) << admesh.output;
    std::istringstream rest(admesh.output.substr(admesh.output.find(':', line) + 1));
    int original = -1;
    rest >> original;
    EXPECT_EQ(original, 0);
}

TEST(StlWrite, AsciiOrBinary)
{
    const ScratchFolder folder;
    const std::string path = (folder.path() / "a.stl").string();
    StlExportOptions options;
    options.binary = false;
    ASSERT_TRUE(writeStlFile(boxAndCylinder(), path, options).ok());
    EXPECT_EQ(fileBytes(path).rfind("solid", 0), 0u);
    options.binary = true;
    ASSERT_TRUE(writeStlFile(boxAndCylinder(), path, options).ok());
    const std::string binary = fileBytes(path);
    ASSERT_GT(binary.size(), 84u);
    std::uint32_t count = 0;
    std::memcpy(&count, binary.data() + 80, 4);
    EXPECT_EQ(binary.size(), 84u + 50u * count);
}

/// Shapes whose meshes test the placing and turning of faces: plain, a cut with reversed faces, a
/// moved and turned copy (faces with a location), a reversed whole and a sphere (facets without
/// area at its poles).
std::vector<std::pair<const char*, TopoDS_Shape>> meshedShapes()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(20.0, 10.0, 5.0).Shape();
    const TopoDS_Shape drilled =
        BRepAlgoAPI_Cut(
            box, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 5, -1), gp_Dir(0, 0, 1)), 2.0, 7.0).Shape())
            .Shape();
    gp_Trsf placement;
    placement.SetRotation(gp_Quaternion(gp_Vec(1, 1, 0).Normalized().XYZ(), 0.7));
    placement.SetTranslationPart(gp_Vec(-3.5, 100.25, 7.0));
    BRep_Builder builder;
    TopoDS_Compound both;
    builder.MakeCompound(both);
    builder.Add(both, drilled);
    builder.Add(both, drilled.Moved(TopLoc_Location(placement)));
    std::vector<std::pair<const char*, TopoDS_Shape>> shapes = {
        {"box", box},
        {"drilled box", drilled},
        {"drilled box and a moved copy", both},
        {"reversed box", box.Reversed()},
        {"sphere", BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4.0).Shape()},
    };
    for (auto& shape : shapes) BRepMesh_IncrementalMesh(shape.second, 0.05, Standard_False, 0.35);
    return shapes;
}

// The kernel's own STL writer is the oracle: the files this program wrote with it before are
// the files it writes now, byte for byte, in both encodings.
TEST(StlWrite, BytesAreTheKernelWritersForTheSameMesh)
{
    const ScratchFolder folder;
    const std::string kernelFile = (folder.path() / "kernel.stl").string();
    for (const auto& [name, shape] : meshedShapes()) {
        for (const bool binary : {true, false}) {
            SCOPED_TRACE(std::string(name) + (binary ? ", binary" : ", ASCII"));
            StlAPI_Writer writer;
            writer.ASCIIMode() = !binary;
            ASSERT_TRUE(writer.Write(shape, kernelFile.c_str()));
            const std::string ours = meshedShapeStlBytes(shape, binary);
            ASSERT_FALSE(ours.empty());
            EXPECT_TRUE(ours == fileBytes(kernelFile))
                << "sizes " << ours.size() << " and " << fileBytes(kernelFile).size();
        }
    }
    EXPECT_TRUE(meshedShapeStlBytes(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), true).empty());
}

// Numbers as C's "% 12e" writes them in the C locale, under a locale with a decimal comma too.
TEST(StlWrite, AsciiNumbersIgnoreTheLocale)
{
    const StlFacet facet{{0.0, -0.0, 1.0},
                         {{{1.5, -2.25e-300, 123456789.0}, {1e100, -1e-5, 0.1}, {-7.0, 3.0, 9.999999e-1}}}};
    const std::string expected =
        "solid name\n"
        " facet normal  0.000000e+00 -0.000000e+00  1.000000e+00\n"
        "   outer loop\n"
        "     vertex  1.500000e+00 -2.250000e-300  1.234568e+08\n"
        "     vertex  1.000000e+100 -1.000000e-05  1.000000e-01\n"
        "     vertex -7.000000e+00  3.000000e+00  9.999999e-01\n"
        "   endloop\n"
        " endfacet\n"
        "endsolid\n";
    const auto one = [&](std::size_t) { return facet; };
    EXPECT_EQ(stlFileBytes(1, one, {false, "name"}), expected);
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
        EXPECT_EQ(stlFileBytes(1, one, {false, "name"}), expected);
    }
    std::setlocale(LC_ALL, before.c_str());
}

TEST(StlWrite, FeetMeshWithTheSmallestDeflection)
{
    // 0.01 mm and 0.001 mm are both below 0.0001 ft: the same mesh.
    const ScratchFolder folder;
    StlExportOptions options;
    options.unit = units::Length::Feet;
    const std::string coarse = (folder.path() / "coarse.stl").string();
    const std::string fine = (folder.path() / "fine.stl").string();
    ASSERT_TRUE(writeStlFile(boxAndCylinder(), coarse, options).ok());
    options.deflection = 0.001;
    ASSERT_TRUE(writeStlFile(boxAndCylinder(), fine, options).ok());
    EXPECT_EQ(fileBytes(coarse).size(), fileBytes(fine).size());
    options.unit = units::Length::Millimeters;
    ASSERT_TRUE(writeStlFile(boxAndCylinder(), fine, options).ok());
    EXPECT_GT(fileBytes(fine).size(), fileBytes(coarse).size());
}

TEST(StlWrite, Refusals)
{
    const ScratchFolder folder;
    const std::string path = folder.write("old.stl", "old bytes");
    EXPECT_EQ(writeStlFile({}, path, {}).error(), "Nothing to export.");
    std::filesystem::create_directory(path + ".saving");
    const Result<bool> blocked = writeStlFile(boxAndCylinder(), path, {});
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "Couldn't write " + path + ".");
    EXPECT_EQ(fileBytes(path), "old bytes");
    const Result<bool> late = writeStlFile(boxAndCylinder(), path, {}, std::chrono::nanoseconds(0));
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error(), "Meshing the shapes took too long (more than 0 s); give a larger deflection.");
}

}  // namespace
}  // namespace cad::test
