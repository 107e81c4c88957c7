// The face-by-face validity check: the faces cut into pieces of a few wires, each piece analysed
// alone and the shells and solids beside them (on the kernel's thread pool for many pieces), with
// the deadline polled between pieces.
#include "core/features/validity_check.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepCheck_Solid.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box2d.hxx>
#include <OSD_Parallel.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include "core/base/kernel_error.h"
#include "core/base/result.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

/// Faces with more wires than this are checked in pieces: the kernel compares every wire of a
/// face with every other, which grows with the square of the holes.
constexpr int kWholeFaceWires = 8;

/// Past this many pairs of holes with overlapping boxes per hole, pieces save nothing: the face
/// is checked whole.
constexpr std::size_t kPairsPerHole = 4;

/// How many holes one piece of a face of many holes holds with the outer wire.
constexpr std::size_t kHolesPerPiece = 8;

/// At least this many pieces are checked on the kernel's thread pool.
constexpr std::size_t kParallelPieces = 32;

/// A copy of the face bounded by the given wires only (its surface, place and orientation kept).
TopoDS_Face faceWithWires(const TopoDS_Face& face, const std::vector<TopoDS_Shape>& wires,
                          const std::vector<std::size_t>& which)
{
    TopoDS_Face piece = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    for (const std::size_t i : which) builder.Add(piece, wires[i]);
    return piece;
}

bool contains(const Bnd_Box2d& outer, const Bnd_Box2d& inner)
{
    double uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    double iuMin = 0, ivMin = 0, iuMax = 0, ivMax = 0;
    outer.Get(uMin, vMin, uMax, vMax);
    inner.Get(iuMin, ivMin, iuMax, ivMax);
    return uMin <= iuMin && vMin <= ivMin && iuMax <= uMax && ivMax <= vMax;
}

/// The index of the wire whose box holds every other wire's box, or the count when none does.
std::size_t outerWire(const std::vector<Bnd_Box2d>& boxes)
{
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        bool holdsAll = !boxes[i].IsVoid();
        for (std::size_t j = 0; j < boxes.size() && holdsAll; ++j) {
            holdsAll = j == i || (!boxes[j].IsVoid() && contains(boxes[i], boxes[j]) && !contains(boxes[j], boxes[i]));
        }
        if (holdsAll) return i;
    }
    return boxes.size();
}

/// The pieces a face is checked in: the face itself, or for a face of many wires its outer wire
/// (the one whose box holds every other's) with groups of a few holes near one another, and with
/// each pair of holes from different groups whose boxes overlap. The face whole when no wire's
/// box holds all others or too many boxes overlap.
void addFacePieces(const TopoDS_Face& face, std::vector<TopoDS_Face>& pieces)
{
    std::vector<TopoDS_Shape> wires;
    for (TopoDS_Iterator it(face); it.More(); it.Next()) wires.push_back(it.Value());
    if (static_cast<int>(wires.size()) <= kWholeFaceWires) {
        pieces.push_back(face);
        return;
    }
    std::vector<Bnd_Box2d> boxes(wires.size());
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (wires[i].ShapeType() != TopAbs_WIRE) {
            pieces.push_back(face);
            return;
        }
        BRepTools::AddUVBounds(face, TopoDS::Wire(wires[i]), boxes[i]);
    }
    const std::size_t outer = outerWire(boxes);
    if (outer == wires.size()) {
        pieces.push_back(face);
        return;
    }
    // Holes in order along the surface's first parameter, then the second, so that each group
    // holds neighbours.
    std::vector<std::size_t> holes;
    for (std::size_t i = 0; i < wires.size(); ++i) {
        if (i != outer) holes.push_back(i);
    }
    const auto low = [&boxes](std::size_t i) {
        double uMin = 0, vMin = 0, uMax = 0, vMax = 0;
        boxes[i].Get(uMin, vMin, uMax, vMax);
        return std::make_pair(uMin, vMin);
    };
    std::stable_sort(holes.begin(), holes.end(), [&low](std::size_t a, std::size_t b) { return low(a) < low(b); });
    std::vector<std::size_t> group(wires.size(), 0);
    for (std::size_t k = 0; k < holes.size(); ++k) group[holes[k]] = k / kHolesPerPiece;

    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < holes.size(); ++a) {
        for (std::size_t b = a + 1; b < holes.size(); ++b) {
            const std::size_t i = holes[a];
            const std::size_t j = holes[b];
            if (group[i] != group[j] && !boxes[i].IsOut(boxes[j])) pairs.emplace_back(i, j);
        }
        if (pairs.size() > kPairsPerHole * wires.size()) {
            pieces.push_back(face);
            return;
        }
    }
    for (std::size_t first = 0; first < holes.size(); first += kHolesPerPiece) {
        std::vector<std::size_t> which = {outer};
        for (std::size_t k = first; k < std::min(holes.size(), first + kHolesPerPiece); ++k) which.push_back(holes[k]);
        pieces.push_back(faceWithWires(face, wires, which));
    }
    for (const auto& [i, j] : pairs) pieces.push_back(faceWithWires(face, wires, {outer, i, j}));
}

bool allNoError(const BRepCheck_ListOfStatus& statuses)
{
    for (const BRepCheck_Status status : statuses) {
        if (status != BRepCheck_NoError) return false;
    }
    return true;
}

/// Whether a check's result holds no error, on its shape or in any context it was checked in.
bool resultClean(const Handle(BRepCheck_Result)& result)
{
    if (!allNoError(result->Status())) return false;
    for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext()) {
        if (!allNoError(result->StatusOnShape())) return false;
    }
    return true;
}

/// The checks that join faces into a body: each shell alone and in each solid holding it, each
/// solid, and the faces, wires and edges of a shell in the context of that shell.
bool structureValid(const TopoDS_Shape& shape, const Deadline& deadline)
{
    TopTools_IndexedDataMapOfShapeListOfShape shellSolids;
    TopExp::MapShapesAndAncestors(shape, TopAbs_SHELL, TopAbs_SOLID, shellSolids);
    for (int i = 1; i <= shellSolids.Extent(); ++i) {
        if (deadline.passed()) return true;  // the caller reports the deadline
        const Handle(BRepCheck_Shell) shell = new BRepCheck_Shell(TopoDS::Shell(shellSolids.FindKey(i)));
        shell->Minimum();
        for (const TopoDS_Shape& solid : shellSolids(i)) shell->InContext(solid);
        if (shellSolids(i).IsEmpty()) shell->InContext(shape);
        if (!resultClean(shell)) return false;
    }
    TopTools_IndexedMapOfShape solids;
    TopExp::MapShapes(shape, TopAbs_SOLID, solids);
    for (int i = 1; i <= solids.Extent(); ++i) {
        const Handle(BRepCheck_Solid) solid = new BRepCheck_Solid(TopoDS::Solid(solids(i)));
        solid->Minimum();
        if (!resultClean(solid)) return false;
    }
    return true;
}

/// Checks the pieces and, as one more task (the first), the shells and solids, several at once;
/// stops early at the first invalid piece or the deadline.
class PieceCheck {
public:
    PieceCheck(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& pieces, const Deadline& deadline)
        : shape_(shape), pieces_(pieces), deadline_(deadline)
    {
    }

    /// Tasks: the structure, then each piece.
    int tasks() const { return static_cast<int>(pieces_.size()) + 1; }

    void operator()(int task) const
    {
        if (invalid_ || late_) return;
        // Each task runs under a guard of the thread that checks it: a fault on a pool thread is
        // caught there, and one on the calling thread never jumps out of the pool's loop.
        withKernelGuard(
            [&] {
                if (deadline_.passed()) {
                    late_ = true;
                    return;
                }
                if (task == 0) {
                    if (!structureValid(shape_, deadline_)) invalid_ = true;
                    return;
                }
                const BRepCheck_Analyzer analyzer(pieces_[static_cast<std::size_t>(task - 1)], Standard_True,
                                                  Standard_False);
                if (!analyzer.IsValid()) invalid_ = true;
            },
            [&](const std::string&) { invalid_ = true; });
    }

    Validity verdict() const
    {
        if (invalid_) return Validity::Invalid;
        return late_ || deadline_.passed() ? Validity::TooLong : Validity::Valid;
    }

private:
    const TopoDS_Shape& shape_;
    const std::vector<TopoDS_Face>& pieces_;
    const Deadline& deadline_;
    mutable std::atomic<bool> invalid_{false};
    mutable std::atomic<bool> late_{false};
};

}  // namespace

Validity checkValidity(const TopoDS_Shape& shape, const Deadline& deadline)
{
    return checkValidity(shape, deadline, facesToCheck(shape, TopoDS_Shape()));
}

std::vector<int> facesToCheck(const TopoDS_Shape& shape, const TopoDS_Shape& checked)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopTools_IndexedMapOfShape known;
    if (!checked.IsNull()) TopExp::MapShapes(checked, TopAbs_FACE, known);
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(faces.Extent()));
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (!known.Contains(faces(i))) out.push_back(i);
    }
    return out;
}

Validity checkValidity(const TopoDS_Shape& shape, const Deadline& deadline, const std::vector<int>& which)
{
    if (shape.IsNull()) return Validity::Invalid;
    return withKernelGuard(
        [&]() -> Validity {
            TopTools_IndexedMapOfShape faces;
            TopExp::MapShapes(shape, TopAbs_FACE, faces);
            if (faces.IsEmpty()) {
                // Nothing to cut into pieces: edges, wires or vertices alone.
                const BRepCheck_Analyzer analyzer(shape, Standard_True, Standard_False);
                if (deadline.passed()) return Validity::TooLong;
                return analyzer.IsValid() ? Validity::Valid : Validity::Invalid;
            }
            std::vector<TopoDS_Face> pieces;
            pieces.reserve(which.size());
            for (const int i : which) {
                CAD_ASSERT(i >= 1 && i <= faces.Extent());
                addFacePieces(TopoDS::Face(faces(i)), pieces);
            }
            const PieceCheck check(shape, pieces, deadline);
            const bool parallel = kernelParallel() && pieces.size() >= kParallelPieces;
            OSD_Parallel::For(0, check.tasks(), check, !parallel);
            return check.verdict();
        },
        [](const std::string&) { return Validity::Invalid; });
}

}  // namespace cad::geometry
