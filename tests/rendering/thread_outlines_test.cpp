// The outlines of cosmetic threads: two circles and four lines per thread, nothing for a thread
// whose numbers can't make one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "app/rendering/thread_outlines.h"

namespace cad::ui {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

CosmeticThread thread(double radius, double length, gp_Pnt start = gp_Pnt(1, 2, 3))
{
    return {start, gp_Dir(0, 0, -1), radius, length, "M6"};
}

struct Edges {
    std::vector<double> circleRadii;
    std::vector<double> lineLengths;
};

Edges edgesOf(const TopoDS_Shape& shape)
{
    Edges edges;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(it.Current()));
        if (curve.GetType() == GeomAbs_Circle) {
            edges.circleRadii.push_back(curve.Circle().Radius());
        } else {
            edges.lineLengths.push_back(GCPnts_AbscissaPoint::Length(curve));
        }
    }
    return edges;
}

TEST(ThreadOutlines, EachThreadGivesTwoCirclesAndFourLinesAlongItsAxis)
{
    const Edges edges = edgesOf(threadOutlineShape({thread(3.0, 10.0), thread(2.5, 4.0, gp_Pnt(9, 9, 0))}));
    EXPECT_EQ(edges.circleRadii, (std::vector<double>{3.0, 3.0, 2.5, 2.5}));
    ASSERT_EQ(edges.lineLengths.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(edges.lineLengths[i], i < 4 ? 10.0 : 4.0, 1e-9);
    }
    // The lines stand on the start circle, a quarter turn apart, and run along the axis.
    TopExp_Explorer it(threadOutlineShape({thread(3.0, 10.0)}), TopAbs_EDGE);
    it.Next();
    it.Next();
    for (; it.More(); it.Next()) {
        const BRepAdaptor_Curve line(TopoDS::Edge(it.Current()));
        const gp_Pnt from = line.Value(line.FirstParameter());
        const gp_Pnt to = line.Value(line.LastParameter());
        EXPECT_NEAR(std::hypot(from.X() - 1, from.Y() - 2), 3.0, 1e-9);
        EXPECT_NEAR(from.Z(), 3.0, 1e-9);
        EXPECT_NEAR(to.Z(), -7.0, 1e-9);
    }
}

TEST(ThreadOutlines, ThreadsThatCannotBeDrawnAddNothing)
{
    struct Case {
        const char* what;
        CosmeticThread thread;
    };
    CosmeticThread badAxis = thread(3.0, 10.0);
    badAxis.direction.SetCoord(kNan, 0.0, 1.0);
    const std::vector<Case> cases{
        {"radius 0", thread(0.0, 10.0)},
        {"negative radius", thread(-3.0, 10.0)},
        {"radius not a number", thread(kNan, 10.0)},
        {"length 0", thread(3.0, 0.0)},
        {"infinite length", thread(3.0, kInf)},
        {"start not a number", thread(3.0, 10.0, gp_Pnt(kNan, 0, 0))},
        {"axis not a number", badAxis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(isOutlinable(c.thread));
        const Edges edges = edgesOf(threadOutlineShape({c.thread, thread(3.0, 10.0)}));
        EXPECT_EQ(edges.circleRadii.size(), 2u) << "only the good thread";
        EXPECT_EQ(edges.lineLengths.size(), 4u);
    }
}

}  // namespace
}  // namespace cad::ui
