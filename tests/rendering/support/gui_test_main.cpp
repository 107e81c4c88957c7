// The main of the GUI test programs: the application object is made the way the desktop program
// makes it, then GoogleTest runs.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/rendering/opengl_setup.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    cad::rendering::prepareOpenGl();
    // The views of these tests draw without multisampling: on Mesa's software rasteriser it was a
    // third of their time, and what they check does not depend on it. The tests of multisampling
    // itself ask for it, and the desktop program started by the tests draws with it.
    cad::rendering::setViewMultisamples(0);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KestravaCAD");
    QApplication::setApplicationName("KestravaCAD");
    QApplication::setApplicationVersion("0.9.4");
    const int result = RUN_ALL_TESTS();
    cad::rendering::pinOpenGlDrivers();
    return result;
}
