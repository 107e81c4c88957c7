// What the benchmark programs of the desktop program share: they need an X display and the
// kernel's OpenGL drivers prepared before the application object exists.
#pragma once

#include <cstdio>

#include <QtGlobal>

#include "app/rendering/opengl_setup.h"

namespace cad::bench {

/// Prepares OpenGL for the 3D view; false, after saying how to run `program` under xvfb-run,
/// when there is no X display.
inline bool prepareDisplay(const char* program)
{
    cad::rendering::prepareOpenGl();
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr,
                     "%s needs an X display: run it under xvfb-run -a -s \"-screen 0 1600x1000x24\"\n",
                     program);
        return false;
    }
    return true;
}

}  // namespace cad::bench
