// The extrude card: a new extrusion of the profiles clicked in the view, or an existing one
// edited, with a live preview of the tool body and the distance's drag arrow; OK runs one
// extrude or edit_feature record. Clicked regions and faces gather into the profile list, and a
// click on a history step fills the open form's pick field when the field takes that object.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QAction>

#include "app/chrome/drag_handle.h"
#include "app/chrome/history_panel.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/forms/reference_picker.h"
#include "app/panels/extrude_panel.h"
#include "app/rendering/looks.h"
#include "app/rendering/viewport.h"
#include "app/shell/built_later.h"
#include "app/shell/card_kernel_step.h"
#include "app/shell/card_preview.h"
#include "app/shell/main_window.h"
#include "app/sketcher/sketch_session.h"
#include "core/base/kernel_error.h"
#include "core/commands/reference_lists.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/document/sketch_references.h"
#include "core/features/deadline.h"
#include "core/features/extrude_feature.h"

namespace cad::ui {
namespace {

constexpr double kPreviewTransparency = 0.55;

Quantity_Color cutRed()
{
    return srgbColor({0.88, 0.25, 0.25});
}

/// The body an extrusion of `reference` can join or cut: a sketch's support when that names an
/// object, else the body the reference points into; empty for none.
std::string targetOf(const Document& document, const std::string& reference)
{
    const std::string objectName = referencedObjectName(reference);
    if (objectName.empty()) {
        return {};
    }
    const DocumentObject* object = document.findByName(objectName);
    if (const auto* sketch = dynamic_cast<const SketchObject*>(object)) {
        const std::string& support = sketch->support();
        return !support.empty() && document.findByName(support) != nullptr ? support : std::string();
    }
    if (dynamic_cast<const GeometryObject*>(object) != nullptr) {
        return object->name();
    }
    return {};
}

}  // namespace

OverlayPanel* MainWindow::extrudeCard()
{
    makeExtrudeCard();
    return static_cast<OverlayPanel*>(extrudeCard_);
}

ExtrudePanel* MainWindow::extrudePanel()
{
    makeExtrudeCard();
    return extrudePanel_;
}

int MainWindow::extrudePreviewBuilds() const
{
    return extrudeThrottle_ != nullptr ? extrudeThrottle_->builds() : 0;
}

void MainWindow::buildExtrudeCard()
{
    connect(historyPanel_, &HistoryPanel::stepClicked, this, [this](ObjectId id) { pickHistoryStep(id); });

    hooks_.startExtrude = [this] { startExtrude(); };
    hooks_.editExtrude = [this](const QString& name) { editExtrude(name.toStdString()); };
    hooks_.refreshExtrudePreview = [this] { refreshExtrudePreview(); };
    hooks_.closeExtrudePanel = [this] { closeExtrudePanel(); };
    // The unit reaches the panel once it is made; whoever set the hook before keeps being called.
    hooks_.setToolUnit = [this, previous = hooks_.setToolUnit](units::Length unit) {
        if (previous) previous(unit);
        if (extrudePanel_ != nullptr) extrudePanel_->setUnit(unit);
    };
}

void MainWindow::makeExtrudeCard()
{
    if (extrudeCard_ != nullptr) {
        return;
    }
    extrudePanel_ = new ExtrudePanel();
    auto* card = new OverlayPanel(tr("Extrude"), QStringLiteral("extrude"), extrudePanel_, viewport_);
    card->hide();
    // Where the window's construction would have left it: before the drag handle made after it.
    placeBuiltLater(card, {dragHandle_});
    extrudeCard_ = card;
    connect(card, &OverlayPanel::contentResized, this, &MainWindow::layoutOverlays);
    extrudeThrottle_ = new PreviewThrottle([this] { buildExtrudePreview(); }, this);
    connect(extrudePanel_, &ExtrudePanel::changed, this, &MainWindow::refreshExtrudePreview);
    connect(extrudePanel_, &ExtrudePanel::rowsChanged, this, [this] {
        if (shownOnView(extrudeCard_, viewport_)) {
            layoutOverlays();
        }
    });
    connect(extrudePanel_, &ExtrudePanel::accepted, this, &MainWindow::acceptExtrude);
    connect(extrudePanel_, &ExtrudePanel::cancelled, this, &MainWindow::closeExtrudePanel);
    extrudePanel_->setUnit(document_.lengthUnit());
}

void MainWindow::closeCardsBeforeExtrude()
{
    if (hooks_.closeHolePanel) {
        hooks_.closeHolePanel(true);
    }
    setMeasureMode(false);
    closeFilletPanel();
}

void MainWindow::startExtrude()
{
    closeCardsBeforeExtrude();
    std::string profileName;
    if (isEditingSketch()) {
        profileName = sketchSession_->sketchName();
        sketchSession_->stop();
    } else {
        for (ObjectId id : browser_->selectedObjects()) {
            if (const auto* sketch = dynamic_cast<const SketchObject*>(document_.findById(id))) {
                profileName = sketch->name();
            }
        }
    }
    const auto* sketch = profileName.empty() ? nullptr : document_.findAs<SketchObject>(profileName);
    extrudeProfile_ = sketch != nullptr ? sketch->name() : std::string();
    editedExtrude_.clear();
    const QString target =
        sketch != nullptr ? QString::fromStdString(targetOf(document_, sketch->name())) : QString();
    makeExtrudeCard();
    extrudePanel_->setUnit(document_.lengthUnit());
    extrudePanel_->beginCreate(sketch != nullptr
                                   ? QString::fromStdString(sketch->name())
                                   : tr("Profile: click a closed region, a sketch or a flat face"),
                               target);
    extrudeCard_->show();
    extrudeCard_->raise();
    closeForm();
    formCard_->picker().activate(profileFilter());
    formCard_->picker().showPicked(splitReferences(extrudeProfile_));
    layoutOverlays();
    refreshExtrudePreview();
    extrudePanel_->focusDistance();
}

void MainWindow::editExtrude(const std::string& name)
{
    closeCardsBeforeExtrude();
    const auto* feature =
        dynamic_cast<const ParamFeature*>(document_.findMatching(name, [](const DocumentObject& object) {
            const auto* param = dynamic_cast<const ParamFeature*>(&object);
            return param != nullptr && param->kind() == "Extrude";
        }));
    if (feature == nullptr) {
        return;
    }
    makeExtrudeCard();
    // A new extrusion under way gives up its picking first.
    if (shownOnView(extrudeCard_, viewport_)) {
        closeExtrudePanel();
    }
    if (isEditingSketch()) {
        sketchSession_->stop();
    }
    const ExtrudeParams params = extrudeParamsOf(feature->params());
    extrudeProfile_ = params.sketch;
    editedExtrude_ = feature->name();
    const auto text = [](const std::optional<Expression>& expression) {
        return expression ? QString::fromStdString(expression->text) : QString();
    };
    extrudePanel_->setUnit(document_.lengthUnit());
    extrudePanel_->beginEdit(QString::fromStdString(feature->displayName()),
                             QString::fromStdString(params.sketch), params.distance,
                             static_cast<int>(params.operation));
    extrudePanel_->setThinWall(params.thickness, params.thinSide);
    extrudePanel_->setDirection(params.extent, params.distance2, text(params.distance2Expression));
    extrudePanel_->setExpressions(text(params.distanceExpression), text(params.thicknessExpression));
    extrudeCard_->show();
    extrudeCard_->raise();
    layoutOverlays();
    refreshExtrudePreview();
    extrudePanel_->focusDistance();
}

void MainWindow::refreshExtrudePreview()
{
    if (shownOnView(extrudeCard_, viewport_)) {
        extrudeThrottle_->request();
    }
}

void MainWindow::buildExtrudePreview()
{
    if (!shownOnView(extrudeCard_, viewport_)) {
        return;
    }
    const Result<geometry::ProfileRegions> profiles =
        extrudeProfile_.empty() ? Result<geometry::ProfileRegions>(
                                      Error{tr("Click a closed region or a flat face.").toStdString()})
                                : cardKernelStep<geometry::ProfileRegions>([&] {
                                      return resolveProfile(document_, splitReferences(extrudeProfile_));
                                  });
    const bool thin = extrudePanel_->thickness() > 0.0 && !extrudeProfile_.empty();
    QString message;
    if (profiles.ok()) {
        const auto count = static_cast<int>(profiles.value().regions.size());
        message = count == 1 ? tr("1 profile") : tr("%1 profiles").arg(count);
    } else if (!thin) {
        extrudePanel_->setMessage(QString::fromStdString(profiles.error()), true);
        extrudePanel_->setAcceptEnabled(false);
        extrudePreview_.erase(*viewport_);
        viewport_->requestRedraw();
        return;
    } else {
        message = tr("%1 profiles").arg(0);
    }
    if (thin) {
        message = tr("Thin wall along the profile's edges");
    } else if (profiles.value().openChains > 0) {
        message += tr("  \u00b7  %1 open curve(s) ignored").arg(profiles.value().openChains);
    }

    ExtrudeParams params;
    params.sketch = extrudeProfile_;
    params.distance = extrudePanel_->distance();
    params.thickness = extrudePanel_->thickness();
    params.thinSide = extrudePanel_->wallSide();
    params.extent = extrudePanel_->direction();
    params.distance2 = extrudePanel_->secondDistance();
    const Result<geometry::NamedShape> tool =
        cardKernelStep<geometry::NamedShape>([&] { return buildExtrusion(document_, params, "Extrude"); });
    if (tool.ok()) {
        extrudePanel_->setMessage(message, false);
        extrudePanel_->setAcceptEnabled(true);
        const Result<ProfileFrame> frame = cardKernelStep<ProfileFrame>([&]() -> Result<ProfileFrame> {
            if (std::optional<ProfileFrame> found = profileFrame(document_, extrudeProfile_)) {
                return *found;
            }
            return Error{std::string()};
        });
        if (frame.ok()) {
            dragHandle_->showLinear(frame.value().centre, gp_Vec(frame.value().normal), params.distance, 1.0);
        }
        const bool cut = extrudePanel_->operation() == 2;
        geometry::withKernelGuard(
            [&] {
                extrudePreview_.show(*viewport_, tool.value().shape, cut ? cutRed() : previewGreen(),
                                     kPreviewTransparency, true);
            },
            [&](const std::string&) { extrudePreview_.erase(*viewport_); });
    } else {
        extrudePanel_->setMessage(QString::fromStdString(tool.error()), true);
        extrudePanel_->setAcceptEnabled(false);
        extrudePreview_.erase(*viewport_);
    }
    viewport_->requestRedraw();
}

CommandRecord MainWindow::extrudeRecord() const
{
    const ExtrudePanel& panel = *extrudePanel_;
    const bool editing = !editedExtrude_.empty();
    CommandRecord record(editing ? "edit_feature" : "extrude");
    record.set(editing ? "feature" : "sketch", editing ? editedExtrude_ : extrudeProfile_);
    const auto setValue = [&record](const char* key, double value, const QString& expression) {
        record.set(key, value);
        if (!expression.isEmpty()) {
            record.set(key, expression.toStdString());
        }
    };
    setValue("distance", panel.distance(), panel.distanceExpression());
    record.set("operation", operationName(static_cast<FeatureOperation>(panel.operation())));
    const double thickness = panel.thickness();
    if (editing) {
        setValue("thickness", thickness, panel.thicknessExpression());
        if (thickness > 0.0) {
            record.set("thin_side", panel.wallSide());
        }
    } else if (thickness > 0.0) {
        record.set("thickness", thickness);
        record.set("thin_side", panel.wallSide());
        if (!panel.thicknessExpression().isEmpty()) {
            record.set("thickness", panel.thicknessExpression().toStdString());
        }
    }
    const std::string direction = panel.direction();
    if (editing || direction != "one_side") {
        record.set("extent", direction);
    }
    if (direction == "two_sides") {
        setValue("distance2", panel.secondDistance(), panel.secondDistanceExpression());
    }
    return record;
}

void MainWindow::acceptExtrude()
{
    if (!shownOnView(extrudeCard_, viewport_)) {
        return;
    }
    if (runCommand(extrudeRecord())) {
        closeExtrudePanel();
    }
}

void MainWindow::closeExtrudePanel()
{
    if (extrudeCard_ == nullptr) {
        return;
    }
    // The form card shares the arrow and the picker: while it is open they are its own.
    if (shownOnView(extrudeCard_, viewport_) && !isFormOpen()) {
        dragHandle_->dismiss();
        formCard_->picker().deactivate();
    }
    extrudeThrottle_->cancel();
    extrudePreview_.remove(*viewport_);
    const bool wasShown = shownOnView(extrudeCard_, viewport_);
    extrudeCard_->hide();
    extrudeProfile_.clear();
    editedExtrude_.clear();
    viewport_->requestRedraw();
    if (wasShown) {
        viewport_->setFocus(Qt::OtherFocusReason);
        layoutOverlays();
    }
}

void MainWindow::pickProfiles(const std::string& reference)
{
    std::vector<std::string> list = splitReferences(extrudeProfile_);
    if (reference.find('/') != std::string::npos) {
        const auto found = std::find(list.begin(), list.end(), reference);
        if (found != list.end()) {
            list.erase(found);
        } else {
            list.push_back(reference);
        }
    } else {
        list = {reference};
    }
    extrudeProfile_ = joinReferences(list);
    makeExtrudeCard();
    formCard_->picker().showPicked(list);
    const QString target =
        list.empty() ? QString() : QString::fromStdString(targetOf(document_, list.front()));
    QString title;
    if (list.empty()) {
        title = tr("Click a closed region or a flat face");
    } else if (list.size() == 1) {
        title = describeReference(document_, list.front());
    } else {
        title = tr("%1 profiles").arg(static_cast<int>(list.size()));
    }
    extrudePanel_->updateTarget(title, target);
    refreshExtrudePreview();
}

bool MainWindow::pickHistoryStep(ObjectId id)
{
    if (!isFormOpen() || formCard_->form().activePick().isEmpty()) {
        return false;
    }
    const DocumentObject* object = document_.findById(id);
    if (object == nullptr) {
        return false;
    }
    const ReferencePicker::Filter filter = formCard_->form().activePickFilter();
    const std::string_view type = object->typeName();
    const bool accepted =
        (filter.bodies && (dynamic_cast<const GeometryObject*>(object) != nullptr || type == "Instance")) ||
        (filter.planes && type == "Plane") || (filter.sketches && type == "Sketch") ||
        (formCard_->form().activePick() == QLatin1String("features") &&
         dynamic_cast<const FeatureObject*>(object) != nullptr);
    if (!accepted) {
        return false;
    }
    formCard_->form().addPick(object->name());
    formCard_->picker().showPicked(formCard_->form().allPicks());
    return true;
}

}  // namespace cad::ui
