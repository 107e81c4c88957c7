// The hole tool's snap points and edge feet of a plane, found through the plane's cells, are the
// ones a scan of the whole body finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "app/panels/hole_snaps.h"

namespace cad::ui {
namespace {

/// A 120 x 80 x 10 plate with round holes of 3 mm on a 10 mm grid and 2 x 5 mm slots between them.
TopoDS_Shape plate()
{
    BRep_Builder builder;
    TopoDS_Compound tools;
    builder.MakeCompound(tools);
    for (int i = 0; i < 11; ++i) {
        for (int j = 0; j < 7; ++j) {
            const double x = 10.0 + 10.0 * i;
            const double y = 10.0 + 10.0 * j;
            builder.Add(tools, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp::DZ()), 1.5, 12).Shape());
            if (i < 10 && j < 6) {
                builder.Add(tools, BRepPrimAPI_MakeBox(gp_Pnt(x + 4, y + 2.5, -1), 2, 5, 12).Shape());
            }
        }
    }
    return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(120, 80, 10).Shape(), tools).Shape();
}

/// Every snap point of the body on the plane within reach, found by looking at all of them.
std::vector<gp_Pnt> scannedPoints(const TopoDS_Shape& shape, const gp_Ax3& plane, const gp_Pnt& at,
                                  double reach)
{
    std::vector<gp_Pnt> all;
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= vertices.Extent(); ++i) all.push_back(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))));
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(edges(i)));
        if (curve.GetType() == GeomAbs_Circle) all.push_back(curve.Circle().Location());
        if (curve.GetType() == GeomAbs_Line)
            all.push_back(curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter())));
    }
    std::vector<gp_Pnt> near;
    for (const gp_Pnt& p : all) {
        if (liesOnPlane(p, plane) && p.Distance(at) <= reach) near.push_back(p);
    }
    return near;
}

/// The feet on the plane's edges within reach, by the kernel's projection onto every edge.
std::vector<gp_Pnt> scannedFeet(const TopoDS_Shape& shape, const gp_Ax3& plane, const gp_Pnt& at,
                                double reach)
{
    std::vector<gp_Pnt> near;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        double first = 0.0;
        double last = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        // Edges reaching the plane, standing ones included: their foot is their end on it.
        Bnd_Box box;
        BRepBndLib::Add(edge, box);
        double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
        box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
        const double z = plane.Location().Z();
        if (curve.IsNull() || zmin > z + 1e-4 || zmax < z - 1e-4) continue;
        GeomAPI_ProjectPointOnCurve projection(at, curve, first, last);
        if (projection.NbPoints() > 0 && projection.NearestPoint().Distance(at) <= reach) {
            near.push_back(projection.NearestPoint());
        }
    }
    return near;
}

/// Whether the two lists hold the same points, each within 1e-7 mm of one of the other's.
bool samePoints(std::vector<gp_Pnt> a, std::vector<gp_Pnt> b)
{
    if (a.size() != b.size()) return false;
    for (const gp_Pnt& p : a) {
        const auto match =
            std::find_if(b.begin(), b.end(), [&](const gp_Pnt& q) { return p.Distance(q) < 1e-7; });
        if (match == b.end()) return false;
        b.erase(match);
    }
    return true;
}

TEST(HoleSnaps, ThePlanesCellsFindWhatAScanOfTheWholeBodyFinds)
{
    const TopoDS_Shape body = plate();
    HoleSnapCache cache;
    cache.useShape(body);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(-5.0, 125.0);
    std::uniform_real_distribution<double> y(-5.0, 85.0);
    int pointsSeen = 0;
    int feetSeen = 0;
    for (const double z : {10.0, 0.0}) {
        const gp_Ax3 plane(gp_Pnt(0, 0, z), gp::DZ());
        cache.usePlane(plane);
        for (int k = 0; k < 300; ++k) {
            const gp_Pnt at(x(random), y(random), z);
            const std::vector<gp_Pnt> allPoints = scannedPoints(body, plane, at, 7.0);
            const std::vector<gp_Pnt> allFeet = scannedFeet(body, plane, at, 7.0);
            auto within = [&](const std::vector<gp_Pnt>& all, double reach) {
                std::vector<gp_Pnt> near;
                std::copy_if(all.begin(), all.end(), std::back_inserter(near),
                             [&](const gp_Pnt& p) { return p.Distance(at) <= reach; });
                return near;
            };
            for (const double reach : {0.4, 2.0, 7.0}) {
                SCOPED_TRACE(testing::Message()
                             << "z " << z << " at " << at.X() << ", " << at.Y() << " reach " << reach);
                std::vector<gp_Pnt> points;
                for (const HoleSnapCache::PointSnap& snap : cache.pointsNear(at, reach))
                    points.push_back(snap.point);
                const std::vector<gp_Pnt> expectedPoints = within(allPoints, reach);
                EXPECT_TRUE(samePoints(points, expectedPoints))
                    << points.size() << " vs " << expectedPoints.size();
                std::vector<gp_Pnt> feet;
                for (const gp_Pnt& foot : cache.edgePointsNear(at, reach)) {
                    if (foot.Distance(at) <= reach) feet.push_back(foot);
                }
                const std::vector<gp_Pnt> expectedFeet = within(allFeet, reach);
                EXPECT_TRUE(samePoints(feet, expectedFeet)) << feet.size() << " vs " << expectedFeet.size();
                pointsSeen += static_cast<int>(expectedPoints.size());
                feetSeen += static_cast<int>(expectedFeet.size());
            }
        }
    }
    // The queries did land near things.
    EXPECT_GT(pointsSeen, 300);
    EXPECT_GT(feetSeen, 300);
}

}  // namespace
}  // namespace cad::ui
