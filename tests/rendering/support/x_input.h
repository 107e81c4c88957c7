// Real X input for the window tests: xdotool sends it through the X server as a person's mouse and
// keyboard do, and the test goes on once the program has received all of it.
#pragma once

#include <vector>

#include <QSize>
#include <QString>
#include <QStringList>

namespace cad::test {

/// Runs xdotool with `arguments` (one or more of its commands) and waits until the program has
/// received every X event they caused and handled what Qt posted for them. Empty when all went
/// well, else what failed.
[[nodiscard]] QString runXdotool(const QStringList& arguments);

/// Runs xdotool once for each step, each once the program has received the input of the one
/// before, also while an earlier step keeps the program in an event loop of its own (a drag
/// started, say); returns as `runXdotool` does after the last.
[[nodiscard]] QString runXdotoolSteps(const std::vector<QStringList>& steps);

/// A mark sent after the X input sent so far: xdotool resizes a window of the program's own that
/// is never shown. Sending it waits for xdotool without turning the event loop (as the program's
/// own code does inside a command); `arrived` answers whether the program has received the mark,
/// and so every event of that input.
class XInputMark {
public:
    XInputMark();
    /// Empty when the mark was sent, else what failed.
    const QString& failure() const { return failure_; }
    bool arrived() const;

private:
    QSize size_;
    QString failure_;
};

}  // namespace cad::test
