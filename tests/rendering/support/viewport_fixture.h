// The fixture of the GUI tests: a 3D view in a top-level window of 800 x 600 logical pixels, input
// sent as Qt events, frames rendered on demand, camera comparisons and a capture of the view's log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <AIS_AnimationCamera.hxx>
#include <AIS_Shape.hxx>
#include <Graphic3d_Camera.hxx>

#include "app/rendering/opengl_setup.h"
#include "app/rendering/viewport.h"

namespace cad::rendering::test {

/// One message of the "kestravacad.viewport" category.
struct LoggedMessage {
    QtMsgType type;
    std::string text;
};

/// Collects the view's log messages while it exists (other categories go to the usual output).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LoggedMessage>& messages() const { return messages_; }
    /// How many messages of `type` start with `prefix`.
    int count(QtMsgType type, const std::string& prefix) const;
    void clear() { messages_.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    std::vector<LoggedMessage> messages_;
    QtMessageHandler previous_;
};

/// The orientation and size of a camera, for comparisons.
struct CameraState {
    gp_Pnt eye;
    gp_Pnt center;
    gp_Dir up;
    double scale;
};
CameraState stateOf(const Handle(Graphic3d_Camera) & camera);
/// Whether two cameras agree: points within `tolerance` model units, directions within
/// `tolerance` radians, scales within `tolerance` relatively.
::testing::AssertionResult sameCamera(const CameraState& expected, const CameraState& actual,
                                      double tolerance = 1e-6);

/// The signed angle in radians from `from` to `to` about +Z, of their XY projections.
double angleAboutZ(const gp_Vec& from, const gp_Vec& to);

/// While it lives, the views made draw with the program's multisampling, which the GUI test programs
/// leave out. The tests of the view's own pictures and input hold one.
class ProgramMultisampling {
public:
    ProgramMultisampling() { setViewMultisamples(kProgramMultisamples); }
    ~ProgramMultisampling() { setViewMultisamples(previous_); }
    ProgramMultisampling(const ProgramMultisampling&) = delete;
    ProgramMultisampling& operator=(const ProgramMultisampling&) = delete;

private:
    const int previous_ = viewMultisamples();
};

class ViewportTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    /// Replaces the view by one of type `T` (before it is shown).
    template <class T>
    T& useViewport()
    {
        auto* viewport = new T(host_.get());
        adopt(viewport);
        return *viewport;
    }

    Viewport& viewport() { return *viewport_; }
    QWidget& host() { return *host_; }
    LogCapture& log() { return *log_; }

    /// Displays the 100 x 50 x 25 box with a corner at the origin, shaded.
    Handle(AIS_Shape) displayBox();
    /// Shows the window, waits until it is exposed and renders one frame.
    void showAndRender();
    /// Renders one frame now and returns it.
    QImage render();
    /// Paints until the running camera animation has finished (at most 3 s).
    void finishAnimation();

    void press(Qt::MouseButton button, const QPointF& position, Qt::MouseButtons held = {},
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void release(Qt::MouseButton button, const QPointF& position, Qt::MouseButtons held = Qt::NoButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void move(const QPointF& position, Qt::MouseButtons held = Qt::NoButton,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void doubleClick(Qt::MouseButton button, const QPointF& position);
    void click(Qt::MouseButton button, const QPointF& position);
    void wheel(const QPointF& position, int angleDeltaY);
    /// Sends a key press; answers whether the view accepted it.
    bool key(int key);
    /// A point of the box's top face, on screen (logical pixels).
    QPointF pointOnBox();
    /// The centre of the box.
    static gp_Pnt boxCentre() { return gp_Pnt(50.0, 25.0, 12.5); }

private:
    void adopt(Viewport* viewport);

    std::unique_ptr<LogCapture> log_;
    std::unique_ptr<QWidget> host_;
    Viewport* viewport_ = nullptr;
};

}  // namespace cad::rendering::test
