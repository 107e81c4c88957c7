// Merging faces that lie on one surface: pieces of a cylinder side by side or stacked are merged
// back, but the turns of a helical strip (a thread's crest) are left apart, where the kernel's
// merging would never return; shapes with nothing to merge come back as they are.
#include <gtest/gtest.h>

#include <numbers>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include "core/features/face_history.h"
#include "core/features/hole_cutting.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using testing::countOf;

TopoDS_Shape mergedFaces(const TopoDS_Shape& shape)
{
    ElementNames names;
    return mergeSameDomain(shape, {}, names);
}

TEST(FaceMerging, CylinderPiecesMergeBack)
{
    // Two half cylinders side by side, and two cylinders stacked.
    const gp_Ax2 axis(gp::Origin(), gp::DZ());
    const TopoDS_Shape halves =
        BRepAlgoAPI_Fuse(
            BRepPrimAPI_MakeCylinder(axis, 3, 10, std::numbers::pi).Shape(),
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ(), -gp::DX()), 3, 10, std::numbers::pi)
                .Shape())
            .Shape();
    const TopoDS_Shape stacked =
        BRepAlgoAPI_Fuse(BRepPrimAPI_MakeCylinder(axis, 3, 10).Shape(),
                         BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 10), gp::DZ()), 3, 5).Shape())
            .Shape();
    for (const TopoDS_Shape& shape : {halves, stacked}) {
        EXPECT_EQ(edgesThatWouldWrap(shape).Extent(), 0);
        EXPECT_EQ(countOf(mergedFaces(shape), TopAbs_FACE), 3);
    }
}

TEST(FaceMerging, ShapesWithNothingToMergeComeBackAsTheyAre)
{
    // Each shape beside the kernel's own merge of it: where the test rules merging out, the
    // kernel's merge gives back the very shape; where it does not, the merge is made as before.
    const gp_Ax2 axis(gp::Origin(), gp::DZ());
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 30, 30, 5).Shape();
    BRep_Builder builder;
    TopoDS_Compound pins;
    builder.MakeCompound(pins);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            builder.Add(
                pins,
                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5 + 10 * i, 5 + 10 * j, -1), gp::DZ()), 3, 7).Shape());
        }
    }
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        bool mayMerge;
    };
    const Case cases[] = {
        {"plate with a grid of holes", BRepAlgoAPI_Cut(plate, pins).Shape(), false},
        {"plate with a grid of pins", BRepAlgoAPI_Fuse(plate, pins).Shape(), false},
        {"box with a corner notch",
         BRepAlgoAPI_Cut(box, BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 5), 10, 10, 10).Shape()).Shape(), false},
        {"box alone", box, false},
        {"two boxes side by side",
         BRepAlgoAPI_Fuse(box, BRepPrimAPI_MakeBox(gp_Pnt(10, 0, 0), 10, 10, 10).Shape()).Shape(), true},
        {"half cylinders side by side",
         BRepAlgoAPI_Fuse(
             BRepPrimAPI_MakeCylinder(axis, 3, 10, std::numbers::pi).Shape(),
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ(), -gp::DX()), 3, 10, std::numbers::pi)
                 .Shape())
             .Shape(),
         true},
        {"cylinders stacked",
         BRepAlgoAPI_Fuse(BRepPrimAPI_MakeCylinder(axis, 3, 10).Shape(),
                          BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 10), gp::DZ()), 3, 5).Shape())
             .Shape(),
         true},
        {"sphere", BRepPrimAPI_MakeSphere(5).Shape(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mayMergeSameDomain(c.shape), c.mayMerge);
        ShapeUpgrade_UnifySameDomain unify(c.shape, Standard_True, Standard_True, Standard_False);
        unify.Build();
        if (!c.mayMerge) {
            EXPECT_TRUE(unify.Shape().IsSame(c.shape));
        }
        const TopoDS_Shape merged = mergedFaces(c.shape);
        EXPECT_EQ(merged.IsSame(c.shape), !c.mayMerge || unify.Shape().IsSame(c.shape));
        for (const TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
            EXPECT_EQ(countOf(merged, kind), countOf(unify.Shape(), kind));
        }
    }
}

TEST(FaceMerging, TurnsOfAThreadsCrestStayApart)
{
    // A block tapped M6 right through with a modelled thread: its crest is a helical strip on
    // the drill's cylinder, one face a turn.
    NamedShape block;
    block.shape = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, -4), 20, 20, 4).Shape();
    block.names = nameFacesBySide("Box1", block.shape);
    ResolvedHole hole;
    hole.diameter = 6 - 1.082532;
    hole.through = true;
    hole.threaded = hole.modeled = true;
    hole.threadDiameter = 6;
    hole.threadPitch = 1;
    const Result<NamedShape> tapped = cutHoles(block, {{"Point1", gp::Origin(), -gp::DZ()}}, hole, "Hole1");
    ASSERT_TRUE(tapped.ok()) << tapped.error();
    EXPECT_GE(edgesThatWouldWrap(tapped->shape).Extent(), 3);
    // Merging again (as every later boolean on the body does) returns, leaving the turns.
    const TopoDS_Shape merged = mergedFaces(tapped->shape);
    EXPECT_EQ(countOf(merged, TopAbs_FACE), countOf(tapped->shape, TopAbs_FACE));
}

}  // namespace
}  // namespace cad::geometry
