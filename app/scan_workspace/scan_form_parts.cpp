// The scan forms' shared pieces: the scan field, the adjacency cache, placements shown in the
// view, and the deferred accept.
#include "app/scan_workspace/scan_form_parts.h"

#include <utility>

#include <QObject>
#include <QTimer>

#include <Standard_Failure.hxx>

#include "app/forms/reference_picker.h"
#include "app/forms/window_forms.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/scan_presentation.h"
#include "app/rendering/viewport.h"
#include "core/document/document.h"
#include "core/scan/adjacency.h"

namespace cad::ui {
namespace {

/// A clicked triangle of a scan stands for the scan; any other text stays as it is.
std::string scanOfReference(const std::string& reference)
{
    const std::optional<TriangleReference> triangle = parseTriangleReference(reference);
    return triangle ? triangle->object : reference;
}

}  // namespace

FeatureForm::Field scanPickField()
{
    FeatureForm::Field field;
    field.key = QStringLiteral("scan");
    field.label = formText("Scan");
    field.kind = FeatureForm::FieldKind::Pick;
    field.pickFilter.scanTriangles = true;
    field.pickTransform = scanOfReference;
    field.tooltip = formText("The scan (click it, or pick it in the browser)");
    return field;
}

std::string formScanName(const FeatureForm& form)
{
    const std::vector<std::string> picks = form.picks(QStringLiteral("scan"));
    return picks.empty() ? std::string() : scanOfReference(picks.front());
}

const ScanObject* formScan(const Document& document, const FeatureForm& form)
{
    const std::string name = formScanName(form);
    return name.empty() ? nullptr : document.findAs<const ScanObject>(name);
}

std::function<void(FeatureForm&)> presetScanField(std::string name)
{
    return [name = std::move(name)](FeatureForm& form) {
        if (!name.empty()) {
            form.setPicks(QStringLiteral("scan"), {name});
        }
        form.setActivePick(QString());
    };
}

FeatureForm::Field numberField(const QString& key, const QString& label, double value, const QString& tooltip,
                               const QString& section)
{
    FeatureForm::Field field;
    field.key = key;
    field.label = label;
    field.kind = FeatureForm::FieldKind::Number;
    field.lengthDefault = value;
    field.tooltip = tooltip;
    field.section = section;
    return field;
}

std::shared_ptr<scan::Adjacency> ScanCache::adjacency(const std::shared_ptr<const scan::Mesh>& meshNow)
{
    if (meshNow == nullptr) {
        return nullptr;
    }
    if (mesh == meshNow && built != nullptr) {
        return built;
    }
    mesh = meshNow;
    built = std::make_shared<scan::Adjacency>(scan::buildAdjacency(*meshNow));
    tolerance = std::max(0.05 * meshNow->typicalSpacing(), 3.0 * meshNow->noiseLevel(*built));
    return built;
}

gp_Trsf rigidToTrsf(const scan::RigidTransform& placement)
{
    const std::array<double, 9>& m = placement.rotation;
    const scan::Vec3& t = placement.translation;
    gp_Trsf trsf;
    try {
        trsf.SetValues(m[0], m[1], m[2], t[0], m[3], m[4], m[5], t[1], m[6], m[7], m[8], t[2]);
    } catch (const Standard_Failure&) {
        // A matrix that is no rotation (never one the commands store) shows unmoved.
        return gp_Trsf();
    }
    return trsf;
}

void showScanAt(DocumentPresenter* presenter, rendering::Viewport* viewport, const ScanObject& scan,
                const scan::RigidTransform& placement)
{
    if (presenter == nullptr) {
        return;
    }
    const Handle(ScanPresentation) shown = presenter->scanPresentation(scan.id());
    if (shown.IsNull()) {
        return;
    }
    shown->SetLocalTransformation(rigidToTrsf(placement));
    if (viewport != nullptr) {
        viewport->requestRedraw();
    }
}

void restoreScanPlacements(const Document& document, DocumentPresenter* presenter,
                           rendering::Viewport* viewport)
{
    if (presenter == nullptr) {
        return;
    }
    for (const std::unique_ptr<DocumentObject>& object : document.objects()) {
        if (const auto* scan = dynamic_cast<const ScanObject*>(object.get())) {
            const Handle(ScanPresentation) shown = presenter->scanPresentation(scan->id());
            if (!shown.IsNull()) {
                shown->SetLocalTransformation(rigidToTrsf(scan->transform));
            }
        }
    }
    if (viewport != nullptr) {
        viewport->requestRedraw();
    }
}

std::function<bool(const FeatureForm&)> deferredAccept(
    QObject* context, std::function<Result<CommandRecord>(const FeatureForm&)> command,
    std::function<void(const CommandRecord&)> step)
{
    return [context, command = std::move(command), step = std::move(step)](const FeatureForm& form) {
        if (!command || !form.numberError().isEmpty()) {
            return false;
        }
        const Result<CommandRecord> record = command(form);
        if (!record.ok()) {
            return false;
        }
        // The step runs once the card is gone; Qt drops it with the context.
        QTimer::singleShot(0, context, [step, copy = record.value()] {
            if (step) {
                step(copy);
            }
        });
        return true;
    };
}

}  // namespace cad::ui
