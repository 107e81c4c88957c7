// The main window's reactions: to every command event of its stack, to the document's unit, to
// the preferences, to the view tools' hover texts, and the event filter's duties (the view's
// resize, the design tabs over their strip, and files dragged onto the view).
#include <QAction>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QToolTip>

#include <gp_Vec.hxx>

#include "app/chrome/plain_text.h"
#include "app/chrome/tool_strip.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/theme.h"
#include "app/shell/window_texts.h"
#include "core/document/feature_object.h"
#include "core/document/sketch_object.h"

namespace cad::ui {
namespace {

constexpr QPoint kHoverTextOffset(14, 18);

bool cardVisible(const QWidget* card)
{
    return card != nullptr && card->isVisible();
}

}  // namespace

void MainWindow::onCommandEvent(const CommandEvent& event)
{
    const bool failed = event.kind == CommandEvent::Kind::Failed;
    if (hooks_.appendLogEntry) {
        hooks_.appendLogEntry(event);
    }
    if (!failed && hooks_.isMeasuring && hooks_.clearMeasurePicks && hooks_.isMeasuring()) {
        hooks_.clearMeasurePicks();
    }
    updateTitle();
    scheduleAutosave();
    if (failed) {
        showToast(QString::fromStdString(event.message));
    } else {
        reselectAfterChange();
    }
    const std::pair<QWidget*, const std::function<void()>*> previews[] = {
        {extrudeCard_, &hooks_.refreshExtrudePreview},
        {filletCard_, &hooks_.refreshFilletPreview},
        {holeCard_, &hooks_.refreshHolePreview}};
    for (const auto& [card, refresh] : previews) {
        if (cardVisible(card) && *refresh) {
            (*refresh)();
        }
    }
    if (event.record.name == "set_units") {
        applyUnit();
    }
    if (isEditingSketch()) {
        if (hooks_.refreshSketch) {
            hooks_.refreshSketch();
        }
        refreshEntityDimensions();
        if (document_.findByName(hooks_.sketchName().toStdString()) == nullptr && hooks_.stopSketch) {
            hooks_.stopSketch();
        }
    }
    refreshActionStates();
}

void MainWindow::showHoverText(const QString& text)
{
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Hover texts name objects and elements by the names users and clients gave: shown as plain
    // text, a label holding markup reads as written and loads nothing.
    const QString shown = literalText(text);
    // A shown tip keeps its place while its text stays, so the pointer's place (a round trip to
    // the display) is asked only for a new text.
    if (QToolTip::isVisible() && QToolTip::text() == shown) {
        return;
    }
    QToolTip::showText(QCursor::pos() + kHoverTextOffset, shown, viewport_);
}

void MainWindow::applyPreferences(Document& document)
{
    if (!hooks_.loadPreferences) {
        return;
    }
    const PreferredDefaults preferred = hooks_.loadPreferences();
    document.setLengthUnit(preferred.unit);
    document.setDefaultMaterial(preferred.material);
}

void MainWindow::openPreferences()
{
    if (!hooks_.runPreferencesDialog || !hooks_.runPreferencesDialog()) {
        return;
    }
    const bool pristine = currentPath_.isEmpty() && document_.objects().empty() && !isModified();
    if (pristine) {
        applyPreferences(document_);
        applyUnit();
        updateTitle();
    }
    showToast(tr("Preferences saved. New documents start with them."));
}

void MainWindow::toastFirstFailedFeature()
{
    for (const auto& object : document_.objects()) {
        const auto* feature = dynamic_cast<const FeatureObject*>(object.get());
        if (feature != nullptr && !feature->error().empty()) {
            showToast(tr("%1: %2").arg(QString::fromStdString(feature->name()),
                                       QString::fromStdString(feature->error())));
            return;
        }
    }
}

bool MainWindow::handleDragEvent(QEvent* event)
{
    auto* drag = static_cast<QDropEvent*>(event);
    const DroppedFile dropped = droppedFile(drag->mimeData());
    const bool taken = dropped.kind == DroppedFile::Kind::Project ||
                       (dropped.kind == DroppedFile::Kind::Model && hooks_.importModel) ||
                       (dropped.kind == DroppedFile::Kind::Drawing && hooks_.openImportForm);
    if (!taken) {
        return false;
    }
    drag->acceptProposedAction();
    if (event->type() != QEvent::Drop) {
        return true;
    }
    // The work waits for the next turn of the event loop: the drag source must not wait on a
    // dialog, and the drop event has returned by then. A file dropped during a command waits
    // until the command has ended.
    const QPointF at = drag->position();
    QTimer::singleShot(0, this,
                       [this, dropped, at] { runWhenIdle([this, dropped, at] { takeDrop(dropped, at); }); });
    return true;
}

void MainWindow::takeDrop(const DroppedFile& dropped, const QPointF& at)
{
    switch (dropped.kind) {
        case DroppedFile::Kind::Project:
            if (maybeSave()) {
                openFile(dropped.path);
            }
            break;
        case DroppedFile::Kind::Model:
            if (hooks_.importModel) {
                hooks_.importModel(dropped.path);
            }
            break;
        case DroppedFile::Kind::Drawing: {
            if (!hooks_.openImportForm) {
                break;
            }
            const SketchObject* sketch =
                isEditingSketch() ? document_.findAs<SketchObject>(hooks_.sketchName().toStdString())
                                  : nullptr;
            const std::optional<gp_Pnt> point =
                sketch != nullptr ? viewport_->pointOnPlane(at, sketch->frame()) : std::nullopt;
            if (point) {
                const gp_Ax3& frame = sketch->frame();
                const gp_Vec offset(frame.Location(), *point);
                hooks_.openImportForm(dropped.path, offset.Dot(gp_Vec(frame.XDirection())),
                                      offset.Dot(gp_Vec(frame.YDirection())), true);
            } else {
                hooks_.openImportForm(dropped.path, 0.0, 0.0, false);
            }
            break;
        }
        case DroppedFile::Kind::None:
            break;
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dimensionEditor_ && dimensionEditorEvent(event)) {
        return true;
    }
    if (watched == viewport_) {
        if (tabIntoDimensionBar(event)) {
            return true;
        }
        switch (event->type()) {
            case QEvent::Resize:
                layoutOverlays();
                break;
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                if (handleDragEvent(event)) {
                    return true;
                }
                break;
            default:
                break;
        }
    } else if ((watched == modelingTools_ || watched == sheetTools_) &&
               (event->type() == QEvent::Move || event->type() == QEvent::Show)) {
        // A hidden strip is moved too (to where it would be laid out): only the shown one counts.
        auto* strip = static_cast<QWidget*>(watched);
        if (strip->isVisibleTo(topBar_)) {
            designTabs_->move(strip->x() + 2, 3);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        darkenTitleBar(*this);
    }
    layoutOverlays();
}

}  // namespace cad::ui
