// The command log: a read-only console that lists every command the window runs, undoes, redoes
// or sees fail, written as the API call an MCP client would send, and the window's own remarks.
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include "core/commands/command_stack.h"

namespace cad::ui {

class CommandLog : public QPlainTextEdit {
    Q_OBJECT

public:
    /// Entries kept; the oldest go first.
    static constexpr int kMaximumEntries = 5000;

    explicit CommandLog(QWidget* parent = nullptr);

    /// One paragraph for the event: "> call" (executed), "undo  call", "redo  call", or in red
    /// "✗ call" with the failure's message on a second, indented line.
    void appendEntry(const CommandEvent& event);
    /// One grey paragraph "# text".
    void appendComment(const QString& text);
};

/// The HTML paragraph of one event. Texts are escaped and keep their blanks and line breaks, so
/// an argument or message holding markup shows it literally.
QString commandLogEntryHtml(const CommandEvent& event);
/// The HTML paragraph of one comment line.
QString commandLogCommentHtml(const QString& text);

}  // namespace cad::ui
