// The Machine workspace's forms lent to the main window: the hooks its actions and the browser
// call to open the setup and operation forms.
#pragma once

namespace cad::ui {

class MainWindow;

/// Fills the window's setup-form and operation-form hooks; once, while the window is built.
void installCamForms(MainWindow& window);

}  // namespace cad::ui
