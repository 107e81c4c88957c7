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
/// it), and makes `viewSurfaceFormat` the default.
void prepareOpenGl();

}  // namespace cad::rendering

namespace cad::rendering {

/// Keeps the OpenGL drivers mapped now loaded until the process ends (Mesa unloads its driver
/// when the X display closes); call after the event loop, so leak checkers can name them.
void pinOpenGlDrivers();

}  // namespace cad::rendering
