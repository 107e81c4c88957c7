// The Scan workspace's forms in the main window: what they ask of the window (the current scan,
// the background runner, the Show Regions action, the steps after the analysis forms) and the
// hooks their actions call.
#include <QAction>
#include <QApplication>

#include "app/forms/form_card.h"
#include "app/scan_workspace/scan_analysis_forms.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "app/scan_workspace/scan_forms.h"
#include "app/shell/main_window.h"
#include "core/document/sketch_object.h"

namespace cad::ui {
namespace {

ScanFormWindow scanFormWindow(MainWindow& window, QAction*& showRegions)
{
    ScanFormWindow forms;
    forms.context = &window;
    forms.viewport = window.viewport();
    forms.currentScanName = [&window] { return window.currentScanName(); };
    forms.runScanCommand = [&window](const CommandRecord& record,
                                     std::function<void(const CommandResult&)> onDone) {
        window.runScanCommand(record, std::move(onDone));
    };
    forms.checkShowRegions = [&showRegions] {
        if (showRegions != nullptr) {
            showRegions->setChecked(true);
        }
    };
    forms.runDeviationStep = [&window](const CommandRecord& record) { window.runDeviationStep(record); };
    forms.runSketchFromScan = [&window](const CommandRecord& record) { window.runSketchFromScan(record); };
    return forms;
}

}  // namespace

void MainWindow::setupScanForms()
{
    hooks_.openScanRepairForm = [this](const QString& mode) { openScanRepairForm(mode); };
    hooks_.openRegionsForm = [this] { openRegionsForm(); };
    hooks_.openAlignForm = [this] { openAlignForm(); };
    hooks_.openMoveScanForm = [this] { openMoveScanForm(); };
    hooks_.openDeviationForm = [this](const QString& name) { openDeviationForm(name.toStdString()); };
    hooks_.openFitForm = [this](const QString& kind) { openFitForm(kind); };
    hooks_.openSectionSketchForm = [this](bool outline) { openSectionSketchForm(outline); };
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

void MainWindow::openDeviationForm(const std::string& name)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openDeviationForm(*formCard_, scanFormWindow(*this, showRegionsAction_), name);
}

void MainWindow::openFitForm(const QString& kind)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openFitForm(*formCard_, kind);
}

void MainWindow::runDeviationStep(const CommandRecord& record)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CommandResult result;
    runResponsive([&] { result = stack_.run(record); });
    QApplication::restoreOverrideCursor();
    if (!result.ok) {
        showToast(QString::fromStdString(result.message));
    }
    updateDeviationLegend();
}

void MainWindow::openSectionSketchForm(bool outline)
{
    formCard_->form().setUnit(document_.lengthUnit());
    ui::openSectionSketchForm(*formCard_, scanFormWindow(*this, showRegionsAction_), outline);
}

void MainWindow::runSketchFromScan(const CommandRecord& record)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CommandResult result;
    runResponsive([&] { result = stack_.run(record); });
    QApplication::restoreOverrideCursor();
    showToast(QString::fromStdString(result.message));
    if (!result.ok) {
        return;
    }
    // The sketch the command added is the last one in document order.
    const SketchObject* made = nullptr;
    for (const std::unique_ptr<DocumentObject>& object : document_.objects()) {
        if (const auto* sketch = dynamic_cast<const SketchObject*>(object.get())) {
            made = sketch;
        }
    }
    if (made != nullptr) {
        editSketch(QString::fromStdString(made->name()));
    }
}

void MainWindow::restoreScanPlacements()
{
    ui::restoreScanPlacements(document_, presenter_.get(), viewport_);
}

}  // namespace cad::ui
