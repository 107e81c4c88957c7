// The Machine workspace's library dialogs in the main window: the tool library and machine
// dialogs, each made on first use, refreshed from their folders and brought to the front.
#include "app/cam_workspace/tool_library_dialog.h"
#include "app/shell/main_window.h"

namespace cad::ui {

void MainWindow::setupCamDialogs()
{
    hooks_.openToolLibrary = [this] { openToolLibrary(); };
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
