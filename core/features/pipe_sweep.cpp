// Path wires and the sweep of profile regions along them: a profile that turns with the path is
// piped as a face; one that keeps its orientation is piped wire by wire, its holes cut out. Each
// pipe is made again from the reversed profile when it came out inside out.
#include "core/features/pipe_sweep.h"

#include <memory>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>

#include "core/base/kernel_error.h"
#include "core/features/deadline.h"
#include "core/features/face_history.h"
#include "core/features/shape_info.h"
#include "core/features/swept_solid.h"

namespace cad::geometry {
namespace {

constexpr const char* kCouldNotSweep = "The geometry kernel could not sweep the profile along that path.";
constexpr const char* kSweepTooLong = "The sweep took too long to build: try a simpler profile or path.";

/// Why a sweep step failed: its time ran out, or the kernel could not make it.
Error sweepFailure(const Deadline& deadline)
{
    return Error{deadline.passed() ? kSweepTooLong : kCouldNotSweep};
}

/// One swept region: its solid and the names of the faces it made.
struct SweptRegion {
    TopoDS_Shape solid;
    std::vector<NameHint> records;
};

/// The path running away from the profile: joining curves given in another order can give a wire
/// that starts at the far end, which would put the start face there.
TopoDS_Wire fromProfile(const TopoDS_Wire& path, const TopoDS_Face& profile)
{
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(path, first, last);
    if (first.IsNull() || last.IsNull() || first.IsSame(last)) {
        return path;
    }
    GProp_GProps props;
    BRepGProp::SurfaceProperties(profile, props);
    const gp_Pnt centre = props.CentreOfMass();
    const bool reversed = centre.Distance(BRep_Tool::Pnt(last)) < centre.Distance(BRep_Tool::Pnt(first));
    return reversed ? TopoDS::Wire(path.Reversed()) : path;
}

/// Records `base` + the curve name of each edge of `wire` ("edge" for an edge without one) on the
/// faces the operation generated from it.
void recordSides(BRepBuilderAPI_MakeShape& operation, const TopoDS_Shape& wire,
                 const UnderlyingCurveNames& curves, const std::string& base, const std::string& origin,
                 const std::string& identity, std::vector<NameHint>& records)
{
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
        const std::string* curve = curves.find(it.Current());
        const std::string name = base + (curve != nullptr ? *curve : std::string("edge"));
        for (const TopoDS_Shape& made : operation.Generated(it.Current())) {
            if (made.ShapeType() == TopAbs_FACE) {
                records.push_back({made, name, origin, identity});
            }
        }
    }
}

/// The pipe of one face whose sections turn with the path; null when the kernel could not make it.
std::unique_ptr<BRepOffsetAPI_MakePipe> turningPipe(const TopoDS_Wire& path, TopoDS_Face& face,
                                                    Deadline& deadline)
{
    auto pipe =
        std::make_unique<BRepOffsetAPI_MakePipe>(path, face, GeomFill_IsCorrectedFrenet, Standard_False);
    if (!buildBefore(*pipe, deadline) || !pipe->IsDone()) {
        return nullptr;
    }
    if (signedVolume(pipe->Shape()) >= 0.0) {
        return pipe;
    }
    face = TopoDS::Face(face.Reversed());
    pipe = std::make_unique<BRepOffsetAPI_MakePipe>(path, face, GeomFill_IsCorrectedFrenet, Standard_False);
    return buildBefore(*pipe, deadline) && pipe->IsDone() ? std::move(pipe) : nullptr;
}

Result<SweptRegion> sweepTurning(const TopoDS_Wire& path, const TopoDS_Face& region,
                                 const UnderlyingCurveNames& curves, const std::string& name,
                                 const std::string& identity, Deadline& deadline)
{
    TopoDS_Face face = region;
    const std::unique_ptr<BRepOffsetAPI_MakePipe> pipe = turningPipe(path, face, deadline);
    if (pipe == nullptr) {
        return sweepFailure(deadline);
    }
    SweptRegion swept{pipe->Shape(), {}};
    const std::string origin = smallestCurveName(curves, face);
    swept.records.push_back({pipe->FirstShape(), name + ".start", origin, identity});
    swept.records.push_back({pipe->LastShape(), name + ".end", origin, identity});
    recordSides(*pipe, face, curves, name + ".side.", origin, identity, swept.records);
    return swept;
}

/// The solid swept from one closed wire with every section parallel to it; null when the kernel
/// could not make it.
std::unique_ptr<BRepOffsetAPI_MakePipeShell> fixedPipe(const TopoDS_Wire& path, const TopoDS_Wire& wire,
                                                       Deadline& deadline)
{
    auto pipe = std::make_unique<BRepOffsetAPI_MakePipeShell>(path);
    pipe->SetMode(gp_Ax2());
    pipe->Add(wire, Standard_False, Standard_False);
    if (!buildBefore(*pipe, deadline) || !pipe->IsDone() || !pipe->MakeSolid()) {
        return nullptr;
    }
    return pipe;
}

/// A profile that keeps its orientation: the kernel's pipe with a fixed trihedron takes wires only,
/// so the outer wire is swept into a solid and the solids swept from the holes are cut out of it.
Result<SweptRegion> sweepFixed(const TopoDS_Wire& path, const TopoDS_Face& region,
                               const UnderlyingCurveNames& curves, const std::string& name,
                               const std::string& identity, Deadline& deadline)
{
    const TopoDS_Wire outer = BRepTools::OuterWire(region);
    const std::unique_ptr<BRepOffsetAPI_MakePipeShell> pipe = fixedPipe(path, outer, deadline);
    if (pipe == nullptr) {
        return sweepFailure(deadline);
    }
    const std::string origin = smallestCurveName(curves, region);
    const std::string side = name + ".side.";
    SweptRegion swept{pipe->Shape(), {}};
    swept.records.push_back({pipe->FirstShape(), name + ".start", origin, identity});
    swept.records.push_back({pipe->LastShape(), name + ".end", origin, identity});
    recordSides(*pipe, outer, curves, side, origin, identity, swept.records);
    if (signedVolume(swept.solid) < 0.0) {
        swept.solid.Reverse();
    }

    TopTools_ListOfShape holes;
    for (TopExp_Explorer it(region, TopAbs_WIRE); it.More(); it.Next()) {
        if (it.Current().IsSame(outer)) {
            continue;
        }
        const std::unique_ptr<BRepOffsetAPI_MakePipeShell> hole =
            fixedPipe(path, TopoDS::Wire(it.Current()), deadline);
        if (hole == nullptr) {
            return sweepFailure(deadline);
        }
        recordSides(*hole, it.Current(), curves, side, origin, identity, swept.records);
        TopoDS_Shape holeSolid = hole->Shape();
        if (signedVolume(holeSolid) < 0.0) {
            holeSolid.Reverse();
        }
        holes.Append(holeSolid);
    }
    if (holes.IsEmpty()) {
        return swept;
    }
    BRepAlgoAPI_Cut cut;
    TopTools_ListOfShape arguments;
    arguments.Append(swept.solid);
    cut.SetArguments(arguments);
    cut.SetTools(holes);
    if (!buildBefore(cut, deadline) || algorithmFailed(cut)) {
        return sweepFailure(deadline);
    }
    swept.records = carryThrough(cut, swept.records);
    swept.solid = cut.Shape();
    return swept;
}

Result<NamedShape> sweepRegions(const ProfileRegions& profile, const TopoDS_Wire& wire, bool follow,
                                const std::string& name, NameMemory* memory)
{
    const CurveLookup lookup(profile.curves);
    const TopoDS_Wire path = fromProfile(wire, profile.regions.front());
    const UnderlyingCurveNames curves(profile.curves);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    int count = 0;
    NamedShape named;
    const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
    for (const TopoDS_Face& region : profile.regions) {
        const std::string identity = regionName(lookup, region);
        const Result<SweptRegion> swept = follow
                                              ? sweepTurning(path, region, curves, name, identity, *deadline)
                                              : sweepFixed(path, region, curves, name, identity, *deadline);
        if (!swept.ok()) {
            return Error{swept.error()};
        }
        builder.Add(compound, swept->solid);
        count += countSubShapes(swept->solid, TopAbs_SOLID);
        for (const NameHint& record : swept->records) {
            named.names.addName(record.shape, record.name, record.origin, record.identity);
        }
    }
    return finishSweptSolid(compound, count, std::move(named), "sweep", memory);
}

}  // namespace

Result<TopoDS_Wire> pathWire(const std::vector<TopoDS_Shape>& pathShapes)
{
    return guardKernel<TopoDS_Wire>("The path's curves couldn't be joined: ", [&]() -> Result<TopoDS_Wire> {
        Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape();
        for (const TopoDS_Shape& shape : pathShapes) {
            for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
                edges->Append(it.Current());
            }
        }
        if (edges->IsEmpty()) {
            return Error{"The path has no curves."};
        }
        Handle(TopTools_HSequenceOfShape) wires;
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, kPathJoinTolerance, Standard_False, wires);
        if (wires.IsNull() || wires->Length() != 1) {
            return Error{"The path's curves don't join end to end in one chain."};
        }
        return TopoDS::Wire(wires->First());
    });
}

Result<NamedShape> sweepFaces(const ProfileRegions& profile, const std::vector<TopoDS_Shape>& pathShapes,
                              bool follow, const std::string& featureName, const NameMemorySource& memories)
{
    if (profile.regions.empty()) {
        return Error{"There is no profile to sweep."};
    }
    const Result<TopoDS_Wire> path = pathWire(pathShapes);
    if (!path.ok()) {
        return Error{path.error()};
    }
    return guardKernel<NamedShape>("The sweep failed: ", [&] {
        return sweepRegions(profile, *path, follow, featureName, memoryOf(memories, "profile"));
    });
}

}  // namespace cad::geometry
