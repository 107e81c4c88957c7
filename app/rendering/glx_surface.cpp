// GLX and X11 calls for the window the kernel binds to. Xlib's macros stay inside this file.
#include "app/rendering/glx_surface.h"

#include <cstdlib>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace cad::rendering {

X11Connection qtX11Connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr) return {};
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return {};
    return {x11->display(), x11->connection()};
}

GlxSurface::GlxSurface(X11Connection x11) : x11_(x11) {}

GlxSurface::~GlxSurface()
{
    release();
}

unsigned long GlxSurface::currentDrawable()
{
    return glXGetCurrentDrawable();
}

bool GlxSurface::isWindow(unsigned long drawable) const
{
    if (x11_.connection == nullptr || drawable == 0) return false;
    // A checked request: a drawable that is no window answers with an error here instead of
    // going to the process-wide Xlib error handler.
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        x11_.connection, xcb_get_window_attributes(x11_.connection, static_cast<xcb_window_t>(drawable)),
        &error);
    std::free(error);
    const bool window = reply != nullptr;
    std::free(reply);
    return window;
}

unsigned long GlxSurface::makeStandIn(int configId, int screen)
{
    auto* display = static_cast<Display*>(x11_.display);
    const int attributes[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr) return 0;
    XVisualInfo* visual = count > 0 ? glXGetVisualFromFBConfig(display, configs[0]) : nullptr;
    XFree(configs);
    if (visual == nullptr) return 0;
    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes windowAttributes{};
    windowAttributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    windowAttributes.border_pixel = 0;
    const Window window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap | CWBorderPixel, &windowAttributes);
    XFree(visual);
    XSync(display, False);
    colormap_ = windowAttributes.colormap;
    standIn_ = window;
    standInConfig_ = configId;
    if (!isWindow(window)) {
        release();
        return 0;
    }
    return window;
}

unsigned long GlxSurface::windowForCurrentDrawable()
{
    const GLXDrawable drawable = glXGetCurrentDrawable();
    bound_ = drawable;
    if (drawable == 0 || x11_.display == nullptr) return 0;
    if (isWindow(drawable)) return drawable;

    auto* display = static_cast<Display*>(x11_.display);
    const GLXContext context = glXGetCurrentContext();
    int configId = 0;
    int screen = 0;
    if (context == nullptr || glXQueryContext(display, context, GLX_FBCONFIG_ID, &configId) != Success ||
        glXQueryContext(display, context, GLX_SCREEN, &screen) != Success) {
        return 0;
    }
    if (standIn_ != 0 && standInConfig_ == configId) return standIn_;
    release();
    return makeStandIn(configId, screen);
}

void GlxSurface::release()
{
    auto* display = static_cast<Display*>(x11_.display);
    if (display == nullptr) return;
    if (standIn_ != 0) XDestroyWindow(display, standIn_);
    if (colormap_ != 0) XFreeColormap(display, colormap_);
    if (standIn_ != 0 || colormap_ != 0) XFlush(display);
    standIn_ = 0;
    colormap_ = 0;
    standInConfig_ = 0;
}

}  // namespace cad::rendering
