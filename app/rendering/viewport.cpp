// The viewport's construction and teardown, redraw requests, tool installation, selection, the
// sketch grid and the conversions between widget points and model space.
#include "app/rendering/viewport.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QTimer>

#include <AIS_AnimationCamera.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <Aspect_Grid.hxx>
#include <Aspect_Window.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Quantity_Color.hxx>
#include <Standard_Failure.hxx>
#include <V3d_AmbientLight.hxx>
#include <V3d_DirectionalLight.hxx>

#include "app/rendering/glx_surface.h"
#include "app/rendering/opengl_setup.h"
#include "app/rendering/shown_color.h"
#include "app/rendering/viewport_internal.h"
#include "app/rendering/viewport_tool.h"

namespace cad::rendering {
namespace {

void addLight(const Handle(V3d_Viewer) & viewer, const Handle(Graphic3d_CLight) & light)
{
    viewer->AddLight(light);
    viewer->SetLightOn(light);
}

void setHighlight(const Handle(AIS_InteractiveContext) & context, Prs3d_TypeOfHighlight type,
                  const Quantity_Color& color, int displayMode = -1, float transparency = -1.0f)
{
    const Handle(Prs3d_Drawer)& style = context->HighlightStyle(type);
    style->SetColor(color);
    if (displayMode >= 0) style->SetDisplayMode(displayMode);
    if (transparency >= 0.0f) style->SetTransparency(transparency);
}

}  // namespace

Viewport::Viewport(QWidget* parent) : QOpenGLWidget(parent), multisamples_(viewMultisamples())
{
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
    setMinimumSize(200, 200);

    detail::installMessagePrinterOnce();
    connect(this, &QOpenGLWidget::frameSwapped, this, &Viewport::onFrameSwapped);
    // Composing lets Qt discard the framebuffer's picture; a new framebuffer holds none.
    connect(this, &QOpenGLWidget::aboutToCompose, this, [this] { pictureKept_ = false; });
    connect(this, &QOpenGLWidget::resized, this, [this] { pictureKept_ = false; });
    if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
        qCWarning(detail::viewportLog)
            << "Qt::AA_ShareOpenGLContexts is not set: moving the view to another window may lose "
               "its OpenGL objects";
    }

    // The kernel's driver runs on Qt's own X11 display (wrapped, never closed here) and never
    // makes a context of its own: it draws with Qt's.
    const X11Connection x11 = qtX11Connection();
    surface_ = std::make_unique<GlxSurface>(x11);
    Handle(Aspect_DisplayConnection) display;
    if (x11.display != nullptr) {
        display = new Aspect_DisplayConnection(static_cast<Aspect_XDisplay*>(x11.display));
    }
    Handle(OpenGl_GraphicDriver) driver = new OpenGl_GraphicDriver(display, Standard_False);
    driver->ChangeOptions().buffersNoSwap = Standard_True;
    driver->ChangeOptions().buffersOpaqueAlpha = Standard_True;
    driver->ChangeOptions().useSystemBuffer = Standard_False;

    viewer_ = new V3d_Viewer(driver);
    addLight(viewer_, new V3d_AmbientLight(Quantity_Color(0.27, 0.28, 0.31, Quantity_TOC_RGB)));
    Handle(V3d_DirectionalLight) key =
        new V3d_DirectionalLight(gp_Dir(0.45, -0.55, -1.0), Quantity_NOC_WHITE, Standard_True);
    key->SetIntensity(1.05f);
    addLight(viewer_, key);
    Handle(V3d_DirectionalLight) fill =
        new V3d_DirectionalLight(gp_Dir(-0.6, 0.25, -1.0), Quantity_NOC_WHITE, Standard_True);
    fill->SetIntensity(0.38f);
    addLight(viewer_, fill);

    context_ = new AIS_InteractiveContext(viewer_);
    context_->SetDisplayMode(AIS_Shaded, Standard_False);
    context_->SetPixelTolerance(4);
    const Handle(Prs3d_Drawer)& drawer = context_->DefaultDrawer();
    drawer->SetFaceBoundaryDraw(Standard_True);
    drawer->SetFaceBoundaryAspect(new Prs3d_LineAspect(shownColor(22, 27, 34), Aspect_TOL_SOLID, 1.0));
    setHighlight(context_, Prs3d_TypeOfHighlight_Selected, shownColor(5, 170, 61));
    setHighlight(context_, Prs3d_TypeOfHighlight_Dynamic, shownColor(111, 220, 140));
    setHighlight(context_, Prs3d_TypeOfHighlight_LocalSelected, shownColor(5, 170, 61), AIS_Shaded, 0.35f);
    setHighlight(context_, Prs3d_TypeOfHighlight_LocalDynamic, shownColor(111, 220, 140), AIS_Shaded, 0.55f);

    view_ = viewer_->CreateView();
    view_->SetImmediateUpdate(Standard_False);
    view_->SetBgGradientColors(shownColor(38, 46, 57), shownColor(11, 14, 18),
                               Aspect_GradientFillMethod_Vertical, Standard_False);
    view_->SetProj(V3d_XposYnegZpos);
    view_->ChangeRenderingParams().NbMsaaSamples = multisamples_;
    view_->ChangeRenderingParams().IsAntialiasingEnabled = Standard_True;
    // The kernel keeps a second multisampled copy of the scene for highlights drawn over it. The
    // first frame has none to draw, so that copy is made after it has been presented: the window
    // shows its first picture without waiting for the memory the driver clears for it. Without
    // multisampling the copy is made at once: the kernel would otherwise draw the first frames
    // straight into Qt's buffer, in the wrong colours.
    highlightCopyDeferred_ = multisamples_ > 0;
    view_->View()->SetImmediateModeDrawToFront(highlightCopyDeferred_ ? Standard_False : Standard_True);

    configureViewCube();
    loadViewSettings();

    ChangeMouseGestureMap().Clear();
    ChangeMouseGestureMap().Bind(Aspect_VKeyMouse_MiddleButton, AIS_MouseGesture_Pan);
    SetAllowDragging(false);
}

Viewport::~Viewport()
{
    // The kernel releases its OpenGL objects with Qt's context current, before the widget base
    // destroys that context; the display connection only wraps Qt's display.
    AbortViewAnimation();
    Handle(Aspect_DisplayConnection) display = viewer_->Driver()->GetDisplayConnection();
    makeCurrent();
    context_->RemoveAll(Standard_False);
    context_.Nullify();
    ViewAnimation()->SetView(Handle(V3d_View)());
    view_->Remove();
    view_.Nullify();
    viewer_.Nullify();
    doneCurrent();
    surface_.reset();
    display.Nullify();
    orbit_.startCamera.Nullify();
    viewCube_.Nullify();
}

void Viewport::requestRedraw()
{
    redrawAll_ = true;
    pictureKept_ = false;
    if (redrawHold_ != nullptr && redrawHold_->isActive()) {
        redrawHeld_ = true;
        return;
    }
    askFrame();
}

void Viewport::holdRedraws(int graceMs, int longestMs)
{
    if (redrawHold_ == nullptr) {
        redrawHold_ = new QTimer(this);
        redrawHold_->setSingleShot(true);
        connect(redrawHold_, &QTimer::timeout, this, [this] {
            if (redrawHeld_) {
                redrawHeld_ = false;
                askFrame();
            }
        });
    }
    if (!redrawHold_->isActive()) {
        heldSince_.start();
    }
    const qint64 left = longestMs - heldSince_.elapsed();
    if (left > 0) {
        redrawHold_->start(static_cast<int>(std::min<qint64>(graceMs, left)));
    }
}

void Viewport::setTool(ViewportTool* tool)
{
    tool_ = tool;
    SetAllowHighlight(tool == nullptr);
    if (tool != nullptr) {
        ResetPreviousMoveTo();
        context_->ClearDetected(Standard_False);
        if (!orbit_.active) setCursor(toolCursor_);
    } else if (!orbit_.active) {
        unsetCursor();
    }
    askFrame();
}

void Viewport::setToolCursor(Qt::CursorShape shape)
{
    toolCursor_ = shape;
    if (tool_ != nullptr && !orbit_.active) setCursor(shape);
}

void Viewport::clearSelection()
{
    context_->ClearSelected(Standard_False);
    requestRedraw();
    emit selectionChanged();
}

void Viewport::showGrid(const gp_Ax3& plane, double step, double size)
{
    if (!(std::isfinite(step) && step > 0.0 && std::isfinite(size) && size > 0.0)) {
        qCWarning(detail::viewportLog) << "grid refused: step" << step << "size" << size;
        return;
    }
    try {
        viewer_->SetPrivilegedPlane(plane);
        viewer_->SetRectangularGridValues(0.0, 0.0, step, step, 0.0);
        viewer_->SetRectangularGridGraphicValues(size, size, 0.0);
        viewer_->ActivateGrid(Aspect_GT_Rectangular, Aspect_GDM_Lines);
        viewer_->Grid()->SetColors(shownColor(44, 54, 66), shownColor(66, 79, 94));
    } catch (const Standard_Failure& failure) {
        qCWarning(detail::viewportLog) << "grid refused:" << failure.GetMessageString();
    }
    requestRedraw();
}

void Viewport::hideGrid()
{
    viewer_->DeactivateGrid();
    requestRedraw();
}

namespace {

/// The near and far points of the eye ray through a widget point, or nothing without a window area.
std::optional<std::pair<gp_Pnt, gp_Pnt>> nearAndFar(const Handle(V3d_View) & view, const QPointF& point,
                                                    double ratio)
{
    if (view->Window().IsNull()) return std::nullopt;
    Standard_Integer w = 0;
    Standard_Integer h = 0;
    view->Window()->Size(w, h);
    if (w <= 0 || h <= 0) return std::nullopt;
    const double x = 2.0 * point.x() * ratio / w - 1.0;
    const double y = 1.0 - 2.0 * point.y() * ratio / h;
    const Handle(Graphic3d_Camera)& camera = view->Camera();
    return std::make_pair(camera->UnProject(gp_Pnt(x, y, -1.0)), camera->UnProject(gp_Pnt(x, y, 1.0)));
}

}  // namespace

std::optional<gp_Pnt> Viewport::pointOnPlane(const QPointF& point, const gp_Ax3& plane) const
{
    const auto ends = nearAndFar(view_, point, devicePixelRatioF());
    if (!ends) return std::nullopt;
    const gp_Vec d(ends->first, ends->second);
    const gp_Vec n(plane.Direction());
    const double dn = d.Dot(n);
    if (std::abs(dn) < std::max(d.Magnitude(), 1.0) * 1e-12) return std::nullopt;
    const double t = gp_Vec(ends->first, plane.Location()).Dot(n) / dn;
    return ends->first.Translated(d * t);
}

std::optional<ViewRay> Viewport::rayAt(const QPointF& point) const
{
    const auto ends = nearAndFar(view_, point, devicePixelRatioF());
    if (!ends) return std::nullopt;
    const gp_Vec d(ends->first, ends->second);
    if (d.Magnitude() < 1e-12) return std::nullopt;
    return ViewRay{ends->first, gp_Dir(d)};
}

QPointF Viewport::projectToWidget(const gp_Pnt& point) const
{
    Standard_Integer w = 0;
    Standard_Integer h = 0;
    if (!view_->Window().IsNull()) view_->Window()->Size(w, h);
    const double ratio = devicePixelRatioF();
    const gp_Pnt projected = view_->Camera()->Project(point);
    return {(projected.X() + 1.0) / 2.0 * w / ratio, (1.0 - projected.Y()) / 2.0 * h / ratio};
}

}  // namespace cad::rendering
