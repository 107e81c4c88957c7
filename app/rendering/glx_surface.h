// The X window the kernel's renderer binds to: the Linux stand-in for the window of the device
// context that is current with Qt's OpenGL context.
#pragma once

struct xcb_connection_t;

namespace cad::rendering {

/// Qt's own X11 connection; both null when Qt does not run on its xcb platform.
struct X11Connection {
    void* display = nullptr;  ///< Xlib `Display*`, owned by Qt, never closed here
    xcb_connection_t* connection = nullptr;
};

/// Qt's X11 display and connection (GUI thread, after the application object exists).
X11Connection qtX11Connection();

/// Finds the X window for the GLX drawable current with Qt's context. The kernel asks X for that
/// window's attributes, but Qt's OpenGL widgets draw with their context current on an offscreen
/// pbuffer, which is no window; for such a drawable a hidden, never-mapped window with the
/// context's frame-buffer configuration stands in. The kernel only makes Qt's context current on
/// it and draws into Qt's frame buffer object. GUI thread only.
class GlxSurface {
public:
    explicit GlxSurface(X11Connection x11);
    ~GlxSurface();
    GlxSurface(const GlxSurface&) = delete;
    GlxSurface& operator=(const GlxSurface&) = delete;

    /// The GLX drawable current on this thread; 0 when no context is current.
    static unsigned long currentDrawable();

    /// The window to give the kernel for the current drawable: the drawable itself when it is a
    /// window, else the stand-in (made or remade for the current context's configuration); 0 when
    /// there is no current drawable or no window could be made. Remembers the drawable.
    unsigned long windowForCurrentDrawable();

    /// The drawable that the last `windowForCurrentDrawable` was asked for (0 before).
    unsigned long boundDrawable() const { return bound_; }

    /// Destroys the stand-in window; call once the kernel no longer uses it.
    void release();

private:
    bool isWindow(unsigned long drawable) const;
    unsigned long makeStandIn(int configId, int screen);

    X11Connection x11_;
    unsigned long bound_ = 0;
    unsigned long standIn_ = 0;
    unsigned long colormap_ = 0;
    int standInConfig_ = 0;
};

}  // namespace cad::rendering
