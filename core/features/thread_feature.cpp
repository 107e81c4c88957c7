// The thread feature kind: its parameters; finding its face, which side the material is on and
// where the face is open; choosing the size; its build, which cuts a modelled thread; and a
// cosmetic thread's marking.
#include "core/features/thread_feature.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <BRepAdaptor_Surface.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax1.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pnt2d.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/geometry_object.h"
#include "core/features/boolean_step.h"
#include "core/features/thread_tool.h"

namespace cad {
namespace {

constexpr double kZeroLength = 1e-7;
constexpr double kClassifyTolerance = 1e-6;
/// Minor diameter of an external thread: D - this factor x P.
constexpr double kExternalMinorFactor = 1.226869;
/// How far the open side of a thread feature's tool lies outside the material, mm.
constexpr double kThreadClearance = 0.05;

/// Tells whether points lie inside the material of one solid.
class Material {
public:
    explicit Material(const TopoDS_Shape& shape) : classifier_(shape) {}

    bool contains(const gp_Pnt& point)
    {
        classifier_.Perform(point, kClassifyTolerance);
        return classifier_.State() == TopAbs_IN;
    }

private:
    BRepClass3d_SolidClassifier classifier_;
};

/// A unit vector from the axis towards the face at the given height along the axis: the first of
/// eight directions around the face's angle range whose point lies on the face, else the first.
gp_Vec radialTowardsFace(const TopoDS_Face& face, const BRepAdaptor_Surface& surface, double height)
{
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
    BRepTools::UVBounds(face, uMin, uMax, vMin, vMax);
    const gp_Cylinder cylinder = surface.Cylinder();
    const gp_Ax1 axis = cylinder.Axis();
    // The surface's own height parameter counts from its frame's origin along its direction.
    const double v = gp_Vec(cylinder.Location(), axis.Location()).Dot(gp_Vec(axis.Direction())) + height;
    std::optional<gp_Vec> first;
    constexpr int kTries = 8;
    for (int k = 0; k < kTries; ++k) {
        const double u = uMin + (k + 0.5) / kTries * (uMax - uMin);
        const gp_Pnt onSurface = surface.Value(u, v);
        const gp_Pnt foot = axis.Location().Translated(
            gp_Vec(axis.Direction()) * gp_Vec(axis.Location(), onSurface).Dot(gp_Vec(axis.Direction())));
        gp_Vec radial(foot, onSurface);
        if (radial.Magnitude() <= kZeroLength) continue;
        radial.Normalize();
        if (!first) first = radial;
        const BRepClass_FaceClassifier onFace(face, gp_Pnt2d(u, v), kClassifyTolerance);
        if (onFace.State() == TopAbs_IN || onFace.State() == TopAbs_ON) return radial;
    }
    return first.value_or(gp_Vec(cylinder.Position().XDirection()));
}

Result<ResolvedThread> resolveOn(const geometry::NamedShape& body, const ThreadSpec& spec)
{
    const std::string faceName = text::excerpt(spec.face);
    const TopoDS_Shape element = body.names.element(spec.face);
    if (element.IsNull() || element.ShapeType() != TopAbs_FACE) {
        return Error{faceName + " no longer exists: the geometry it was on has changed."};
    }
    const TopoDS_Face& face = TopoDS::Face(element);
    const BRepAdaptor_Surface surface(face, Standard_True);
    if (surface.GetType() != GeomAbs_Cylinder) {
        return Error{faceName + " isn't cylindrical; threads go on round faces."};
    }
    const gp_Cylinder cylinder = surface.Cylinder();
    const gp_Pnt origin = cylinder.Axis().Location();
    const gp_Vec along(cylinder.Axis().Direction());
    const double radius = cylinder.Radius();

    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next()) {
        const double s = gp_Vec(origin, BRep_Tool::Pnt(TopoDS::Vertex(it.Current()))).Dot(along);
        low = std::min(low, s);
        high = std::max(high, s);
    }
    if (!(high - low > kZeroLength)) {
        return Error{faceName + " has no length to thread."};
    }

    // The side the material is on, just within and just beyond the radius half way along: a
    // tube's outer face has material within it although its axis runs through the hollow.
    Material material(body.shape);
    const double middle = (low + high) / 2.0;
    const gp_Pnt centre = origin.Translated(middle * along);
    const gp_Vec radial = radialTowardsFace(face, surface, middle);
    const double step = std::min(0.01, 0.1 * radius);
    const bool within = material.contains(centre.Translated((radius - step) * radial));
    const bool beyond = material.contains(centre.Translated((radius + step) * radial));
    const bool internal = within != beyond ? beyond : !material.contains(centre);

    ResolvedThread thread;
    const double reachBeyond = std::max(0.2 * radius, 0.2);
    const bool openAtHigh = !material.contains(origin.Translated((high + reachBeyond) * along)) ||
                            material.contains(origin.Translated((low - reachBeyond) * along));
    thread.start = origin.Translated((openAtHigh ? high : low) * along);
    thread.direction = openAtHigh ? gp_Dir(-along) : gp_Dir(along);
    thread.length = spec.length > 0.0 && spec.length <= high - low ? spec.length : high - low;
    thread.radius = radius;
    thread.internal = internal;

    if (!spec.size.empty()) {
        const std::optional<geometry::ThreadSize> size = geometry::findThreadSize(spec.size);
        if (!size) {
            return Error{"'" + text::excerpt(spec.size) +
                         "' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC)."};
        }
        thread.size = *size;
    } else {
        const std::optional<geometry::ThreadSize> size = geometry::nearestThreadSize(2.0 * radius, internal);
        if (!size) {
            return Error{"No standard thread fits a " + text::formatGeneral(2.0 * radius, 3) + " mm " +
                         (internal ? "hole" : "cylinder") + "; give a size."};
        }
        thread.size = *size;
    }
    return thread;
}

/// None: the face is found in the body so far.
std::vector<std::string> threadInputs(const Json&)
{
    return {};
}

/// The radius a cosmetic thread's marking shows: the major radius inside a hole, the minor
/// radius on a shaft.
double markingRadius(const ResolvedThread& thread)
{
    const geometry::ThreadSize& size = thread.size;
    return thread.internal ? size.diameter / 2.0 : (size.diameter - kExternalMinorFactor * size.pitch) / 2.0;
}

Result<geometry::NamedShape> buildThread(const Document& document, const Json& params,
                                         const geometry::NamedShape& before, const std::string& featureName,
                                         const geometry::NameMemorySource& memories)
{
    const ThreadSpec spec = threadSpecOf(params);
    if (const DocumentObject* feature = document.objectNamed(featureName)) {
        if (Result<void> pinned = checkPinnedNames(document, *feature, {spec.face}); !pinned.ok()) {
            return Error{pinned.error()};
        }
    }
    const Result<ResolvedThread> thread = resolveThread(before, spec);
    if (!thread.ok()) return Error{thread.error()};
    if (!spec.modeled) return before;

    const double diameter = thread->size.diameter;
    const double pitch = thread->size.pitch;
    const bool internal = thread->internal;
    const double openRadius =
        internal ? thread->radius - kThreadClearance : thread->radius + kThreadClearance;
    const double deepRadius = internal ? diameter / 2.0 : (diameter - kExternalMinorFactor * pitch) / 2.0;
    if (internal ? !(openRadius < deepRadius) : !(deepRadius < openRadius)) {
        return Error{"A " + thread->size.designation + " thread doesn't fit this " +
                     (internal ? "hole" : "cylinder") + "'s size."};
    }
    const double flat = internal ? 0.125 * pitch : 0.875 * pitch - 2.0 * 0.6134 * pitch * 0.5773503;
    const gp_Ax1 axis(thread->start.Translated(-kThreadClearance * gp_Vec(thread->direction)),
                      thread->direction);
    const Result<TopoDS_Shape> tool =
        geometry::threadTool(axis, thread->length + kThreadClearance, pitch, openRadius, deepRadius, flat);
    if (!tool.ok()) return Error{tool.error()};

    return geometry::guardKernel<geometry::NamedShape>(
        "The thread couldn't be cut: ", [&]() -> Result<geometry::NamedShape> {
            // The tool's faces enter the cut under the plain name, so that the faces the cut leaves
            // take it first (as the hole tools do).
            geometry::NamedShape named;
            named.shape = *tool;
            const std::string threadName = featureName + ".thread(" + spec.face + ")";
            TopTools_IndexedMapOfShape faces;
            TopExp::MapShapes(named.shape, TopAbs_FACE, faces);
            for (int i = 1; i <= faces.Extent(); ++i) named.names.entries.push_back({faces(i), threadName});
            return geometry::combineWithBody(before, named, geometry::CombineOperation::Cut,
                                             geometry::memoryOf(memories, "combine"));
        });
}

}  // namespace

Json threadParamsJson(const ThreadSpec& spec)
{
    Json json = Json::object();
    json["face"] = spec.face;
    json["size"] = spec.size;
    json["length"] = spec.length;
    json["modeled"] = spec.modeled;
    if (!spec.expressions.empty()) {
        json["expressions"] = keyedToJson(spec.expressions);
    }
    return json;
}

ThreadSpec threadSpecOf(const Json& params)
{
    ThreadSpec s;
    if (!params.is_object()) {
        return s;
    }
    readParamValue(params, "face", s.face);
    readParamValue(params, "size", s.size);
    readParamValue(params, "length", s.length);
    readParamValue(params, "modeled", s.modeled);
    constexpr std::string_view kThreadKeys[] = {"length"};
    s.expressions = keyedFromJson(params, kThreadKeys);
    return s;
}

std::unique_ptr<ParamFeature> makeThreadFeature(std::string name, const ThreadSpec& spec)
{
    return std::make_unique<ParamFeature>(std::move(name), kThreadKind, threadParamsJson(spec));
}

const ParamFeature* asThreadFeature(const DocumentObject* object)
{
    return asFeatureOfKind(object, kThreadKind);
}

void registerThreadKind(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back({kThreadKind, kThreadKind, threadInputs, buildThread, false});
}

Result<ResolvedThread> resolveThread(const geometry::NamedShape& body, const ThreadSpec& spec)
{
    return geometry::guardKernel<ResolvedThread>("The thread couldn't be placed: ",
                                                 [&] { return resolveOn(body, spec); });
}

std::vector<CosmeticThread> threadCosmeticThreads(const Document& document, const ParamFeature& feature)
{
    const ThreadSpec spec = threadSpecOf(feature.params());
    const GeometryObject* body = document.bodyOfFeature(feature.name());
    if (spec.modeled || body == nullptr || !feature.error().empty()) return {};
    Result<ResolvedThread> thread = resolveThread(body->shape(), spec);
    if (!thread.ok()) {
        // A later feature changed the face: draw it where it was just before this thread, from the
        // state the last rebuild recorded (replayed when none was).
        const geometry::NamedShape* before = featureStateAt(document, feature.name());
        if (before == nullptr) return {};
        thread = resolveThread(*before, spec);
        if (!thread.ok()) return {};
    }
    return {CosmeticThread{thread->start, thread->direction, markingRadius(*thread), thread->length,
                           thread->size.designation}};
}

}  // namespace cad
