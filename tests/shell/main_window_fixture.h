// The fixture of the main window's GUI tests: a window on the virtual display, in the program's
// theme, without MCP or serving it on a socket of its own, its view's frames rendered on demand,
// commands run on its stack or sent as an MCP client sends them, and real clicks into the view.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gp_Pnt.hxx>

#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "core/base/json.h"
#include "core/commands/command_record.h"
#include "tests/shell/text_printing.h"

namespace cad::ui::test {

/// What a message box showed.
struct Shown {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    bool shown = false;
};

/// Presses the button with `buttonText` in the next modal message box that has one, after the box
/// was saved as the screenshot `name` and `whileOpen` ran; `afterPress` runs right after the press,
/// still inside the box's event loop, as the next window event of the same batch would.
std::shared_ptr<Shown> answerNextBox(const QString& buttonText, const char* name,
                                     std::function<void()> whileOpen = {},
                                     std::function<void()> afterPress = {});

/// The answer to one MCP tools/call.
struct ToolReply {
    std::string text;  ///< the first content text
    bool isError = true;
};

class MainWindowTest : public ::testing::Test {
protected:
    /// Set by a derived fixture's constructor: the window then serves MCP on a socket of its own.
    bool serveMcp_ = false;
    /// Sends `tools/call` of `tool` to the window's socket as a client does and waits (up to 60 s)
    /// for the answer while the window works. Needs `serveMcp_`.
    ToolReply callTool(const std::string& tool, const Json& arguments = Json::object());

    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    MainWindow& window() { return *window_; }
    rendering::Viewport& view() { return *window_->viewport(); }
    /// The view's overlay label with that object name.
    QLabel* label(const char* objectName);
    /// Runs a record on the window's command stack and expects it to succeed.
    void run(const CommandRecord& record);
    /// Renders one frame of the view now.
    QImage render();
    /// Resizes the window so that the view (which fills it below the top bar and beside the
    /// sidebar) is `size`, and lets the events run.
    void resizeView(const QSize& size);
    /// Fits the scene into the view and renders it.
    void fit();
    /// Where a model point is drawn in the view.
    QPointF at(const gp_Pnt& point) { return view().projectToWidget(point); }
    /// A left click with the mouse at `position` in the view, then the frame that handles it and
    /// the queued selection signal.
    void click(const QPointF& position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// A key press and release in the view of the active window, as the keyboard sends it, and
    /// the events it causes.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// The window's action with that text; the `index`-th when several share it.
    QAction* action(const QString& text, int index = 0);
    /// Saves the whole window as `name`.png in the folder KCAD_TEST_SCREENSHOTS names, if any.
    void screenshot(const char* name);

private:
    QTemporaryDir socketFolder_;
    int nextRequest_ = 1;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace cad::ui::test
