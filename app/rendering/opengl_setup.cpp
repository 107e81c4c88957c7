// Process-wide OpenGL choices made before the application object exists.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/rendering/opengl_setup.h"
#include "app/rendering/viewport_internal.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace cad::rendering {
namespace {

int multisamples = kProgramMultisamples;  // set and read on the GUI thread

}  // namespace

QSurfaceFormat viewSurfaceFormat()
{
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapInterval(0);
    return format;
}

void setViewMultisamples(int samples)
{
    multisamples = std::clamp(samples, 0, 8);
}

int viewMultisamples()
{
    return multisamples;
}

void prepareOpenGl()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(viewSurfaceFormat());
    // Before any thread of the program may send the kernel a message.
    detail::installMessagePrinterOnce();
}

void pinOpenGlDrivers()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos) {
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            }
            return 0;
        },
        &drivers);
    for (const std::string& driver : drivers) {
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace cad::rendering
