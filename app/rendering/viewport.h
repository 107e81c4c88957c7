// The 3D view of the main window: one Qt OpenGL widget that is also the kernel's view controller.
// It owns the kernel's viewer, view, interactive context and view cube, routes mouse and key input
// to the active tool, to its own navigation or to the kernel, and converts between widget points
// (logical pixels) and model space.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QPoint>
#include <QPointF>
#include <QTimer>

#include <AIS_InteractiveContext.hxx>
#include <AIS_ViewController.hxx>
#include <AIS_ViewCube.hxx>
#include <Graphic3d_Camera.hxx>
#include <V3d_TypeOfOrientation.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "app/rendering/view_orientation.h"

namespace cad::rendering {

class ViewportTool;
class GlxSurface;

/// An eye ray: from the near clipping plane towards the far one.
struct ViewRay {
    gp_Pnt origin;
    gp_Dir direction;
};

/// Bounds in a plane's own X and Y coordinates, in model units.
struct PlaneBounds {
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
};

/// One tick of a 3D mouse: the six smoothed deflections (translation x, y, z, rotation x, y, z).
struct SpaceMouseMotion {
    double tx = 0.0;
    double ty = 0.0;
    double tz = 0.0;
    double rx = 0.0;
    double ry = 0.0;
    double rz = 0.0;
};

/// The 90-degree steps of `turnView`.
enum TurnStep : int { TurnLeft = 0, TurnRight = 1, TurnUp = 2, TurnDown = 3, RollLeft = 4, RollRight = 5 };

class Viewport : public QOpenGLWidget, public AIS_ViewController {
    Q_OBJECT

public:
    /// Builds the kernel's viewer, view, context and view cube; the native window is bound by the
    /// first `initializeGL`.
    explicit Viewport(QWidget* parent = nullptr);
    ~Viewport() override;

    const Handle(AIS_InteractiveContext) & context() const { return context_; }
    const Handle(V3d_View) & view() const { return view_; }
    const Handle(V3d_Viewer) & viewer() const { return viewer_; }

    /// Redraws the whole view at the next paint. Every camera or scene change ends with it.
    void requestRedraw();
    /// Puts off the redraws requested from now on until `graceMs` have passed without another
    /// call, and never longer than `longestMs` after the first call of a run of them: a client that
    /// sends edit after edit does not wait for a frame after each one, and the view still shows the
    /// newest scene within `longestMs` and one frame. Milliseconds.
    void holdRedraws(int graceMs, int longestMs);
    /// Makes `tool` the one tool that receives input (not owned); null removes it.
    void setTool(ViewportTool* tool);
    ViewportTool* tool() const { return tool_; }
    /// The cursor shown while a tool is active; shown at once unless an orbit runs.
    void setToolCursor(Qt::CursorShape shape);
    /// Clears the kernel selection and emits `selectionChanged` at once.
    void clearSelection();
    /// After the scene changed: what the cursor points at is looked for again in the scene as it
    /// is now (nothing while the cursor is outside the view or a tool has the input), so the hover
    /// and a click that follows without a move find what is there now.
    void refreshHover();

    /// Shows a rectangular line grid on `plane`: `step` and `size` in model units.
    void showGrid(const gp_Ax3& plane, double step, double size);
    void hideGrid();

    /// Where the eye ray through `point` (logical pixels) meets the plane through `plane`'s
    /// location with its main direction as normal; empty when the window has no area, the view is
    /// not bound yet or the ray runs parallel to the plane.
    std::optional<gp_Pnt> pointOnPlane(const QPointF& point, const gp_Ax3& plane) const;
    /// The eye ray through `point` (logical pixels); empty when the window has no area.
    std::optional<ViewRay> rayAt(const QPointF& point) const;
    /// Where `point` is drawn, in logical pixels.
    QPointF projectToWidget(const gp_Pnt& point) const;

    /// Fits the whole scene into the view with a margin of 0.1.
    void fitAll();
    /// A copy of `camera` fitted to the scene (margin 0.1); the view does not change.
    Handle(Graphic3d_Camera) fittedCamera(const Handle(Graphic3d_Camera) & camera);
    /// Animates the view's camera to `target` over `seconds`.
    void animateToCamera(const Handle(Graphic3d_Camera) & target, double seconds);
    /// Animates the camera to look straight at `plane` (along its negative normal, its Y up),
    /// centred on `bounds` (plane coordinates) and scaled to them, or on the current target.
    void animateToPlane(const gp_Ax3& plane, const std::optional<PlaneBounds>& bounds = std::nullopt);
    /// Moves the camera for one 3D-mouse tick lasting `seconds`; `levelHorizon` turns about world Z.
    void applySpaceMouseMotion(const SpaceMouseMotion& motion, double seconds, bool levelHorizon);
    /// Takes the centre of rotation for 3D-mouse motion now.
    void updateSpaceMousePivot();
    /// The 3D-mouse motion came to rest: the next motion takes a new centre of rotation.
    void endSpaceMouseMotion();
    /// Replaces the millisecond clock that times the wheel's quiet spell after a 3D-mouse tick
    /// (the wall clock by default); an empty function restores it.
    void setClock(std::function<std::int64_t()> clock);

    /// A standard view of the kernel's orientation set, turned by the user front; not fitted.
    Handle(Graphic3d_Camera) standardViewCamera(V3d_TypeOfOrientation orientation);
    /// Turns the view at once to the fitted standard view.
    void setStandardView(V3d_TypeOfOrientation orientation);
    /// An animated 90-degree turn or roll (`TurnStep`, 0 to 5; other values do nothing).
    void turnView(int step);
    /// The stored home view, or the default axonometric one, fitted; animated or at once.
    void goHome(bool animate);
    void setHomeFromView();
    void resetHome();
    /// Makes the current view, snapped to the nearest axes, the user front.
    void setFrontFromView();
    void resetFront();
    /// The user front rotation (identity by default).
    const Rotation& frontRotation() const { return front_; }
    void setPerspective(bool perspective);
    bool isPerspective() const;
    /// Whether the kernel's view is bound to the widget's OpenGL surface: false until the view is
    /// first shown, and when the surface could not be bound. Camera moves and captures need it.
    bool isBound() const { return bound_; }
    /// Where the view cube is drawn: its centre and size in logical pixels.
    QPointF viewCubeCenter() const;
    double viewCubeSize() const;

signals:
    /// A click changed the kernel selection (queued after the paint), or `clearSelection` ran.
    void selectionChanged();
    /// The user right-clicked the view cube; the global screen position of the click.
    void viewCubeMenuRequested(QPoint globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

    void initializeGL() override;
    void paintEvent(QPaintEvent* event) override;
    void paintGL() override;

    void OnSelectionChanged(const Handle(AIS_InteractiveContext) & context,
                            const Handle(V3d_View) & view) override;
    void handleViewRedraw(const Handle(AIS_InteractiveContext) & context,
                          const Handle(V3d_View) & view) override;

private:
    struct OrbitState {
        bool active = false;
        QPointF last;
        QPoint pressGlobal;
        double yaw = 0.0;    // radians, about world +Z
        double pitch = 0.0;  // radians, about the start camera's side axis
        double upSign = 1.0;
        gp_Pnt pivot;
        Handle(Graphic3d_Camera) startCamera;
        bool warping = false;
        QPoint warpTarget;
        QElapsedTimer warpTimer;
        int warpSkips = 0;
    };
    struct Statistics {
        int frames = 0;
        double frameTotalMs = 0.0;
        double frameWorstMs = 0.0;
        int latencies = 0;
        double latencyTotalMs = 0.0;
        double latencyWorstMs = 0.0;
        QElapsedTimer inputTimer;
    };

    // Input (viewport_input.cpp).
    bool isViewCubeAt(const QPointF& position) const;
    Graphic3d_Vec2i devicePoint(const QPointF& position) const;
    void setMultisampling(int samples);
    void startInputTimer();

    // Orbit and 3D mouse (viewport_navigation.cpp).
    void beginOrbit(const QMouseEvent* event);
    void orbitMove(const QMouseEvent* event);
    void endOrbit();
    gp_Pnt sceneCentre() const;

    // Views (viewport_views.cpp).
    void configureViewCube();
    void loadViewSettings();
    void applyFrontToViewCube();

    // Rendering (viewport_rendering.cpp).
    void onFrameSwapped();
    void askFrame();
    void repairCameraUp();
    void logDiagnosticsOnce();
    void flushWithRecovery();

    Handle(V3d_Viewer) viewer_;
    Handle(V3d_View) view_;
    Handle(AIS_InteractiveContext) context_;
    Handle(AIS_ViewCube) viewCube_;
    std::unique_ptr<GlxSurface> surface_;

    bool bound_ = false;      // the first initializeGL bound the kernel view to Qt's context
    const int multisamples_;  // samples per pixel, except while a mouse button is held
    bool redrawAll_ = true;
    bool firstFramePresented_ = false;
    bool highlightCopyDeferred_ = true;  // the kernel's copy for highlights waits for the first frame
    // The widget's framebuffer holds the last picture drawn, nothing asked for another since, and
    // Qt has not composed it into the window (which lets Qt discard it).
    bool pictureKept_ = false;
    bool inPaintEvent_ = false;     // paintGL runs for a paint event, not for a grab of the framebuffer
    QTimer* redrawHold_ = nullptr;  // running while redraws are put off
    QElapsedTimer heldSince_;       // the start of the current run of held redraws
    bool redrawHeld_ = false;       // a redraw was asked for while held
    bool cubeLeftPress_ = false;
    bool cubeRightPress_ = false;
    ViewportTool* tool_ = nullptr;
    Qt::CursorShape toolCursor_ = Qt::CrossCursor;
    Rotation front_ = kIdentityRotation;
    OrbitState orbit_;
    gp_Pnt spacePivot_;
    bool spacePivotValid_ = false;
    std::int64_t lastSpaceMotionMs_ = 0;   // clock reading of the last tick; 0 before the first
    std::function<std::int64_t()> clock_;  // empty: the wall clock
    Statistics stats_;
    int recoveryRepaints_ = 0;  // repaints scheduled in a row after rendering errors
};

}  // namespace cad::rendering
