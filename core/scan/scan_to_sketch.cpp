// section_scan and outline_scan: the scan and plane read from the record, the polylines found and
// fitted, and the sketch built with its entities and the constraints that join them.
#include "core/scan/scan_to_sketch.h"

#include <cmath>
#include <string_view>
#include <vector>

#include <gp_Ax3.hxx>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/scan/adjacency.h"
#include "core/scan/curve_fit.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_object.h"
#include "core/scan/vec3.h"
#include "core/sketch/entity.h"

namespace cad {
namespace {

scan::Vec3 toVec(const gp_XYZ& v)
{
    return {v.X(), v.Y(), v.Z()};
}

/// The sketch plane as the scan work sees it: origin, unit normal, X and Y directions (world).
struct SketchPlane {
    scan::Vec3 origin;
    scan::Vec3 normal;
    scan::Vec3 x;
    scan::Vec3 y;
};

/// The mesh's noise and spacing, the noise found only once and only when asked for.
class ScanMeasures {
public:
    explicit ScanMeasures(const scan::Mesh& mesh) : mesh_(mesh), spacing_(mesh.typicalSpacing()) {}
    double spacing() const { return spacing_; }
    double noise()
    {
        if (noise_ < 0.0) noise_ = mesh_.noiseLevel(scan::buildAdjacency(mesh_));
        return noise_;
    }

private:
    const scan::Mesh& mesh_;
    double spacing_;
    double noise_ = -1.0;
};

std::vector<scan::PlanePolyline> outlinePolylines(const ScanObject& scanObject, const SketchPlane& plane,
                                                  double cellSize)
{
    std::vector<scan::PlanePolyline> out;
    for (auto& loop : scan::outlineOnPlane(*scanObject.mesh(), scanObject.transform, plane.origin, plane.x,
                                           plane.y, cellSize)) {
        out.push_back({std::move(loop), true});
    }
    return out;
}

std::vector<scan::PlanePolyline> sectionPolylines(const ScanObject& scanObject, const SketchPlane& plane)
{
    const scan::RigidTransform& placement = scanObject.transform;
    const scan::RigidTransform inverse = placement.inverse();
    std::vector<scan::PlanePolyline> out;
    for (const scan::SectionPolyline& cut : scan::sectionByPlane(
             *scanObject.mesh(), inverse.apply(plane.origin), inverse.rotate(plane.normal))) {
        scan::PlanePolyline polyline;
        polyline.closed = cut.closed;
        polyline.points.reserve(cut.points.size());
        for (const scan::Vec3& p : cut.points) {
            const scan::Vec3 w = scan::minus(placement.apply(p), plane.origin);
            polyline.points.push_back({scan::dot(w, plane.x), scan::dot(w, plane.y)});
        }
        out.push_back(std::move(polyline));
    }
    return out;
}

/// Builds the entities and the constraints joining them, naming both as it goes.
class SketchBuilder {
public:
    std::vector<sketch::Entity> entities;
    std::vector<sketch::Constraint> constraints;
    int lines = 0;
    int arcs = 0;
    int circles = 0;

    /// The entities and constraints of one fitted polyline.
    void addPolyline(const std::vector<scan::OutlineCurve>& curves, bool closed)
    {
        std::vector<std::array<sketch::Reference, 2>> ends;
        for (const scan::OutlineCurve& curve : curves) {
            const gp_Pnt2d start(curve.x1, curve.y1);
            if (curve.kind == static_cast<std::uint32_t>(scan::OutlineCurveKind::Circle)) {
                add("Circle" + std::to_string(++circles), sketch::Circle{start, curve.radius});
                continue;
            }
            const gp_Pnt2d end(curve.x2, curve.y2);
            if (curve.kind == static_cast<std::uint32_t>(scan::OutlineCurveKind::Arc)) {
                // An arc through three nearly collinear points can have its centre beyond the
                // model's range, where the sketch would never open again: it becomes a line, as a
                // collinear one does.
                const std::optional<sketch::Arc> arc =
                    sketch::circleThrough(start, gp_Pnt2d(curve.mx, curve.my), end);
                if (arc && sketch::checkEntity(*arc).ok()) {
                    const std::string name = "Arc" + std::to_string(++arcs);
                    add(name, *arc);
                    const bool reversed = arc->startPoint().Distance(start) > arc->endPoint().Distance(start);
                    ends.push_back(
                        reversed
                            ? std::array{sketch::Reference{name, "end"}, sketch::Reference{name, "start"}}
                            : std::array{sketch::Reference{name, "start"}, sketch::Reference{name, "end"}});
                    continue;
                }
            }
            const std::string name = "Line" + std::to_string(++lines);
            add(name, sketch::Line{start, end});
            ends.push_back({sketch::Reference{name, "start"}, sketch::Reference{name, "end"}});
            if (std::abs(curve.y1 - curve.y2) < 1e-9) {
                constrain(sketch::ConstraintKind::Horizontal, {sketch::Reference{name, ""}});
            } else if (std::abs(curve.x1 - curve.x2) < 1e-9) {
                constrain(sketch::ConstraintKind::Vertical, {sketch::Reference{name, ""}});
            }
        }
        for (std::size_t i = 1; i < ends.size(); ++i) {
            constrain(sketch::ConstraintKind::Coincident, {ends[i - 1][1], ends[i][0]});
        }
        if (closed && ends.size() >= 2)
            constrain(sketch::ConstraintKind::Coincident, {ends.back()[1], ends.front()[0]});
    }

    /// The entity check's complaint about the first entity that failed it, empty when none did.
    std::string failure;

private:
    void add(std::string name, sketch::Geometry geometry)
    {
        if (failure.empty()) {
            if (Result<void> checked = sketch::checkEntity(geometry); !checked) failure = checked.error();
        }
        sketch::Entity entity;
        entity.name = std::move(name);
        entity.geometry = std::move(geometry);
        entities.push_back(std::move(entity));
    }

    /// Made against the entities so far; a constraint that cannot be made is left out.
    void constrain(sketch::ConstraintKind kind, std::vector<sketch::Reference> refs)
    {
        Result<sketch::Constraint> made =
            sketch::makeConstraint(kind, std::move(refs), std::nullopt, entities);
        if (!made) return;
        made->id = std::string(sketch::constraintDisplayName(kind)) + std::to_string(++counter_);
        constraints.push_back(std::move(made).value());
    }

    int counter_ = 0;
};

}  // namespace

std::string sectionNoiseWarning(const ScanObject& scanObject, const scan::Vec3& origin,
                                const scan::Vec3& normal, double band)
{
    if (!scanObject.mesh() || scanObject.mesh()->triangles.empty()) return {};
    const scan::Mesh& mesh = *scanObject.mesh();
    const scan::RigidTransform inverse = scanObject.transform.inverse();
    const double flat = scan::flatAreaNearPlane(mesh, inverse.apply(origin), inverse.rotate(normal), band);
    const double spacing = mesh.typicalSpacing();
    if (!(flat >= std::max(0.002 * mesh.area(), 50.0 * spacing * spacing))) return {};
    const std::string offset = scan::formatFixed(std::max(std::ceil(30.0 * band) / 10.0, 0.1), 1);
    return "The plane lies along a face of " + scanObject.displayName() +
           ", so the cut would only follow that face's noise. Move it a little off the face: an offset of " +
           offset + " mm or -" + offset + " mm, say.";
}

Result<std::unique_ptr<DocumentObject>> scanToSketch(Document& document, CommandRecord& record,
                                                     std::string& message)
{
    const bool outline = record.name == "outline_scan";
    const std::string& cmd = record.name;
    const std::string scanText = record.string("scan").value_or(std::string());
    const ScanObject* scanObject = findScan(document, scanText);
    if (scanObject == nullptr) return Error{cmd + ": no scan named '" + text::excerpt(scanText) + "'."};
    record.set("scan", scanObject->name());
    if (!scanObject->mesh() || scanObject->mesh()->triangles.empty()) {
        return Error{"Sketches are made from a mesh; this scan is a point cloud (Mesh Points makes it one)."};
    }
    const scan::Mesh& mesh = *scanObject->mesh();
    const std::string& shown = scanObject->displayName();

    const std::string planeText = record.string("plane").value_or(std::string());
    if (planeText.empty()) return Error{cmd + ": give the 'plane' to sketch on."};
    Result<ResolvedReference> resolved = resolveReference(document, planeText);
    if (!resolved) return Error{resolved.error()};
    if (!resolved->plane ||
        (resolved->kind != ReferenceKind::Plane && resolved->kind != ReferenceKind::Face)) {
        return Error{cmd + ": '" + text::excerpt(planeText) + "' isn't a plane or a flat face."};
    }
    record.set("plane", normalizeReference(document, planeText));

    std::string readerError;
    const double offset = readOptionalLength(record, "offset", readerError).value_or(0.0);
    double tolerance = readOptionalLength(record, "tolerance", readerError).value_or(0.0);
    if (!readerError.empty()) return Error{readerError};

    gp_Ax3 frame = *resolved->plane;
    frame.SetLocation(frame.Location().Translated(gp_Vec(frame.Direction()) * offset));
    const SketchPlane plane{toVec(frame.Location().XYZ()), toVec(frame.Direction().XYZ()),
                            toVec(frame.XDirection().XYZ()), toVec(frame.YDirection().XYZ())};
    ScanMeasures measures(mesh);
    if (!(tolerance > 0.0)) tolerance = std::max({4.0 * measures.noise(), measures.spacing() / 4.0, 0.01});

    std::vector<scan::PlanePolyline> polylines;
    if (outline) {
        polylines = outlinePolylines(*scanObject, plane, std::max(measures.spacing() / 4.0, tolerance / 2.0));
        if (polylines.empty()) return Error{shown + " casts no outline on that plane."};
    } else {
        const double band = std::max(0.02 * measures.spacing(), 3.0 * measures.noise());
        if (std::string warning = sectionNoiseWarning(*scanObject, plane.origin, plane.normal, band);
            !warning.empty()) {
            return Error{std::move(warning)};
        }
        polylines = sectionPolylines(*scanObject, plane);
        if (polylines.empty()) return Error{"The plane doesn't cut through " + shown + "."};
    }

    scan::CurveFitOptions options;
    options.tolerance = tolerance;
    options.arcs = record.boolean("arcs").value_or(true);
    options.snap = record.boolean("snap").value_or(true);
    options.minLength = std::max(10.0 * tolerance, 4.0 * measures.spacing());

    Result<std::string> name = takeObjectName(document, record, "Sketch");
    if (!name) return Error{name.error()};

    // Curves first: a cut along noise is refused before any of its entities and constraints are
    // made (each constraint is checked against the entities so far).
    std::vector<std::vector<scan::OutlineCurve>> fitted;
    std::size_t count = 0;
    for (const scan::PlanePolyline& polyline : polylines) {
        fitted.push_back(scan::fitCurves(polyline, polyline.closed, options));
        count += fitted.back().size();
    }
    const std::string what = outline ? "The outline" : "The cut";
    if (count == 0) {
        return Error{(outline ? "The outline of " : "The cut through ") + shown + " is too small to sketch."};
    }
    if (count > kMaxScanSketchEntities) {
        return Error{
            what + " breaks up into " + std::to_string(count) +
            " pieces, too many to sketch: it runs along the scan's noise. Move the plane, or raise the "
            "tolerance."};
    }

    // The support: the plane or fitted plane named in the record, unless the cut moved off it.
    std::string support;
    const std::string supportName = referencedObjectName(planeText);
    if (offset == 0.0 && !supportName.empty()) {
        if (const auto* planeObject = document.findAs<PlaneObject>(supportName)) {
            support = planeObject->name();
        } else if (const auto* fit = document.findAs<FitObject>(supportName)) {
            support = fit->name();
        }
    }
    SketchBuilder builder;
    for (std::size_t i = 0; i < polylines.size(); ++i) builder.addPolyline(fitted[i], polylines[i].closed);
    // What the sketch could not take back when the project is opened again is refused now.
    if (!builder.failure.empty()) return Error{what + " can't be sketched: " + builder.failure};
    auto sketch = std::make_unique<SketchObject>(*name, frame, support);
    sketch->setEntities(std::move(builder.entities));
    sketch->setConstraints(std::move(builder.constraints));
    message = "Created " + *name + (outline ? " from the outline: " : " from the cut: ") +
              std::to_string(builder.lines) + " lines, " + std::to_string(builder.arcs) + " arcs, " +
              std::to_string(builder.circles) + " circles (within " + scan::formatFixed(tolerance, 3) +
              " mm).";
    return std::unique_ptr<DocumentObject>(std::move(sketch));
}

}  // namespace cad
