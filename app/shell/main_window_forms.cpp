// The main window's form card: made once with what it asks of the window (the command stack, the
// other cards, the sketch session, the overlays and hover texts), the hooks it fills, the drag
// handle's values routed to the open form first, and the forms the window's actions open.
#include <QString>

#include "app/chrome/drag_handle.h"
#include "app/chrome/preferences.h"
#include "app/forms/param_feature_form.h"
#include "app/forms/window_forms.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"

namespace cad::ui {

void MainWindow::setupForms()
{
    FormCard::Host host;
    host.runCommand = [this](const CommandRecord& record) { return runCommand(record); };
    host.runResponsive = [this](const std::function<void()>& work) { runResponsive(work); };
    host.closeOtherCards = [this] {
        if (hooks_.closeExtrudePanel) hooks_.closeExtrudePanel();
        if (hooks_.closeFilletPanel) hooks_.closeFilletPanel();
        if (hooks_.closeHolePanel) hooks_.closeHolePanel(true);
        if (hooks_.closeTextPanel) hooks_.closeTextPanel();
        if (hooks_.closeFootprintPanel) hooks_.closeFootprintPanel();
        // The form takes the top-right spot the entity's dimensions held.
        if (dimensionsCard_ != nullptr) dimensionsCard_->hide();
        if (hooks_.isMeasuring && hooks_.setMeasureMode && hooks_.isMeasuring()) hooks_.setMeasureMode(false);
    };
    host.sketchName = [this] { return hooks_.sketchName ? hooks_.sketchName() : QString(); };
    host.selectSketchTool = [this] {
        if (hooks_.setSketchTool) hooks_.setSketchTool(kSelectTool);
    };
    host.resumeSketch = [this] {
        if (hooks_.resumeSketchTool) hooks_.resumeSketchTool();
    };
    host.layoutOverlays = [this] { layoutOverlays(); };
    host.showHoverText = [this](const QString& text) { showHoverText(text); };
    host.extrudeCardVisible = [this] { return extrudeCard_ != nullptr && extrudeCard_->isVisible(); };
    host.closeExtrude = [this] {
        if (hooks_.closeExtrudePanel) hooks_.closeExtrudePanel();
    };
    host.extrudeCardEditing = [this] { return !editedExtrude_.empty(); };
    host.pickProfiles = [this](const std::string& reference) { pickProfiles(reference); };
    formCard_ =
        std::make_unique<FormCard>(document_, viewport_, presenter_.get(), dragHandle_, std::move(host));
    connect(formCard_->card(), &OverlayPanel::contentResized, this, &MainWindow::layoutOverlays);

    // The drag handle drives the open form's field first; the cards take what the form leaves.
    connect(dragHandle_, &DragHandle::valueDragged, this, &MainWindow::routeDraggedValue);

    hooks_.openProjectForm = [this] { openProjectForm(); };
    hooks_.openPlaneForm = [this](const QString& name) { openPlaneForm(name.toStdString()); };
    hooks_.openSectionForm = [this](const QString& name) { openSectionForm(name.toStdString()); };
    hooks_.openFeatureForm = [this](const QString& kind, const QString& name) {
        openFeatureForm(kind.toStdString(), name.toStdString());
    };
    hooks_.isFormOpen = [this] { return isFormOpen(); };
    hooks_.closeForm = [this] { closeForm(); };
    // The unit reaches the open form too; whoever set the hook before keeps being called.
    hooks_.setToolUnit = [this, previous = hooks_.setToolUnit](units::Length unit) {
        if (previous) previous(unit);
        formCard_->form().setUnit(unit);
    };
    formCard_->form().setUnit(document_.lengthUnit());
    setupPatternForms();
}

void MainWindow::showForm(const FeatureForm::Spec& spec, FormSession session,
                          const std::function<void(FeatureForm&)>& init)
{
    formCard_->form().setUnit(document_.lengthUnit());
    formCard_->show(spec, std::move(session), init);
}

void MainWindow::refreshForm()
{
    formCard_->refresh();
}

void MainWindow::acceptForm()
{
    formCard_->accept();
}

void MainWindow::closeForm()
{
    if (formCard_ != nullptr) {
        formCard_->close();
    }
}

bool MainWindow::isFormOpen() const
{
    return formCard_ != nullptr && formCard_->isOpen();
}

bool MainWindow::runCommand(const CommandRecord& record)
{
    bool ok = false;
    runResponsive([&] { ok = stack_.run(record).ok; });
    return ok;
}

void MainWindow::openProjectForm()
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openProjectForm(*formCard_);
}

void MainWindow::openPlaneForm(const std::string& name)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openPlaneForm(*formCard_, name);
}

void MainWindow::openSectionForm(const std::string& name)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openSectionForm(*formCard_, name);
}

FeatureFormWindow MainWindow::featureFormWindow()
{
    FeatureFormWindow window;
    window.stack = &stack_;
    window.runResponsive = [this](const std::function<void()>& work) { runResponsive(work); };
    window.showToast = [this](const QString& text) { showToast(text); };
    window.setDesignTab = [this](int tab) { setDesignTab(tab); };
    window.browserSelection = hooks_.browserSelection;
    window.sheetThickness = [] { return Preferences::load().sheetThickness; };
    window.sheetBendRadius = [] { return Preferences::load().sheetBendRadius; };
    return window;
}

void MainWindow::openFeatureForm(const std::string& kind, const std::string& editName)
{
    formCard_->form().setUnit(document_.lengthUnit());
    openParamFeatureForm(*formCard_, featureFormWindow(), kind, editName);
}

}  // namespace cad::ui
