// Revolving profile regions: the start rotation, the revolve of each region (again from the
// reversed face when it came out inside out), and the names of the faces it made.
#include "core/features/revolution.h"

#include <cmath>
#include <memory>
#include <vector>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include "core/base/kernel_error.h"
#include "core/features/swept_solid.h"

namespace cad::geometry {
namespace {

constexpr double kZeroAngle = 1e-9;
constexpr double kNoStartRotation = 1e-12;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr const char* kCouldNotRevolve = "The geometry kernel could not revolve a profile.";

/// The revolve of one face, made again from the reversed face when the first one came out inside
/// out; null when the kernel could not make it.
std::unique_ptr<BRepPrimAPI_MakeRevol> revolveRegion(TopoDS_Face& face, const gp_Ax1& axis, double radians)
{
    auto revolve = std::make_unique<BRepPrimAPI_MakeRevol>(face, axis, radians, Standard_False);
    if (!revolve->IsDone()) {
        return nullptr;
    }
    if (signedVolume(revolve->Shape()) >= 0.0) {
        return revolve;
    }
    face = TopoDS::Face(face.Reversed());
    revolve = std::make_unique<BRepPrimAPI_MakeRevol>(face, axis, radians, Standard_False);
    return revolve->IsDone() ? std::move(revolve) : nullptr;
}

/// The faces the revolve made from a profile edge. In a full turn the kernel's history leaves out
/// the faces of edges that end on the axis (the discs of a cylinder), so those are asked of the
/// sweep itself.
std::vector<TopoDS_Shape> generatedFaces(BRepPrimAPI_MakeRevol& revolve, const TopoDS_Shape& edge)
{
    std::vector<TopoDS_Shape> faces;
    for (const TopoDS_Shape& made : revolve.Generated(edge)) {
        if (made.ShapeType() == TopAbs_FACE) {
            faces.push_back(made);
        }
    }
    if (faces.empty()) {
        // Shape() of the sweep is not const, though it only reads what the revolve built.
        const TopoDS_Shape made = const_cast<BRepSweep_Revol&>(revolve.Revol()).Shape(edge);
        if (!made.IsNull() && made.ShapeType() == TopAbs_FACE) {
            faces.push_back(made);
        }
    }
    return faces;
}

Result<NamedShape> revolveRegions(const ProfileRegions& profile, const gp_Ax1& axis, double angle,
                                  double startAngle, bool fullTurn, const std::string& name,
                                  NameMemory* memory)
{
    const UnderlyingCurveNames curves(profile.curves);
    const CurveLookup lookup(profile.curves);
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    int count = 0;
    NamedShape named;
    gp_Trsf start;
    start.SetRotation(axis, startAngle * kRadiansPerDegree);
    const std::string side = name + ".side.";

    for (const TopoDS_Face& region : profile.regions) {
        TopoDS_Face face = region;
        if (std::abs(startAngle) > kNoStartRotation) {
            face = TopoDS::Face(BRepBuilderAPI_Transform(face, start, Standard_False).Shape());
        }
        const std::unique_ptr<BRepPrimAPI_MakeRevol> revolve =
            revolveRegion(face, axis, angle * kRadiansPerDegree);
        if (revolve == nullptr) {
            return Error{kCouldNotRevolve};
        }
        builder.Add(compound, revolve->Shape());
        ++count;
        const std::string origin = smallestCurveName(curves, face);
        const std::string identity = regionName(lookup, region);
        if (!fullTurn) {
            named.names.addName(revolve->FirstShape(), name + ".start", origin, identity);
            named.names.addName(revolve->LastShape(), name + ".end", origin, identity);
        }
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const std::string* curve = curves.find(it.Current());
            const std::string faceName = side + (curve != nullptr ? *curve : std::string("edge"));
            for (const TopoDS_Shape& made : generatedFaces(*revolve, it.Current())) {
                named.names.addName(made, faceName, origin, identity);
            }
        }
    }
    return finishSweptSolid(compound, count, std::move(named), "revolve", memory);
}

}  // namespace

Result<NamedShape> revolveFaces(const ProfileRegions& profile, const gp_Ax1& axis, double angle,
                                double startAngle, const std::string& featureName,
                                const NameMemorySource& memories)
{
    if (profile.regions.empty()) {
        return Error{"There is no profile to revolve."};
    }
    if (!(std::abs(angle) > kZeroAngle)) {
        return Error{"The angle must not be zero."};
    }
    const bool fullTurn = std::abs(angle) >= kFullTurnDegrees;
    const double turned = fullTurn ? 360.0 : angle;
    return guardKernel<NamedShape>("The revolve failed: ", [&] {
        return revolveRegions(profile, axis, turned, startAngle, fullTurn, featureName,
                              memoryOf(memories, "profile"));
    });
}

}  // namespace cad::geometry
