// Process-wide OpenGL choices made before the application object exists.
#include "app/rendering/opengl_setup.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace cad::rendering {

QSurfaceFormat viewSurfaceFormat()
{
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapInterval(0);
    return format;
}

void prepareOpenGl()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat::setDefaultFormat(viewSurfaceFormat());
}

}  // namespace cad::rendering
