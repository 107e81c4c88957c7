// The template of the program's style sheet: one rule per widget kind or named widget, colours
// written as "@" tokens that themeStyleSheet replaces.
#include "app/shell/theme.h"

namespace cad::ui::detail {

// clang-format off
const char* const kStyleSheetTemplate = R"qss(
QWidget { color: @text; }
QMainWindow, #centralHost { background: @bg; }
#topBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #11161c, stop:1 @bg); border-bottom: 1px solid @border; }
#docTitle { color: @text; font-size: 10pt; font-weight: 500; padding: 0 6px; }
#docSubtitle { color: @muted; font-size: 8.5pt; }
QLabel#groupLabel { color: @muted; font-size: 7pt; font-weight: 600; letter-spacing: 1px; }
QFrame#topBarDivider { background: @border; min-width: 1px; max-width: 1px; margin: 8px 4px; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 6px; padding: 4px; color: @text; }
QToolButton:hover { background: @panel2; }
QToolButton:pressed { background: #232b35; }
QToolButton:checked { background: @panel2; border-color: transparent; }
QToolButton:checked:hover { background: #232b35; }
QToolButton:disabled { color: #4b5563; }
QToolButton#labeledTool { padding: 3px 6px; font-size: 7.5pt; color: @muted; }
QToolButton::menu-indicator { image: none; width: 0; }
QToolButton#panelLabel { color: @muted; font-size: 7pt; font-weight: 600; letter-spacing: 1px; border: none; padding: 2px 4px; }
QToolButton#panelLabel:hover { color: @text; background: transparent; }
QToolButton#designTab { color: @muted; font-size: 7pt; font-weight: 600; letter-spacing: 1px; padding: 2px 10px 3px 10px; border: none; border-bottom: 2px solid transparent; border-radius: 0; background: transparent; }
QToolButton#designTab:hover { color: @text; background: transparent; }
QToolButton#designTab:checked { color: @text; border-bottom-color: @accent; background: transparent; }
QToolButton#toolMenuButton { padding-right: 14px; }
QToolButton#toolMenuButton::menu-button { border: none; width: 12px; }
QToolButton#toolMenuButton::menu-arrow { width: 7px; height: 7px; }
#commandPalette { background: @panel; border: 1px solid @border; border-radius: 10px; }
#commandPalette QLineEdit { background: @panel2; border: 1px solid @border; border-radius: 6px; padding: 6px 8px; color: @text; font-size: 10pt; }
#commandPalette QLineEdit:focus { border-color: @accent; }
#commandPalette QListWidget { background: transparent; border: none; outline: 0; color: @text; }
#commandPalette QListWidget::item { padding: 6px 8px; border-radius: 5px; }
#commandPalette QListWidget::item:selected { background: @accentDim; color: @text; }
*[segmented="true"] { background: @panel2; border: 1px solid @border; border-radius: 7px; }
*[segmented="true"] QToolButton { border-radius: 5px; padding: 3px 6px; }
*[segmented="true"] QToolButton:checked { background: @panel; border-color: @border; }
QLabel#panelTitle { color: @text; font-size: 9.5pt; font-weight: 600; }
#overlayPanel QToolButton { padding: 3px; border-radius: 5px; }
QTreeWidget#browserTree { background: transparent; border: none; outline: 0; font-size: 9pt; show-decoration-selected: 0; }
QTreeWidget#browserTree::item { padding: 3px 2px; border-radius: 5px; }
QTreeWidget#browserTree::item:hover { background: @panel2; }
QTreeWidget#browserTree::item:selected { background: @accentDim; color: @text; }
QPlainTextEdit#commandLog { background: transparent; border: none; color: #c9d1d9;
    selection-background-color: @accentDim; }
QLabel#fieldLabel { color: @muted; font-size: 8pt; }
QHeaderView::section { background: @panel2; color: @muted; font-weight: 600; border: none; border-right: 1px solid @border; border-bottom: 1px solid @border; padding: 4px 8px; }
QPushButton#formSection { background: transparent; border: none; border-bottom: 1px solid @border; border-radius: 0; padding: 6px 2px; text-align: left; color: @muted; font-size: 7.5pt; font-weight: 600; letter-spacing: 1px; }
QPushButton#formSection:hover { color: @text; border-color: @border; }
#sidebar { background: @bg; border-right: 1px solid @border; }
QPushButton[sidebar="true"] { color: @muted; background: transparent; border: none; border-radius: 6px; text-align: left; padding: 0 0 0 9px; font-size: 9pt; }
QPushButton[sidebar="true"]:hover { background: @panel2; color: @text; }
QPushButton[sidebar="true"][highlight="true"] { color: @accent; }
QPushButton[sidebar="true"]:checked { background: @panel2; color: @text; border-left: 3px solid @accent; border-top-left-radius: 0; border-bottom-left-radius: 0; padding-left: 6px; }
QLabel#panelSubtitle { color: @muted; font-size: 8pt; }
QLabel#panelMessage { color: @muted; font-size: 8.5pt; }
QLabel#panelMessage[error="true"] { color: #e06a6a; }
QLabel#measurePick { color: @muted; font-size: 7.5pt; font-weight: 600; letter-spacing: 1px; }
QLabel#measureName { color: @muted; font-size: 8.5pt; }
QLabel#measureValue { color: @text; font-size: 9pt; }
QLabel#measureValueStrong { color: @text; font-size: 10pt; font-weight: 600; }
QLabel#measureHint { color: @muted; font-size: 8pt; }
QFrame#measureRule { background: @border; min-height: 1px; max-height: 1px; }
QDoubleSpinBox { background: @panel2; border: 1px solid @border; border-radius: 5px; padding: 3px 6px; color: @text; selection-background-color: @accentDim; }
QDoubleSpinBox:focus { border-color: @accent; }
QPushButton { background: @panel2; border: 1px solid @border; border-radius: 6px; padding: 5px 16px; color: @text; }
QPushButton:hover { border-color: @accent; color: @accent; }
QPushButton:pressed { background: #232b35; }
QPushButton#primaryButton { background: @accent; border-color: @accent; color: #04220f; font-weight: 600; }
QPushButton#primaryButton:hover { background: #10c24f; border-color: #10c24f; color: #04220f; }
QPushButton#primaryButton:disabled { background: #173322; border-color: #173322; color: #4b5563; }
#extrudePanel *[segmented="true"] QToolButton { padding: 3px 8px; font-size: 8.5pt; }
#extrudePanel *[segmented="true"] QToolButton:checked { color: @accent; }
#filletPanel *[segmented="true"] QToolButton { padding: 3px 8px; font-size: 8.5pt; }
#filletPanel *[segmented="true"] QToolButton:checked { color: @accent; }
#holePanel *[segmented="true"] QToolButton { padding: 3px 6px; font-size: 8.5pt; }
#holePanel *[segmented="true"] QToolButton:checked { color: @accent; }
#featureForm *[segmented="true"] QToolButton { padding: 3px 6px; font-size: 8.5pt; }
#featureForm *[segmented="true"] QToolButton:checked { color: @accent; }
QPushButton#pickField { background: @panel2; border: 1px solid @border; border-radius: 5px; padding: 4px 8px; text-align: left; color: @text; }
QPushButton#pickField:checked { border-color: @accent; color: @accent; }
QToolButton#pickClear { padding: 2px; border-radius: 4px; color: @muted; }
QToolButton#flagField { background: @panel2; border: 1px solid @border; border-radius: 5px; padding: 3px 8px; color: @text; }
QToolButton#flagField:checked { background: @panel2; border-color: @accent; color: @accent; }
#textPanel *[segmented="true"] QToolButton { padding: 3px 6px; font-size: 8.5pt; }
#textPanel *[segmented="true"] QToolButton:checked { color: @accent; }
QPlainTextEdit#textEntry { background: @panel2; border: 1px solid @border; border-radius: 6px; padding: 4px; color: @text; selection-background-color: @accentDim; }
QPlainTextEdit#textEntry:focus { border-color: @accent; }
QListWidget#footprintList { background: @panel2; border: 1px solid @border; border-radius: 6px; outline: 0; color: @text; }
QListWidget#footprintList::item { padding: 4px 6px; border-radius: 4px; }
QListWidget#footprintList::item:selected { background: @accentDim; color: @text; }
#extrudePanel *[segmented="true"] QToolButton:disabled { color: #4b5563; }
QLineEdit#lengthEdit { background: @panel2; border: 1px solid @border; border-radius: 5px; padding: 4px 6px; color: @text; selection-background-color: @accentDim; }
QLineEdit#lengthEdit:focus { border-color: @accent; }
QLineEdit#lengthEdit[error="true"] { border-color: #d2413a; }
QToolButton#unitButton { padding: 4px 10px; font-size: 8.5pt; color: @text; border: 1px solid @border; background: @panel2; border-radius: 6px; }
QToolButton#unitButton:hover { border-color: @accent; color: @accent; }
#dimensionBar { background: @panelGlass; border: 1px solid @accentBorder; border-radius: 9px; }
QToolButton#finishSketch { background: @accent; color: #04220f; font-weight: 600; padding: 4px 12px 4px 8px; border-radius: 6px; font-size: 8.5pt; }
QToolButton#finishSketch:hover { background: #10c24f; }
QToolButton#finishComponentButton { background: @accent; color: #04220f; font-weight: 600; padding: 4px 12px 4px 8px; border-radius: 6px; font-size: 8.5pt; }
QToolButton#finishComponentButton:hover { background: #10c24f; }
QLabel#modeBanner { background: @panelGlass; border: 1px solid @accentBorder; border-radius: 13px; padding: 5px 14px; color: @text; font-size: 8.5pt; }
QLabel#hud { background: @panelGlass; border: 1px solid @border; border-radius: 13px; padding: 5px 14px; color: @text; font-size: 9pt; }
QLabel#hint { color: @muted; font-size: 8pt; background: transparent; }
QLabel#toast { background: #2a1717; border: 1px solid #5a3a3a; border-radius: 8px; padding: 7px 14px; color: #f0c4c4; font-size: 9pt; }
QMenu { background: @panel; border: 1px solid @border; border-radius: 8px; padding: 5px; }
QMenu::item { padding: 6px 28px 6px 12px; border-radius: 5px; color: @text; }
QMenu::item:selected { background: @accentDim; color: @text; }
QMenu::item:disabled { color: #4b5563; }
QMenu::separator { height: 1px; background: @border; margin: 5px 8px; }
QMenu::right-arrow { width: 8px; height: 8px; margin-right: 6px; }
QToolTip { background: @panel2; color: @text; border: 1px solid @border; border-radius: 5px; padding: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 9px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 9px; margin: 2px; }
QScrollBar::handle { background: #4b5563; border-radius: 3px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:hover { background: #5d6b7c; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)qss";
// clang-format on

}  // namespace cad::ui::detail
