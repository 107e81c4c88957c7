// The shared boolean step: results, names carried through, failures and the time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "core/base/deferred_checks.h"
#include "core/base/plane_curves.h"
#include "core/features/boolean_step.h"
#include "core/features/brep_text.h"
#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using namespace testing;
using namespace std::chrono_literals;

NamedShape named(const std::string& prefix, const TopoDS_Shape& shape)
{
    return {shape, nameFacesBySide(prefix, shape)};
}

/// The centre of the face carrying the name, or a far point when no face does.
gp_Pnt faceCentre(const NamedShape& shape, const std::string& name)
{
    const TopoDS_Shape found = face(shape, name);
    return found.IsNull() ? gp_Pnt(1e9, 1e9, 1e9) : centreOf(found);
}

const NamedShape kBlock = named("Body", box(0, 0, 0, 30, 10, 10));

TEST(CombineWithBody, CutAwayPartLeavesOneNamedSolid)
{
    // A slot across the top: 10 wide, 4 deep.
    const auto cut =
        combineWithBody(kBlock, named("Tool", box(10, -1, 6, 20, 11, 11)), CombineOperation::Cut);
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_EQ(cut->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_NEAR(volumeOf(cut->shape), 3000.0 - 400.0, 1e-6);
    EXPECT_TRUE(isValidShape(cut->shape));
    // The slot's floor and walls come from the tool, the rest keeps the body's names; the top is
    // split in two pieces that share the name.
    EXPECT_TRUE(faceCentre(*cut, "Tool.bottom").IsEqual(gp_Pnt(15, 5, 6), 1e-9));
    EXPECT_TRUE(faceCentre(*cut, "Tool.left").IsEqual(gp_Pnt(10, 5, 8), 1e-9));
    EXPECT_TRUE(faceCentre(*cut, "Tool.right").IsEqual(gp_Pnt(20, 5, 8), 1e-9));
    EXPECT_TRUE(faceCentre(*cut, "Body.bottom").IsEqual(gp_Pnt(15, 5, 0), 1e-9));
    // The piece beside Body.left has the smaller neighbour key and keeps the plain name.
    EXPECT_TRUE(faceCentre(*cut, "Body.top").IsEqual(gp_Pnt(5, 5, 10), 1e-9));
    EXPECT_TRUE(faceCentre(*cut, "Body.top[2]").IsEqual(gp_Pnt(25, 5, 10), 1e-9));
    EXPECT_EQ(countOf(cut->shape, TopAbs_FACE), 10);
}

TEST(CombineWithBody, ToolInsideTheBodyLeavesAVoid)
{
    const auto cut = combineWithBody(kBlock, named("Tool", box(5, 2, 2, 10, 8, 8)), CombineOperation::Cut);
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_EQ(cut->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(countOf(cut->shape, TopAbs_SHELL), 2);
    EXPECT_NEAR(volumeOf(cut->shape), 3000.0 - 180.0, 1e-6);
}

TEST(CombineWithBody, AToolOfManySolidsCutsAsTheKernelDoesWithAnyOfThemInsideOut)
{
    // Twelve posts through a plate: enough faces for the parallel run, which tests the solids for
    // being inside out itself; one post turned inside out must still count as the kernel counts it.
    for (const int reversed : {-1, 5}) {
        SCOPED_TRACE(reversed);
        BRep_Builder builder;
        TopoDS_Compound posts;
        builder.MakeCompound(posts);
        for (int i = 0; i < 12; ++i) {
            const TopoDS_Shape post = box(2 + 2.5 * i, 4, -1, 3 + 2.5 * i, 6, 11);
            builder.Add(posts, i == reversed ? post.Reversed() : post);
        }
        const auto cut = combineWithBody(kBlock, named("Tool", posts), CombineOperation::Cut);
        BRepAlgoAPI_Cut kernel(kBlock.shape, posts);
        ASSERT_TRUE(kernel.IsDone());
        ASSERT_TRUE(cut.ok()) << cut.error();
        EXPECT_NEAR(volumeOf(cut->shape), volumeOf(kernel.Shape()), 1e-6);
    }
    EXPECT_NEAR(
        volumeOf(combineWithBody(kBlock, named("Tool", box(0, 0, 0, 1, 1, 1)), CombineOperation::Cut)->shape),
        2999.0, 1e-6);
}

TEST(CombineWithBody, AResultOfSolidsNotInsideOutIsKnownSoAndCutsAsTheKernelDoes)
{
    const NamedShape slot = named("Slot", box(10, -1, 6, 20, 11, 11));
    const auto first = combineWithBody(kBlock, slot, CombineOperation::Cut);
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_TRUE(first->outward.IsSame(first->shape));

    const struct {
        const char* name;
        NamedShape body;
        TopoDS_Shape tool;
        bool outward;
    } cases[] = {
        {"a body known so", *first, box(2, 2, -1, 4, 4, 11), true},
        {"a tool inside out", *first, box(2, 2, -1, 4, 4, 11).Reversed(), false},
        // What the body held when it was known so is not what it holds now.
        {"a body changed since", NamedShape{kBlock.shape.Reversed(), kBlock.names, {}, first->shape},
         box(2, 2, -1, 4, 4, 11), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cut = combineWithBody(c.body, named("Tool", c.tool), CombineOperation::Cut);
        BRepAlgoAPI_Cut kernel(c.body.shape, c.tool);
        ASSERT_TRUE(kernel.IsDone());
        ASSERT_TRUE(cut.ok()) << cut.error();
        EXPECT_NEAR(volumeOf(cut->shape), volumeOf(kernel.Shape()), 1e-6);
        EXPECT_EQ(cut->outward.IsSame(cut->shape), c.outward);
    }
}

TEST(CombineWithBody, JoinedCoplanarFacesMergeAndKeepTheBodysName)
{
    const auto joined =
        combineWithBody(kBlock, named("Tool", box(30, 0, 0, 40, 10, 10)), CombineOperation::Join);
    ASSERT_TRUE(joined.ok()) << joined.error();
    EXPECT_EQ(joined->shape.ShapeType(), TopAbs_SOLID);
    EXPECT_EQ(countOf(joined->shape, TopAbs_FACE), 6);
    EXPECT_NEAR(volumeOf(joined->shape), 4000.0, 1e-6);
    EXPECT_TRUE(faceCentre(*joined, "Body.top").IsEqual(gp_Pnt(20, 5, 10), 1e-9));
    EXPECT_TRUE(faceCentre(*joined, "Tool.right").IsEqual(gp_Pnt(40, 5, 5), 1e-9));
    EXPECT_TRUE(faceCentre(*joined, "Body.left").IsEqual(gp_Pnt(0, 5, 5), 1e-9));
    EXPECT_TRUE(joined->names.element("Tool.top").IsNull());
}

TEST(CombineWithBody, DisjointJoinKeepsBothSolidsAndTheirNames)
{
    const auto joined =
        combineWithBody(kBlock, named("Tool", box(50, 0, 0, 60, 10, 10)), CombineOperation::Join);
    ASSERT_TRUE(joined.ok()) << joined.error();
    EXPECT_EQ(joined->shape.ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(countOf(joined->shape, TopAbs_SOLID), 2);
    EXPECT_NEAR(volumeOf(joined->shape), 4000.0, 1e-6);
    EXPECT_TRUE(faceCentre(*joined, "Body.top").IsEqual(gp_Pnt(15, 5, 10), 1e-9));
    EXPECT_TRUE(faceCentre(*joined, "Tool.top").IsEqual(gp_Pnt(55, 5, 10), 1e-9));
}

TEST(CombineWithBody, IntersectKeepsTheCommonPart)
{
    const auto common =
        combineWithBody(kBlock, named("Tool", box(25, 5, 5, 35, 15, 15)), CombineOperation::Intersect);
    ASSERT_TRUE(common.ok()) << common.error();
    EXPECT_NEAR(volumeOf(common->shape), 5.0 * 5.0 * 5.0, 1e-6);
    EXPECT_TRUE(faceCentre(*common, "Tool.left").IsEqual(gp_Pnt(25, 7.5, 7.5), 1e-9));
    EXPECT_TRUE(faceCentre(*common, "Body.right").IsEqual(gp_Pnt(30, 7.5, 7.5), 1e-9));
}

TEST(CombineWithBody, SplitToolFaceNamesEveryPiece)
{
    // A body of two separate blocks and a bar cut across both: the bar's floor lands in each.
    BRep_Builder builder;
    TopoDS_Compound blocks;
    builder.MakeCompound(blocks);
    builder.Add(blocks, box(0, 0, 0, 10, 10, 10));
    builder.Add(blocks, box(20, 0, 0, 30, 10, 10));
    const auto cut = combineWithBody(named("Body", blocks), named("Tool", box(-1, 4, 5, 31, 6, 11)),
                                     CombineOperation::Cut);
    ASSERT_TRUE(cut.ok()) << cut.error();
    // The floor in the first block lies between Body.left and Body.right, the other one between
    // Body.left[2] and Body.right[2]: its neighbour key sorts after.
    EXPECT_TRUE(faceCentre(*cut, "Tool.bottom").IsEqual(gp_Pnt(5, 5, 5), 1e-9));
    EXPECT_TRUE(faceCentre(*cut, "Tool.bottom[2]").IsEqual(gp_Pnt(25, 5, 5), 1e-9));
}

TEST(CombineWithBody, WithAMemoryPiecesKeepTheirNamesOrLoseThem)
{
    // One feature's cut rebuilt while its tool changes. Each row: where the pieces of the body's
    // top named Body.top, [2], [3] and [4] are (x of their centres; 0: the name resolves to nothing).
    BRep_Builder builder;
    TopoDS_Compound twoSlots;
    builder.MakeCompound(twoSlots);
    builder.Add(twoSlots, box(10, -1, 6, 20, 11, 11));
    builder.Add(twoSlots, box(24, -1, 6, 26, 11, 11));
    const struct {
        const char* label;
        TopoDS_Shape tool;
        std::array<double, 4> pieces;
    } builds[] = {
        {"one slot", box(10, -1, 6, 20, 11, 11), {5, 25, 0, 0}},
        {"the slot moved", box(12, -1, 6, 22, 11, 11), {6, 26, 0, 0}},
        // The left piece is still bounded by the same faces; the two on the right are new and
        // take suffixes no piece had, so the old right piece's name resolves to nothing.
        {"a second slot", twoSlots, {5, 0, 28, 22}},
        {"one slot again", box(10, -1, 6, 20, 11, 11), {5, 25, 0, 0}},
    };
    NameMemory memory;
    for (const auto& build : builds) {
        SCOPED_TRACE(build.label);
        const auto cut = combineWithBody(kBlock, named("Tool", build.tool), CombineOperation::Cut, &memory);
        ASSERT_TRUE(cut.ok()) << cut.error();
        for (int k = 0; k < 4; ++k) {
            const std::string name = k == 0 ? "Body.top" : "Body.top[" + std::to_string(k + 1) + "]";
            SCOPED_TRACE(name);
            const double x = build.pieces[static_cast<std::size_t>(k)];
            if (x == 0) {
                EXPECT_TRUE(face(*cut, name).IsNull());
            } else {
                EXPECT_TRUE(faceCentre(*cut, name).IsEqual(gp_Pnt(x, 5, 10), 1e-9));
            }
        }
    }
    // A combine that fails records nothing.
    const std::uint64_t runs = memory.runs();
    EXPECT_FALSE(
        combineWithBody(kBlock, named("Tool", box(-1, -1, -1, 31, 11, 11)), CombineOperation::Cut, &memory)
            .ok());
    EXPECT_EQ(memory.runs(), runs);
}

TEST(CombineWithBody, FailuresGiveTheCodesMessages)
{
    struct Case {
        const char* label;
        TopoDS_Shape tool;
        CombineOperation code;
        const char* message;
    };
    const Case cases[] = {
        {"cut of everything", box(-1, -1, -1, 31, 11, 11), CombineOperation::Cut,
         "The cut removes the entire body."},
        {"intersect apart", box(50, 0, 0, 60, 10, 10), CombineOperation::Intersect,
         "The shapes don't overlap: nothing is left."},
        {"join along an edge", box(30, 10, 0, 40, 20, 10), CombineOperation::Join,
         "The shapes only touch at an edge or a point, so they can't be joined into one solid."},
        {"join at a corner", box(30, 10, 10, 40, 20, 20), CombineOperation::Join,
         "The shapes only touch at an edge or a point, so they can't be joined into one solid."},
        {"cut leaving an invalid shape", openBox(10, -1, 6, 20, 11, 11), CombineOperation::Cut,
         "The geometry kernel could not cut the extrusion from the body."},
        {"join leaving an invalid shape", openBox(10, -1, 6, 20, 11, 11), CombineOperation::Join,
         "The geometry kernel could not join the extrusion to the body."},
        {"cut with nothing", TopoDS_Shape(), CombineOperation::Cut,
         "The geometry kernel could not cut the extrusion from the body."},
        {"join with nothing", TopoDS_Shape(), CombineOperation::Join,
         "The geometry kernel could not join the extrusion to the body."},
        {"intersect with nothing", TopoDS_Shape(), CombineOperation::Intersect,
         "The geometry kernel could not intersect the shapes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto result = combineWithBody(kBlock, named("Tool", c.tool), c.code);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.message);
    }
}

TEST(CombineWithBody, CodesOtherThanJoinAndIntersectCut)
{
    const auto cut =
        combineWithBody(kBlock, named("Tool", box(10, -1, 6, 20, 11, 11)), static_cast<CombineOperation>(7));
    ASSERT_TRUE(cut.ok()) << cut.error();
    EXPECT_NEAR(volumeOf(cut->shape), 2600.0, 1e-6);
}

TEST(CombineWithBody, RunPastItsDeadlineIsRetriedOnce)
{
    const NamedShape tool = named("Tool", box(10, -1, 6, 20, 11, 11));
    const auto retried = combineWithBody(kBlock, tool, CombineOperation::Cut, 0ns, 30s);
    ASSERT_TRUE(retried.ok()) << retried.error();
    EXPECT_NEAR(volumeOf(retried->shape), 2600.0, 1e-6);
    EXPECT_TRUE(faceCentre(*retried, "Tool.bottom").IsEqual(gp_Pnt(15, 5, 6), 1e-9));

    const auto late = combineWithBody(kBlock, tool, CombineOperation::Cut, 0ns, 0ns);
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error(), "The geometry kernel took too long working out where the shapes meet.");
}

TEST(CombineWithBody, InputsAreLeftAsTheyWere)
{
    const NamedShape body = named("Body", box(0, 0, 0, 30, 10, 10));
    const NamedShape tool = named("Tool", box(10, -1, 6, 20, 11, 11));
    const std::size_t bodyNames = body.names.entries.size();
    ASSERT_TRUE(combineWithBody(body, tool, CombineOperation::Cut).ok());
    EXPECT_EQ(body.names.entries.size(), bodyNames);
    EXPECT_NEAR(volumeOf(body.shape), 3000.0, 1e-9);
    EXPECT_NEAR(volumeOf(tool.shape), 10.0 * 12.0 * 5.0, 1e-9);
}

TEST(CombineWithBody, DeferredChecksLetTheBuildGoOnAndHoldTheVerdict)
{
    const NamedShape good = named("Tool", box(10, -1, 6, 20, 11, 11));
    const NamedShape bad = named("Tool", openBox(10, -1, 6, 20, 11, 11));
    struct Case {
        const char* label;
        std::vector<const NamedShape*> tools;
        bool passed;
    };
    const Case cases[] = {
        {"nothing checked", {}, true},
        {"good results", {&good, &good}, true},
        {"a bad result then good ones", {&bad, &good, &good}, false},
        {"a bad result alone, checked at the end", {&bad}, false},
    };
    for (const DeferredChecks::Redo redo : {DeferredChecks::Redo::OwnRun, DeferredChecks::Redo::Everything}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) +
                         (redo == DeferredChecks::Redo::Everything ? ", redo everything" : ""));
            DeferredChecks deferred(redo);
            NamedShape state = kBlock;
            for (const NamedShape* tool : c.tools) {
                // Each result is taken as it comes, the bad one too.
                Result<NamedShape> cut = combineWithBody(state, *tool, CombineOperation::Cut);
                ASSERT_TRUE(cut.ok()) << cut.error();
                state = std::move(cut).value();
            }
            EXPECT_EQ(deferred.finish(), c.passed);
            EXPECT_EQ(deferred.finish(), c.passed);
        }
    }

    // A scope inside another holds only its own verdicts; once it closes, checks go back to the
    // outer scope. A suspended scope that redoes only its own run makes them at once; one that
    // redoes everything keeps holding them. With none open they are made at once.
    {
        DeferredChecks outer(DeferredChecks::Redo::Everything);
        {
            DeferredChecks inner;
            ASSERT_TRUE(combineWithBody(kBlock, bad, CombineOperation::Cut).ok());
            EXPECT_FALSE(inner.finish());
            const DeferredChecks::Suspend suspended;
            ASSERT_TRUE(combineWithBody(kBlock, good, CombineOperation::Cut).ok());
            EXPECT_TRUE(outer.finish());
            ASSERT_TRUE(combineWithBody(kBlock, bad, CombineOperation::Join).ok());
        }
        EXPECT_FALSE(outer.finish());
    }
    {
        DeferredChecks inner;
        const DeferredChecks::Suspend suspended;
        const auto atOnce = combineWithBody(kBlock, bad, CombineOperation::Cut);
        ASSERT_FALSE(atOnce.ok());
        EXPECT_EQ(atOnce.error(), "The geometry kernel could not cut the extrusion from the body.");
    }
    const auto atOnce = combineWithBody(kBlock, bad, CombineOperation::Cut);
    ASSERT_FALSE(atOnce.ok());
    EXPECT_EQ(atOnce.error(), "The geometry kernel could not cut the extrusion from the body.");
}

/// An upright cylinder of radius `r` from `z0` to `z1` around (x, y).
TopoDS_Shape cylinder(double x, double y, double r, double z0, double z1)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z0), gp::DZ()), r, z1 - z0).Shape();
}

/// A 48 x 20 x 10 plate cut by a row of holes through it, a row of blind holes from its bottom
/// face, a slot that splits the top edges of the first row, another hole, and a groove in the
/// bottom that splits the blind holes' edges: each state of the history, the plate first.
std::vector<NamedShape> cutHistory()
{
    std::vector<NamedShape> tools;
    for (int i = 0; i < 5; ++i) tools.push_back(named("Through", cylinder(8.0 + 8.0 * i, 10, 2, -1, 11)));
    for (int i = 0; i < 5; ++i) tools.push_back(named("Blind", cylinder(8.0 + 8.0 * i, 4, 1.5, 0, 6)));
    tools.push_back(named("Slot", box(4, 9, 6, 44, 11, 11)));
    tools.push_back(named("Late", cylinder(24, 16, 2, -1, 11)));
    tools.push_back(named("Groove", box(4, 3.5, -1, 44, 4.5, 2)));
    std::vector<NamedShape> states{named("Plate", box(0, 0, 0, 48, 20, 10))};
    for (const NamedShape& tool : tools) {
        Result<NamedShape> cut = combineWithBody(states.back(), tool, CombineOperation::Cut);
        if (!cut.ok()) {
            ADD_FAILURE() << cut.error();
            break;
        }
        states.push_back(std::move(cut).value());
    }
    return states;
}

TEST(CombineWithBody, CurvesLentOnPlanesLeaveEveryStateAsTheKernelMadeIt)
{
    const std::vector<NamedShape> plain = cutHistory();
    std::vector<NamedShape> lent;
    {
        PlaneCurves curves;
        lent = cutHistory();
        // The blind holes' circles on the plate's bottom face hold no curve of their own there.
        EXPECT_EQ(curves.curvesKept(), 5u);
    }
    ASSERT_EQ(lent.size(), plain.size());
    ASSERT_EQ(plain.size(), 14u);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE("state " + std::to_string(i));
        // Read after the whole history: the later runs gave back what they lent the earlier states.
        const std::optional<ExactBrepText> expected = writeExactBrepText(plain[i].shape);
        const std::optional<ExactBrepText> actual = writeExactBrepText(lent[i].shape);
        ASSERT_TRUE(expected && actual);
        // Compared as a whole and reported where they part: the texts run to tens of kilobytes.
        const auto parted = std::mismatch(actual->text.begin(), actual->text.end(), expected->text.begin(),
                                          expected->text.end());
        EXPECT_TRUE(actual->text == expected->text)
            << "the texts part at character " << (parted.first - actual->text.begin()) << ": \""
            << std::string(parted.first, std::min(parted.first + 80, actual->text.end())) << "\"";
        EXPECT_EQ(actual->flags, expected->flags);
        ASSERT_EQ(lent[i].names.entries.size(), plain[i].names.entries.size());
        for (std::size_t k = 0; k < plain[i].names.entries.size(); ++k) {
            EXPECT_EQ(lent[i].names.entries[k].name, plain[i].names.entries[k].name);
        }
    }
    EXPECT_NEAR(volumeOf(lent.back().shape), volumeOf(plain.back().shape), 1e-9);
}

}  // namespace
}  // namespace cad::geometry
