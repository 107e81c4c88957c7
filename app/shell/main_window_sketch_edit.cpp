// The main window's side of editing a sketch's selection and dimensions: the annotations overlay
// over the view, the in-place value editor opened over a dimension's label (its value sent as
// edit_constraint), the constraint tool's kind, and Delete, Group and Ungroup on the entities,
// constraint or pattern selected in the sketch.
#include <algorithm>
#include <cmath>

#include <QAction>
#include <QKeyEvent>
#include <QTimer>

#include "app/chrome/length_edit.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/sketcher/sketch_annotations.h"
#include "app/sketcher/sketch_session.h"
#include "core/commands/command_stack.h"
#include "core/document/sketch_object.h"

namespace cad::ui {
namespace {

/// The selected names as the group commands take them: "Line1; Line2".
std::string joinedNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : "; ") + name;
    }
    return joined;
}

}  // namespace

void MainWindow::buildSketchEditing()
{
    SketchSession* session = sketchSession_.get();
    sketchAnnotations_ = new SketchAnnotations(document_, *viewport_);
    // Beneath the view's other overlays: the bar, cards and editor stay over the drawing.
    sketchAnnotations_->lower();
    session->annotations = sketchAnnotations_;
    connect(session, &SketchSession::activeChanged, this, [this](bool active) {
        sketchAnnotations_->setSketch(active ? sketchSession_->sketchName() : std::string());
        if (!active) {
            hideDimensionEditor();
        }
    });

    dimensionEditor_ = new LengthEdit(viewport_);
    dimensionEditor_->setObjectName(QStringLiteral("dimensionEditor"));
    dimensionEditor_->setAccessibleName(tr("Dimension value"));
    dimensionEditor_->setAlignment(Qt::AlignCenter);
    dimensionEditor_->installEventFilter(this);
    dimensionEditor_->hide();
    connect(dimensionEditor_, &LengthEdit::valueCommitted, this, &MainWindow::commitDimensionEdit);
    connect(session, &SketchSession::editDimensionRequested, this, &MainWindow::showDimensionEditor);
    connect(sketchAnnotations_, &SketchAnnotations::itemsPlaced, this, &MainWindow::followDimensionLabel);

    hooks_.sketchConstraintKind = [this] { return sketchSession_->constraintKind(); };
    hooks_.setSketchConstraintKind = [this](int kind) {
        if (kind >= 0 && kind <= static_cast<int>(sketch::ConstraintKind::Angle)) {
            sketchSession_->setConstraintKind(kind);
        }
    };
    hooks_.deleteSketchSelection = [this] { deleteSketchSelection(); };
    hooks_.groupSelectedEntities = [this] { groupSketchSelection(true); };
    hooks_.ungroupSelectedEntities = [this] { groupSketchSelection(false); };
    hooks_.setToolUnit = [this, previous = hooks_.setToolUnit](units::Length unit) {
        if (previous) previous(unit);
        sketchAnnotations_->setUnit(unit);
        dimensionEditor_->setUnit(unit);
    };
}

void MainWindow::showDimensionEditor(const std::string& name)
{
    const auto* sketch = document_.findAs<SketchObject>(sketchSession_->sketchName());
    const sketch::Constraint* constraint = sketch != nullptr ? sketch->findConstraint(name) : nullptr;
    if (constraint == nullptr || !sketch::constraintHasValue(constraint->kind)) {
        return;
    }
    sketchAnnotations_->repaint();
    QRectF label = sketchAnnotations_->dimensionLabelRect(name);
    // A label outside the view is as good as not drawn: the editor opens where it can be seen.
    if (label.isEmpty() || !label.intersects(QRectF(viewport_->rect()))) {
        label = QRectF(0.0, 0.0, 100.0, 24.0);
        label.moveCenter(QRectF(viewport_->rect()).center());
    }
    editedDimension_ = name;
    dimensionEditor_->setKind(constraint->kind == sketch::ConstraintKind::Angle ? LengthEdit::Angle
                                                                                : LengthEdit::Length);
    dimensionEditor_->setValue(constraint->value);
    if (constraint->expression) {
        dimensionEditor_->setExpressionText(QString::fromStdString(constraint->expression->text));
    }
    const int width = static_cast<int>(std::lround(std::max(label.width() + 30.0, 96.0)));
    dimensionEditor_->resize(width, 26);
    const QPointF centre = label.center();
    dimensionEditor_->move(static_cast<int>(std::lround(centre.x() - width / 2.0)),
                           static_cast<int>(std::lround(centre.y() - 13.0)));
    dimensionEditor_->show();
    dimensionEditor_->raise();
    dimensionEditor_->setFocus(Qt::OtherFocusReason);
    dimensionEditor_->selectAll();
}

void MainWindow::followDimensionLabel()
{
    if (editedDimension_.empty() || !dimensionEditor_->isVisible()) {
        return;
    }
    // The label may be drawn only after the editor opened (the first paint after the command that
    // made it), or move with the camera; a label that left the view leaves the editor where it is.
    const QRectF label = sketchAnnotations_->dimensionLabelRect(editedDimension_);
    if (label.isEmpty() || !label.intersects(QRectF(viewport_->rect()))) {
        return;
    }
    const QPointF centre = label.center();
    const QPoint place(static_cast<int>(std::lround(centre.x() - dimensionEditor_->width() / 2.0)),
                       static_cast<int>(std::lround(centre.y() - 13.0)));
    if (place != dimensionEditor_->pos()) {
        dimensionEditor_->move(place);
    }
}

void MainWindow::hideDimensionEditor()
{
    editedDimension_.clear();
    if (dimensionEditor_ != nullptr && dimensionEditor_->isVisible()) {
        dimensionEditor_->hide();
        viewport_->setFocus(Qt::OtherFocusReason);
    }
}

void MainWindow::commitDimensionEdit(double value)
{
    const std::string name = editedDimension_;
    const QString expression = dimensionEditor_->expressionText();
    hideDimensionEditor();
    if (name.empty()) {
        return;
    }
    CommandRecord record("edit_constraint");
    record.set("sketch", sketchSession_->sketchName()).set("constraint", name);
    if (!expression.isEmpty()) {
        record.set("value", expression.toStdString());
    } else {
        record.set("value", value);
    }
    runCommand(record);
}

bool MainWindow::dimensionEditorEvent(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
            return false;
        }
        // Escape belongs to the editor while it has the keyboard, not to the window's cascade.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        hideDimensionEditor();
        return true;
    }
    if (event->type() == QEvent::FocusOut && !editedDimension_.empty()) {
        // Leaving the editor changes nothing: the name goes at once, so the field's own commit on
        // losing the focus finds nothing to send; the editor hides after this event.
        editedDimension_.clear();
        QTimer::singleShot(0, this, [this] { hideDimensionEditor(); });
    }
    return false;
}

void MainWindow::deleteSketchSelection()
{
    SketchSession& session = *sketchSession_;
    const auto* sketch = document_.findAs<SketchObject>(session.sketchName());
    const std::string sketchName = session.sketchName();
    const std::string constraint = session.selectedConstraint();
    // By value: each delete prunes the session's selection while the list is walked.
    const auto deleteEntities = [&](const std::vector<std::string> names) {
        const CommandStack::GroupGuard group(stack_);
        for (const std::string& name : names) {
            runCommand(CommandRecord("delete_sketch_entity").set("sketch", sketchName).set("entity", name));
        }
    };
    if (sketch != nullptr && !constraint.empty() && sketch->findPattern(constraint) != nullptr) {
        const std::vector<std::string> names = session.selection();
        session.selectConstraint({});
        deleteEntities(names);
    } else if (!constraint.empty()) {
        runCommand(
            CommandRecord("delete_constraint").set("sketch", sketchName).set("constraint", constraint));
        session.selectConstraint({});
    } else if (session.selection().size() >= 2) {
        deleteEntities(session.selection());
    } else if (!session.selectedEntity().empty()) {
        runCommand(CommandRecord("delete_sketch_entity")
                       .set("sketch", sketchName)
                       .set("entity", session.selectedEntity()));
    }
}

void MainWindow::groupSketchSelection(bool group)
{
    SketchSession& session = *sketchSession_;
    const std::vector<std::string> names = session.selection();
    if (!session.isActive() || names.size() < (group ? 2u : 1u)) {
        return;
    }
    // Grouping selects the new group by its first member; ungrouping keeps the entity alone.
    const std::string reselect = group ? names.front() : session.selectedEntity();
    runCommand(CommandRecord(group ? "group" : "ungroup")
                   .set("sketch", session.sketchName())
                   .set("entities", joinedNames(names)));
    session.selectEntity({});
    session.selectEntity(reselect);
}

}  // namespace cad::ui
