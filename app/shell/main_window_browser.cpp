// The main window's object browser: its card and wiring, the browser's selection mirrored into
// the view with its readout, and the object operations it asks for (rename, visibility, delete).
#include <QAction>
#include <QLabel>

#include <AIS_InteractiveContext.hxx>

#include "app/chrome/history_panel.h"
#include "app/chrome/object_browser.h"
#include "app/chrome/overlay_panel.h"
#include "app/panels/plane_picker.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/selection_readout.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"

namespace cad::ui {

void MainWindow::buildBrowser()
{
    browser_ = new ObjectBrowser(document_);
    browserCard_ = new OverlayPanel(tr("Browser"), QStringLiteral("layers"), browser_, viewport_);
    connect(browserCard_, &OverlayPanel::collapsedChanged, this, &MainWindow::layoutOverlays);
    actions_.browser->setEnabled(true);
    connect(actions_.browser, &QAction::toggled, this, [this](bool on) {
        browserCard_->setVisible(on);
        layoutOverlays();
    });
    hooks_.browserSelection = [this] { return browser_->selectedObjects(); };
    hooks_.deleteSelection = [this] { deleteSelection(); };

    connect(browser_, &ObjectBrowser::userSelectionChanged, this, &MainWindow::updateSelectionFromBrowser);
    connect(browser_, &ObjectBrowser::contentHeightChanged, this, &MainWindow::layoutOverlays);
    connect(browser_, &ObjectBrowser::visibilityRequested, this, &MainWindow::setObjectsVisible);
    connect(browser_, &ObjectBrowser::renameRequested, this, &MainWindow::renameObject);
    connect(browser_, &ObjectBrowser::objectActivated, this, &MainWindow::editObject);
    // A row clicked while a form's pick field is active fills it, as a history step does.
    connect(browser_, &ObjectBrowser::objectClicked, this, [this](ObjectId id) { pickHistoryStep(id); });
    connect(browser_, &ObjectBrowser::deleteRequested, this, [this](ObjectId id) { deleteObjects({id}); });
    // The assembly and flat-pattern requests are wired with the component banner.
    // The exports reach bodies and sketches only; an unknown id does nothing.
    connect(browser_, &ObjectBrowser::exportModelRequested, this, [this](ObjectId id, const QString& format) {
        if (dynamic_cast<const GeometryObject*>(document_.findById(id)) != nullptr && hooks_.exportModel) {
            hooks_.exportModel(format, {id});
        }
    });
    connect(browser_, &ObjectBrowser::exportFlatRequested, this, [this](ObjectId id, const QString& format) {
        const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(id));
        if (body != nullptr && hooks_.exportFlatDrawing) {
            hooks_.exportFlatDrawing(QString::fromStdString(body->name()), QString(), format);
        }
    });
    connect(browser_, &ObjectBrowser::exportSketchRequested, this,
            [this](ObjectId id, const QString& format) {
                const auto* sketch = dynamic_cast<const SketchObject*>(document_.findById(id));
                if (sketch != nullptr && hooks_.exportSketchDrawing) {
                    hooks_.exportSketchDrawing(QString::fromStdString(sketch->name()), format);
                }
            });
    connect(browser_, &ObjectBrowser::saveFootprintRequested, this, [this](ObjectId id) {
        const DocumentObject* object = document_.findById(id);
        if (object != nullptr && hooks_.saveSketchAsFootprint) {
            hooks_.saveSketchAsFootprint(QString::fromStdString(object->name()));
        }
    });

    planePicker_ = new PlanePicker(document_, *viewport_, *presenter_, this);
    connect(planePicker_, &PlanePicker::chosen, this, &MainWindow::planeChosen);
    connect(planePicker_, &PlanePicker::cancelled, this, [this] {
        setPlanePickerActive(false);
        restoreOriginSoon();
        pendingCanvasPicture_.clear();
        modeBanner_->hide();
        layoutOverlays();
    });
    connect(planePicker_, &PlanePicker::hoverTextChanged, this, &MainWindow::showHoverText);
    // Escape's way out: the picker stops without choosing, and a pending picture is dropped.
    hooks_.stopPlanePicking = [this] {
        planePicker_->stop();
        pendingCanvasPicture_.clear();
    };
}

void MainWindow::updateSelectionFromBrowser()
{
    viewDrivenSelection_ = false;
    const std::vector<ObjectId> ids = browser_->selectedObjects();
    // Emptied quietly: the view's own reaction must not answer the browser's choice.
    viewport_->context()->ClearSelected(Standard_False);
    selectionNames_.clear();
    presenter_->setHighlighted(ids);
    if (const std::optional<QString> readout = browserReadout(document_, ids)) {
        setHudText(*readout);
    }
    refreshActionStates();
}

void MainWindow::renameObject(ObjectId id, const QString& name)
{
    const DocumentObject* object = document_.findById(id);
    if (object == nullptr) {
        return;
    }
    runCommand(CommandRecord("rename_object").set("object", object->name()).set("name", name.toStdString()));
}

void MainWindow::setObjectsVisible(const std::vector<ObjectId>& ids, bool visible)
{
    std::vector<CommandRecord> records;
    for (ObjectId id : ids) {
        if (const DocumentObject* object = document_.findById(id)) {
            records.push_back(
                CommandRecord("set_visibility").set("object", object->name()).set("visible", visible));
        }
    }
    if (records.empty()) {
        return;
    }
    // One undo step; a refusal is reported by the command's own event and the rest still run.
    const CommandStack::GroupGuard group(stack_);
    for (const CommandRecord& record : records) {
        runCommand(record);
    }
}

void MainWindow::deleteSelection()
{
    if (isEditingSketch()) {
        if (hooks_.deleteSketchSelection) {
            hooks_.deleteSketchSelection();
        }
        return;
    }
    const std::vector<ObjectId> ids = selectedObjectIds();
    if (ids.empty()) {
        showToast(
            tr("A face, edge or vertex can't be deleted on its own. To delete the body, select it in the "
               "browser."));
        return;
    }
    deleteObjects(ids);
}

}  // namespace cad::ui
