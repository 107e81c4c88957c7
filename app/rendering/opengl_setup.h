// What a process sets before its Qt application object exists so that the 3D view can draw.
#pragma once

#include <QSurfaceFormat>

namespace cad::rendering {

/// The default OpenGL surface format of the program: depth buffer 24 bits, stencil buffer 8 bits,
/// compatibility profile, swap interval 0.
QSurfaceFormat viewSurfaceFormat();

/// Call before the application object is created. Selects Qt's xcb platform unless
/// QT_QPA_PLATFORM is set (the kernel's renderer speaks GLX), shares OpenGL contexts between
/// widgets (a view moved to another window then keeps its context and the kernel's objects in
/// it), makes `viewSurfaceFormat` the default, and passes the kernel's messages to the view's log.
void prepareOpenGl();

/// The samples per pixel with which the program's 3D views draw their scene.
constexpr int kProgramMultisamples = 4;

/// The samples per pixel with which 3D views made from now on draw their scene:
/// `kProgramMultisamples` until set, 0 for none. A view draws without them while a mouse button is
/// held over it, and with its own again when the last is released.
void setViewMultisamples(int samples);
int viewMultisamples();

/// Keeps the OpenGL drivers loaded now mapped until the process ends. Mesa unloads its DRI driver
/// when Qt closes the X display; a leak checker then reports the driver's kept allocations from an
/// unknown module, which no suppression can name. Call after the event loop.
void pinOpenGlDrivers();

}  // namespace cad::rendering
