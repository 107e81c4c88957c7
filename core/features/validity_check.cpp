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
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom_Surface.hxx>
#include <OSD_Parallel.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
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
            holdsAll = j == i ||
                       (!boxes[j].IsVoid() && contains(boxes[i], boxes[j]) && !contains(boxes[j], boxes[i]));
        }
        if (holdsAll) return i;
    }
    return boxes.size();
}

/// The pieces a face is checked in: the face itself, or for a face of many wires its outer wire
/// (the one whose box holds every other's) with groups of a few holes near one another, and with
/// each pair of holes from different groups whose boxes overlap. The face whole when no wire's
/// box holds all others or too many boxes overlap. Wires at the positions `kept` passed together
/// with the outer wire before (FaceToCheck): only the new holes make groups, and the pairs are
/// those with a new hole in them. That holds only while the outer wire is a kept one.
void addFacePieces(const TopoDS_Face& face, const std::vector<int>& kept, std::vector<TopoDS_Face>& pieces)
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
    std::vector<bool> known(wires.size(), false);
    for (const int i : kept) {
        if (i >= 0 && static_cast<std::size_t>(i) < wires.size()) known[static_cast<std::size_t>(i)] = true;
    }
    if (!known[outer]) std::fill(known.begin(), known.end(), false);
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
    std::stable_sort(holes.begin(), holes.end(),
                     [&low](std::size_t a, std::size_t b) { return low(a) < low(b); });
    std::vector<std::size_t> fresh;
    std::vector<std::size_t> rank(wires.size(), 0);
    for (const std::size_t i : holes) {
        if (!known[i]) {
            rank[i] = fresh.size();
            fresh.push_back(i);
        }
    }
    const auto group = [&rank](std::size_t i) { return rank[i] / kHolesPerPiece; };

    // Each new hole with every hole from another group whose box overlaps its own; a pair of new
    // holes once.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (const std::size_t i : fresh) {
        for (const std::size_t j : holes) {
            if (j == i || (!known[j] && (group(j) == group(i) || rank[j] < rank[i]))) continue;
            if (!boxes[i].IsOut(boxes[j])) pairs.emplace_back(i, j);
        }
        if (pairs.size() > kPairsPerHole * wires.size()) {
            pieces.push_back(face);
            return;
        }
    }
    if (fresh.empty()) {
        // Holes taken away only: the face as it lies with its outer wire.
        pieces.push_back(faceWithWires(face, wires, {outer}));
    }
    for (std::size_t first = 0; first < fresh.size(); first += kHolesPerPiece) {
        std::vector<std::size_t> which = {outer};
        for (std::size_t k = first; k < std::min(fresh.size(), first + kHolesPerPiece); ++k)
            which.push_back(fresh[k]);
        pieces.push_back(faceWithWires(face, wires, which));
    }
    for (const auto& [i, j] : pairs) pieces.push_back(faceWithWires(face, wires, {outer, i, j}));
}

/// The edges of a wire as it lies in its face, each oriented as there.
std::vector<TopoDS_Shape> edgesInFace(const TopoDS_Shape& wire)
{
    std::vector<TopoDS_Shape> edges;
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) edges.push_back(it.Current());
    return edges;
}

bool sameEdges(const std::vector<TopoDS_Shape>& a, const std::vector<TopoDS_Shape>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].IsEqual(b[i])) return false;
    }
    return true;
}

/// Whether two wires carry the same flags the check reads.
bool sameWireFlags(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return a.Closed() == b.Closed() && a.Orientable() == b.Orientable() && a.Infinite() == b.Infinite() &&
           a.Convex() == b.Convex();
}

/// Whether two faces lie alike: the same surface in the same place, orientation, tolerance and
/// restriction, so that the same wires get the same checks on either.
bool facesAlike(const TopoDS_Face& a, const TopoDS_Face& b)
{
    TopLoc_Location placeA;
    TopLoc_Location placeB;
    const Handle(Geom_Surface)& surfaceA = BRep_Tool::Surface(a, placeA);
    const Handle(Geom_Surface)& surfaceB = BRep_Tool::Surface(b, placeB);
    return !surfaceA.IsNull() && surfaceA == surfaceB && placeA.IsEqual(placeB) &&
           a.Orientation() == b.Orientation() && BRep_Tool::Tolerance(a) == BRep_Tool::Tolerance(b) &&
           BRep_Tool::NaturalRestriction(a) == BRep_Tool::NaturalRestriction(b);
}

/// The wires of the faces a step replaced, found by their first edge.
class ReplacedWires {
public:
    ReplacedWires(const TopTools_IndexedMapOfShape& before, const TopTools_IndexedMapOfShape& after)
    {
        for (int k = 1; k <= before.Extent(); ++k) {
            if (after.Contains(before(k))) continue;
            const int face = static_cast<int>(faces_.size());
            faces_.push_back(TopoDS::Face(before(k)));
            for (TopoDS_Iterator it(before(k)); it.More(); it.Next()) {
                std::vector<TopoDS_Shape> edges = edgesInFace(it.Value());
                if (edges.empty()) continue;
                const int index = firstEdges_.Add(edges.front());
                if (static_cast<std::size_t>(index) > wires_.size())
                    wires_.resize(static_cast<std::size_t>(index));
                wires_[static_cast<std::size_t>(index - 1)].push_back({face, it.Value(), std::move(edges)});
            }
        }
    }

    /// The positions of the wires `face` keeps from one replaced face that lies alike.
    std::vector<int> keptBy(const TopoDS_Face& face) const
    {
        std::vector<int> kept;
        if (firstEdges_.IsEmpty()) return kept;
        int from = -1;
        int position = 0;
        for (TopoDS_Iterator it(face); it.More(); it.Next(), ++position) {
            const std::vector<TopoDS_Shape> edges = edgesInFace(it.Value());
            const int index = edges.empty() ? 0 : firstEdges_.FindIndex(edges.front());
            if (index == 0) continue;
            for (const Wire& wire : wires_[static_cast<std::size_t>(index - 1)]) {
                const bool sameFace = from == -1
                                          ? facesAlike(faces_[static_cast<std::size_t>(wire.face)], face)
                                          : wire.face == from;
                if (sameFace && sameEdges(wire.edges, edges) && sameWireFlags(wire.wire, it.Value())) {
                    from = wire.face;
                    kept.push_back(position);
                    break;
                }
            }
        }
        return kept;
    }

private:
    struct Wire {
        int face;
        TopoDS_Shape wire;
        std::vector<TopoDS_Shape> edges;
    };
    std::vector<TopoDS_Face> faces_;
    TopTools_IndexedMapOfShape firstEdges_;
    std::vector<std::vector<Wire>> wires_;
};

bool allNoError(const BRepCheck_ListOfStatus& statuses)
{
    for (const BRepCheck_Status status : statuses) {
        if (status != BRepCheck_NoError) return false;
    }
    return true;
}

/// Whether a check's result holds no error, on its shape or in any context it was checked in.
bool resultClean(const Handle(BRepCheck_Result) & result)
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

std::vector<FaceToCheck> changedFaces(const TopoDS_Shape& shape, const TopoDS_Shape& checked)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopTools_IndexedMapOfShape known;
    if (!checked.IsNull()) TopExp::MapShapes(checked, TopAbs_FACE, known);
    const ReplacedWires replaced(known, faces);
    std::vector<FaceToCheck> out;
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (!known.Contains(faces(i))) out.push_back({i, replaced.keptBy(TopoDS::Face(faces(i)))});
    }
    return out;
}

Validity checkValidity(const TopoDS_Shape& shape, const Deadline& deadline, const std::vector<int>& which)
{
    std::vector<FaceToCheck> faces;
    faces.reserve(which.size());
    for (const int i : which) faces.push_back({i, {}});
    return checkValidity(shape, deadline, faces);
}

Validity checkValidity(const TopoDS_Shape& shape, const Deadline& deadline,
                       const std::vector<FaceToCheck>& which)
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
            for (const FaceToCheck& face : which) {
                CAD_ASSERT(face.face >= 1 && face.face <= faces.Extent());
                addFacePieces(TopoDS::Face(faces(face.face)), face.keptWires, pieces);
            }
            const PieceCheck check(shape, pieces, deadline);
            const bool parallel = kernelParallel() && pieces.size() >= kParallelPieces;
            OSD_Parallel::For(0, check.tasks(), check, !parallel);
            return check.verdict();
        },
        [](const std::string&) { return Validity::Invalid; });
}

}  // namespace cad::geometry
