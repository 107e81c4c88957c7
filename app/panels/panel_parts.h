// The pieces the tool panels are made of: the panel's layout, its subtitle, row labels and
// message, the Cancel / OK line, and the choice rows that may start with nothing chosen.
#pragma once

#include <QString>

class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace cad::ui {

class Segmented;

/// The panel's vertical layout: margins 12, 10, 12, 12 and spacing 10.
QVBoxLayout* makePanelLayout(QWidget* panel);
/// The grid of rows: spacing 10 across and 8 down, the value column stretching.
QGridLayout* makePanelGrid();
/// The word-wrapped subtitle label ("panelSubtitle").
QLabel* makeSubtitle(QWidget* parent);
/// A row label ("fieldLabel").
QLabel* makeFieldLabel(const QString& text, QWidget* parent);
/// The word-wrapped message label ("panelMessage") with its "error" property false.
QLabel* makeMessageLabel(QWidget* parent);
/// Shows `text` in the message label and sets its "error" property, polishing the label again so
/// that the style sheet's error rule follows at once.
void showPanelMessage(QLabel* label, const QString& text, bool error);

/// The bottom line: a stretch, "Cancel" ("secondaryButton") and "OK" ("primaryButton").
struct PanelButtons {
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
};
PanelButtons addPanelButtons(QVBoxLayout* layout, QWidget* panel);

/// Whether the row's button at `index` is checked.
bool isChosen(const Segmented* row, int index);
/// Leaves no button of the row checked (the row's group is exclusive again afterwards).
void clearChoice(Segmented& row);

}  // namespace cad::ui
