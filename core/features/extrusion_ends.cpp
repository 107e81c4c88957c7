// Extrusions that end on a face or a body, and extrusions with tapered walls.
#include "core/features/extrusion_ends.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "core/features/extrusion.h"
#include "core/features/face_history.h"
#include "core/features/kernel_error.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

constexpr double kZero = 1e-7;

/// The corners of the shape's bounding box; none for a shape without extent.
std::vector<gp_Pnt> boxCorners(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_True);
    if (box.IsVoid()) return {};
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    box.Get(x0, y0, z0, x1, y1, z1);
    std::vector<gp_Pnt> corners;
    for (int i = 0; i < 8; ++i) corners.emplace_back((i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0);
    return corners;
}

/// The lowest and highest position of the shape's box along the direction.
std::pair<double, double> spanAlong(const TopoDS_Shape& shape, const gp_Dir& direction)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const gp_Pnt& corner : boxCorners(shape)) {
        const double at = gp_Vec(corner.XYZ()).Dot(gp_Vec(direction));
        low = std::min(low, at);
        high = std::max(high, at);
    }
    return {low, high};
}

TopoDS_Shape regionsCompound(const ProfileRegions& profile)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const TopoDS_Face& region : profile.regions) builder.Add(compound, region);
    return compound;
}

/// What stops the sweep: a flat face's whole plane, cut to cover the swept solid; any other shape
/// as it is.
TopoDS_Shape stopper(const TopoDS_Shape& target, const TopoDS_Shape& swept)
{
    if (target.ShapeType() != TopAbs_FACE) return target;
    const BRepAdaptor_Surface surface(TopoDS::Face(target), Standard_False);
    if (surface.GetType() != GeomAbs_Plane) return target;
    const gp_Pln plane = surface.Plane();
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    const std::vector<gp_Pnt> corners = boxCorners(swept);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        double u = 0, v = 0;
        ElSLib::Parameters(plane, corners[i], u, v);
        umin = i == 0 ? u : std::min(umin, u);
        umax = i == 0 ? u : std::max(umax, u);
        vmin = i == 0 ? v : std::min(vmin, v);
        vmax = i == 0 ? v : std::max(vmax, v);
    }
    const double margin = 0.1 * std::max(umax - umin, vmax - vmin) + 1.0;
    return BRepBuilderAPI_MakeFace(plane, umin - margin, umax + margin, vmin - margin, vmax + margin).Face();
}

bool hasPrefix(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// The images in the split of the faces whose names start with the prefix.
TopTools_MapOfShape imagesOf(BRepAlgoAPI_Splitter& split, const NamedShape& swept, const std::string& prefix)
{
    TopTools_MapOfShape images;
    for (const auto& [name, face] : swept.names.ofKind(TopAbs_FACE)) {
        if (!hasPrefix(name, prefix)) continue;
        const TopTools_ListOfShape& modified = split.Modified(face);
        if (!modified.IsEmpty()) {
            for (const TopoDS_Shape& image : modified) images.Add(image);
        } else if (!split.IsDeleted(face)) {
            images.Add(face);
        }
    }
    return images;
}

bool touchesAny(const TopoDS_Shape& solid, const TopTools_MapOfShape& faces)
{
    for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next()) {
        if (faces.Contains(it.Current())) return true;
    }
    return false;
}

Result<NamedShape> sweepUpTo(const ProfileRegions& profile, const gp_Dir& direction,
                             const TopoDS_Shape& target, const std::string& featureName)
{
    if (profile.regions.empty()) return Error{"There is no profile to extrude."};
    if (target.IsNull()) return Error{"There is no face or body to extrude up to."};
    gp_Dir along = direction;
    auto [profileLow, profileHigh] = spanAlong(regionsCompound(profile), along);
    auto [targetLow, targetHigh] = spanAlong(target, along);
    if (!std::isfinite(targetHigh) || !std::isfinite(profileLow)) {
        return Error{"There is no face or body to extrude up to."};
    }
    if (targetHigh <= profileLow + kZero) {
        along.Reverse();
        profileLow = -profileHigh;
        targetHigh = -targetLow;
    }
    // Far enough to pass the target; what lies beyond it is cut off below.
    const double reach = (targetHigh - profileLow) * 1.1 + 1.0;
    Result<NamedShape> swept = extrudeFaces(profile, gp_Vec(along) * reach, featureName);
    if (!swept.ok()) return swept;

    const TopoDS_Shape stop = stopper(target, swept->shape);
    BRepAlgoAPI_Splitter split;
    TopTools_ListOfShape arguments;
    arguments.Append(swept->shape);
    TopTools_ListOfShape tools;
    tools.Append(stop);
    split.SetArguments(arguments);
    split.SetTools(tools);
    split.Build();
    if (algorithmFailed(split))
        return Error{"The geometry kernel could not end the extrusion on the face or body."};

    // Keep the pieces that start on the profile; a piece that also reaches the far cap got past
    // the target.
    const TopTools_MapOfShape starts = imagesOf(split, *swept, featureName + ".start");
    const TopTools_MapOfShape ends = imagesOf(split, *swept, featureName + ".end");
    TopTools_IndexedMapOfShape solids;
    TopExp::MapShapes(split.Shape(), TopAbs_SOLID, solids);
    std::vector<TopoDS_Shape> kept;
    for (int i = 1; i <= solids.Extent(); ++i) {
        if (!touchesAny(solids(i), starts)) continue;
        if (touchesAny(solids(i), ends)) {
            return Error{
                "The face or body doesn't stop the whole profile: part of it would extrude past it."};
        }
        kept.push_back(solids(i));
    }
    if (kept.empty())
        return Error{"The face or body doesn't stop the whole profile: part of it would extrude past it."};

    std::vector<NameHint> records;
    for (const NameHint& record : faceRecords(*swept)) {
        if (!hasPrefix(record.name, featureName + ".end")) records.push_back(record);
    }
    std::vector<NameHint> stops;
    for (TopExp_Explorer it(stop, TopAbs_FACE); it.More(); it.Next()) {
        stops.push_back({it.Current(), featureName + ".end", {}});
    }
    NamedShape result;
    for (const std::vector<NameHint>& list : {records, stops}) {
        for (const NameHint& record : carryThrough(split, list)) {
            result.names.addName(record.shape, record.name, record.origin);
        }
    }
    if (kept.size() == 1) {
        result.shape = kept.front();
    } else {
        BRep_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        for (const TopoDS_Shape& solid : kept) builder.Add(compound, solid);
        result.shape = compound;
    }
    result.names.reset(result.shape);
    return result;
}

Result<NamedShape> sweepTapered(const ProfileRegions& profile, const gp_Vec& vector, double taperDegrees,
                                const std::string& featureName, const gp_Vec& offset)
{
    if (!(std::abs(taperDegrees) < 90.0))
        return Error{"The taper angle must lie between -90 and 90 degrees."};
    Result<NamedShape> straight = extrudeFaces(profile, vector, featureName, offset);
    if (!straight.ok() || std::abs(taperDegrees) <= 1e-9) return straight;

    constexpr const char* kCannotTaper = "The walls can't be tapered by that angle.";
    const gp_Dir direction(vector);
    TopExp_Explorer vertex(profile.regions.front(), TopAbs_VERTEX);
    if (!vertex.More()) return Error{kCannotTaper};
    const gp_Pln neutral(BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())).Translated(offset), direction);
    const double angle = taperDegrees * std::numbers::pi / 180.0;

    BRepOffsetAPI_DraftAngle draft(straight->shape);
    for (const auto& [name, face] : straight->names.ofKind(TopAbs_FACE)) {
        if (!hasPrefix(name, featureName + ".side.")) continue;
        draft.Add(TopoDS::Face(face), direction, angle, neutral);
        if (!draft.AddDone()) return Error{kCannotTaper};
    }
    draft.Build();
    if (!draft.IsDone() || !isValidShape(draft.Shape())) return Error{kCannotTaper};
    // The draft reports its tilted faces as generated, not modified: follow each face to the face
    // that replaced it.
    NamedShape result;
    for (const NameHint& record : faceRecords(*straight)) {
        result.names.addName(draft.ModifiedShape(record.shape), record.name, record.origin);
    }
    result.shape = draft.Shape();
    result.names.reset(result.shape);
    return result;
}

}  // namespace

Result<NamedShape> extrudeUpTo(const ProfileRegions& profile, const gp_Dir& direction,
                               const TopoDS_Shape& target, const std::string& featureName)
{
    return guardKernel<NamedShape>("The geometry kernel could not extrude the profiles: ",
                                   [&] { return sweepUpTo(profile, direction, target, featureName); });
}

Result<NamedShape> extrudeTapered(const ProfileRegions& profile, const gp_Vec& vector, double taperDegrees,
                                  const std::string& featureName, const gp_Vec& offset)
{
    return guardKernel<NamedShape>("The geometry kernel could not extrude the profiles: ", [&] {
        return sweepTapered(profile, vector, taperDegrees, featureName, offset);
    });
}

}  // namespace cad::geometry
