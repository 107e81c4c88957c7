// The Extract form: clicks on a scan grow into the region of a plane, cylinder, cone or sphere,
// which is fitted, highlighted on the scan and shown as the fitted shape with its size; OK adds
// the fitted primitive through extract_scan, which grows and fits again from the same clicks.
#include <algorithm>
#include <memory>
#include <utility>

#include "app/forms/form_card.h"
#include "app/forms/reference_picker.h"
#include "app/forms/window_forms.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/fit_display.h"
#include "app/rendering/scan_presentation.h"
#include "app/scan_workspace/scan_analysis_forms.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/scan/adjacency.h"
#include "core/scan/extract_scan.h"
#include "core/scan/fit_json.h"
#include "core/scan/fit_object.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/scan_object.h"

namespace cad::ui {
namespace {

const QStringList kKinds{QStringLiteral("plane"), QStringLiteral("cylinder"), QStringLiteral("cone"),
                         QStringLiteral("sphere")};

/// The angle the command takes when the record gives none, degrees.
constexpr double kDefaultAngle = 20.0;

std::string noClickText()
{
    return formText("Click the scan where the shape is.").toStdString();
}

/// The inputs of a growth as one text: scan, seeds, kind, tolerance and angle, the numbers as
/// exactly as they are used.
std::string growthKey(const ClickedTriangles& clicked, const QString& kind, double tolerance, double angle)
{
    std::string key = clicked.scan;
    for (const std::uint32_t seed : clicked.seeds) {
        key += "#" + std::to_string(seed);
    }
    return key + "|" + kind.toStdString() + "|" + text::formatNumber(tolerance) + "|" +
           text::formatNumber(angle);
}

/// The fit where the scan is shown: origin, axis and frame through the scan's placement.
scan::Fit placedFit(scan::Fit fit, const scan::RigidTransform& placement)
{
    fit.origin = placement.apply(fit.origin);
    fit.axis = placement.rotate(fit.axis);
    fit.frame = placement.rotate(fit.frame);
    return fit;
}

/// How many triangles the scan's presentation highlights; 0 when it has none.
std::size_t highlightedCount(const DocumentPresenter& presenter, ObjectId scan)
{
    const Handle(ScanPresentation) shown = presenter.scanPresentation(scan);
    return shown.IsNull() ? 0 : shown->highlightedTriangles().size();
}

}  // namespace

ClickedTriangles clickedTriangles(const FeatureForm& form)
{
    ClickedTriangles clicked;
    for (const std::string& pick : form.picks(QStringLiteral("where"))) {
        const std::optional<TriangleReference> triangle = parseTriangleReference(pick);
        if (!triangle) {
            continue;
        }
        if (clicked.seeds.empty()) {
            clicked.scan = triangle->object;
        } else if (triangle->object != clicked.scan) {
            continue;
        }
        clicked.seeds.push_back(triangle->index);
    }
    return clicked;
}

const ExtractGrown& growAndFit(ExtractCaches& caches, const Document& document, const FeatureForm& form)
{
    ExtractGrown& grown = caches.grown;
    const ClickedTriangles clicked = clickedTriangles(form);
    const QString kind = form.choice(QStringLiteral("kind"));
    const double toleranceField = form.length(QStringLiteral("tolerance"));
    const double angle = form.length(QStringLiteral("angle"));
    const std::string key = growthKey(clicked, kind, toleranceField, angle);
    const ScanObject* scan = clicked.seeds.empty() ? nullptr : document.findAs<ScanObject>(clicked.scan);
    const std::shared_ptr<const scan::Mesh> mesh = scan != nullptr ? scan->mesh() : nullptr;
    const std::shared_ptr<const scan::Segmentation> regions = scan != nullptr ? scan->regions() : nullptr;
    if (key == grown.key && mesh == grown.mesh.lock() && regions == grown.regions.lock()) {
        return grown;
    }
    ++grown.computations;
    grown.key = key;
    grown.mesh = mesh;
    grown.regions = regions;
    grown.scan.clear();
    grown.triangles.clear();
    grown.fit.reset();
    grown.error.clear();
    if (clicked.seeds.empty() || mesh == nullptr || mesh->triangles.empty()) {
        grown.error = noClickText();
        return grown;
    }
    grown.scan = scan->name();
    const std::int32_t kindCode =
        static_cast<std::int32_t>(scan::parseFitKind(kind.toStdString()).value_or(scan::FitKind::Plane));
    const std::shared_ptr<scan::Adjacency> adjacency = caches.scan.adjacency(mesh);
    const double tolerance = toleranceField > 0.0 ? toleranceField : caches.scan.tolerance;
    Result<std::vector<std::uint32_t>> region =
        scan::growExtractRegion(*mesh, *adjacency, regions.get(), clicked.seeds, kindCode, tolerance, angle);
    if (!region) {
        grown.error = region.error();
        return grown;
    }
    grown.triangles = std::move(region).value();
    if (grown.triangles.size() < 3) {
        grown.error = "Too little of the scan there to fit a " +
                      std::string(scan::fitKindName(static_cast<scan::FitKind>(kindCode))) + ".";
        return grown;
    }
    Result<scan::Fit> fit = scan::fitPrimitive(*mesh, grown.triangles, kindCode);
    if (!fit) {
        grown.error = fit.error();
        return grown;
    }
    grown.fit = std::move(fit).value();
    return grown;
}

Result<CommandRecord> buildExtractRecord(ExtractCaches& caches, const Document& document,
                                         const FeatureForm& form)
{
    const ClickedTriangles clicked = clickedTriangles(form);
    if (clicked.seeds.empty()) {
        return Error{noClickText()};
    }
    const ExtractGrown& grown = growAndFit(caches, document, form);
    if (!grown.error.empty()) {
        return Error{grown.error};
    }
    CommandRecord record("extract_scan");
    record.set("scan", clicked.scan);
    record.set("kind", form.choice(QStringLiteral("kind")).toStdString());
    if (clicked.seeds.size() == 1) {
        record.set("triangle", static_cast<std::int64_t>(clicked.seeds.front()));
    } else {
        std::string list;
        for (const std::uint32_t seed : clicked.seeds) {
            list += (list.empty() ? "" : "; ") + std::to_string(seed);
        }
        record.set("triangles", list);
    }
    const double tolerance = form.length(QStringLiteral("tolerance"));
    if (tolerance > 0.0) {
        record.set("tolerance", tolerance);
    }
    const double angle = form.length(QStringLiteral("angle"));
    if (std::abs(angle - kDefaultAngle) > 1e-9) {
        record.set("angle", angle);
    }
    return record;
}

void openFitForm(FormCard& card, const QString& kindAsked)
{
    const QString kind = kKinds.contains(kindAsked) ? kindAsked : kKinds.front();
    FeatureForm::Spec spec;
    spec.title = formText("Extract");
    spec.icon = QStringLiteral("fit-") + kind;
    spec.acceptText = formText("Extract");
    spec.collapsed = {formText("Options")};

    FeatureForm::Field shape;
    shape.key = QStringLiteral("kind");
    shape.label = formText("Shape");
    shape.kind = FeatureForm::FieldKind::Choice;
    shape.values = kKinds;
    shape.labels = {formText("Plane"), formText("Cylinder"), formText("Cone"), formText("Sphere")};
    shape.choiceDefault = kind;
    shape.asCombo = true;

    FeatureForm::Field where;
    where.key = QStringLiteral("where");
    where.label = formText("On");
    where.kind = FeatureForm::FieldKind::Pick;
    where.multi = true;
    where.pickFilter.scanTriangles = true;
    where.tooltip = formText(
        "Click the scan on the surface to extract: it grows from there over as much as matches "
        "the shape. Click more spots for a surface in pieces");

    FeatureForm::Field tolerance =
        valueField("tolerance", "Tolerance", FeatureForm::FieldKind::Length, 0.0,
                   "How far the surface may stray from the shape; 0 works it out from "
                   "the scan's noise");
    tolerance.section = formText("Options");
    FeatureForm::Field angle = valueField("angle", "Angle", FeatureForm::FieldKind::Angle, kDefaultAngle,
                                          "How far the surface may turn from the shape");
    angle.section = formText("Options");
    spec.fields = {shape, where, tolerance, angle};

    const Document* document = &card.document();
    FormCard* shown = &card;
    auto caches = std::make_shared<ExtractCaches>();
    FormSession session;
    session.command = [caches, document](const FeatureForm& form) {
        return buildExtractRecord(*caches, *document, form);
    };
    session.preview = [caches, document, shown](const FeatureForm& form) -> TopoDS_Shape {
        const ExtractGrown& grown = growAndFit(*caches, *document, form);
        DocumentPresenter* presenter = shown->presenter();
        const ScanObject* scan = grown.scan.empty() ? nullptr : document->findAs<ScanObject>(grown.scan);
        if (scan == nullptr) {
            if (presenter != nullptr) {
                presenter->setScanColors(0, {});
            }
            return {};
        }
        ExtractShown& last = caches->shown;
        const bool same = last.computation == grown.computations && last.scan == scan->id() &&
                          last.placement.rotation == scan->transform.rotation &&
                          last.placement.translation == scan->transform.translation;
        if (presenter != nullptr &&
            !(same && highlightedCount(*presenter, scan->id()) == grown.triangles.size())) {
            presenter->setScanColors(scan->id(), grown.triangles);
        }
        if (!grown.fit) {
            return {};
        }
        const FitObject described(std::string(),
                                  scan::fitToJson(grown.scan, *grown.fit, grown.triangles.size()));
        shown->formPreviewMessage =
            QString::fromStdString(described.summary()) +
            formText(", %1 triangles").arg(static_cast<qulonglong>(grown.triangles.size()));
        if (!same) {
            last = {grown.computations, scan->id(), scan->transform,
                    fitPrimitiveShape(placedFit(*grown.fit, scan->transform))};
        }
        return last.shape;
    };
    session.onClose = [shown] {
        if (DocumentPresenter* presenter = shown->presenter()) {
            presenter->setScanColors(0, {});
        }
    };
    session.previewColor = Quantity_Color(0.98, 0.66, 0.22, Quantity_TOC_sRGB);
    session.previewTransparency = 0.6;
    card.show(spec, std::move(session),
              [](FeatureForm& form) { form.setActivePick(QStringLiteral("where")); });
}

}  // namespace cad::ui
