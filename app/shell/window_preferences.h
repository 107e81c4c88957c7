// The main window's preferences, parameters and 3D mouse: the hooks that run the preferences
// dialog and read the preferences for new documents, the parameters dialog made on first use,
// and the 3D mouse over the view with its two buttons wired.
#pragma once

namespace cad::ui {

class MainWindow;

/// Fills the window's preference and parameter hooks and makes its 3D mouse, which attaches to
/// the devices on the first turn of the event loop. Called once by the window's constructor,
/// before new documents read the preferences.
void installPreferencesAndParameters(MainWindow& window);

}  // namespace cad::ui
