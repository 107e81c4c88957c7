// The Scan Repair form (clean up, fill holes, smooth, mesh points, reduce) and the Auto Regions
// form. Fill Holes draws the holes' outlines and puts a dot in each hole that a click takes out
// of the fill or back in; both forms run their record in the background once they have closed.
#include <algorithm>
#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Wire.hxx>

#include "app/forms/form_card.h"
#include "app/forms/reference_picker.h"
#include "app/forms/window_forms.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "app/scan_workspace/scan_forms.h"
#include "core/document/document.h"
#include "core/scan/repair.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

const std::string kHoleMarker = "hole";

/// One open boundary loop of the scan.
struct Hole {
    /// Across the loop, mm.
    double width = 0.0;
    /// The mean of the placed loop vertices.
    gp_Pnt centre;
    /// The closed polygon through the placed loop vertices; null when it could not be made.
    TopoDS_Wire outline;
};

/// The holes of the form's scan, found once per mesh object and placement.
struct Holes {
    std::shared_ptr<const scan::Mesh> mesh;
    scan::RigidTransform placement;
    std::vector<Hole> holes;
    /// The "Largest hole" the picks were last set for; -1 after the holes were found again.
    double lastSize = -1.0;
    std::vector<ReferencePicker::Marker> markers;
    /// The outlines last drawn and the holes they are of.
    std::vector<std::size_t> outlined;
    TopoDS_Shape outlines;
};

bool samePlacement(const scan::RigidTransform& a, const scan::RigidTransform& b)
{
    return a.rotation == b.rotation && a.translation == b.translation;
}

const std::vector<Hole>& findHoles(const Document& document, const FeatureForm& form, Holes& cache)
{
    const ScanObject* scan = formScan(document, form);
    if (scan == nullptr || scan->mesh() == nullptr) {
        cache.mesh.reset();
        cache.holes.clear();
        return cache.holes;
    }
    if (cache.mesh == scan->mesh() && samePlacement(cache.placement, scan->transform)) {
        return cache.holes;
    }
    cache.mesh = scan->mesh();
    cache.placement = scan->transform;
    cache.holes.clear();
    cache.lastSize = -1.0;
    const scan::Mesh& mesh = *cache.mesh;
    for (const std::vector<std::uint32_t>& loop : scan::boundaryLoops(mesh)) {
        Hole hole;
        hole.width = mesh.loopSpan(loop);
        BRepBuilderAPI_MakePolygon polygon;
        gp_XYZ sum(0.0, 0.0, 0.0);
        for (const std::uint32_t v : loop) {
            const scan::Point3f& p = mesh.vertices[v];
            const scan::Vec3 placed = cache.placement.apply({p[0], p[1], p[2]});
            const gp_Pnt point(placed[0], placed[1], placed[2]);
            sum += point.XYZ();
            polygon.Add(point);
        }
        hole.centre = gp_Pnt(sum / static_cast<double>(std::max<std::size_t>(loop.size(), 1)));
        polygon.Close();
        if (polygon.IsDone()) {
            hole.outline = polygon.Wire();
        }
        cache.holes.push_back(std::move(hole));
    }
    return cache.holes;
}

std::string holeReference(std::size_t index)
{
    return "@" + kHoleMarker + std::to_string(index + 1);
}

/// The chosen holes' indices (from 0), ascending, each once; dots of holes the scan no longer has
/// are passed over.
std::vector<std::size_t> selectedHoles(const FeatureForm& form, std::size_t holeCount)
{
    std::vector<std::size_t> chosen;
    const std::string prefix = "@" + kHoleMarker;
    for (const std::string& pick : form.picks(QStringLiteral("holes"))) {
        if (!pick.starts_with(prefix)) {
            continue;
        }
        const std::string_view digits = std::string_view(pick).substr(prefix.size());
        std::size_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size() || number < 1 ||
            number > holeCount) {
            continue;
        }
        chosen.push_back(number - 1);
    }
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

bool sameMarkers(const std::vector<ReferencePicker::Marker>& a, const std::vector<ReferencePicker::Marker>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.name == y.name && x.point.IsEqual(y.point, 0.0);
    });
}

/// The dots in the holes, the picks reset from "Largest hole" when it changed.
void updateHolePicks(FormCard& card, FeatureForm& form, Holes& cache)
{
    const std::vector<Hole>& holes = findHoles(card.document(), form, cache);
    std::vector<ReferencePicker::Marker> markers;
    markers.reserve(holes.size());
    for (std::size_t i = 0; i < holes.size(); ++i) {
        markers.push_back({kHoleMarker + std::to_string(i + 1), holes[i].centre});
    }
    if (!sameMarkers(markers, card.picker().markers())) {
        card.picker().setMarkers(markers);
    }
    const double size = form.length(QStringLiteral("size"));
    if (size == cache.lastSize) {
        return;
    }
    cache.lastSize = size;
    std::vector<std::string> picks;
    for (std::size_t i = 0; i < holes.size(); ++i) {
        if (size <= 0.0 || holes[i].width <= size) {
            picks.push_back(holeReference(i));
        }
    }
    form.setPicks(QStringLiteral("holes"), picks);
    form.setActivePick(QStringLiteral("holes"));
}

/// The outlines of the chosen holes, made again only when the choice changed.
TopoDS_Shape chosenOutlines(Holes& cache, const std::vector<std::size_t>& chosen)
{
    if (chosen == cache.outlined && !cache.outlines.IsNull()) {
        return cache.outlines;
    }
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    bool any = false;
    for (const std::size_t i : chosen) {
        if (i < cache.holes.size() && !cache.holes[i].outline.IsNull()) {
            builder.Add(compound, cache.holes[i].outline);
            any = true;
        }
    }
    cache.outlined = chosen;
    cache.outlines = any ? TopoDS_Shape(compound) : TopoDS_Shape();
    return cache.outlines;
}

struct RepairMode {
    const char* mode;
    const char* title;
    const char* icon;
    const char* accept;
};

constexpr RepairMode kModes[] = {
    {"clean", "Clean Up", "scan-clean", "Clean Up"}, {"fill_holes", "Fill Holes", "fill-holes", "Fill"},
    {"smooth", "Smooth", "smooth", "Smooth"},        {"mesh", "Mesh Points", "scan", "Mesh"},
    {"decimate", "Reduce", "reduce", "Reduce"},
};

Field lengthField(const char* key, const char* label, double value, const char* tooltip)
{
    Field field;
    field.key = QString::fromLatin1(key);
    field.label = formText(label);
    field.kind = Kind::Length;
    field.lengthDefault = value;
    field.tooltip = formText(tooltip);
    return field;
}

std::vector<Field> modeFields(const std::string& mode)
{
    if (mode == "clean") {
        return {
            numberField("share", formText("Keep pieces over"), 5.0,
                        formText("Loose bits smaller than this share (%) of the largest piece are removed"))};
    }
    if (mode == "fill_holes") {
        Field holes;
        holes.key = QStringLiteral("holes");
        holes.label = formText("Fill");
        holes.kind = Kind::Pick;
        holes.multi = true;
        holes.optional = true;
        holes.pickFilter.markers = true;
        holes.tooltip = formText(
            "The holes to fill, outlined in green. Click a hole's dot to leave it out, or to add it");
        Field flat;
        flat.key = QStringLiteral("flat");
        flat.label = formText("Flat");
        flat.kind = Kind::Flag;
        flat.tooltip = formText(
            "Close each with one flat face in its plane, smaller openings in that plane you leave "
            "out staying open through it: for an open bottom with holes through the part");
        return {lengthField("size", "Largest hole", 10.0,
                            "Picks the holes up to this wide; 0 picks every hole (the scan's open edge too)"),
                holes, flat};
    }
    if (mode == "smooth") {
        Field passes;
        passes.key = QStringLiteral("iterations");
        passes.label = formText("Passes");
        passes.kind = Kind::Integer;
        passes.intDefault = 3;
        passes.intMin = 1;
        passes.intMax = 100;
        return {passes, numberField("strength", formText("Strength"), 50.0, formText("0 to 100"))};
    }
    if (mode == "mesh") {
        return {lengthField("size", "Detail", 0.0,
                            "The size of the mesh's triangles; 0 works it out from the points' spacing")};
    }
    return {numberField("share", formText("Keep"), 50.0,
                        formText("The share (%) of the triangles to keep; flat areas lose the most"))};
}

Result<CommandRecord> repairRecord(const Document& document, const FeatureForm& form, const std::string& mode,
                                   Holes* holes)
{
    const ScanObject* scan = formScan(document, form);
    if (scan == nullptr) {
        return Error{formText("Pick the scan.").toStdString()};
    }
    CommandRecord record("repair_scan");
    record.set("scan", formScanName(form));
    record.set("operation", mode);
    if (mode == "clean" || mode == "decimate") {
        record.set("share", form.length(QStringLiteral("share")));
    } else if (mode == "mesh") {
        record.set("size", form.length(QStringLiteral("size")));
    } else if (mode == "fill_holes") {
        const std::vector<Hole>& found = findHoles(document, form, *holes);
        const std::vector<std::size_t> chosen = selectedHoles(form, found.size());
        if (chosen.empty()) {
            return Error{formText("No holes chosen to fill.").toStdString()};
        }
        std::string numbers;
        for (const std::size_t i : chosen) {
            numbers += (numbers.empty() ? "" : "; ") + std::to_string(i);
        }
        record.set("holes", numbers);
        if (form.flag(QStringLiteral("flat"))) {
            record.set("flat", true);
        }
    } else if (mode == "smooth") {
        record.set("iterations", static_cast<std::int64_t>(form.integer(QStringLiteral("iterations"))));
        record.set("strength", form.length(QStringLiteral("strength")));
    }
    return record;
}

/// The note under the fields: what the change will do.
QString repairNote(const ScanObject& scan, const FeatureForm& form, const std::string& mode)
{
    const scan::Mesh& mesh = *scan.mesh();
    if (mode == "mesh") {
        return mesh.triangles.empty()
                   ? formText("%1 points to mesh").arg(static_cast<qulonglong>(mesh.vertices.size()))
                   : formText("This scan is a mesh already.");
    }
    if (mode == "decimate") {
        const double share = std::clamp(form.length(QStringLiteral("share")), 1.0, 100.0);
        const auto total = static_cast<qulonglong>(mesh.triangles.size());
        const auto kept = static_cast<qulonglong>(static_cast<double>(total) * share / 100.0);
        return formText("About %1 of %2 triangles kept").arg(kept).arg(total);
    }
    return QString::fromStdString(scan.summary());
}

}  // namespace

void openScanRepairForm(FormCard& card, const ScanFormWindow& window, const QString& modeText)
{
    const std::string asked = modeText.toStdString();
    const RepairMode* known = std::find_if(std::begin(kModes), std::end(kModes),
                                           [&](const RepairMode& m) { return asked == m.mode; });
    const RepairMode& mode = known != std::end(kModes) ? *known : kModes[4];
    const std::string name = mode.mode;
    const bool filling = name == "fill_holes";

    FeatureForm::Spec spec;
    spec.title = formText(mode.title);
    spec.icon = QString::fromLatin1(mode.icon);
    spec.acceptText = formText(mode.accept);
    spec.fields.push_back(scanPickField());
    for (Field& field : modeFields(name)) {
        spec.fields.push_back(std::move(field));
    }

    const Document* document = &card.document();
    FormCard* shown = &card;
    auto holes = std::make_shared<Holes>();
    FormSession session;
    session.command = [document, name, holes](const FeatureForm& form) {
        return repairRecord(*document, form, name, holes.get());
    };
    session.preview = [document, shown, name, holes](const FeatureForm& form) -> TopoDS_Shape {
        const ScanObject* scan = formScan(*document, form);
        if (scan == nullptr || scan->mesh() == nullptr) {
            return {};
        }
        if (name != "fill_holes") {
            shown->formPreviewMessage = repairNote(*scan, form, name);
            return {};
        }
        const std::vector<Hole>& found = findHoles(*document, form, *holes);
        const std::vector<std::size_t> chosen = selectedHoles(form, found.size());
        shown->formPreviewMessage =
            formText("%1 of %2 holes to fill. Click a hole's dot to leave it out or add it.")
                .arg(chosen.size())
                .arg(found.size());
        return chosenOutlines(*holes, chosen);
    };
    if (filling) {
        session.onChange = [shown, holes](FeatureForm& form) { updateHolePicks(*shown, form, *holes); };
        session.onClose = [shown] { shown->picker().setMarkers({}); };
        session.previewColor = Quantity_Color(46.0 / 255.0, 204.0 / 255.0, 113.0 / 255.0, Quantity_TOC_sRGB);
        session.previewOnTop = true;
    }
    session.onAccept = deferredAccept(window.context, session.command,
                                      [run = window.runScanCommand](const CommandRecord& record) {
                                          if (run) {
                                              run(record, {});
                                          }
                                      });
    card.show(spec, std::move(session),
              presetScanField(window.currentScanName ? window.currentScanName() : std::string()));
}

void openRegionsForm(FormCard& card, const ScanFormWindow& window)
{
    Field scanField = scanPickField();
    FeatureForm::Spec spec;
    spec.title = formText("Auto Regions");
    spec.icon = QStringLiteral("regions");
    spec.acceptText = formText("Find Regions");
    spec.fields = {
        scanField,
        numberField("sensitivity", formText("Sensitivity"), 50.0,
                    formText("0 to 100: higher finds smaller regions and tells close shapes apart"))};

    const Document* document = &card.document();
    FormSession session;
    session.command = [document](const FeatureForm& form) -> Result<CommandRecord> {
        const ScanObject* scan = formScan(*document, form);
        if (scan == nullptr) {
            return Error{formText("Pick the scan.").toStdString()};
        }
        if (scan->mesh() == nullptr || scan->mesh()->triangles.empty()) {
            return Error{formText("Regions are found on a mesh; this scan is a point cloud.").toStdString()};
        }
        CommandRecord record("scan_regions");
        record.set("scan", scan->name());
        record.set("sensitivity", form.length(QStringLiteral("sensitivity")));
        return record;
    };
    session.onAccept = deferredAccept(
        window.context, session.command,
        [run = window.runScanCommand, check = window.checkShowRegions](const CommandRecord& record) {
            if (!run) {
                return;
            }
            run(record, [check](const CommandResult& result) {
                if (result.ok && check) {
                    check();
                }
            });
        });
    card.show(spec, std::move(session),
              presetScanField(window.currentScanName ? window.currentScanName() : std::string()));
}

}  // namespace cad::ui
