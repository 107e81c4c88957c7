// The fixtures of the forms' GUI tests: one main window per suite on the virtual display, serving
// MCP on a socket of its own through which each test builds its document, mouse and key events
// sent to the view; for the reference picker's tests also a picker on the window's view and
// presenter and what it emitted.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QString>

#include <gp_Pnt.hxx>

#include "app/forms/reference_picker.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "core/base/json.h"
#include "tests/rendering/support/modal_answers.h"

namespace cad::ui::test {

class FormsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    /// A new document in the window, the view 900 x 640.
    void SetUp() override;
    /// Hides the hover text.
    void TearDown() override;

    MainWindow& window() { return *window_; }
    rendering::Viewport& view() { return *window_->viewport(); }
    Document& document() { return window_->document(); }

    /// Calls an MCP tool through the window's socket and waits for the answer, letting the window
    /// work meanwhile; the answer's text. A failed call fails the test unless `mayFail`.
    std::string call(const std::string& tool, const Json& arguments = Json::object(), bool mayFail = false);
    /// `call` of a tool whose answer is JSON.
    Json callJson(const std::string& tool, const Json& arguments = Json::object());

    /// Renders one frame of the view now.
    QImage render();
    /// Where a model point is drawn in the view (logical pixels).
    QPointF at(const gp_Pnt& point) { return view().projectToWidget(point); }
    /// The model point on the plane z = `z` under the view point.
    gp_Pnt onPlaneZ(const QPointF& position, double z = 0.0);
    /// A mouse move to `position` in the view, then the frame it asks for.
    void move(const QPointF& position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// A left click at `position` in the view, then the frame and the queued events.
    void click(const QPointF& position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    /// The cursor leaves the view.
    void leaveView();
    /// Saves the window as `name`.png in the folder KCAD_TEST_SCREENSHOTS names, if any.
    void screenshot(const char* name);
    /// The average colour of the view's last frame over a square of side 5 around the point.
    QColor colorAt(const QImage& frame, const QPointF& position);

private:
    static std::unique_ptr<MainWindow> window_;
};

class PickerTest : public FormsWindowTest {
protected:
    /// A new document, a picker made and its signals recorded.
    void SetUp() override;
    /// Deletes the picker (deactivating it first).
    void TearDown() override;

    ReferencePicker& picker() { return *picker_; }
    /// What a click at `position` made the picker emit: the single pick, or the chain joined by "; "
    /// in brackets, or "nothing".
    std::string pickAtClick(const QPointF& position, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    std::vector<QString> hoverTexts;
    std::vector<std::string> picks;
    std::vector<std::vector<std::string>> chains;
    int escapes = 0;

private:
    std::unique_ptr<ReferencePicker> picker_;
};

/// A filter with the named switches on ("faces", "edges", ...).
ReferencePicker::Filter filterOf(std::initializer_list<const char*> switches);

/// Whether a colour of the view turned towards the hover's amber: red gained on blue by a clear step.
bool turnedAmber(const QColor& before, const QColor& after);

}  // namespace cad::ui::test
