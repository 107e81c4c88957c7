// The view tools the modelling cards drive: the fillet tool (edges and faces of one body), made
// once with the window and naming what is under the pointer in the window's hover text.
#include "app/panels/fillet_tool.h"
#include "app/shell/main_window.h"

namespace cad::ui {

void MainWindow::buildModellingTools()
{
    filletTool_ = new FilletTool(&document_, viewport_, presenter_.get(), this);
    connect(filletTool_, &FilletTool::hoverTextChanged, this, &MainWindow::showHoverText);
}

void MainWindow::endModellingTools()
{
    delete filletTool_;
    filletTool_ = nullptr;
}

}  // namespace cad::ui
