// Test equipment, not a product program: a 3D view showing a 100 x 50 x 25 box, started the way the
// desktop program starts (surface format, shared contexts, names). With --screenshot FILE it
// saves one rendered frame as PNG and exits (non-zero when nothing could be drawn).
#include <QApplication>
#include <QImage>
#include <QTimer>

#include <AIS_Shape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include "app/rendering/opengl_setup.h"
#include "app/rendering/viewport.h"

int main(int argc, char** argv)
{
    cad::rendering::prepareOpenGl();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KestravaCAD");
    QApplication::setApplicationName("KestravaCAD");
    QApplication::setApplicationVersion("0.9.4");

    QString screenshot;
    const QStringList arguments = QApplication::arguments();
    const qsizetype option = arguments.indexOf("--screenshot");
    if (option >= 0 && option + 1 < arguments.size()) screenshot = arguments[option + 1];

    cad::rendering::Viewport viewport;
    viewport.setWindowTitle("KestravaCAD viewport harness");
    viewport.context()->Display(new AIS_Shape(BRepPrimAPI_MakeBox(100.0, 50.0, 25.0).Shape()), AIS_Shaded, 0,
                                Standard_False);
    viewport.resize(1200, 800);
    viewport.show();

    if (!screenshot.isEmpty()) {
        // Once the view has presented its first frame.
        QObject::connect(
            &viewport, &QOpenGLWidget::frameSwapped, &viewport,
            [&] {
                const QImage image = viewport.grabFramebuffer();
                const bool saved = !image.isNull() && image.save(screenshot, "PNG");
                QApplication::exit(saved ? 0 : 1);
            },
            Qt::SingleShotConnection);
    }
    const int result = QApplication::exec();
    cad::rendering::pinOpenGlDrivers();
    return result;
}
