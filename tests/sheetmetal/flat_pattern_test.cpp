// Flat patterns of bent parts and cut paths of flat faces: sizes, layers, bends, the bend table,
// the fixed face, face orientation on mirrored parts, and the messages for parts that don't lay flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include "core/document/face_normal.h"
#include "core/sheetmetal/face_outline.h"
#include "core/sheetmetal/flat_pattern.h"
#include "core/sheetmetal/unfold.h"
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
    const TopoDS_Shape pin =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 5, -1), gp_Dir(0, 0, 1)), 3, 4).Shape();
    return BRepAlgoAPI_Cut(plate, pin).Shape();
}

/// The largest face of the shape whose outward normal is `normal`.
TopoDS_Face faceFacing(const TopoDS_Shape& shape, const gp_Dir& normal)
{
    TopoDS_Face found;
    double largest = 0.0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        const std::optional<gp_Dir> n = geometry::planarFaceNormal(face);
        if (!n || !n->IsEqual(normal, 1e-9)) continue;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props);
        if (props.Mass() > largest) {
            largest = props.Mass();
            found = face;
        }
    }
    return found;
}

TEST(FlatPattern, LPartLaysOutItsFlatsAndBendAtTheNeutralLength)
{
    for (const gp_Dir& fixed : {gp_Dir(-1, 0, 0), gp_Dir(0, -1, 0), gp_Dir(0, 1, 0)}) {
        SCOPED_TRACE(fixed.X() + 2 * fixed.Y());
        const TopoDS_Shape part = lPart();
        const TopoDS_Shape face = fixed.X() < 0 && fixed.Y() == 0 ? TopoDS_Shape() : faceFacing(part, fixed);
        const Result<geometry::FlatPattern> pattern =
            geometry::flatPattern(part, 0.44, std::nullopt, face, 0.01, {});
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
    for (const gp_Ax2& plane :
         {gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), gp_Ax2(gp_Pnt(0, 0, 7), gp_Dir(0, 0, 1))}) {
        gp_Trsf mirror;
        mirror.SetMirror(plane);
        const TopoDS_Shape part = BRepBuilderAPI_Transform(lPart(), mirror, true).Shape();
        const Result<geometry::FlatPattern> pattern =
            geometry::flatPattern(part, 0.44, std::nullopt, {}, 0.01, {});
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
        const Result<geometry::FlatPattern> pattern =
            geometry::flatPattern(lPart(), 0.44, 2.0, {}, 0.01, table);
        ASSERT_TRUE(pattern.ok()) << pattern.error();
        EXPECT_NEAR(pattern->bends[0].allowance, c.allowance, 1e-9);
        EXPECT_NEAR(pattern->width, 72.0 + c.allowance, 1e-6);
    }
}

/// The hand-worked flat of a hopper corner laid from one leg's face: the bend's cone on that
/// side has radius `radius0` at the bottom, the neutral layer lies `offset` mm further out.
struct FannedCorner {
    double radius0;
    double offset;
};

/// Distance between the legs' far corners at the slant `slant` (from the cone's apex) once flat:
/// one leg is turned by the fan's angle about the neutral apex.
double farCornerDistance(double slant, double shift, double leg, double fan)
{
    const double r = slant + shift;
    const gp_Pnt2d a(r, -leg);
    const gp_Pnt2d b(r * std::cos(fan) - leg * std::sin(fan), r * std::sin(fan) + leg * std::cos(fan));
    return a.Distance(b);
}

bool hasLineEndsAt(const CutDrawing& drawing, double distance)
{
    std::vector<gp_Pnt2d> ends;
    for (const DrawingCurve* line : onLayer(drawing, "CUT_OUTSIDE")) {
        if (line->kind == DrawingCurveKind::Line)
            ends.insert(ends.end(), line->points.begin(), line->points.end());
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            if (std::abs(ends[i].Distance(ends[j]) - distance) < 1e-6) return true;
        }
    }
    return false;
}

TEST(FlatPattern, ConicalBendOpensAsAFanAboutTheNeutralApex)
{
    // A hopper corner: flats sloping 10 degrees out, 2 thick, legs 30 long, 40 high, a bend whose
    // inside radius runs from 2 at the bottom up the taper.
    const double taper = 10.0 * kPi / 180.0, thickness = 2.0, leg = 30.0, height = 40.0, k = 0.44;
    const TopoDS_Shape part = hopperCorner(2.0, taper, thickness, leg, height);
    const double wall = thickness / std::cos(taper);
    const struct {
        gp_Dir face;
        FannedCorner corner;
    } cases[] = {
        {gp_Dir(-std::cos(taper), 0, std::sin(taper)), {2.0, k * thickness}},                // inside
        {gp_Dir(std::cos(taper), 0, -std::sin(taper)), {2.0 + wall, -(1 - k) * thickness}},  // outside
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corner.radius0);
        const TopoDS_Face face = faceFacing(part, c.face);
        ASSERT_FALSE(face.IsNull());
        const Result<geometry::FlatPattern> pattern =
            geometry::flatPattern(part, k, std::nullopt, face, 0.01, {});
        ASSERT_TRUE(pattern.ok()) << pattern.error();
        EXPECT_NEAR(pattern->thickness, thickness, 1e-9);
        ASSERT_EQ(pattern->bends.size(), 1u);
        const geometry::FlatBend& bend = pattern->bends[0];
        // The flats' normals are 90 degrees apart round the axis, both tipped by the taper.
        EXPECT_NEAR(bend.angle, std::acos(std::sin(taper) * std::sin(taper)) * 180.0 / kPi, 1e-9);
        const double radiusMid = c.corner.radius0 + height / 2.0 * std::tan(taper);
        const double shift = c.corner.offset / std::tan(taper);
        const double fan = kPi / 2.0 * std::sin(taper);
        const double inside =
            c.corner.offset > 0 ? radiusMid / std::cos(taper) : radiusMid / std::cos(taper) - thickness;
        EXPECT_NEAR(bend.radius, inside, 1e-9);
        EXPECT_NEAR(bend.allowance, fan * (radiusMid / std::sin(taper) + shift), 1e-9);

        // The bottom and top of the bend open into arcs round the neutral apex, a fan's angle wide.
        const double slantBottom = c.corner.radius0 / std::sin(taper);
        const double slantHeight = height / std::cos(taper);
        std::vector<const DrawingCurve*> arcs;
        for (const DrawingCurve* curve : onLayer(*pattern, "CUT_OUTSIDE")) {
            if (curve->kind == DrawingCurveKind::Arc) arcs.push_back(curve);
        }
        ASSERT_EQ(arcs.size(), 2u);
        std::sort(arcs.begin(), arcs.end(),
                  [](const DrawingCurve* a, const DrawingCurve* b) { return a->radius < b->radius; });
        EXPECT_NEAR(arcs[0]->radius, slantBottom + shift, 1e-6);
        EXPECT_NEAR(arcs[1]->radius, slantBottom + slantHeight + shift, 1e-6);
        EXPECT_NEAR(arcs[0]->points[0].Distance(arcs[1]->points[0]), 0.0, 1e-6);
        for (const DrawingCurve* arc : arcs) {
            EXPECT_NEAR(std::fmod(arc->endAngle - arc->startAngle + 360.0, 360.0), fan * 180.0 / kPi, 1e-6);
        }
        // The legs' far corners, one leg turned by the fan's angle.
        EXPECT_TRUE(hasLineEndsAt(*pattern, farCornerDistance(slantBottom, shift, leg, fan)));
        EXPECT_TRUE(hasLineEndsAt(*pattern, farCornerDistance(slantBottom + slantHeight, shift, leg, fan)));
        // Legs of 30 by the slant height, and the neutral cone's strip between the two heights.
        const Result<sheet::Unfolding> unfolding = sheet::unfoldSheet(part, k, std::nullopt, face, 0.01, {});
        ASSERT_TRUE(unfolding.ok()) << unfolding.error();
        GProp_GProps area;
        BRepGProp::SurfaceProperties(unfolding->flatFaces, area);
        EXPECT_NEAR(area.Mass(),
                    slantHeight * (2.0 * leg + kPi / 2.0 * (radiusMid + c.corner.offset * std::cos(taper))),
                    1e-6);
        const auto bendLines = onLayer(*pattern, "BEND");
        ASSERT_EQ(bendLines.size(), 1u);
        EXPECT_NEAR(bendLines[0]->points[0].Distance(bendLines[0]->points[1]), slantHeight, 1e-6);
    }

    // A table row covering the bend sets its length halfway along the bend line.
    Result<std::vector<BendTableRow>> rows = readBendTable("80, 5; 100, 5");
    ASSERT_TRUE(rows.ok()) << rows.error();
    const Result<geometry::FlatPattern> tabled = geometry::flatPattern(
        part, k, std::nullopt, faceFacing(part, cases[0].face), 0.01, {*rows, BendTableKind::Allowance});
    ASSERT_TRUE(tabled.ok()) << tabled.error();
    EXPECT_NEAR(tabled->bends[0].allowance, 5.0, 1e-9);
}

TEST(FlatPattern, PointsOfAFannedConeGoBackOntoTheBend)
{
    const double taper = 10.0 * kPi / 180.0, thickness = 2.0;
    const TopoDS_Shape part = hopperCorner(2.0, taper, thickness, 30.0, 40.0);
    const TopoDS_Face face = faceFacing(part, gp_Dir(-std::cos(taper), 0, std::sin(taper)));
    const Result<sheet::Unfolding> unfolding = sheet::unfoldSheet(part, 0.44, std::nullopt, face, 0.01, {});
    ASSERT_TRUE(unfolding.ok()) << unfolding.error();
    ASSERT_EQ(unfolding->bends.size(), 1u);
    const sheet::BendPlacement& bend = unfolding->bends[0];
    const auto [a, b] = sheet::bendCentreLine(bend);
    for (const gp_Pnt& flat : {a, b, gp_Pnt((a.XYZ() + b.XYZ()) / 2.0)}) {
        for (const double depth : {0.0, thickness}) {
            // Halfway round the corner, on the inside cone or the outside one 2 mm further out.
            const gp_Pnt p = sheet::bendPointOf(bend, flat, depth);
            EXPECT_NEAR(std::atan2(p.Y(), p.X()), kPi / 4.0, 1e-9);
            const double radius = 2.0 + p.Z() * std::tan(taper) + depth / std::cos(taper);
            EXPECT_NEAR(std::hypot(p.X(), p.Y()), radius, 1e-9);
        }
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
        const Result<geometry::FlatPattern> pattern =
            geometry::flatPattern(c.shape, c.k, std::nullopt, {}, 0.01, {});
        ASSERT_FALSE(pattern.ok());
        EXPECT_EQ(pattern.error(), c.message);
    }
    EXPECT_EQ(geometry::flatPattern(lPart(), 0.44, -2.0, {}, 0.01, {}).error(),
              "The sheet's thickness can't be negative.");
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

TEST(CutPaths, LoopsThatLeaveMaterialBehindThemAreEngraved)
{
    // The plate with its through hole, plus: a shallow rectangular pocket and a deep round blind
    // pocket on top, a raised boss on top, and a shallow slot under the plate.
    TopoDS_Shape plate = plateWithHole();
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeBox(gp_Pnt(20, 4, 1.5), 10, 4, 1).Shape()).Shape();
    plate = BRepAlgoAPI_Cut(
                plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(34, 14, 0.5), gp_Dir(0, 0, 1)), 2, 2).Shape())
                .Shape();
    plate = BRepAlgoAPI_Fuse(plate, BRepPrimAPI_MakeBox(gp_Pnt(4, 12, 2), 3, 3, 1).Shape()).Shape();
    plate = BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeBox(gp_Pnt(20, 12, -1), 8, 2, 1.3).Shape()).Shape();
    for (const gp_Dir& side : {gp_Dir(0, 0, 1), gp_Dir(0, 0, -1)}) {
        SCOPED_TRACE(side.Z());
        const TopoDS_Face face = faceFacing(plate, side);
        ASSERT_FALSE(face.IsNull());
        const Result<CutDrawing> drawing = geometry::cutPaths(plate, face, 0.01);
        ASSERT_TRUE(drawing.ok()) << drawing.error();
        EXPECT_NEAR(drawing->width, 40.0, 1e-9);
        EXPECT_NEAR(drawing->height, 20.0, 1e-9);
        EXPECT_NEAR(drawing->thickness, 2.0, 1e-9);
        EXPECT_EQ(onLayer(*drawing, "CUT_OUTSIDE").size(), 1u);
        const auto inside = onLayer(*drawing, "CUT_INSIDE");
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_NEAR(inside[0]->radius, 3.0, 1e-9);
        // The rectangles' outlines and the blind pocket's circle, seen from whichever side.
        const auto marks = onLayer(*drawing, "ENGRAVE");
        ASSERT_EQ(marks.size(), 4u);
        std::vector<double> sizes;
        for (const DrawingCurve* mark : marks) {
            if (mark->kind == DrawingCurveKind::Circle) {
                sizes.push_back(mark->radius);
                continue;
            }
            ASSERT_EQ(mark->kind, DrawingCurveKind::Polyline);
            EXPECT_TRUE(mark->closed);
            const std::array<double, 4> box = sheet::drawingBounds({*mark});
            sizes.push_back((box[2] - box[0]) * (box[3] - box[1]));
        }
        std::sort(sizes.begin(), sizes.end());
        EXPECT_NEAR(sizes[0], 2.0, 1e-9);
        EXPECT_NEAR(sizes[1], 9.0, 1e-9);
        EXPECT_NEAR(sizes[2], 16.0, 1e-9);
        EXPECT_NEAR(sizes[3], 40.0, 1e-9);
    }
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
        {plate, gp_Dir(0, 0, 1), gp_Pnt2d(10, 5)},     // from above: as drawn on XY
        {plate, gp_Dir(0, 0, -1), gp_Pnt2d(10, 15)},   // from below: y turned over
        {mirrored, gp_Dir(0, 0, 1), gp_Pnt2d(30, 5)},  // the mirror image from above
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
