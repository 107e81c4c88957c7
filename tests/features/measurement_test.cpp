// Measurement: what one shape is and measures, distances, angles and centre distances between
// two, the n-th element of a body, and shapes the kernel cannot measure.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Circ.hxx>

#include "core/features/measurement.h"

namespace cad::geometry {
namespace {

const gp_Dir kX(1, 0, 0);
const gp_Dir kZ(0, 0, 1);

/// The first face of the shape whose description has that type and, for planes, that normal.
TopoDS_Shape faceOf(const TopoDS_Shape& shape, const char* geometry, const gp_Dir* normal = nullptr)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        const ShapeDescription d = describeShape(it.Current());
        if (d.geometry != geometry) continue;
        if (normal != nullptr && !(d.plane && d.plane->Direction().IsEqual(*normal, 1e-9))) continue;
        return it.Current();
    }
    return {};
}

TopoDS_Shape boxFace(const TopoDS_Shape& box, const gp_Dir& normal)
{
    return faceOf(box, "Plane", &normal);
}

/// The side face of a cylinder of radius r standing on `base` along `direction`.
TopoDS_Shape cylinderSide(const gp_Pnt& base, const gp_Dir& direction, double r,
                          double angle = 2 * std::numbers::pi)
{
    return faceOf(BRepPrimAPI_MakeCylinder(gp_Ax2(base, direction), r, 10.0, angle).Shape(), "Cylinder");
}

TopoDS_Edge circleEdge(double r, double sweep)
{
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), kZ), r), 0.0, sweep).Edge();
}

/// A prism 20 mm tall on a regular polygon of radius 50 mm about the z axis, moved by `offset`.
TopoDS_Shape manySidedPrism(int sides, const gp_Vec& offset)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * std::numbers::pi * i / sides;
        polygon.Add(gp_Pnt(50 * std::cos(a), 50 * std::sin(a), 0).Translated(offset));
    }
    polygon.Close();
    return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(polygon.Wire()).Face(), gp_Vec(0, 0, 20)).Shape();
}

TopoDS_Shape vertexAt(double x, double y, double z)
{
    return BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, z)).Vertex();
}

void expectPoint(const gp_Pnt& actual, double x, double y, double z)
{
    EXPECT_NEAR(actual.X(), x, 1e-9);
    EXPECT_NEAR(actual.Y(), y, 1e-9);
    EXPECT_NEAR(actual.Z(), z, 1e-9);
}

void expectDirection(const gp_Dir& actual, const gp_Dir& expected)
{
    EXPECT_TRUE(actual.IsEqual(expected, 1e-9)) << actual.X() << ", " << actual.Y() << ", " << actual.Z();
}

TEST(DescribeShape, PlanarFacesPointOutOfTheSolid)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 20, 5).Shape();
    for (const gp_Dir normal : {gp_Dir(0, 0, 1), gp_Dir(0, 0, -1), gp_Dir(-1, 0, 0), gp_Dir(0, 1, 0)}) {
        const TopoDS_Shape face = boxFace(box, normal);
        ASSERT_FALSE(face.IsNull()) << normal.X() << normal.Y() << normal.Z();
        const ShapeDescription d = describeShape(face);
        EXPECT_EQ(d.kind, "Face");
        ASSERT_TRUE(d.plane && d.area);
        expectDirection(d.plane->Direction(), normal);
        EXPECT_FALSE(d.radius || d.axis || d.center || d.length);
    }
    const ShapeDescription bottom = describeShape(boxFace(box, gp_Dir(0, 0, -1)));
    EXPECT_NEAR(*bottom.area, 200.0, 1e-9);
    expectPoint(bottom.plane->Location(), 5, 10, 0);
}

TEST(DescribeShape, CurvedFacesCarryTheirAxesCentresAndRadii)
{
    const ShapeDescription cylinder = describeShape(cylinderSide(gp_Pnt(1, 2, 3), kZ, 4.0));
    EXPECT_EQ(cylinder.geometry, "Cylinder");
    EXPECT_NEAR(cylinder.radius.value(), 4.0, 1e-12);
    EXPECT_TRUE(cylinder.wholeCircle);
    expectPoint(cylinder.center.value(), 1, 2, 3);
    expectDirection(cylinder.axis->Direction(), kZ);
    EXPECT_NEAR(cylinder.area.value(), 2 * std::numbers::pi * 4.0 * 10.0, 1e-6);
    EXPECT_FALSE(cylinder.plane);

    // Every cylindrical face counts as a whole circle, even a quarter of one.
    const ShapeDescription quarter =
        describeShape(cylinderSide(gp_Pnt(0, 0, 0), kZ, 4.0, std::numbers::pi / 2));
    EXPECT_TRUE(quarter.wholeCircle);

    // Radius 5 at the base, 2 at height 6: the apex is at height 10.
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), kZ), 5, 2, 6).Shape();
    const ShapeDescription conical = describeShape(faceOf(cone, "Cone"));
    EXPECT_EQ(conical.geometry, "Cone");
    expectPoint(conical.center.value(), 0, 0, 10);
    ASSERT_TRUE(conical.axis);
    EXPECT_FALSE(conical.radius);
    EXPECT_FALSE(conical.wholeCircle);

    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 4).Shape();
    const ShapeDescription spherical = describeShape(faceOf(sphere, "Sphere"));
    EXPECT_NEAR(spherical.radius.value(), 4.0, 1e-12);
    EXPECT_TRUE(spherical.wholeCircle);
    expectPoint(spherical.center.value(), 1, 2, 3);
    EXPECT_FALSE(spherical.axis);
}

TEST(DescribeShape, EdgesVerticesAndBodies)
{
    const struct {
        double sweep;
        bool whole;
    } circles[] = {
        {2 * std::numbers::pi, true}, {std::numbers::pi, false}, {2 * std::numbers::pi - 1e-6, false}};
    for (const auto& c : circles) {
        const ShapeDescription d = describeShape(circleEdge(10.0, c.sweep));
        EXPECT_EQ(d.kind, "Edge");
        EXPECT_EQ(d.geometry, "Circle");
        EXPECT_NEAR(d.length.value(), 10.0 * c.sweep, 1e-9);
        EXPECT_NEAR(d.radius.value(), 10.0, 1e-12);
        EXPECT_EQ(d.wholeCircle, c.whole) << c.sweep;
        expectPoint(d.center.value(), 0, 0, 0);
        expectDirection(d.axis->Direction(), kZ);
    }

    const ShapeDescription line =
        describeShape(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 1, 1), gp_Pnt(1, 4, 5)).Edge());
    EXPECT_EQ(line.geometry, "Line");
    EXPECT_NEAR(line.length.value(), 5.0, 1e-12);
    expectDirection(line.axis->Direction(), gp_Dir(0, 0.6, 0.8));
    EXPECT_FALSE(line.radius || line.center);

    const ShapeDescription vertex = describeShape(vertexAt(3, -4, 7));
    EXPECT_EQ(vertex.kind, "Vertex");
    EXPECT_EQ(vertex.geometry, "");
    expectPoint(vertex.position.value(), 3, -4, 7);

    const ShapeDescription body = describeShape(BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    EXPECT_EQ(body.kind, "Body");
    EXPECT_EQ(body.geometry, "");
    EXPECT_NEAR(body.volume.value(), 6000.0, 1e-9);
    EXPECT_NEAR(body.area.value(), 2200.0, 1e-9);

    const ShapeDescription none = describeShape(TopoDS_Shape());
    EXPECT_EQ(none.kind, "");
    EXPECT_FALSE(none.area || none.volume || none.length || none.position || none.wholeCircle);
}

TEST(MeasureBetween, DistancesAnglesAndCentreDistances)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 5).Shape();
    const TopoDS_Shape top = boxFace(box, kZ);
    const TopoDS_Shape bottom = boxFace(box, gp_Dir(0, 0, -1));
    const TopoDS_Shape side = boxFace(box, kX);
    const TopoDS_Shape inTop = BRepBuilderAPI_MakeEdge(gp_Pnt(1, 1, 5), gp_Pnt(8, 3, 5)).Edge();
    const TopoDS_Shape upright = BRepBuilderAPI_MakeEdge(gp_Pnt(20, 0, 0), gp_Pnt(20, 0, 3)).Edge();
    const TopoDS_Shape holeA = cylinderSide(gp_Pnt(0, 0, 0), kZ, 3.0);
    const TopoDS_Shape holeB = cylinderSide(gp_Pnt(30, 0, 0), kZ, 5.0);
    const TopoDS_Shape flipped = cylinderSide(gp_Pnt(0, 30, 10), gp_Dir(0, 0, -1), 2.0);
    const TopoDS_Shape skew = cylinderSide(gp_Pnt(-5, 0, 40), kX, 2.0);

    const struct {
        const char* what;
        TopoDS_Shape first;
        TopoDS_Shape second;
        double distance;
        std::optional<double> angle;
        std::optional<double> centerDistance;
    } cases[] = {
        {"parallel faces", top, bottom, 5.0, 0.0, std::nullopt},
        {"perpendicular faces", top, side, 0.0, 90.0, std::nullopt},
        {"an edge lying in a face", inTop, top, 0.0, 0.0, std::nullopt},
        {"an upright edge against a face", upright, bottom, 10.0, 90.0, std::nullopt},
        {"two straight edges", inTop, upright, std::sqrt(157.0), 90.0, std::nullopt},
        {"parallel holes", holeA, holeB, 22.0, 0.0, 30.0},
        {"opposite axes", holeA, flipped, 25.0, 0.0, 30.0},
        {"skew holes", holeA, skew, 28.0, 90.0, std::nullopt},
        {"a circle and a vertex", circleEdge(10.0, 2 * std::numbers::pi), vertexAt(3, 4, 0), 5.0,
         std::nullopt, 5.0},
        {"a face and a vertex", top, vertexAt(2, 2, 9), 4.0, std::nullopt, std::nullopt},
        {"a vertex and itself", vertexAt(1, 2, 3), vertexAt(1, 2, 3), 0.0, std::nullopt, std::nullopt},
        {"a hole and a vertex", holeA, vertexAt(0, 7, 2), 4.0, std::nullopt, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<MeasureResult> m = measureBetween(c.first, c.second);
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->distance, c.distance, 1e-6);
        EXPECT_NEAR(m->pointOnFirst.Distance(m->pointOnSecond), m->distance, 1e-9);
        EXPECT_EQ(m->angle.has_value(), c.angle.has_value());
        if (m->angle && c.angle) {
            EXPECT_NEAR(*m->angle, *c.angle, 1e-9);
        }
        EXPECT_EQ(m->centerDistance.has_value(), c.centerDistance.has_value());
        if (m->centerDistance && c.centerDistance) {
            EXPECT_NEAR(*m->centerDistance, *c.centerDistance, 1e-9);
        }
    }
}

TEST(MeasureBetween, ClosestPointsLieOnEachShape)
{
    const TopoDS_Shape bottom =
        boxFace(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 5).Shape(), gp_Dir(0, 0, -1));
    const std::optional<MeasureResult> m = measureBetween(vertexAt(2, 3, -4), bottom);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->distance, 4.0, 1e-9);
    expectPoint(m->pointOnFirst, 2, 3, -4);
    expectPoint(m->pointOnSecond, 2, 3, 0);
}

TEST(MeasureBetween, NullShapesGiveNoMeasurement)
{
    const TopoDS_Shape vertex = vertexAt(0, 0, 0);
    EXPECT_FALSE(measureBetween(TopoDS_Shape(), vertex));
    EXPECT_FALSE(measureBetween(vertex, TopoDS_Shape()));
    EXPECT_FALSE(measureBetween(TopoDS_Shape(), TopoDS_Shape()));
}

// Two solids of thousands of faces stacked one over the other keep every piece of the facing
// sides near the other and the kernel's distance search busy for minutes; the measurement gives
// up at its limit, or at the running command's deadline, and says nothing.
TEST(MeasureBetween, GivesUpAtItsTimeLimit)
{
    const TopoDS_Shape a = manySidedPrism(3000, gp_Vec(0, 0, 0));
    const TopoDS_Shape b = manySidedPrism(3000, gp_Vec(0, 0, 40));

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(measureBetween(a, b, std::chrono::milliseconds(200)));
    {
        const CommandDeadline command(std::chrono::milliseconds(200));
        EXPECT_FALSE(measureBetween(a, b));
    }
    // Tens of seconds to minutes without the limit; a generous bound for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// Only the pieces that can hold the closest points are searched: the distance and the points agree
// with the kernel's search over the whole shapes, for bodies side by side, turned, curved and
// overlapping in their boxes.
TEST(MeasureBetween, AgreesWithTheKernelsWholeSearch)
{
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(100, 0, 0), gp::DZ()), 0.3);
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp::DX()), 0.7);
    const TopoDS_Shape prism = manySidedPrism(120, gp_Vec(0, 0, 0));
    const std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>> cases = {
        {prism, manySidedPrism(120, gp_Vec(117, 3, 0))},
        {prism, BRepBuilderAPI_Transform(manySidedPrism(90, gp_Vec(100, 20, 5)), turn).Shape()},
        {prism, BRepPrimAPI_MakeSphere(gp_Pnt(30, 30, 40), 12).Shape()},
        {BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 30), gp::DX()), 5, 200).Shape(), prism},
        {BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(gp_Pnt(-20, -20, 15), 40, 40, 3).Shape(), tilt).Shape(),
         prism},
        {BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 40), gp::DZ()), 60, 4).Shape(), prism},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [first, second] = cases[i];
        BRepExtrema_DistShapeShape kernel(first, second);
        ASSERT_TRUE(kernel.IsDone());
        const std::optional<MeasureResult> m = measureBetween(first, second);
        ASSERT_TRUE(m);
        EXPECT_NEAR(m->distance, kernel.Value(), 1e-7);
        EXPECT_NEAR(m->pointOnFirst.Distance(m->pointOnSecond), m->distance, 1e-7);
        EXPECT_LT(BRepExtrema_DistShapeShape(BRepBuilderAPI_MakeVertex(m->pointOnFirst), first).Value(),
                  1e-6);
        EXPECT_LT(BRepExtrema_DistShapeShape(BRepBuilderAPI_MakeVertex(m->pointOnSecond), second).Value(),
                  1e-6);
    }
}

// A solid's inside counts: a vertex of the other shape in it is at distance zero, whichever
// shape comes first; apart, the distance is between the boundaries.
TEST(MeasureBetween, PointsInsideASolidAreAtDistanceZero)
{
    const TopoDS_Shape big = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
    const TopoDS_Shape small = BRepPrimAPI_MakeBox(gp_Pnt(2, 2, 2), 1, 1, 1).Shape();
    const TopoDS_Shape apart = BRepPrimAPI_MakeBox(gp_Pnt(13, 0, 0), 10, 10, 10).Shape();
    for (const auto& [first, second] : {std::pair{big, small}, std::pair{small, big}}) {
        const std::optional<MeasureResult> m = measureBetween(first, second);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->distance, 0.0);
        EXPECT_EQ(m->pointOnFirst.Distance(m->pointOnSecond), 0.0);
        EXPECT_GE(m->pointOnFirst.X(), 2.0);
        EXPECT_LE(m->pointOnFirst.X(), 3.0);
    }
    const std::optional<MeasureResult> m = measureBetween(big, apart);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->distance, 3.0, 1e-9);
    EXPECT_NEAR(m->pointOnFirst.X(), 10.0, 1e-9);
    EXPECT_NEAR(m->pointOnSecond.X(), 13.0, 1e-9);
}

// Elements without geometry make the kernel throw; the measurement answers without the values it
// could not compute and lets no exception out.
TEST(MeasureBetween, KernelFailuresGiveAbsentValues)
{
    BRep_Builder builder;
    TopoDS_Edge bareEdge;
    builder.MakeEdge(bareEdge);
    TopoDS_Face bareFace;
    builder.MakeFace(bareFace);

    const ShapeDescription edge = describeShape(bareEdge);
    EXPECT_EQ(edge.kind, "Edge");
    EXPECT_FALSE(edge.length || edge.axis || edge.radius);
    const ShapeDescription face = describeShape(bareFace);
    EXPECT_EQ(face.kind, "Face");
    EXPECT_FALSE(face.plane || face.axis || face.radius);

    std::optional<MeasureResult> m;
    EXPECT_NO_THROW(m = measureBetween(bareEdge, vertexAt(1, 0, 0)));
    if (m) {
        EXPECT_FALSE(m->angle || m->centerDistance);
    }
    EXPECT_NO_THROW(m = measureBetween(bareFace, bareEdge));
}

TEST(SubShapeAt, CountsFromOneInMapOrder)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    TopExp_Explorer first(box, TopAbs_FACE);
    EXPECT_TRUE(subShapeAt(box, TopAbs_FACE, 1).IsSame(first.Current()));
    const struct {
        TopAbs_ShapeEnum type;
        std::int32_t count;
    } kinds[] = {{TopAbs_FACE, 6}, {TopAbs_EDGE, 12}, {TopAbs_VERTEX, 8}};
    for (const auto& k : kinds) {
        EXPECT_FALSE(subShapeAt(box, k.type, k.count).IsNull());
        EXPECT_EQ(subShapeAt(box, k.type, k.count).ShapeType(), k.type);
        for (const std::int32_t outside : {0, -1, k.count + 1}) {
            EXPECT_TRUE(subShapeAt(box, k.type, outside).IsNull()) << outside;
        }
    }
    // Shared edges count once: 12 distinct edges although each face lists 4.
    EXPECT_FALSE(subShapeAt(box, TopAbs_EDGE, 12).IsSame(subShapeAt(box, TopAbs_EDGE, 11)));
    EXPECT_TRUE(subShapeAt(TopoDS_Shape(), TopAbs_FACE, 1).IsNull());
}

}  // namespace
}  // namespace cad::geometry
