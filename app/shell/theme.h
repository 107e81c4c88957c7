// The program's look: a dark Fusion palette, the interface font and the style sheet.
#pragma once

class QApplication;
class QWidget;

namespace cad::ui {

/// Applies the Fusion style, the dark palette, the interface font (an installed sans) and the
/// style sheet to the application.
void applyTheme(QApplication& application);
/// Title bars are drawn by the window manager on this platform: nothing to do.
inline void darkenTitleBar(QWidget&) {}

}  // namespace cad::ui
