// The main window's action states and the handlers that belong to the actions themselves: the
// refresh of every enabled state and of the undo and redo tooltips, the selected objects, the
// Escape cascade, Box, Fit, the pick filter and the sketch actions' enabled and checked states.
#include <algorithm>
#include <variant>

#include <QAction>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/action_helpers.h"
#include "app/shell/main_window.h"
#include "core/document/sketch_object.h"

namespace cad::ui {
namespace {

/// The action is enabled exactly when `condition` holds and its handler exists.
void enableIf(const WindowActions& actions, QAction* action, bool condition)
{
    action->setEnabled(condition && actions.hasHandler(action));
}

bool visible(const QWidget* card)
{
    return card != nullptr && card->isVisible();
}

}  // namespace

void MainWindow::buildActions()
{
    actions_ = makeWindowActions(*this);
    // "view/origin" is applied once the event loop runs: showing the origin needs the whole window.
    QTimer::singleShot(0, this, [this] {
        actions_.origin->setChecked(QSettings().value(QStringLiteral("view/origin"), false).toBool());
    });
}

bool MainWindow::isEditingSketch() const
{
    return hooks_.sketchName && !hooks_.sketchName().isEmpty();
}

void MainWindow::refreshActionStates()
{
    if (actions_.origin == nullptr) {
        return;
    }
    if (actions_.origin->isChecked()) {
        showOrigin(true);
    }
    if (hooks_.refreshParameters) {
        hooks_.refreshParameters();
    }
    if (hooks_.refreshModeBanner) {
        hooks_.refreshModeBanner();
    }
    for (QAction* action : actions_.alwaysWhenHooked) {
        action->setEnabled(actions_.hasHandler(action));
    }
    for (const auto& [widget, hooked] : hookedWidgets_) {
        widget->setEnabled(hooked());
    }

    const CommandRecord* undo = stack_.lastUndo();
    const CommandRecord* redo = stack_.nextRedo();
    actions_.undo->setEnabled(undo != nullptr);
    actions_.redo->setEnabled(redo != nullptr);
    actions_.undo->setToolTip(richToolTip(
        tr("Undo"), tr("Ctrl+Z"), undo != nullptr ? commandLabel(undo->name) : tr("Nothing to undo")));
    actions_.redo->setToolTip(richToolTip(
        tr("Redo"), tr("Ctrl+Y"), redo != nullptr ? commandLabel(redo->name) : tr("Nothing to redo")));

    const bool sketching = isEditingSketch();
    enableIf(actions_, actions_.measure, !sketching);

    // The edited sketch and what is selected in it.
    const SketchObject* sketch = nullptr;
    QString currentEntity;
    QStringList selectedNames;
    if (sketching) {
        sketch = document_.findAs<SketchObject>(hooks_.sketchName().toStdString());
        if (hooks_.sketchCurrentEntity) {
            currentEntity = hooks_.sketchCurrentEntity();
        }
        if (hooks_.sketchSelectedNames) {
            selectedNames = hooks_.sketchSelectedNames();
        }
    }
    const sketch::Entity* current = sketch != nullptr && !currentEntity.isEmpty()
                                        ? sketch->findEntity(currentEntity.toStdString())
                                        : nullptr;
    enableIf(actions_, actions_.convertToOutlines,
             current != nullptr && std::holds_alternative<sketch::Text>(current->geometry));
    enableIf(actions_, actions_.group, sketch != nullptr && selectedNames.size() >= 2);
    const bool anyGrouped =
        sketch != nullptr &&
        std::any_of(selectedNames.begin(), selectedNames.end(), [sketch](const QString& name) {
            const sketch::Entity* entity = sketch->findEntity(name.toStdString());
            return entity != nullptr && !entity->group.empty();
        });
    enableIf(actions_, actions_.ungroup, anyGrouped);

    for (QAction* solid : {actions_.fillet, actions_.mirror, actions_.combine, actions_.splitBody,
                           actions_.chamfer, actions_.shell, actions_.hole, actions_.thread}) {
        enableIf(actions_, solid, !sketching);
    }

    bool deletable = false;
    if (!hooks_.browserSelection) {
        deletable = false;
    } else if (sketching) {
        deletable = !currentEntity.isEmpty() ||
                    (hooks_.sketchSelectedConstraint && !hooks_.sketchSelectedConstraint().isEmpty());
    } else {
        deletable = !selectedObjectIds().empty() || !presenter_->selection().empty();
    }
    enableIf(actions_, actions_.deleteSelection, deletable);
}

std::vector<ObjectId> MainWindow::selectedObjectIds() const
{
    std::vector<ObjectId> ids;
    const auto add = [&ids](ObjectId id) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            ids.push_back(id);
        }
    };
    if (!viewDrivenSelection_ && hooks_.browserSelection) {
        for (ObjectId id : hooks_.browserSelection()) {
            add(id);
        }
    }
    for (const SelectionEntry& entry : presenter_->selection()) {
        if (entry.element.IsNull()) {
            add(entry.objectId);
        }
    }
    return ids;
}

void MainWindow::handleEscape()
{
    if (planePickerActive_ && hooks_.stopPlanePicking) {
        hooks_.stopPlanePicking();
        setPlanePickerActive(false);
        showOrigin(actions_.origin->isChecked());
        modeBanner_->hide();
        layoutOverlays();
        return;
    }
    if (hooks_.isFormOpen && hooks_.closeForm && hooks_.isFormOpen()) {
        hooks_.closeForm();
        return;
    }
    // The cards, innermost first: each closes alone.
    std::function<void()> closeHoleCancelled;
    if (hooks_.closeHolePanel) {
        closeHoleCancelled = [this] { hooks_.closeHolePanel(true); };
    }
    const std::pair<QWidget*, const std::function<void()>*> cards[] = {
        {textCard_, &hooks_.closeTextPanel}, {footprintCard_, &hooks_.closeFootprintPanel},
        {holeCard_, &closeHoleCancelled},    {filletCard_, &hooks_.closeFilletPanel},
        {looksCard_, &hooks_.closeLooks},    {canvasCard_, &hooks_.closeCanvasCard}};
    for (const auto& [card, close] : cards) {
        if (visible(card) && *close) {
            (*close)();
            return;
        }
    }
    if (hooks_.isMeasuring && hooks_.isMeasuring()) {
        if (hooks_.clearMeasurePicks && hooks_.clearMeasurePicks()) {
            return;
        }
        if (hooks_.setMeasureMode) {
            hooks_.setMeasureMode(false);
            return;
        }
    }
    if (visible(extrudeCard_) && hooks_.closeExtrudePanel) {
        hooks_.closeExtrudePanel();
        return;
    }
    if (!isEditingSketch()) {
        viewport_->clearSelection();
        return;
    }
    if (hooks_.cancelSketchStep && hooks_.cancelSketchStep()) {
        return;
    }
    if (hooks_.sketchTool && hooks_.setSketchTool && hooks_.sketchTool() != kSelectTool) {
        hooks_.setSketchTool(kSelectTool);
        return;
    }
    if (hooks_.stopSketch) {
        hooks_.stopSketch();
    }
}

void MainWindow::addBox()
{
    const BoxPlan plan = planBox(document_);
    if (stack_.run(plan.record).ok && plan.fitView) {
        viewport_->fitAll();
    }
}

void MainWindow::fitView()
{
    if (!isEditingSketch()) {
        viewport_->fitAll();
    } else if (hooks_.lookAtSketch) {
        hooks_.lookAtSketch();
    }
}

void MainWindow::applyPickFilter()
{
    presenter_->setPickModes(
        {actions_.faces->isChecked(), actions_.edges->isChecked(), actions_.vertices->isChecked()});
}

void MainWindow::setSketchActionsEnabled(bool on)
{
    for (QAction* action : actions_.sketchOnly) {
        enableIf(actions_, action, on);
    }
}

void MainWindow::checkSketchTool(int tool)
{
    for (const auto& [action, value] : actions_.sketchTools) {
        action->setChecked(value == tool);
    }
    actions_.dimension->setChecked(tool == kDimensionTool);
    const int kind = hooks_.sketchConstraintKind ? hooks_.sketchConstraintKind() : -1;
    for (const auto& [action, value] : actions_.constraints) {
        action->setChecked(tool == kConstraintTool && value == kind);
    }
}

}  // namespace cad::ui
