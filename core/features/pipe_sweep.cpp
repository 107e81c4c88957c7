// Path wires and the sweep of profile regions along them, again from the reversed face when a
// pipe came out inside out, with the names of the faces it made.
#include "core/features/pipe_sweep.h"

#include <memory>

#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRep_Builder.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "core/features/kernel_error.h"
#include "core/features/swept_solid.h"

namespace cad::geometry {
namespace {

constexpr const char* kCouldNotSweep = "The geometry kernel could not sweep the profile along that path.";

/// The pipe of one face, made again from the reversed face when the first one came out inside
/// out; null when the kernel could not make it.
std::unique_ptr<BRepOffsetAPI_MakePipe> sweepRegion(const TopoDS_Wire& path, TopoDS_Face& face,
                                                    GeomFill_Trihedron mode)
{
    auto pipe = std::make_unique<BRepOffsetAPI_MakePipe>(path, face, mode, Standard_False);
    pipe->Build();
    if (!pipe->IsDone()) {
        return nullptr;
    }
    if (signedVolume(pipe->Shape()) >= 0.0) {
        return pipe;
    }
    face = TopoDS::Face(face.Reversed());
    pipe = std::make_unique<BRepOffsetAPI_MakePipe>(path, face, mode, Standard_False);
    pipe->Build();
    return pipe->IsDone() ? std::move(pipe) : nullptr;
}

Result<NamedShape> sweepRegions(const ProfileRegions& profile, const TopoDS_Wire& path, bool follow,
                                const std::string& name)
{
    const GeomFill_Trihedron mode = follow ? GeomFill_IsCorrectedFrenet : GeomFill_IsFixed;
    const UnderlyingCurveNames curves(profile.curves);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    int count = 0;
    NamedShape named;
    const std::string side = name + ".side.";

    for (const TopoDS_Face& region : profile.regions) {
        TopoDS_Face face = region;
        const std::unique_ptr<BRepOffsetAPI_MakePipe> pipe = sweepRegion(path, face, mode);
        if (pipe == nullptr) {
            return Error{kCouldNotSweep};
        }
        builder.Add(compound, pipe->Shape());
        ++count;
        const std::string origin = smallestCurveName(curves, face);
        named.names.addName(pipe->FirstShape(), name + ".start", origin);
        named.names.addName(pipe->LastShape(), name + ".end", origin);
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const std::string* curve = curves.find(it.Current());
            const std::string faceName = side + (curve != nullptr ? *curve : std::string("edge"));
            for (const TopoDS_Shape& made : pipe->Generated(it.Current())) {
                if (made.ShapeType() == TopAbs_FACE) {
                    named.names.addName(made, faceName, origin);
                }
            }
        }
    }
    return finishSweptSolid(compound, count, std::move(named), "sweep");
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
                              bool follow, const std::string& featureName)
{
    if (profile.regions.empty()) {
        return Error{"There is no profile to sweep."};
    }
    const Result<TopoDS_Wire> path = pathWire(pathShapes);
    if (!path.ok()) {
        return Error{path.error()};
    }
    return guardKernel<NamedShape>("The sweep failed: ",
                                   [&] { return sweepRegions(profile, *path, follow, featureName); });
}

}  // namespace cad::geometry
