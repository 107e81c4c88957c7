// The Section Sketch and Outline Sketch form: a plane picked for the scan, the raw cut (or the
// outline the scan casts on the plane) previewed as wires, the section's offset dragged along the
// plane's normal, a cut along a flat face of the scan refused; the sketch is made once the form
// has closed.
#include <memory>
#include <optional>
#include <utility>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax3.hxx>

#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "app/scan_workspace/scan_analysis_forms.h"
#include "core/document/document.h"
#include "core/document/references.h"
#include "core/scan/plane_section.h"
#include "core/scan/scan_object.h"
#include "core/scan/scan_to_sketch.h"

namespace cad::ui {
namespace {

scan::Vec3 vecOf(const gp_XYZ& xyz)
{
    return {xyz.X(), xyz.Y(), xyz.Z()};
}

gp_Pnt pointOf(const scan::Vec3& p)
{
    return gp_Pnt(p[0], p[1], p[2]);
}

/// A polygonal wire through the points, closed when asked; none for fewer than two distinct points.
std::optional<TopoDS_Wire> polygonWire(const std::vector<gp_Pnt>& points, bool closed)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points) {
        polygon.Add(p);
    }
    if (closed) {
        polygon.Close();
    }
    if (!polygon.IsDone()) {
        return std::nullopt;
    }
    return polygon.Wire();
}

/// The compound of the wires; null without any.
TopoDS_Shape compoundOf(const std::vector<TopoDS_Wire>& wires)
{
    if (wires.empty()) {
        return {};
    }
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Wire& wire : wires) {
        builder.Add(compound, wire);
    }
    return compound;
}

/// The scan's cut by the plane, placed where the scan is shown.
TopoDS_Shape sectionWires(const ScanObject& scan, const gp_Ax3& plane)
{
    const scan::RigidTransform inverse = scan.transform.inverse();
    const std::vector<scan::SectionPolyline> cut =
        scan::sectionByPlane(*scan.mesh(), inverse.apply(vecOf(plane.Location().XYZ())),
                             inverse.rotate(vecOf(plane.Direction().XYZ())));
    std::vector<TopoDS_Wire> wires;
    for (const scan::SectionPolyline& polyline : cut) {
        std::vector<gp_Pnt> points;
        points.reserve(polyline.points.size());
        for (const scan::Vec3& p : polyline.points) {
            points.push_back(pointOf(scan.transform.apply(p)));
        }
        if (std::optional<TopoDS_Wire> wire = polygonWire(points, polyline.closed)) {
            wires.push_back(*wire);
        }
    }
    return compoundOf(wires);
}

/// The outline the scan casts on the plane, traced on cells half its point spacing wide.
TopoDS_Shape outlineWires(const ScanObject& scan, const gp_Ax3& plane)
{
    const gp_XYZ origin = plane.Location().XYZ();
    const gp_XYZ x = plane.XDirection().XYZ();
    const gp_XYZ y = plane.YDirection().XYZ();
    const std::vector<std::vector<scan::PlanePoint>> loops = scan::outlineOnPlane(
        *scan.mesh(), scan.transform, vecOf(origin), vecOf(x), vecOf(y), 0.5 * scan.mesh()->typicalSpacing());
    std::vector<TopoDS_Wire> wires;
    for (const std::vector<scan::PlanePoint>& loop : loops) {
        std::vector<gp_Pnt> points;
        points.reserve(loop.size());
        for (const scan::PlanePoint& p : loop) {
            points.emplace_back(origin + p[0] * x + p[1] * y);
        }
        if (std::optional<TopoDS_Wire> wire = polygonWire(points, true)) {
            wires.push_back(*wire);
        }
    }
    return compoundOf(wires);
}

/// A flag field that starts on.
FeatureForm::Field onFlag(const char* key, const char* label, const char* tooltip)
{
    FeatureForm::Field field;
    field.key = QString::fromLatin1(key);
    field.label = formText(label);
    field.kind = FeatureForm::FieldKind::Flag;
    field.flagDefault = true;
    field.tooltip = formText(tooltip);
    return field;
}

bool hasTriangles(const ScanObject& scan)
{
    return scan.mesh() != nullptr && !scan.mesh()->triangles.empty();
}

}  // namespace

std::optional<gp_Ax3> pickedPlane(const Document& document, const FeatureForm& form)
{
    const std::vector<std::string> picks = form.picks(QStringLiteral("plane"));
    if (picks.empty()) {
        return std::nullopt;
    }
    const Result<ResolvedReference> resolved = resolveReference(document, picks.front());
    if (!resolved || !resolved->plane ||
        (resolved->kind != ReferenceKind::Plane && resolved->kind != ReferenceKind::Face)) {
        return std::nullopt;
    }
    gp_Ax3 plane = *resolved->plane;
    if (form.isShown(QStringLiteral("offset"))) {
        plane.Translate(gp_Vec(plane.Direction()) * form.length(QStringLiteral("offset")));
    }
    return plane;
}

Result<CommandRecord> buildScanSketchRecord(const Document& document, ScanCache& cache,
                                            const FeatureForm& form, bool outline)
{
    const ScanObject* scan = formScan(document, form);
    if (scan == nullptr) {
        return Error{formText("Pick the scan.").toStdString()};
    }
    const std::vector<std::string> planes = form.picks(QStringLiteral("plane"));
    if (planes.empty()) {
        return Error{formText("Pick the plane to sketch on.").toStdString()};
    }
    if (!outline && hasTriangles(*scan)) {
        if (const std::optional<gp_Ax3> plane = pickedPlane(document, form)) {
            cache.adjacency(scan->mesh());
            std::string warning = sectionNoiseWarning(*scan, vecOf(plane->Location().XYZ()),
                                                      vecOf(plane->Direction().XYZ()), cache.tolerance);
            if (!warning.empty()) {
                return Error{std::move(warning)};
            }
        }
    }
    CommandRecord record(outline ? "outline_scan" : "section_scan");
    record.set("scan", formScanName(form));
    record.set("plane", planes.front());
    if (!outline) {
        const double offset = form.length(QStringLiteral("offset"));
        if (offset != 0.0) {
            record.set("offset", offset);
        }
    }
    const double tolerance = form.length(QStringLiteral("tolerance"));
    if (tolerance > 0.0) {
        record.set("tolerance", tolerance);
    }
    if (!form.flag(QStringLiteral("arcs"))) {
        record.set("arcs", false);
    }
    if (!form.flag(QStringLiteral("snap"))) {
        record.set("snap", false);
    }
    return record;
}

void openSectionSketchForm(FormCard& card, const ScanFormWindow& window, bool outline)
{
    const std::string scanName = window.currentScanName ? window.currentScanName() : std::string();
    FeatureForm::Spec spec;
    spec.title = outline ? formText("Outline Sketch") : formText("Section Sketch");
    spec.icon = outline ? QStringLiteral("outline-sketch") : QStringLiteral("section-sketch");
    spec.acceptText = formText("Sketch");
    spec.collapsed = {formText("Options")};

    ReferencePicker::Filter planes;
    planes.originPlanes = planes.planes = planes.faces = planes.planarFacesOnly = true;
    spec.fields.push_back(scanPickField());
    spec.fields.push_back(
        pickField("plane", "Plane", planes, false,
                  outline ? "The plane to sketch the scan's outline on, seen straight along its normal"
                          : "The plane to cut the scan along: an origin plane, a fitted plane or a "
                            "reference plane"));
    if (!outline) {
        spec.fields.push_back(valueField("offset", "Offset", FeatureForm::FieldKind::Length, 0.0,
                                         "Moves the cut along the plane's normal"));
    }
    FeatureForm::Field tolerance =
        valueField("tolerance", "Tolerance", FeatureForm::FieldKind::Length, 0.0,
                   "How closely the lines and arcs follow the cut; 0 works it out from "
                   "the scan's noise");
    FeatureForm::Field arcs = onFlag("arcs", "Arcs", "Fit arcs as well as lines");
    FeatureForm::Field snap =
        onFlag("snap", "Level lines", "Lines within a degree of level or upright made exactly so");
    for (FeatureForm::Field* option : {&tolerance, &arcs, &snap}) {
        option->section = formText("Options");
        spec.fields.push_back(*option);
    }

    const Document* document = &card.document();
    FormCard* shown = &card;
    auto cache = std::make_shared<ScanCache>();
    FormSession session;
    session.command = [document, cache, outline](const FeatureForm& form) {
        return buildScanSketchRecord(*document, *cache, form, outline);
    };
    session.preview = [document, shown, outline](const FeatureForm& form) -> TopoDS_Shape {
        const ScanObject* scan = formScan(*document, form);
        const std::optional<gp_Ax3> plane = pickedPlane(*document, form);
        if (scan == nullptr || !plane || !hasTriangles(*scan)) {
            return {};
        }
        TopoDS_Shape wires = outline ? outlineWires(*scan, *plane) : sectionWires(*scan, *plane);
        if (wires.IsNull()) {
            shown->formPreviewMessage = outline ? formText("The scan casts no outline on this plane.")
                                                : formText("The plane doesn't cut the scan here.");
        }
        return wires;
    };
    if (!outline) {
        session.handle = [document](const FeatureForm& form) -> std::optional<FormSession::Handle> {
            const std::optional<gp_Ax3> plane = pickedPlane(*document, form);
            if (!plane) {
                return std::nullopt;
            }
            FormSession::Handle handle;
            handle.key = QStringLiteral("offset");
            handle.value = form.length(QStringLiteral("offset"));
            handle.direction = plane->Direction();
            handle.origin = plane->Location().Translated(gp_Vec(plane->Direction()) * -handle.value);
            return handle;
        };
    }
    session.previewColor = Quantity_Color(30.0 / 255.0, 200.0 / 255.0, 1.0, Quantity_TOC_sRGB);
    // The message names the scan or the plane still to pick.
    session.commandNamesMissingPicks = true;
    session.onAccept = deferredAccept(window.context, session.command, window.runSketchFromScan);
    card.show(spec, std::move(session), [scanName](FeatureForm& form) {
        if (!scanName.empty()) {
            form.setPicks(QStringLiteral("scan"), {scanName});
        }
        form.setActivePick(QStringLiteral("plane"));
    });
}

}  // namespace cad::ui
