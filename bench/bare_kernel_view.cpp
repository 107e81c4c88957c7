// The floor of the start-up benchmark that the kernel's viewer sets: a bare Qt window holding one
// QOpenGLWidget, with bare_gl_window's surface format and size, in which the kernel's viewer draws
// on Qt's context the picture the desktop program's empty view shows first (the gradient and the
// lit view cube with its labels, multisampled) and nothing else. It takes the program's measures
// against the view's own start-up costs, so that whatever the program takes beyond it is the
// program's own: one paint before the first frame, no multisampled copy for highlights, the system
// fonts scanned on a thread, heap pages for the view's buffers faulted in on a worker, no fork to
// a D-Bus launcher that is not installed. When KESTRAVACAD_LOG names a file, it writes one line
// there at its first presented frame ("hh:mm:ss.zzz first frame"). Built twice: bare_modelling_view
// also links the kernel's modelling algorithms, loaded at start though never called.
#include <malloc.h>

#include <cmath>
#include <thread>

#include <QApplication>
#include <QMainWindow>
#include <QOpenGLWidget>

#include <AIS_InteractiveContext.hxx>
#include <AIS_ViewCube.hxx>
#include <Aspect_DisplayConnection.hxx>
#include <Aspect_NeutralWindow.hxx>
#include <Font_FontMgr.hxx>
#include <Graphic3d_TransformPers.hxx>
#include <OpenGl_Context.hxx>
#include <OpenGl_FrameBuffer.hxx>
#include <OpenGl_GraphicDriver.hxx>
#include <Standard_Failure.hxx>
#include <V3d_AmbientLight.hxx>
#include <V3d_DirectionalLight.hxx>
#include <V3d_View.hxx>
#include <V3d_Viewer.hxx>

#include "app/rendering/glx_surface.h"
#include "app/shell/heap_warm_up.h"
#include "app/shell/session_bus.h"
#include "bench/bare_window_start.h"

namespace {

/// The kernel colour shown as the 8-bit sRGB colour (r, g, b): the kernel applies a gamma of 2.2.
Quantity_Color shown(int r, int g, int b)
{
    return Quantity_Color(std::pow(r / 255.0, 2.2), std::pow(g / 255.0, 2.2), std::pow(b / 255.0, 2.2),
                          Quantity_TOC_RGB);
}

/// Qt's frame buffer object, which has no sRGB encoding, as the kernel's default frame buffer.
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

class KernelView : public QOpenGLWidget {
public:
    explicit KernelView(cad::rendering::X11Connection x11) : surface_(x11)
    {
        setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
        // Qt paints a new widget twice before it first composes the window (on its first resize,
        // then on the window's exposure); the second time the picture is still there.
        connect(this, &QOpenGLWidget::aboutToCompose, this, [this] { drawn_ = false; });
        connect(this, &QOpenGLWidget::resized, this, [this] { drawn_ = false; });
        // The kernel draws with Qt's context on Qt's display, which it only wraps.
        Handle(Aspect_DisplayConnection) display =
            new Aspect_DisplayConnection(static_cast<Aspect_XDisplay*>(x11.display));
        Handle(OpenGl_GraphicDriver) driver = new OpenGl_GraphicDriver(display, Standard_False);
        driver->ChangeOptions().buffersNoSwap = Standard_True;
        driver->ChangeOptions().buffersOpaqueAlpha = Standard_True;
        driver->ChangeOptions().useSystemBuffer = Standard_False;

        viewer_ = new V3d_Viewer(driver);
        addLight(new V3d_AmbientLight(Quantity_Color(0.27, 0.28, 0.31, Quantity_TOC_RGB)));
        Handle(V3d_DirectionalLight) key =
            new V3d_DirectionalLight(gp_Dir(0.45, -0.55, -1.0), Quantity_NOC_WHITE, Standard_True);
        key->SetIntensity(1.05f);
        addLight(key);
        Handle(V3d_DirectionalLight) fill =
            new V3d_DirectionalLight(gp_Dir(-0.6, 0.25, -1.0), Quantity_NOC_WHITE, Standard_True);
        fill->SetIntensity(0.38f);
        addLight(fill);
        context_ = new AIS_InteractiveContext(viewer_);

        view_ = viewer_->CreateView();
        view_->SetImmediateUpdate(Standard_False);
        view_->SetBgGradientColors(shown(38, 46, 57), shown(11, 14, 18), Aspect_GradientFillMethod_Vertical,
                                   Standard_False);
        view_->SetProj(V3d_XposYnegZpos);
        view_->ChangeRenderingParams().NbMsaaSamples = 4;
        view_->ChangeRenderingParams().IsAntialiasingEnabled = Standard_True;
        // Nothing is ever drawn over the scene: no second multisampled copy of it.
        view_->View()->SetImmediateModeDrawToFront(Standard_False);

        cube_ = new AIS_ViewCube();
        cube_->SetSize(52.0, Standard_True);
        cube_->SetBoxColor(shown(42, 50, 61));
        cube_->SetTextColor(shown(230, 237, 243));
        cube_->SetFontHeight(11.0);
        cube_->SetDrawAxes(Standard_False);
        cube_->SetTransformPersistence(new Graphic3d_TransformPers(
            Graphic3d_TMF_TriedronPers, Aspect_TOTP_RIGHT_UPPER, Graphic3d_Vec2i(80, 80)));  // device pixels
    }

    ~KernelView() override
    {
        makeCurrent();
        context_->RemoveAll(Standard_False);
        view_->Remove();
        doneCurrent();
    }

protected:
    void initializeGL() override
    {
        Handle(OpenGl_Context) glContext = new OpenGl_Context();
        const unsigned long native =
            glContext->Init(Standard_False) ? surface_.windowForCurrentDrawable() : 0;
        if (native == 0) return;
        Handle(Aspect_NeutralWindow) window = new Aspect_NeutralWindow();
        window->SetVirtual(Standard_True);
        window->SetNativeHandles(static_cast<Aspect_Drawable>(native), 0, nullptr);
        window->SetSize(static_cast<int>(width() * devicePixelRatioF()),
                        static_cast<int>(height() * devicePixelRatioF()));
        try {
            view_->SetWindow(window, glContext->RenderingContext());
        } catch (const Standard_Failure&) {
            return;
        }
        context_->Display(cube_, 0, 0, Standard_False);
        bound_ = true;
    }

    void paintGL() override
    {
        if (!bound_ || drawn_) return;
        const Handle(OpenGl_Context)& glContext =
            Handle(OpenGl_GraphicDriver)::DownCast(viewer_->Driver())->GetSharedContext();
        Handle(OpenGl_FrameBuffer) frameBuffer = glContext->DefaultFrameBuffer();
        if (frameBuffer.IsNull()) {
            frameBuffer = new QtFrameBuffer();
            glContext->SetDefaultFrameBuffer(frameBuffer);
        }
        if (!frameBuffer->InitWrapper(glContext)) return;
        Handle(Aspect_NeutralWindow) window = Handle(Aspect_NeutralWindow)::DownCast(view_->Window());
        Standard_Integer w = 0;
        Standard_Integer h = 0;
        window->Size(w, h);
        const Graphic3d_Vec2i size = frameBuffer->GetVPSize();
        if (size.x() != w || size.y() != h) {
            window->SetSize(size.x(), size.y());
            view_->MustBeResized();
        }
        try {
            view_->Invalidate();
            view_->Redraw();
            drawn_ = true;
        } catch (const Standard_Failure&) {
        }
    }

private:
    void addLight(const Handle(Graphic3d_CLight) & light)
    {
        viewer_->AddLight(light);
        viewer_->SetLightOn(light);
    }

    cad::rendering::GlxSurface surface_;
    Handle(V3d_Viewer) viewer_;
    Handle(AIS_InteractiveContext) context_;
    Handle(V3d_View) view_;
    Handle(AIS_ViewCube) cube_;
    bool bound_ = false;
    bool drawn_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    // Mesa's software renderer clears the view's buffers page by page: they come from heap pages
    // a worker has faulted in meanwhile (the program's policy keeps such blocks on the heap).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    cad::app::HeapWarmUp heap(std::size_t{120} << 20);
    // The view cube's labels need the kernel's font list.
    std::thread fonts([] { (void)Font_FontMgr::GetInstance(); });
    cad::app::skipUnreachableSessionBus();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    cad::bench::setBareViewFormat();

    QApplication application(argc, argv);
    QMainWindow window;
    auto* view = new KernelView(cad::rendering::qtX11Connection());
    window.setCentralWidget(view);
    cad::bench::placeAtFirstStartSize(window);
    const cad::bench::FirstFrameLog firstFrame(*view);
    heap.release();
    fonts.join();
    window.show();
    return QApplication::exec();
}
