// The face-by-face validity check: the same verdict as one analysis of the whole shape on good and
// broken shapes (faces of many holes included, which it checks in pieces), and a stop between
// faces once the deadline has passed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include "core/features/deadline.h"
#include "core/features/shape_info.h"
#include "core/features/validity_check.h"
#include "tests/support/abandon_poll.h"

namespace cad::geometry {
namespace {

using test::AbandonFrom;

/// A circle of radius r about (x, y) in the XY plane, as a wire turning the way a hole does.
TopoDS_Wire holeWire(double x, double y, double r)
{
    const gp_Circ circle(gp_Ax2(gp_Pnt(x, y, 0), gp::DZ()), r);
    TopoDS_Wire wire = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle)).Wire();
    wire.Reverse();
    return wire;
}

/// A 100 x 100 mm square face in the XY plane with a grid of 4 x 4 holes of radius 3 mm and the
/// extra wires given: the faces of many wires the check takes in pieces.
TopoDS_Shape plateFace(const std::vector<TopoDS_Wire>& extra)
{
    BRepBuilderAPI_MakePolygon square(gp_Pnt(0, 0, 0), gp_Pnt(100, 0, 0), gp_Pnt(100, 100, 0),
                                      gp_Pnt(0, 100, 0), Standard_True);
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), square.Wire());
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) face.Add(holeWire(20.0 + 20.0 * i, 20.0 + 20.0 * j, 3.0));
    }
    for (const TopoDS_Wire& wire : extra) face.Add(wire);
    return face.Shape();
}

/// A 10 * side mm square plate 10 mm thick with holes of radius 2 mm on a 10 mm grid cut through
/// it: its top and bottom faces have side * side + 1 wires each.
TopoDS_Shape drilledPlate(int side = 4)
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(10.0 * side, 10.0 * side, 10).Shape();
    BRep_Builder builder;
    TopoDS_Compound drills;
    builder.MakeCompound(drills);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            builder.Add(drills,
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5 + 10 * i, 5 + 10 * j, -1), gp::DZ()), 2, 12)
                            .Shape());
        }
    }
    return BRepAlgoAPI_Cut(plate, drills).Shape();
}

/// The faces of a solid built into one shell and solid again, with `change` applied to the list
/// first; by default of a box.
TopoDS_Shape rebuiltBox(const std::function<void(std::vector<TopoDS_Shape>&)>& change,
                        const TopoDS_Shape& box = BRepPrimAPI_MakeBox(10, 20, 30).Shape())
{
    std::vector<TopoDS_Shape> faces;
    for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) faces.push_back(it.Current());
    change(faces);
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (const TopoDS_Shape& face : faces) builder.Add(shell, face);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

Validity checkedNow(const TopoDS_Shape& shape)
{
    const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
    return checkValidity(shape, *deadline);
}

TEST(ValidityCheck, GivesTheVerdictOfOneAnalysisOfTheWholeShape)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        bool valid;
    };
    const Case cases[] = {
        {"a box", BRepPrimAPI_MakeBox(10, 20, 30).Shape(), true},
        {"a plate drilled with 16 holes", drilledPlate(), true},
        {"a face with 16 holes", plateFace({}), true},
        {"a hole across the outer boundary", plateFace({holeWire(100, 50, 5)}), false},
        {"two holes crossing", plateFace({holeWire(50, 50, 4), holeWire(53, 50, 4)}), false},
        // A wide hole among the first holes and a small one among the next: checked as a pair.
        {"two holes crossing, apart in the order of their boxes",
         plateFace({holeWire(30, 90, 8), holeWire(41.5, 90, 4)}), false},
        {"a hole inside a hole", plateFace({holeWire(50, 50, 6), holeWire(50, 50, 2)}), false},
        {"a hole off the face", plateFace({holeWire(150, 50, 3)}), false},
        {"a hole turning the outer boundary's way", plateFace({TopoDS::Wire(holeWire(50, 50, 4).Reversed())}),
         false},
        {"a box with a face missing", rebuiltBox([](std::vector<TopoDS_Shape>& faces) { faces.pop_back(); }),
         false},
        {"a box with a face turned over",
         rebuiltBox([](std::vector<TopoDS_Shape>& faces) { faces[2].Reverse(); }), false},
        // Faces enough for the kernel's thread pool, each valid alone: the shell's check finds it.
        {"a plate drilled with 49 holes", drilledPlate(7), true},
        {"a plate drilled with 49 holes with a face turned over",
         rebuiltBox([](std::vector<TopoDS_Shape>& faces) { faces[2].Reverse(); }, drilledPlate(7)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.shape.IsNull());
        const bool whole = BRepCheck_Analyzer(c.shape, Standard_True, Standard_False).IsValid();
        EXPECT_EQ(whole, c.valid);
        EXPECT_EQ(checkedNow(c.shape), c.valid ? Validity::Valid : Validity::Invalid);
        // The same on the kernel's thread pool and alone.
        setKernelParallel(false);
        EXPECT_EQ(checkedNow(c.shape), c.valid ? Validity::Valid : Validity::Invalid);
        setKernelParallel(true);
        EXPECT_EQ(isValidShape(c.shape), c.valid);
    }
    EXPECT_EQ(checkedNow(TopoDS_Shape()), Validity::Invalid);
}

TEST(ValidityCheck, AfterAStepOnACheckedShapeOnlyItsNewFacesAndTheJoiningAreChecked)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(40, 40, 10).Shape();
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 20, -1), gp::DZ()), 3, 12).Shape();
    const TopoDS_Shape drilled = BRepAlgoAPI_Cut(box, drill).Shape();
    ASSERT_EQ(countSubShapes(drilled, TopAbs_FACE), 7);
    // The four sides are the box's own; the top and bottom (now with a hole) and the bore are new.
    EXPECT_EQ(facesToCheck(drilled, box).size(), 3u);
    EXPECT_EQ(facesToCheck(drilled, TopoDS_Shape()).size(), 7u);
    // The same faces elsewhere are other faces.
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(1, 0, 0));
    EXPECT_EQ(facesToCheck(drilled, box.Moved(TopLoc_Location(shift))).size(), 7u);

    // Faces all known, joined wrongly: the shells and solids are checked whatever the faces.
    const struct {
        const char* name;
        TopoDS_Shape shape;
        Validity verdict;
    } cases[] = {
        {"the box's faces joined again", rebuiltBox([](std::vector<TopoDS_Shape>&) {}, box), Validity::Valid},
        {"a face missing", rebuiltBox([](std::vector<TopoDS_Shape>& faces) { faces.pop_back(); }, box),
         Validity::Invalid},
        {"a face turned over", rebuiltBox([](std::vector<TopoDS_Shape>& faces) { faces[2].Reverse(); }, box),
         Validity::Invalid},
        {"a new face that is broken",
         rebuiltBox(
             [](std::vector<TopoDS_Shape>& faces) { faces.push_back(plateFace({holeWire(100, 50, 5)})); },
             box),
         Validity::Invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> faces = facesToCheck(c.shape, box);
        const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
        EXPECT_EQ(checkValidity(c.shape, *deadline, faces), c.verdict);
        EXPECT_EQ(checkedNow(c.shape), c.verdict);
    }
}

/// The face `before` again (its surface, place and wires) with the wires `extra` added.
TopoDS_Shape withMoreWires(const TopoDS_Shape& before, const std::vector<TopoDS_Wire>& extra)
{
    TopoDS_Shape after = before.EmptyCopied();
    BRep_Builder builder;
    for (TopoDS_Iterator it(before, Standard_False, Standard_False); it.More(); it.Next())
        builder.Add(after, it.Value());
    for (const TopoDS_Wire& wire : extra) builder.Add(after, wire);
    return after;
}

/// The face's wires on a plane of its own in the same place.
TopoDS_Shape onOwnPlane(const TopoDS_Shape& face)
{
    BRep_Builder builder;
    TopoDS_Face copy;
    builder.MakeFace(copy, new Geom_Plane(gp::XOY()), BRep_Tool::Tolerance(TopoDS::Face(face)));
    for (TopoDS_Iterator it(face); it.More(); it.Next()) builder.Add(copy, it.Value());
    return copy;
}

TEST(ValidityCheck, AFaceThatGainsHolesIsCheckedForWhatItsNewHolesTouch)
{
    // A cut through a plate of 16 holes: its top and bottom faces are new, each with the 17 wires
    // of the face before it and the new hole.
    const TopoDS_Shape plate = drilledPlate();
    const TopoDS_Shape drill = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 1, 12).Shape();
    const TopoDS_Shape cut = BRepAlgoAPI_Cut(plate, drill).Shape();
    std::vector<std::size_t> kept;
    for (const FaceToCheck& face : changedFaces(cut, plate)) kept.push_back(face.keptWires.size());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::size_t>{0, 17, 17}));  // the bore, the top and the bottom
    const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
    EXPECT_EQ(checkValidity(cut, *deadline, changedFaces(cut, plate)), Validity::Valid);

    // A face of 16 holes gaining wires, with the verdict of one analysis of the whole face.
    const TopoDS_Shape before = plateFace({});
    const struct {
        const char* name;
        TopoDS_Shape after;
        std::size_t kept;
        Validity verdict;
    } cases[] = {
        {"a hole apart", withMoreWires(before, {holeWire(50, 50, 3)}), 17, Validity::Valid},
        {"a hole crossing a kept one", withMoreWires(before, {holeWire(23, 20, 3)}), 17, Validity::Invalid},
        {"a hole holding a kept one", withMoreWires(before, {holeWire(40, 40, 6)}), 17, Validity::Invalid},
        {"a hole across the outer boundary", withMoreWires(before, {holeWire(100, 50, 5)}), 17,
         Validity::Invalid},
        {"two new holes crossing", withMoreWires(before, {holeWire(50, 50, 4), holeWire(53, 50, 4)}), 17,
         Validity::Invalid},
        {"the wires on a surface of their own", withMoreWires(onOwnPlane(before), {holeWire(50, 50, 3)}), 0,
         Validity::Valid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FaceToCheck> faces = changedFaces(c.after, before);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces.front().keptWires.size(), c.kept);
        const Handle(Deadline) within = new Deadline(kKernelStepLimit);
        EXPECT_EQ(checkValidity(c.after, *within, faces), c.verdict);
        EXPECT_EQ(BRepCheck_Analyzer(c.after, Standard_True, Standard_False).IsValid(),
                  c.verdict == Validity::Valid);
    }

    // What was checked before isn't analysed again: one piece for the new hole and the outer
    // boundary, against the face's 16 holes in two pieces.
    const TopoDS_Shape grown = withMoreWires(before, {holeWire(50, 50, 3)});
    setKernelParallel(false);  // every poll on this thread, so the counts are exact
    const auto polls = [&](const std::vector<FaceToCheck>& faces) {
        const AbandonFrom never(1 << 30);
        const Handle(Deadline) within = new Deadline(kKernelStepLimit);
        EXPECT_EQ(checkValidity(grown, *within, faces), Validity::Valid);
        return never.polls;
    };
    EXPECT_LT(polls(changedFaces(grown, before)), polls(changedFaces(grown, TopoDS_Shape())));
    setKernelParallel(true);
}

TEST(ValidityCheck, StopsBetweenFacesOnceTheDeadlineHasPassed)
{
    const TopoDS_Shape plate = drilledPlate();
    setKernelParallel(false);  // every poll on this thread, so the count below is exact
    {
        const Handle(Deadline) spent = new Deadline(std::chrono::nanoseconds(-1));
        EXPECT_EQ(checkValidity(plate, *spent), Validity::TooLong);
    }
    int polls = 0;
    {
        const AbandonFrom never(1 << 30);
        const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
        EXPECT_EQ(checkValidity(plate, *deadline), Validity::Valid);
        polls = never.polls;
    }
    ASSERT_GT(polls, 20);  // at least one poll per face
    for (const int from : {1, 5, polls / 2, polls}) {
        SCOPED_TRACE(from);
        const AbandonFrom abandon(from);
        const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
        EXPECT_EQ(checkValidity(plate, *deadline), Validity::TooLong);
        // Nothing more is analysed once time is up: the pieces left are passed over unpolled.
        EXPECT_LE(abandon.polls, from + 1);
    }
    setKernelParallel(true);
}

/// A poll that crashes the way a fault inside the kernel does.
class CrashingPoll : public KernelPoll {
public:
    CrashingPoll() { onThisThread() = this; }
    ~CrashingPoll() override { onThisThread() = nullptr; }
    CrashingPoll(const CrashingPoll&) = delete;
    CrashingPoll& operator=(const CrashingPoll&) = delete;

    bool poll() override
    {
        std::raise(SIGSEGV);
        return false;
    }
};

TEST(ValidityCheck, AFaultInAPieceCheckedOnThePoolCountsAsInvalid)
{
    // Enough pieces for the kernel's thread pool; the calling thread checks pieces of its own
    // there, and its first poll faults inside one of them.
    const TopoDS_Shape plate = drilledPlate(7);
    ASSERT_EQ(checkedNow(plate), Validity::Valid);
    {
        const CrashingPoll crashing;
        EXPECT_EQ(checkedNow(plate), Validity::Invalid);
    }
    EXPECT_EQ(checkedNow(plate), Validity::Valid);
}

}  // namespace
}  // namespace cad::geometry
