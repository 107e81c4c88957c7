// Rendering on Qt's OpenGL context: binding the kernel's view to the context Qt made current,
// drawing each frame into Qt's frame buffer object, surviving kernel errors while rendering,
// passing kernel messages to the log, and the frame-time and latency figures of debug logging.
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>

#include <QElapsedTimer>
#include <QMetaObject>
#include <QString>

#include <Aspect_NeutralWindow.hxx>
#include <Graphic3d_DiagnosticInfo.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <OpenGl_Context.hxx>
#include <OpenGl_FrameBuffer.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_IndexedDataMapOfStringString.hxx>
#include <gp.hxx>

#include "app/rendering/glx_surface.h"
#include "app/rendering/viewport.h"
#include "app/rendering/viewport_internal.h"
#include "core/sketch/fonts.h"

namespace cad::rendering {
namespace detail {

Q_LOGGING_CATEGORY(viewportLog, "kestravacad.viewport")

}  // namespace detail

namespace {

constexpr int kStatisticsWindow = 60;
constexpr int kMaxRecoveryRepaints = 3;
constexpr std::size_t kMaxLoggedErrors = 256;

/// Qt's frame buffer object as the kernel's default frame buffer. Qt's buffer has no sRGB
/// encoding, so the kernel applies the gamma correction itself.
class QtFrameBuffer : public OpenGl_FrameBuffer {
    DEFINE_STANDARD_RTTI_INLINE(QtFrameBuffer, OpenGl_FrameBuffer)

public:
    void BindBuffer(const Handle(OpenGl_Context) & context) override
    {
        OpenGl_FrameBuffer::BindBuffer(context);
        context->SetFrameBufferSRGB(true, false);
    }

    void BindDrawBuffer(const Handle(OpenGl_Context) & context) override
    {
        OpenGl_FrameBuffer::BindDrawBuffer(context);
        context->SetFrameBufferSRGB(true, false);
    }
};

/// Passes the kernel's messages on to the view's log: traces and information as debug messages,
/// the rest as warnings.
class QtMessagePrinter : public Message_Printer {
    DEFINE_STANDARD_RTTI_INLINE(QtMessagePrinter, Message_Printer)

protected:
    void send(const TCollection_AsciiString& text, const Message_Gravity gravity) const override
    {
        if (gravity == Message_Trace || gravity == Message_Info) {
            qCDebug(detail::viewportLog, "OCCT: %s", text.ToCString());
        } else {
            qCWarning(detail::viewportLog, "OCCT: %s", text.ToCString());
        }
    }
};

/// The texts of rendering errors logged so far in this process (at most `kMaxLoggedErrors`).
std::set<std::string>& loggedErrors()
{
    static std::set<std::string> texts;
    return texts;
}

std::string demangled(const char* name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(name);
}

void logRecoveredError(const std::string& typeName, const std::string& text)
{
    std::set<std::string>& logged = loggedErrors();
    if (logged.size() >= kMaxLoggedErrors || !logged.insert(text).second) return;
    qCWarning(detail::viewportLog) << "OCCT error while rendering (recovered):" << typeName.c_str()
                                   << QString::fromUtf8(text.c_str());
}

}  // namespace

namespace detail {

void installMessagePrinterOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { Message::DefaultMessenger()->AddPrinter(new QtMessagePrinter()); });
}

}  // namespace detail

void Viewport::initializeGL()
{
    pictureKept_ = false;
    const double ratio = devicePixelRatioF();
    const int w = width();
    const int h = height();

    Handle(OpenGl_Context) glContext = new OpenGl_Context();
    const unsigned long native = glContext->Init(Standard_False) ? surface_->windowForCurrentDrawable() : 0;
    if (native == 0) {
        qCCritical(detail::viewportLog) << "OCCT could not wrap Qt's OpenGL context";
        return;
    }
    Handle(Aspect_NeutralWindow) window = Handle(Aspect_NeutralWindow)::DownCast(view_->Window());
    if (window.IsNull()) {
        window = new Aspect_NeutralWindow();
        window->SetVirtual(Standard_True);
    }
    window->SetNativeHandles(static_cast<Aspect_Drawable>(native), 0, nullptr);
    window->SetSize(static_cast<int>(w * ratio), static_cast<int>(h * ratio));
    try {
        view_->SetWindow(window, glContext->RenderingContext());
    } catch (const Standard_Failure& failure) {
        qCCritical(detail::viewportLog)
            << "OCCT could not wrap Qt's OpenGL context" << failure.GetMessageString();
        return;
    }
    // The first binding shows the view cube and the home view.
    const bool first = !bound_;
    bound_ = true;
    if (first) {
        context_->Display(viewCube_, 0, 0, Standard_False);
        goHome(false);
        qCDebug(detail::viewportLog) << "view attached to Qt OpenGL context" << static_cast<int>(w * ratio)
                                     << "x" << static_cast<int>(h * ratio);
    }
}

void Viewport::paintEvent(QPaintEvent* event)
{
    inPaintEvent_ = true;
    QOpenGLWidget::paintEvent(event);
    inPaintEvent_ = false;
}

void Viewport::paintGL()
{
    if (!bound_) return;
    QElapsedTimer frameTimer;
    frameTimer.start();

    if (GlxSurface::currentDrawable() != surface_->boundDrawable()) {
        qCWarning(detail::viewportLog) << "native window changed; re-initialising the OCCT view";
        initializeGL();
    }

    const Handle(OpenGl_GraphicDriver) driver = Handle(OpenGl_GraphicDriver)::DownCast(viewer_->Driver());
    const Handle(OpenGl_Context)& glContext = driver->GetSharedContext();
    if (glContext.IsNull()) return;
    Handle(OpenGl_FrameBuffer) frameBuffer = glContext->DefaultFrameBuffer();
    if (frameBuffer.IsNull()) {
        frameBuffer = new QtFrameBuffer();
        glContext->SetDefaultFrameBuffer(frameBuffer);
    }
    if (!frameBuffer->InitWrapper(glContext)) {
        qCCritical(detail::viewportLog) << "could not wrap Qt's framebuffer";
        return;
    }

    Handle(Aspect_NeutralWindow) window = Handle(Aspect_NeutralWindow)::DownCast(view_->Window());
    Standard_Integer windowWidth = 0;
    Standard_Integer windowHeight = 0;
    window->Size(windowWidth, windowHeight);
    const Graphic3d_Vec2i size = frameBuffer->GetVPSize();
    if (size.x() != windowWidth || size.y() != windowHeight) {
        window->SetSize(size.x(), size.y());
        view_->MustBeResized();
        redrawAll_ = true;
    }
    // Before the first frame Qt paints the widget twice (its first resize, then the window's first
    // exposure) without composing in between: with nothing changed since, the first picture is
    // still in the framebuffer, and drawing it again would only hold the first frame back.
    if (inPaintEvent_ && !firstFramePresented_ && pictureKept_ && !redrawAll_) return;
    if (redrawAll_) {
        view_->Invalidate();
        redrawAll_ = false;
    }
    view_->InvalidateImmediate();
    repairCameraUp();
    // The kernel's text drawing asks for its font manager, which may still be starting.
    geometry::waitForFontManager();
    // Set before drawing: whatever asks for a frame while the kernel draws clears it again.
    pictureKept_ = true;
    flushWithRecovery();
    if (redrawAll_) pictureKept_ = false;
    logDiagnosticsOnce();

    if (detail::viewportLog().isDebugEnabled()) {
        const double ms = static_cast<double>(frameTimer.nsecsElapsed()) / 1e6;
        ++stats_.frames;
        stats_.frameTotalMs += ms;
        stats_.frameWorstMs = std::max(stats_.frameWorstMs, ms);
        if (stats_.frames == kStatisticsWindow) {
            qCDebug(detail::viewportLog, "frames: 60, avg %.2f ms, worst %.2f ms (paintGL CPU time)",
                    stats_.frameTotalMs / stats_.frames, stats_.frameWorstMs);
            stats_.frames = 0;
            stats_.frameTotalMs = 0.0;
            stats_.frameWorstMs = 0.0;
        }
    }
}

void Viewport::flushWithRecovery()
{
    std::string typeName;
    std::string text;
    try {
        FlushViewEvents(context_, view_, Standard_True);
        recoveryRepaints_ = 0;
        return;
    } catch (const Standard_Failure& failure) {
        typeName = failure.DynamicType()->Name();
        text = failure.GetMessageString() != nullptr ? failure.GetMessageString() : "";
    } catch (const std::exception& failure) {
        typeName = demangled(typeid(failure).name());
        text = failure.what();
    }
    logRecoveredError(typeName, text);
    repairCameraUp();
    redrawAll_ = true;
    // An error on every frame must not repaint forever.
    if (recoveryRepaints_ < kMaxRecoveryRepaints) {
        ++recoveryRepaints_;
        askFrame();
    }
}

void Viewport::askFrame()
{
    pictureKept_ = false;
    update();
}

void Viewport::onFrameSwapped()
{
    if (!firstFramePresented_) {
        firstFramePresented_ = true;
        // The start-up benchmark times the program's start to this line.
        qCDebug(detail::viewportLog) << "first frame presented";
    }
    if (highlightCopyDeferred_) {
        // The picture stays the same: the next frame draws it again through the copy, so that
        // the first highlight finds the copy made.
        highlightCopyDeferred_ = false;
        view_->View()->SetImmediateModeDrawToFront(Standard_True);
        redrawAll_ = true;
        askFrame();
    }
    if (!stats_.inputTimer.isValid()) return;
    const double ms = static_cast<double>(stats_.inputTimer.nsecsElapsed()) / 1e6;
    stats_.inputTimer.invalidate();
    if (!detail::viewportLog().isDebugEnabled()) return;
    ++stats_.latencies;
    stats_.latencyTotalMs += ms;
    stats_.latencyWorstMs = std::max(stats_.latencyWorstMs, ms);
    if (stats_.latencies == kStatisticsWindow) {
        qCDebug(detail::viewportLog, "latency: 60 frames, avg %.2f ms, worst %.2f ms (input -> presented)",
                stats_.latencyTotalMs / stats_.latencies, stats_.latencyWorstMs);
        stats_.latencies = 0;
        stats_.latencyTotalMs = 0.0;
        stats_.latencyWorstMs = 0.0;
    }
}

void Viewport::repairCameraUp()
{
    const Handle(Graphic3d_Camera)& camera = view_->Camera();
    const gp_Dir direction = camera->Direction();
    if (std::abs(camera->Up().Dot(direction)) < 0.999999) return;
    camera->SetUp(std::abs(gp::DZ().Dot(direction)) < 0.99 ? gp::DZ() : gp::DY());
    camera->OrthogonalizeUp();
    qCDebug(detail::viewportLog) << "repaired degenerate camera up vector";
}

void Viewport::logDiagnosticsOnce()
{
    static bool logged = false;
    if (logged || !detail::viewportLog().isDebugEnabled()) return;
    logged = true;
    TColStd_IndexedDataMapOfStringString info;
    view_->DiagnosticInformation(info, Graphic3d_DiagnosticInfo_Basic);
    for (TColStd_IndexedDataMapOfStringString::Iterator it(info); it.More(); it.Next()) {
        qCDebug(detail::viewportLog, "%s = %s", it.Key().ToCString(), it.Value().ToCString());
    }
}

void Viewport::OnSelectionChanged(const Handle(AIS_InteractiveContext) &, const Handle(V3d_View) &)
{
    // Receivers query the selection; they run after the paint that made it.
    QMetaObject::invokeMethod(
        this, [this] { emit selectionChanged(); }, Qt::QueuedConnection);
}

void Viewport::handleViewRedraw(const Handle(AIS_InteractiveContext) & context, const Handle(V3d_View) & view)
{
    AIS_ViewController::handleViewRedraw(context, view);
    if (toAskNextFrame()) askFrame();
}

}  // namespace cad::rendering
