// The six ways the main window makes an action (plain, feature, pick filter, sketch tool, sketch
// pattern, file), shared by the files that build the actions in their fixed order.
#pragma once

#include <functional>
#include <utility>

#include <QAction>
#include <QKeySequence>
#include <QString>

#include "app/shell/main_window.h"
#include "app/shell/window_actions.h"

namespace cad::ui::detail {

/// Calls `hook` with the arguments when it is filled; nothing otherwise.
template <class Signature, class... Args>
void callHook(const std::function<Signature>& hook, Args&&... args)
{
    if (hook) {
        hook(std::forward<Args>(args)...);
    }
}

/// A predicate telling whether `hook` is filled, read at the time it is asked.
template <class Signature>
std::function<bool()> isFilled(const std::function<Signature>& hook)
{
    return [&hook] { return static_cast<bool>(hook); };
}

class ActionMaker {
public:
    ActionMaker(MainWindow& window, WindowActions& actions) : window_(window), actions_(actions) {}

    MainWindow& window() { return window_; }
    MainWindowHooks& hooks() { return window_.hooks(); }
    WindowActions& actions() { return actions_; }

    /// An action with the named icon and the text, parented to and added to the window.
    QAction* plain(const char* iconName, const QString& text);
    /// `plain` with an object name and the tooltip of its title, `shortcut` and `description`.
    QAction* tool(const char* iconName, const QString& text, const char* objectName,
                  const QString& shortcut = {}, const QString& description = {});
    /// The action of a parametric feature kind: object name the kind in lower case + "Feature";
    /// opens the feature form for a new feature of that kind.
    QAction* feature(const char* iconName, const QString& text, const QString& kind);
    /// A checked, checkable switch of what a click picks.
    QAction* pickFilter(const char* iconName, const QString& text);
    /// A checkable, disabled sketch tool: selects `tool` when checked and Select when unchecked.
    QAction* sketchTool(const char* iconName, const QString& text, int tool, const QString& shortcut);
    /// A disabled action opening the sketch pattern form of `kind` (0 rectangular, 1 circular,
    /// 2 path) for a new pattern.
    QAction* sketchPattern(const char* iconName, const QString& text, int kind, const char* objectName);
    /// An action without an icon on the platform's standard key.
    QAction* file(const QString& text, QKeySequence::StandardKey key);

    /// The action is usable only once `handler` answers true; `always` when no other rule
    /// governs its enabled state.
    void needs(QAction* action, std::function<bool()> handler, bool always = true);
    /// Enabled exactly while a sketch is being edited, once its handler exists.
    void sketchOnly(QAction* action, std::function<bool()> handler);

    /// `triggered` calls `hook` with `args`; the action is enabled once the hook is filled.
    template <class Signature, class... Args>
    QAction* calls(QAction* action, const std::function<Signature>& hook, Args... args)
    {
        QObject::connect(action, &QAction::triggered, &window_,
                         [&hook, args...] { callHook(hook, args...); });
        needs(action, isFilled(hook));
        return action;
    }

private:
    MainWindow& window_;
    WindowActions& actions_;
};

/// Actions from "Sketch" to the last constraint action, in their order.
void makeSketchActions(ActionMaker& make);

}  // namespace cad::ui::detail
