// Flat patterns of bent parts and cut paths of flat faces: sizes, layers, bends, the bend table,
// the fixed face, face orientation on mirrored parts, and the messages for parts that don't lay flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "core/document/face_normal.h"
#include "core/sheetmetal/face_outline.h"
#include "core/sheetmetal/flat_pattern.h"
#include "tests/sheetmetal/sheet_shapes.h"

namespace cad::test {
namespace {

const double kPi = std::numbers::pi;
const double kLWidth = 46.0 + 26.0 + kPi / 2.0 * 2.88;  // 76.524

std::vector<const DrawingCurve*> onLayer(const CutDrawing& drawing, const std::string& layer)
{
    std::vector<const DrawingCurve*> found;
    for (const DrawingCurve& curve : drawing.curves) {
        if (curve.layer == layer) found.push_back(&curve);
    }
    return found;
}

/// A 40 x 20 x 2 plate on XY with a hole of diameter 6 at (10, 5).
TopoDS_Shape plateWithHole()
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(40, 20, 2).Shape();
    const TopoDS_Shape pin = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 5, -1), gp_Dir(0, 0, 1)), 3, 4).Shape();
    return BRepAlgoAPI_Cut(plate, pin).Shape();
}

/// The face of the shape whose outward normal is `normal`.
TopoDS_Face faceFacing(const TopoDS_Shape& shape, const gp_Dir& normal)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        const std::optional<gp_Dir> n = geometry::planarFaceNormal(face);
        if (n && n->IsEqual(normal, 1e-9)) return face;
    }
    return {};
}

TEST(FlatPattern, LPartLaysOutItsFlatsAndBendAtTheNeutralLength)
{
    for (const gp_Dir& fixed : {gp_Dir(-1, 0, 0), gp_Dir(0, -1, 0), gp_Dir(0, 1, 0)}) {
        SCOPED_TRACE(fixed.X() + 2 * fixed.Y());
        const TopoDS_Shape part = lPart();
        const TopoDS_Shape face = fixed.X() < 0 && fixed.Y() == 0 ? TopoDS_Shape() : faceFacing(part, fixed);
        const Result<geometry::FlatPattern> pattern = geometry::flatPattern(part, 0.44, std::nullopt, face, 0.01, {});
        ASSERT_TRUE(pattern.ok()) << pattern.error();
        EXPECT_NEAR(pattern->width, kLWidth, 1e-6);
        EXPECT_NEAR(pattern->height, 40.0, 1e-6);
        EXPECT_NEAR(pattern->thickness, 2.0, 1e-9);
        const auto outside = onLayer(*pattern, "CUT_OUTSIDE");
        ASSERT_EQ(outside.size(), 1u);
        EXPECT_EQ(outside[0]->kind, DrawingCurveKind::Polyline);
        EXPECT_TRUE(outside[0]->closed);
        EXPECT_EQ(outside[0]->points.size(), 4u);
        EXPECT_TRUE(onLayer(*pattern, "CUT_INSIDE").empty());
        const auto bendLines = onLayer(*pattern, "BEND");
        ASSERT_EQ(bendLines.size(), 1u);
        ASSERT_EQ(pattern->bends.size(), 1u);
        EXPECT_NEAR(pattern->bends[0].angle, 90.0, 1e-9);
        EXPECT_NEAR(pattern->bends[0].radius, 2.0, 1e-9);
        EXPECT_NEAR(pattern->bends[0].allowance, kPi / 2.0 * 2.88, 1e-9);
        // Across the strip, halfway: 46 + half the bend from the vertical leg's end.
        const gp_Pnt2d a = bendLines[0]->points[0];
        const gp_Pnt2d b = bendLines[0]->points[1];
        EXPECT_NEAR(a.Distance(b), 40.0, 1e-6);
        EXPECT_NEAR(a.X(), b.X(), 1e-9);
        const double across = std::min(a.X(), kLWidth - a.X());
        EXPECT_NEAR(across, 26.0 + kPi / 4.0 * 2.88, 1e-6);
    }
}

TEST(FlatPattern, MirroredPartLaysOutTheSame)
{
    // A mirror leaves the bend's cylinder in a left-handed frame: the unbend must turn the other way.
    for (const gp_Ax2& plane : {gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), gp_Ax2(gp_Pnt(0, 0, 7), gp_Dir(0, 0, 1))}) {
        gp_Trsf mirror;
        mirror.SetMirror(plane);
        const TopoDS_Shape part = BRepBuilderAPI_Transform(lPart(), mirror, true).Shape();
        const Result<geometry::FlatPattern> pattern = geometry::flatPattern(part, 0.44, std::nullopt, {}, 0.01, {});
        ASSERT_TRUE(pattern.ok()) << pattern.error();
        EXPECT_NEAR(pattern->width, kLWidth, 1e-6);
        EXPECT_NEAR(pattern->height, 40.0, 1e-6);
        const auto outside = onLayer(*pattern, "CUT_OUTSIDE");
        ASSERT_EQ(outside.size(), 1u);
        EXPECT_EQ(outside[0]->points.size(), 4u);
    }
}

TEST(FlatPattern, BendTableDeductionsAndAllowances)
{
    const struct {
        const char* text;
        BendTableKind kind;
        double allowance;
    } cases[] = {
        {"90, 2, 3.4", BendTableKind::Deduction, 2.0 * 4.0 - 3.4},
        {"# shop figures\n90, 5", BendTableKind::Allowance, 5.0},
        {"60, 2, 1; 120, 2, 3", BendTableKind::Allowance, 2.0},
        {"90, 3, 9", BendTableKind::Allowance, kPi / 2.0 * 2.88},  // another radius: the K-factor
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Result<std::vector<BendTableRow>> rows = readBendTable(c.text);
        ASSERT_TRUE(rows.ok()) << rows.error();
        const BendTable table{*rows, c.kind};
        const Result<geometry::FlatPattern> pattern = geometry::flatPattern(lPart(), 0.44, 2.0, {}, 0.01, table);
        ASSERT_TRUE(pattern.ok()) << pattern.error();
        EXPECT_NEAR(pattern->bends[0].allowance, c.allowance, 1e-9);
        EXPECT_NEAR(pattern->width, 72.0 + c.allowance, 1e-6);
    }
}

TEST(FlatPattern, PartsThatDoNotLayFlat)
{
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(10, 0, 2).Shape();
    const struct {
        TopoDS_Shape shape;
        double k;
        const char* message;
    } cases[] = {
        {TopoDS_Shape(), 0.44, "There's no body to lay flat."},
        {BRepPrimAPI_MakeSphere(10).Shape(), 0.44, "The body has no flat face to lay flat from."},
        {cone, 0.44, "The body isn't a sheet: there's no face across from its largest face."},
        {lPart(), 1.5, "The K-factor must be between 0 and 1."},
        {lPart(), std::numeric_limits<double>::quiet_NaN(), "The K-factor must be between 0 and 1."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result<geometry::FlatPattern> pattern = geometry::flatPattern(c.shape, c.k, std::nullopt, {}, 0.01, {});
        ASSERT_FALSE(pattern.ok());
        EXPECT_EQ(pattern.error(), c.message);
    }
    EXPECT_EQ(geometry::flatPattern(lPart(), 0.44, -2.0, {}, 0.01, {}).error(), "The sheet's thickness can't be negative.");
}

TEST(CutPaths, PlateWithHoleGivesOutlineAndCircle)
{
    const Result<CutDrawing> drawing = geometry::cutPaths(plateWithHole(), {}, 0.01);
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    EXPECT_NEAR(drawing->width, 40.0, 1e-9);
    EXPECT_NEAR(drawing->height, 20.0, 1e-9);
    EXPECT_NEAR(drawing->thickness, 2.0, 1e-9);
    const auto outside = onLayer(*drawing, "CUT_OUTSIDE");
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_TRUE(outside[0]->closed);
    const auto inside = onLayer(*drawing, "CUT_INSIDE");
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0]->kind, DrawingCurveKind::Circle);
    EXPECT_NEAR(inside[0]->radius, 3.0, 1e-9);

    EXPECT_EQ(geometry::cutPaths(BRepPrimAPI_MakeSphere(5).Shape(), {}, 0.01).error(),
              "The body has no flat face to lay it on.");
    EXPECT_EQ(geometry::cutPaths(TopoDS_Shape(), {}, 0.01).error(), "There's no body to lay flat.");
}

TEST(CutPaths, DrawingIsSeenFromOutsideTheFaceEvenOnMirroredParts)
{
    const TopoDS_Shape plate = plateWithHole();
    gp_Trsf mirror;
    mirror.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)));
    const TopoDS_Shape mirrored = BRepBuilderAPI_Transform(plate, mirror, true).Shape();
    const struct {
        TopoDS_Shape shape;
        gp_Dir face;
        gp_Pnt2d hole;
    } cases[] = {
        {plate, gp_Dir(0, 0, 1), gp_Pnt2d(10, 5)},      // from above: as drawn on XY
        {plate, gp_Dir(0, 0, -1), gp_Pnt2d(10, 15)},    // from below: y turned over
        {mirrored, gp_Dir(0, 0, 1), gp_Pnt2d(30, 5)},   // the mirror image from above
        {mirrored, gp_Dir(0, 0, -1), gp_Pnt2d(30, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face.Z() + 10 * (&c - cases));
        const TopoDS_Face face = faceFacing(c.shape, c.face);
        ASSERT_FALSE(face.IsNull());
        const Result<CutDrawing> drawing = geometry::cutPaths(c.shape, face, 0.01);
        ASSERT_TRUE(drawing.ok()) << drawing.error();
        const auto inside = onLayer(*drawing, "CUT_INSIDE");
        ASSERT_EQ(inside.size(), 1u);
        // Seen from outside the face, the frame keeps its hand: only x or y may run either way.
        const gp_Pnt2d hole = inside[0]->points[0];
        const bool asExpected = hole.Distance(c.hole) < 1e-6;
        const bool turnedHalf = hole.Distance(gp_Pnt2d(40 - c.hole.X(), 20 - c.hole.Y())) < 1e-6;
        EXPECT_TRUE(asExpected || turnedHalf) << hole.X() << ", " << hole.Y();
    }
}

}  // namespace
}  // namespace cad::test
