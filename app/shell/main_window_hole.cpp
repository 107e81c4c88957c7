// The hole card: new holes at points clicked on a flat face (in a sketch the card makes) or at
// the points of a chosen sketch, threads on a picked round face, and edits of both; OK runs hole,
// thread, edit_hole or edit_thread. The card holds no undo group between events: it keeps the
// stamps of the steps it made in its own sketch, joins them into one step on OK and takes back
// exactly those on Cancel, whatever others did meanwhile.
#include <cmath>
#include <utility>

#include <QAction>
#include <QLabel>

#include "app/chrome/drag_handle.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/fillet_tool.h"
#include "app/panels/hole_panel.h"
#include "app/panels/hole_tool.h"
#include "app/rendering/viewport.h"
#include "app/shell/built_later.h"
#include "app/shell/main_window.h"
#include "app/shell/modelling_cards.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/hole_feature.h"
#include "core/features/thread_feature.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

/// How far a click may lie off the plane of the card's sketch, mm.
constexpr double kPlaneTolerance = 1e-4;

}  // namespace

OverlayPanel* MainWindow::holeCard()
{
    makeHoleCard();
    return static_cast<OverlayPanel*>(holeCard_);
}

HolePanel* MainWindow::holePanel()
{
    makeHoleCard();
    return holePanel_;
}

int MainWindow::holePreviewBuilds() const
{
    return holeThrottle_ != nullptr ? holeThrottle_->builds() : 0;
}

void MainWindow::buildHoleCard()
{
    holePreview_.setPointMarkers(true);
    hooks_.startHole = [this] { startHole(); };
    hooks_.startThread = [this] { startThread(); };
    hooks_.editHole = [this](const QString& name) { editHole(name.toStdString()); };
    hooks_.refreshHolePreview = [this] { refreshHolePreview(); };
    hooks_.closeHolePanel = [this](bool cancel) { closeHolePanel(cancel); };
    // The unit reaches the panel once it is made; whoever set the hook before keeps being called.
    hooks_.setToolUnit = [this, previous = hooks_.setToolUnit](units::Length unit) {
        if (previous) previous(unit);
        if (holePanel_ != nullptr) holePanel_->setUnit(unit);
    };
}

void MainWindow::makeHoleCard()
{
    if (holeCard_ != nullptr) {
        return;
    }
    holePanel_ = new HolePanel();
    auto* card = new OverlayPanel(tr("Hole"), QStringLiteral("hole"), holePanel_, viewport_);
    card->hide();
    // Where the window's construction would have left it: before the fillet card made after it.
    placeBuiltLater(card, {filletCard_});
    holeCard_ = card;
    connect(card, &OverlayPanel::contentResized, this, &MainWindow::layoutOverlays);
    holeThrottle_ = new PreviewThrottle([this] { buildHolePreview(); }, this);
    connect(holePanel_, &HolePanel::changed, this, &MainWindow::refreshHolePreview);
    connect(holePanel_, &HolePanel::accepted, this, &MainWindow::acceptHole);
    connect(holePanel_, &HolePanel::cancelled, this, [this] { closeHolePanel(true); });
    holePanel_->setUnit(document_.lengthUnit());
}

void MainWindow::wireHoleTool()
{
    connect(holeTool_, &HoleTool::picked, this, &MainWindow::placeHole);
    connect(holeTool_, &HoleTool::moved, this, [this](const QString& entity, const gp_Pnt& point) {
        const auto* sketch = dynamic_cast<const SketchObject*>(document_.findByNameExact(holeSketch_));
        if (sketch == nullptr || !holeSketchCreated_) {
            return;
        }
        const gp_Pnt2d at = sketch::toSketch(sketch->frame(), point);
        runHoleStep(CommandRecord("move_sketch_point")
                        .set("sketch", holeSketch_)
                        .set("point", entity.toStdString())
                        .set("x", at.X())
                        .set("y", at.Y()));
    });
}

void MainWindow::closeCardsBeforeHole()
{
    closeHolePanel(true);
    closeFilletPanel();
    setMeasureMode(false);
    if (shownOnView(extrudeCard_, viewport_)) {
        closeExtrudePanel();
    }
    endPlanePickingForCard();
    holeSketch_.clear();
    holeSketchCreated_ = false;
    editedHole_.clear();
    layoutOverlays();
}

void MainWindow::startHole()
{
    if (isEditingSketch()) {
        return;
    }
    closeCardsBeforeHole();
    for (const ObjectId id : browser_->selectedObjects()) {
        if (const auto* sketch = dynamic_cast<const SketchObject*>(document_.findById(id))) {
            holeSketch_ = sketch->name();
        }
    }
    holeCard()->setTitle(tr("Hole"), QStringLiteral("hole"));
    holePanel_->setUnit(document_.lengthUnit());
    holePanel_->showHoleOptions();
    holePanel_->setPlacementVisible(holeSketch_.empty());
    holePanel_->setAcceptEnabled(false, tr("OK"));
    holeTool_->start();
    holeCard_->show();
    refreshHolePreview();
    layoutOverlays();
}

void MainWindow::startThread()
{
    if (isEditingSketch()) {
        return;
    }
    closeCardsBeforeHole();
    const std::vector<SelectionEntry> entries = presenter_->selection();
    holeCard()->setTitle(tr("Thread"), QStringLiteral("thread"));
    holePanel_->setUnit(document_.lengthUnit());
    holePanel_->showThreadOptions();
    holePanel_->setPlacementVisible(false);
    holePanel_->setAcceptEnabled(false, tr("OK"));
    filletTool_->start(TopAbs_FACE);
    holeCard_->show();
    for (const SelectionEntry& entry : entries) {
        if (!entry.element.IsNull() && entry.element.ShapeType() == TopAbs_FACE) {
            filletTool_->togglePick(entry.objectId, entry.element);
        }
    }
    refreshHolePreview();
    layoutOverlays();
}

void MainWindow::editHole(const std::string& name)
{
    const auto* feature =
        dynamic_cast<const ParamFeature*>(document_.findMatching(name, [](const DocumentObject& object) {
            return asHoleFeature(&object) != nullptr || asThreadFeature(&object) != nullptr;
        }));
    if (feature == nullptr || isEditingSketch()) {
        return;
    }
    closeHolePanel(true);
    closeFilletPanel();
    setMeasureMode(false);
    layoutOverlays();
    editedHole_ = feature->name();
    makeHoleCard();
    holePanel_->setUnit(document_.lengthUnit());
    if (asHoleFeature(feature) != nullptr) {
        holeCard()->setTitle(tr("Hole"), QStringLiteral("hole"));
        holePanel_->editHole(holeSpecOf(feature->params()));
    } else {
        holeCard()->setTitle(tr("Thread"), QStringLiteral("thread"));
        holePanel_->editThread(threadSpecOf(feature->params()));
    }
    holePanel_->setPlacementVisible(false);
    holePanel_->setSubtitle(tr("Editing %1").arg(QString::fromStdString(feature->displayName())));
    holePanel_->setAcceptEnabled(true, tr("Update"));
    holeCard_->show();
    refreshHolePreview();
    layoutOverlays();
}

bool MainWindow::runHoleStep(const CommandRecord& record)
{
    const std::int64_t before = stack_.nextSequence();
    if (!runCommand(record)) {
        return false;
    }
    // Only a step this record made is the card's; one it joined belongs to whoever opened it.
    if (!stack_.undoSteps().empty() && stack_.undoSteps().back().made >= before) {
        holeSteps_.push_back(stack_.undoSteps().back().made);
    }
    return true;
}

void MainWindow::placeHole(ObjectId id, const TopoDS_Face& face, const gp_Pnt& point)
{
    const DocumentObject* clicked = document_.findById(id);
    if (clicked == nullptr || !shownOnView(holeCard_, viewport_) || holePanel_->threadMode() ||
        !editedHole_.empty()) {
        return;
    }
    // The card's own sketch taken away meanwhile (an undo, a delete): the next click starts anew.
    if (holeSketchCreated_ && document_.findByNameExact(holeSketch_) == nullptr) {
        holeSketch_.clear();
        holeSketchCreated_ = false;
    }
    if (holeSketch_.empty()) {
        const std::optional<gp_Ax3> plane = face.IsNull() ? std::nullopt : sketch::planeOfFace(face);
        if (!plane) {
            showToast(tr("Holes go on flat faces."));
            return;
        }
        const std::string name = document_.uniqueName("Sketch");
        CommandRecord record = sketchRecordOnPlane(*plane);
        record.set("support", clicked->name());
        record.set("name", name);
        // A refused sketch leaves nothing behind: no group is held, the card stays as it was.
        if (!runHoleStep(record)) {
            return;
        }
        holeSketch_ = name;
        holeSketchCreated_ = true;
    }
    const auto* sketch = dynamic_cast<const SketchObject*>(document_.findByNameExact(holeSketch_));
    if (sketch == nullptr) {
        return;
    }
    const gp_Ax3& frame = sketch->frame();
    if (std::abs(gp_Vec(frame.Location(), point).Dot(gp_Vec(frame.Direction()))) > kPlaneTolerance) {
        showToast(tr("Click on the same face as the first hole (or one in its plane)."));
        return;
    }
    const gp_Pnt2d at = sketch::toSketch(frame, point);
    const CommandRecord record =
        CommandRecord("add_point").set("sketch", holeSketch_).set("x", at.X()).set("y", at.Y());
    // In a sketch the user chose, every point is an undo step of its own.
    if (holeSketchCreated_) {
        runHoleStep(record);
    } else {
        runCommand(record);
    }
}

void MainWindow::acceptHole()
{
    if (!shownOnView(holeCard_, viewport_)) {
        return;
    }
    if (!editedHole_.empty()) {
        const bool thread = asThreadFeature(document_.findByNameExact(editedHole_)) != nullptr;
        CommandRecord record =
            holePanel_->writeParameters(CommandRecord(thread ? "edit_thread" : "edit_hole"));
        record.set("feature", editedHole_);
        if (runCommand(record)) {
            closeHolePanel(false);
        }
        return;
    }
    if (holePanel_->threadMode()) {
        const DocumentObject* body = document_.findById(filletTool_->body());
        if (body == nullptr || filletTool_->pickedNames().empty()) {
            return;
        }
        CommandRecord record = holePanel_->writeParameters(CommandRecord("thread"));
        record.set("body", body->name());
        record.set("face", filletTool_->pickedNames().front());
        if (runCommand(record)) {
            closeHolePanel(false);
        }
        return;
    }
    if (holeSketch_.empty()) {
        return;
    }
    CommandRecord record = holePanel_->writeParameters(CommandRecord("hole"));
    record.set("sketch", holeSketch_);
    if (!runHoleStep(record)) {
        return;
    }
    if (holeSketchCreated_) {
        runHoleStep(CommandRecord("set_visibility").set("object", holeSketch_).set("visible", false));
    }
    closeHolePanel(false);
}

void MainWindow::closeHolePanel(bool cancel)
{
    if (holeCard_ == nullptr ||
        (!shownOnView(holeCard_, viewport_) && !holeTool_->isActive() && holeSteps_.empty())) {
        return;
    }
    if (!isFormOpen()) {
        dragHandle_->dismiss();
    }
    holeThrottle_->cancel();
    holePreview_.remove(*viewport_);
    holeTool_->stop();
    if (holePanel_->threadMode() || !editedHole_.empty()) {
        filletTool_->stop();
    }
    holeCard_->hide();
    // Hidden first: the steps run again below refresh no preview.
    const std::vector<std::int64_t> own = std::exchange(holeSteps_, {});
    if (!own.empty()) {
        const bool done = cancel ? stack_.takeBackSteps(own) : stack_.joinSteps(own);
        if (!done && cancel) {
            showToast(tr("Kept %1: a later change uses it.").arg(QString::fromStdString(holeSketch_)));
        }
    }
    holeSketch_.clear();
    holeSketchCreated_ = false;
    editedHole_.clear();
    viewport_->requestRedraw();
    viewport_->setFocus(Qt::OtherFocusReason);
    layoutOverlays();
}

void MainWindow::abandonHoleCard()
{
    // The document is being replaced: its history goes with it, nothing is taken back.
    holeSteps_.clear();
    closeHolePanel(true);
}

}  // namespace cad::ui
