// Free helpers of the main window's actions: the rich tooltip, the label of an undo step, shortcut
// lists without repeats, and the record the Box action runs.
#pragma once

#include <string>

#include <QKeySequence>
#include <QList>
#include <QString>

#include "core/commands/command_record.h"

namespace cad {
class Document;
}

namespace cad::ui {

/// "<b>title</b>", then the shortcut text in grey after two non-breaking blanks when it is not
/// empty, then the description in grey on a line of its own when it is not empty.
QString richToolTip(const QString& title, const QString& shortcut, const QString& description);

/// The label of a command in undo and redo tooltips: every "_" a blank, the first character in
/// upper case ("add_line" gives "Add line").
QString commandLabel(const std::string& commandName);

/// The sequences in their order with every repeat and empty sequence left out: one key sequence
/// bound twice to one action makes Qt refuse it as ambiguous.
QList<QKeySequence> withoutRepeats(const QList<QKeySequence>& sequences);

/// What the Box action runs: `create_box` of 100 × 50 × 25 mm, placed 20 mm to the +X side of
/// every body that has a shape, at the origin when none has one.
struct BoxPlan {
    CommandRecord record;
    /// True when no body had a shape: the view is fitted after the box was made.
    bool fitView = true;
};
BoxPlan planBox(const Document& document);

}  // namespace cad::ui
