// The Scan workspace's forms in the main window: what they ask of the window (the current scan,
// the background runner, the Show Regions action) and the hooks their actions call.
#include <QAction>

#include "app/forms/form_card.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "app/scan_workspace/scan_forms.h"
#include "app/shell/main_window.h"

namespace cad::ui {
namespace {

ScanFormWindow scanFormWindow(MainWindow& window, QAction*& showRegions)
{
    ScanFormWindow forms;
    forms.context = &window;
    forms.viewport = window.viewport();
    forms.currentScanName = [&window] { return window.currentScanName(); };
    forms.runScanCommand = [&window](const CommandRecord& record, std::function<void(const CommandResult&)> onDone) {
        window.runScanCommand(record, std::move(onDone));
    };
    forms.checkShowRegions = [&showRegions] {
        if (showRegions != nullptr) {
            showRegions->setChecked(true);
        }
    };
    return forms;
}

}  // namespace

void MainWindow::setupScanForms()
{
    hooks_.openScanRepairForm = [this](const QString& mode) { openScanRepairForm(mode); };
    hooks_.openRegionsForm = [this] { openRegionsForm(); };
    hooks_.openAlignForm = [this] { openAlignForm(); };
    hooks_.openMoveScanForm = [this] { openMoveScanForm(); };
}

void MainWindow::openScanRepairForm(const QString& mode)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openScanRepairForm(*formCard_, scanFormWindow(*this, showRegionsAction_), mode);
}

void MainWindow::openRegionsForm()
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openRegionsForm(*formCard_, scanFormWindow(*this, showRegionsAction_));
}

void MainWindow::openAlignForm()
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openAlignForm(*formCard_, scanFormWindow(*this, showRegionsAction_));
}

void MainWindow::openMoveScanForm()
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openMoveScanForm(*formCard_, scanFormWindow(*this, showRegionsAction_));
}

void MainWindow::restoreScanPlacements()
{
    ui::restoreScanPlacements(document_, presenter_.get(), viewport_);
}

}  // namespace cad::ui
