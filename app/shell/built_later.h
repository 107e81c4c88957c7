// Widgets of the window that are built when first needed rather than with the window: putting
// one back where building it with the window would have put it, in the stacking and Tab order.
#pragma once
#include <initializer_list>

class QWidget;

namespace cad::ui {

/// Places `built`, a child widget made after the window, as if it had been made with the window
/// just before the first non-null widget of `successors` (its siblings made after it then, in
/// that order): it is stacked under that widget, and it and its children take their places in
/// the window's Tab order just before it. Every widget of `successors` that is itself built later
/// must have been placed so before it is listed. Nothing changes when all are null.
void placeBuiltLater(QWidget* built, std::initializer_list<QWidget*> successors);

}  // namespace cad::ui
