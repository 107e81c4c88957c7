// The Machine workspace's library dialogs in the main window: the tool library and machine
// dialogs, each made on first use, refreshed from their folders and brought to the front.
#include "app/cam_workspace/machine_dialog.h"
#include "app/cam_workspace/tool_library_dialog.h"
#include "app/shell/main_window.h"

namespace cad::ui {

void MainWindow::setupCamDialogs()
{
    hooks_.openToolLibrary = [this] { openToolLibrary(); };
    // The machine dialog is a child of the window, found again on each opening; it keeps the
    // display unit of its first opening.
    hooks_.openMachines = [this] {
        auto* dialog = findChild<MachineDialog*>(QString(), Qt::FindDirectChildrenOnly);
        if (dialog == nullptr) {
            dialog = new MachineDialog(document_.lengthUnit(), this);
        }
        dialog->reload();
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    };
}

void MainWindow::openToolLibrary()
{
    if (toolLibraryDialog_ == nullptr) {
        toolLibraryDialog_ = new ToolLibraryDialog(document_.lengthUnit(), this);
    } else if (!toolLibraryDialog_->settleEdits()) {
        // A failed save keeps the edits: the dialog comes to the front with them.
        toolLibraryDialog_->show();
        toolLibraryDialog_->raise();
        return;
    }
    toolLibraryDialog_->setUnit(document_.lengthUnit());
    toolLibraryDialog_->reload();
    toolLibraryDialog_->show();
    toolLibraryDialog_->raise();
    toolLibraryDialog_->activateWindow();
}

}  // namespace cad::ui
