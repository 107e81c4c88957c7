// The two small widgets the top bar is made of besides its own: a tool button for an action and
// a divider.
#pragma once

class QAction;
class QFrame;
class QToolButton;
class QWidget;

namespace cad::ui {

/// An icon-only, auto-raised 32 x 32 tool button for `action`, its icon 18 x 18.
QToolButton* makeToolButton(QAction* action, QWidget* parent);
/// A frameless divider ("topBarDivider") whose look comes from the style sheet.
QFrame* makeTopBarDivider(QWidget* parent);

}  // namespace cad::ui
