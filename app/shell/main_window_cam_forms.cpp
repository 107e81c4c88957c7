// The Machine workspace's forms in the main window: what they ask of the window (the workspace
// switch, the current setup, the browser's selection, the toast, the tool library) and the hooks
// that the workspace's actions and the browser call to open the setup and operation forms.
#include "app/shell/main_window_cam_forms.h"

#include "app/cam_workspace/cam_forms.h"
#include "app/forms/form_card.h"
#include "app/shell/main_window.h"

namespace cad::ui {
namespace {

void openSetupFormIn(MainWindow& window, const std::string& setupName);

CamFormWindow camFormWindow(MainWindow& window)
{
    CamFormWindow forms;
    forms.presenter = window.camPresenter();
    forms.machineWorkspace = [&window] { return window.machineWorkspace(); };
    forms.setMachineWorkspace = [&window](bool on) { window.setMachineWorkspace(on); };
    forms.currentSetupName = [&window] { return window.currentSetupName(); };
    forms.browserSelection = window.hooks().browserSelection;
    forms.showToast = [&window](const QString& text) { window.showToast(text); };
    forms.openToolLibrary = [&window] { window.openToolLibrary(); };
    forms.openSetupForm = [&window](const std::string& name) { openSetupFormIn(window, name); };
    return forms;
}

void openSetupFormIn(MainWindow& window, const std::string& setupName)
{
    window.formCard()->form().setUnit(window.document().lengthUnit());
    openSetupForm(*window.formCard(), camFormWindow(window), setupName);
}

void openOperationFormIn(MainWindow& window, const std::string& kind, const std::string& name)
{
    window.formCard()->form().setUnit(window.document().lengthUnit());
    openOperationForm(*window.formCard(), camFormWindow(window), kind, name);
}

}  // namespace

void installCamForms(MainWindow& window)
{
    window.hooks().openSetupForm = [&window](const QString& name) {
        openSetupFormIn(window, name.toStdString());
    };
    window.hooks().openOperationForm = [&window](const QString& kind, const QString& name) {
        openOperationFormIn(window, kind.toStdString(), name.toStdString());
    };
}

}  // namespace cad::ui
