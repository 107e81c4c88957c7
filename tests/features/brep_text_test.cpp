// The one B-rep text reader: every shape file of the kernel's own sample data and every shape we
// write (meshed ones included) reads back; texts whose counts, nesting, powers or words exceed
// what they can hold are refused before the kernel reads them, quickly and without a large
// allocation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <gp_Trsf.hxx>

#include "core/features/brep_text.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// A drilled, moved box meshed for display, so the text holds locations, curves of every table,
/// triangulations and polygons on them.
TopoDS_Shape meshedPart()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(40, 30, 10).Shape();
    const TopoDS_Shape pin =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, -1), gp_Dir(0, 0, 1)), 4, 12).Shape();
    TopoDS_Shape part = BRepAlgoAPI_Cut(box, pin).Shape();
    gp_Trsf move;
    move.SetTranslation(gp_Vec(5, -3, 2));
    part = BRepBuilderAPI_Transform(part, move, false).Shape();
    BRepMesh_IncrementalMesh(part, 0.1);
    return part;
}

/// The text with the first line that starts with `prefix` replaced by `line`.
std::string replacedLine(std::string text, const std::string& prefix, const std::string& line)
{
    const std::size_t at = text.find("\n" + prefix);
    EXPECT_NE(at, std::string::npos) << prefix;
    const std::size_t end = text.find('\n', at + 1);
    return text.replace(at + 1, end - at - 1, line);
}

TEST(BrepText, TheKernelsSampleShapesAndOurOwnReadBack)
{
    const fs::path samples = "/usr/share/opencascade/data/occ";
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(samples)) {
        if (entry.path().extension() == ".brep") files.push_back(entry.path());
    }
    ASSERT_GE(files.size(), 30u) << "the occt-misc sample data is missing";
    for (const fs::path& file : files) {
        const std::string text = fileText(file);
        EXPECT_TRUE(brepTextFits(text)) << file;
        EXPECT_TRUE(readBrepText(text).ok()) << file;
    }
    for (const TopoDS_Shape& shape : {meshedPart(), BRepPrimAPI_MakeSphere(5).Shape()}) {
        const std::string text = writeBrepText(shape);
        ASSERT_TRUE(brepTextFits(text)) << text.substr(0, 400);
        const Result<TopoDS_Shape> read = readBrepText(text);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_NEAR(shapeSummary(*read).volume, shapeSummary(shape).volume, 1e-6);
        EXPECT_EQ(writeBrepText(*read).size(), text.size());
    }
}

TEST(BrepText, TextsThatClaimMoreThanTheyHoldAreRefusedBeforeTheKernelReadsThem)
{
    const std::string text = writeBrepText(meshedPart());
    ASSERT_NE(text.find("\nTriangulations "), std::string::npos);
    ASSERT_NE(text.find("\nPolygonOnTriangulations "), std::string::npos);
    const std::string huge = "2000000000";
    const std::string deepCurve = [] {
        std::string nested;
        for (int i = 0; i < 100; ++i) nested += "8 0 1\n";
        return nested + "1 0 0 0 1 0 0\n";
    }();
    const std::string beforeCurves = text.substr(0, text.find("\nCurves "));
    const std::string afterCurves = text.substr(text.find("\nPolygon3D "));
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no version line", text.substr(text.find("Locations"))},
        {"a huge table", replacedLine(text, "Surfaces ", "Surfaces " + huge)},
        {"a count past 64 bits", replacedLine(text, "TShapes ", "TShapes 99999999999999999999")},
        {"a huge B-spline", beforeCurves + "\nCurves 1\n7 0 0 3 " + huge + " 2\n" + afterCurves},
        {"a huge Bezier degree", beforeCurves + "\nCurves 1\n6 0 " + huge + "\n" + afterCurves},
        {"a huge B-spline surface",
         replacedLine(text, "Surfaces ", "Surfaces 1\n9 0 0 0 0 3 3 100000 100000 2 2")},
        {"a huge triangulation",
         replacedLine(text, "Triangulations ", "Triangulations 1\n" + huge + " 1 0 0 0")},
        {"curves nested past any real shape", beforeCurves + "\nCurves 1\n" + deepCurve + afterCurves},
        {"a huge location power",
         replacedLine(text, "Locations ", "Locations 2\n1\n1 0 0 1\n0 1 0 0\n0 0 1 0\n2 1 " + huge + " 0")},
        {"a location naming a later one", replacedLine(text, "Locations ", "Locations 1\n2 5 1 0")},
        {"a word longer than the kernel's buffers",
         replacedLine(text, "Curve2ds ", "Curve2ds " + std::string(300, '7'))},
        {"a text cut short", text.substr(0, text.size() / 2)},
        {"a text cut in its last lines", text.substr(0, text.size() - 40)},
        {"a text larger than the limit", std::string(kMaxBrepText + 1, ' ')},
    };
    for (const auto& c : cases) {
        const Result<TopoDS_Shape> read = readBrepText(c.text, "The part");
        ASSERT_FALSE(read.ok()) << c.what;
        EXPECT_EQ(read.error().rfind("The part couldn't be read", 0), 0u) << c.what << ": " << read.error();
        if (!std::string(c.what).starts_with("a text cut") && c.text.size() <= kMaxBrepText) {
            EXPECT_FALSE(brepTextFits(c.text)) << c.what << ": refused before the kernel reads it";
        }
    }
}

}  // namespace
}  // namespace cad::geometry
