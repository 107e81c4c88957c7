// Hole tools revolved from their profiles and named by their surfaces, modelled threads fused
// onto them, and the one cut of every tool of a hole feature from the body.
#include "core/features/hole_cutting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numbers>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include "core/base/kernel_error.h"
#include "core/features/boolean_step.h"
#include "core/features/deadline.h"
#include "core/features/face_history.h"
#include "core/features/thread_tool.h"

namespace cad::geometry {
namespace {

constexpr double kZeroLength = 1e-7;
constexpr double kSameLength = 1e-6;
constexpr double kSameVolume = 1e-6;
/// Rotations of a hole's thread tool tried in turn until the fuse with the drill succeeds.
constexpr std::array<double, 4> kThreadAngles = {0.0, 0.37, 0.81, 1.23};

double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return properties.Mass();
}

/// A point in the middle of the face's parameter range.
gp_Pnt middlePoint(const TopoDS_Face& face, const BRepAdaptor_Surface& surface)
{
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    BRepTools::UVBounds(face, uMin, uMax, vMin, vMax);
    return surface.Value((uMin + uMax) / 2.0, (vMin + vMax) / 2.0);
}

/// The role word of one face of a hole tool, from its surface in the hole's frame.
const char* faceWord(const TopoDS_Face& face, const HolePlacement& placement, const ResolvedHole& hole,
                     double toolDepth)
{
    const BRepAdaptor_Surface surface(face, Standard_True);
    const gp_Vec down(placement.direction);
    const auto depthOf = [&](const gp_Pnt& point) { return gp_Vec(placement.position, point).Dot(down); };
    switch (surface.GetType()) {
        case GeomAbs_Plane: {
            const double depth = depthOf(surface.Plane().Location());
            if (std::abs(depth + kHoleToolLead) <= kSameLength) return "top";
            if (hole.kind == HoleKind::Counterbore &&
                std::abs(depth - hole.counterboreDepth) <= kSameLength) {
                return "floor";
            }
            return "bottom";
        }
        case GeomAbs_Cylinder:
            if (hole.kind == HoleKind::Counterbore &&
                std::abs(surface.Cylinder().Radius() - hole.counterboreDiameter / 2.0) <= kSameLength) {
                return "counterbore";
            }
            return "wall";
        case GeomAbs_Cone:
            // The drill point lies below the full diameter, a countersink above it. Telling them by
            // where the face itself lies keeps a countersink whose cone would meet the axis below
            // a shallow hole's end from being taken for the point.
            return depthOf(middlePoint(face, surface)) > toolDepth - kSameLength ? "tip" : "countersink";
        default:
            return "wall";
    }
}

/// A hole tool with its thread in the local frame, and the names of its faces.
struct JoinedTool {
    TopoDS_Shape shape;
    std::vector<NameHint> names;
    /// The placement the names were made for.
    std::string placement;
    /// What the tool was made for: equal values make an equal tool.
    std::string feature;
    double toolDepth = 0.0;
    double reach = 0.0;
};

/// The name a joined tool's face has at another placement: "Hole1.wall(Point1)" becomes
/// "Hole1.wall(Point2)".
std::string renamed(const std::string& name, const std::string& from, const std::string& to)
{
    const std::string suffix = "(" + from + ")";
    if (name.size() < suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return name;
    }
    return name.substr(0, name.size() - suffix.size()) + "(" + to + ")";
}

/// The hole tool in its local frame (origin, drilling along -Z) fused with a modelled thread,
/// or why no thread could be joined. `reach` is how far the body lies along the axis.
Result<JoinedTool> joinThread(const NamedShape& holeShape, const ResolvedHole& hole, double reach,
                              const std::string& placementName, const std::string& featureName)
{
    const double pitch = hole.threadPitch;
    double threadEnd = hole.through ? reach : hole.depth - pitch / 2.0;
    if (hole.threadLength > 0.0) threadEnd = std::min(threadEnd, hole.threadLength);
    const bool counterbore = hole.kind == HoleKind::Counterbore;
    const double lift = counterbore ? hole.counterboreDepth : 0.0;
    const double above = counterbore ? kHoleToolLead : pitch;
    const double beyond = hole.through && !(hole.threadLength > 0.0) ? pitch : 0.0;
    const gp_Ax1 axis(gp_Pnt(0.0, 0.0, above - lift), -gp::DZ());
    const double length = threadEnd - lift + above + beyond;
    const double holeVolume = volumeOf(holeShape.shape);
    const std::string threadName = featureName + ".thread(" + placementName + ")";

    std::string message = "The thread couldn't be joined to the hole.";
    for (const double overlap : {kHoleToolLead, std::max(0.1 * pitch, kHoleToolLead)}) {
        const Result<TopoDS_Shape> thread = threadTool(axis, length, pitch, hole.diameter / 2.0 - overlap,
                                                       hole.threadDiameter / 2.0, pitch / 8.0);
        if (!thread.ok()) {
            message = thread.error();
            continue;
        }
        const double threadVolume = volumeOf(*thread);
        for (const double angle : kThreadAngles) {
            gp_Trsf rotation;
            rotation.SetRotation(gp::OZ(), angle);
            const TopoDS_Shape turned = BRepBuilderAPI_Transform(*thread, rotation, Standard_True).Shape();
            BRepAlgoAPI_Fuse fuse(holeShape.shape, turned);
            if (algorithmFailed(fuse)) continue;

            std::vector<NameHint> records = faceRecords(holeShape);
            for (TopExp_Explorer it(turned, TopAbs_FACE); it.More(); it.Next()) {
                records.push_back({it.Current(), threadName, {}, {}});
            }
            ElementNames merged;
            const TopoDS_Shape unified = mergeSameDomain(fuse.Shape(), carryThrough(fuse, records), merged);
            int solids = 0;
            const TopoDS_Shape solid = singleSolidOrWhole(unified, solids);
            if (solids != 1) continue;
            TopoDS_Shape joined = solid;
            double volume = volumeOf(joined);
            if (volume < 0.0) {
                joined.Reverse();  // as withPositiveVolume, without measuring again
                volume = -volume;
            }
            if (volume > holeVolume + kSameVolume && volume <= holeVolume + threadVolume + 0.001) {
                return JoinedTool{joined, std::move(merged.hints), placementName, featureName, 0.0, reach};
            }
        }
    }
    return Error{message};
}

}  // namespace

std::vector<std::pair<double, double>> holeProfile(const ResolvedHole& hole, double toolDepth)
{
    const double a = hole.diameter / 2.0;
    std::vector<std::pair<double, double>> points = {{0.0, -kHoleToolLead}};
    switch (hole.kind) {
        case HoleKind::Counterbore: {
            const double c = hole.counterboreDiameter / 2.0;
            points.push_back({c, -kHoleToolLead});
            points.push_back({c, hole.counterboreDepth});
            points.push_back({a, hole.counterboreDepth});
            break;
        }
        case HoleKind::Countersink: {
            const double s = hole.countersinkDiameter / 2.0;
            const double t = std::tan(hole.countersinkAngle * std::numbers::pi / 360.0);
            points.push_back({s + kHoleToolLead * t, -kHoleToolLead});
            points.push_back({a, (s - a) / t});
            break;
        }
        default:
            points.push_back({a, -kHoleToolLead});
            break;
    }
    points.push_back({a, toolDepth});
    if (hole.tipAngle > 0.0 && !hole.through) {
        points.push_back({0.0, toolDepth + a / std::tan(hole.tipAngle * std::numbers::pi / 360.0)});
    } else {
        points.push_back({0.0, toolDepth});
    }
    return points;
}

Result<NamedShape> holeTool(const HolePlacement& placement, const ResolvedHole& hole, double toolDepth,
                            const std::string& featureName)
{
    const gp_Ax3 frame(placement.position, placement.direction);
    const gp_Vec x(frame.XDirection());
    const gp_Vec down(placement.direction);
    BRepBuilderAPI_MakePolygon polygon;
    for (const auto& [r, z] : holeProfile(hole, toolDepth)) {
        polygon.Add(placement.position.Translated(r * x + z * down));
    }
    polygon.Close();
    if (!polygon.IsDone()) {
        return Error{"The hole's profile couldn't be built; check its sizes."};
    }
    const BRepBuilderAPI_MakeFace section(polygon.Wire(), Standard_True);
    if (!section.IsDone()) {
        return Error{"The hole's shape couldn't be built; check its sizes."};
    }
    BRepPrimAPI_MakeRevol revolution(section.Face(), gp_Ax1(placement.position, placement.direction),
                                     2.0 * std::numbers::pi, Standard_False);
    if (!revolution.IsDone()) {
        return Error{"The hole's shape couldn't be built; check its sizes."};
    }
    NamedShape tool;
    tool.shape = withPositiveVolume(revolution.Shape());
    for (TopExp_Explorer it(tool.shape, TopAbs_FACE); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        tool.names.addName(
            face, featureName + "." + faceWord(face, placement, hole, toolDepth) + "(" + placement.name + ")",
            std::string());
    }
    tool.names.reset(tool.shape);
    return tool;
}

double throughLength(const TopoDS_Shape& shape, const gp_Pnt& point, const gp_Dir& direction)
{
    if (shape.IsNull()) return 0.0;
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    return throughLength(box, point, direction);
}

double throughLength(const Bnd_Box& box, const gp_Pnt& point, const gp_Dir& direction)
{
    if (box.IsVoid()) return 0.0;
    double xMin = 0.0;
    double yMin = 0.0;
    double zMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    double zMax = 0.0;
    box.Get(xMin, yMin, zMin, xMax, yMax, zMax);
    double reach = 0.0;
    for (const double cx : {xMin, xMax}) {
        for (const double cy : {yMin, yMax}) {
            for (const double cz : {zMin, zMax}) {
                reach = std::max(reach, gp_Vec(point, gp_Pnt(cx, cy, cz)).Dot(gp_Vec(direction)));
            }
        }
    }
    return reach;
}

namespace {

/// How deep the full diameter of a hole's tool reaches: through a box of the body and on, or the
/// hole's depth.
double toolDepthIn(const Bnd_Box& box, const HolePlacement& placement, const ResolvedHole& hole)
{
    const bool modelled = hole.threaded && hole.modeled;
    return hole.through ? throughLength(box, placement.position, placement.direction) + 1.0 +
                              (modelled ? 2.0 * hole.threadPitch : 0.0)
                        : hole.depth;
}

}  // namespace

bool holeMissesBox(const Bnd_Box& box, const HolePlacement& placement, const ResolvedHole& hole)
{
    if (box.IsVoid()) return true;
    double radius = hole.threadDiameter / 2.0;
    double top = 0.0;
    double bottom = 0.0;
    for (const auto& [r, z] : holeProfile(hole, toolDepthIn(box, placement, hole))) {
        radius = std::max(radius, r);
        top = std::min(top, z);
        bottom = std::max(bottom, z);
    }
    // The tool lies in the cylinder of that radius between the two depths: the box of its two
    // end discs holds it.
    const gp_XYZ d = placement.direction.XYZ();
    const gp_XYZ reach(radius * std::sqrt(std::max(0.0, 1.0 - d.X() * d.X())),
                       radius * std::sqrt(std::max(0.0, 1.0 - d.Y() * d.Y())),
                       radius * std::sqrt(std::max(0.0, 1.0 - d.Z() * d.Z())));
    Bnd_Box tool;
    for (const double z : {top, bottom}) {
        const gp_XYZ centre = placement.position.XYZ() + z * d;
        tool.Add(gp_Pnt(centre - reach));
        tool.Add(gp_Pnt(centre + reach));
    }
    return box.IsOut(tool);
}

Result<NamedShape> cutHoles(const NamedShape& body, const std::vector<HolePlacement>& placements,
                            const ResolvedHole& hole, const std::string& featureName, NameMemory* memory)
{
    if (body.shape.IsNull()) return Error{"Holes need a body to cut into."};
    if (placements.empty()) return Error{"There's nowhere to put a hole: the sketch has no points."};
    if (!(hole.diameter > kZeroLength)) return Error{"The hole diameter must be greater than zero."};
    if (!hole.through && !(hole.depth > kZeroLength))
        return Error{"The hole depth must be greater than zero."};
    if (hole.kind == HoleKind::Counterbore &&
        (!(hole.counterboreDiameter > hole.diameter) || !(hole.counterboreDepth > kZeroLength))) {
        return Error{"The counterbore must be wider than the hole and have a depth."};
    }
    if (hole.kind == HoleKind::Countersink &&
        (!(hole.countersinkDiameter > hole.diameter) || !(hole.countersinkAngle > 0.0) ||
         !(hole.countersinkAngle < 180.0))) {
        return Error{"The countersink must be wider than the hole, with an angle between 0° and 180°."};
    }
    // Past these the profile would cross itself: a point that turns back up, a counterbore or
    // countersink that reaches the end of the hole.
    if (!hole.through && !(hole.tipAngle < 180.0)) {
        return Error{"The drill point angle must be less than 180°."};
    }

    return guardKernel<NamedShape>("The holes couldn't be cut: ", [&]() -> Result<NamedShape> {
        const bool modelled = hole.threaded && hole.modeled;
        BRep_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        NamedShape tools;
        std::vector<JoinedTool> joinedTools;
        Bnd_Box bodyBox;
        BRepBndLib::Add(body.shape, bodyBox);
        const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
        for (const HolePlacement& placement : placements) {
            if (deadline->passed())
                return Error{"The geometry kernel took too long making the holes' tools."};
            const std::string& owner = placement.feature.empty() ? featureName : placement.feature;
            const double reach = throughLength(bodyBox, placement.position, placement.direction);
            const double toolDepth = toolDepthIn(bodyBox, placement, hole);
            if (hole.kind == HoleKind::Counterbore && !(hole.counterboreDepth < toolDepth)) {
                return Error{"The counterbore must be shallower than the hole."};
            }
            if (hole.kind == HoleKind::Countersink) {
                const double t = std::tan(hole.countersinkAngle * std::numbers::pi / 360.0);
                if (!((hole.countersinkDiameter - hole.diameter) / 2.0 / t < toolDepth)) {
                    return Error{"The countersink must be shallower than the hole."};
                }
            }
            if (!modelled) {
                const Result<NamedShape> tool = holeTool(placement, hole, toolDepth, owner);
                if (!tool.ok()) return Error{tool.error()};
                builder.Add(compound, tool->shape);
                for (const auto& [name, face] : tool->names.ofKind(TopAbs_FACE)) {
                    tools.names.addName(face, name, std::string());
                }
                continue;
            }
            // Holes that reach equally far take the same tool: it is made once and moved to each.
            auto same = std::find_if(joinedTools.begin(), joinedTools.end(), [&](const JoinedTool& tool) {
                return tool.feature == owner && tool.toolDepth == toolDepth && tool.reach == reach;
            });
            if (same == joinedTools.end()) {
                const HolePlacement local{placement.name, gp::Origin(), -gp::DZ()};
                const Result<NamedShape> drill = holeTool(local, hole, toolDepth, owner);
                if (!drill.ok()) return Error{drill.error()};
                Result<JoinedTool> joined = joinThread(*drill, hole, reach, placement.name, owner);
                if (!joined.ok()) return Error{joined.error()};
                joined->toolDepth = toolDepth;
                joinedTools.push_back(std::move(joined).value());
                same = std::prev(joinedTools.end());
            }
            const JoinedTool& joined = *same;
            gp_Trsf move;
            move.SetDisplacement(gp_Ax3(gp::Origin(), -gp::DZ()),
                                 gp_Ax3(placement.position, placement.direction));
            BRepBuilderAPI_Transform moved(joined.shape, move, Standard_True);
            builder.Add(compound, moved.Shape());
            TopTools_IndexedMapOfShape faces;
            TopExp::MapShapes(joined.shape, TopAbs_FACE, faces);
            for (const NameHint& hint : joined.names) {
                if (faces.Contains(hint.shape)) {
                    tools.names.addName(moved.ModifiedShape(hint.shape),
                                        renamed(hint.name, joined.placement, placement.name), hint.origin);
                }
            }
        }
        // The tools' faces enter the cut under their plain names, so that the faces the cut leaves
        // take the plain name first: tie-breaks among a tool's own faces could give it to a face
        // the cut removes (the part of a thread above the surface), leaving only "[n]" names.
        tools.shape = compound;
        TopTools_MapOfShape named;
        for (NameHint& hint : tools.names.hints) {
            if (named.Add(hint.shape)) tools.names.entries.push_back({hint.shape, std::move(hint.name)});
        }
        tools.names.hints.clear();

        Result<NamedShape> cut = combineWithBody(body, tools, CombineOperation::Cut, memory);
        if (cut.ok() && modelled && std::abs(volumeOf(body.shape) - volumeOf(cut->shape)) < kSameVolume) {
            return Error{"The thread couldn't be cut into the hole."};
        }
        return cut;
    });
}

}  // namespace cad::geometry
