// The view tools the modelling cards drive: the fillet tool (edges and faces of one body) and
// the hole tool (hole positions on a face), made once with the window and naming what is under
// the pointer in the window's hover text.
#include "app/panels/fillet_tool.h"
#include "app/panels/hole_tool.h"
#include "app/panels/measure_tool.h"
#include "app/shell/main_window.h"

namespace cad::ui {

void MainWindow::buildModellingTools()
{
    filletTool_ = new FilletTool(&document_, viewport_, presenter_.get(), this);
    holeTool_ = new HoleTool(&document_, viewport_, presenter_.get(), this);
    connect(filletTool_, &FilletTool::hoverTextChanged, this, &MainWindow::showHoverText);
    connect(holeTool_, &HoleTool::hoverTextChanged, this, &MainWindow::showHoverText);
    wireFilletTool();
    wireHoleTool();
}

void MainWindow::endModellingTools()
{
    // Stopping a tool emits what the window's cards react to: they hear nothing from here on.
    if (measureTool_ != nullptr) {
        measureTool_->disconnect(this);
        measureTool_->stop();
        delete measureTool_;
        measureTool_ = nullptr;
    }
    measureToolEnded_ = true;
    if (filletTool_ != nullptr) {
        filletTool_->disconnect(this);
        filletTool_->stop();
    }
    delete filletTool_;
    filletTool_ = nullptr;
    if (holeTool_ != nullptr) {
        holeTool_->disconnect(this);
        holeTool_->stop();
    }
    holePreview_.remove(*viewport_);
    delete holeTool_;
    holeTool_ = nullptr;
}

}  // namespace cad::ui
