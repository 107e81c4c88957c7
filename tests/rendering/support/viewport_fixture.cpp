// The GUI test fixture: window, input events, frames, animations and the log capture.
#include "tests/rendering/support/viewport_fixture.h"

#include <cmath>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <AIS_AnimationCamera.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include "tests/support/state_wait.h"

namespace cad::rendering::test {
namespace {

LogCapture* activeCapture = nullptr;

}  // namespace

LogCapture::LogCapture()
{
    activeCapture = this;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    activeCapture = nullptr;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (activeCapture != nullptr && context.category != nullptr &&
        std::string(context.category) == "kestravacad.viewport") {
        activeCapture->messages_.push_back({type, text.toStdString()});
        return;
    }
    if (activeCapture != nullptr && activeCapture->previous_ != nullptr) {
        activeCapture->previous_(type, context, text);
    }
}

int LogCapture::count(QtMsgType type, const std::string& prefix) const
{
    int n = 0;
    for (const LoggedMessage& message : messages_) {
        if (message.type == type && message.text.rfind(prefix, 0) == 0) ++n;
    }
    return n;
}

CameraState stateOf(const Handle(Graphic3d_Camera) & camera)
{
    return {camera->Eye(), camera->Center(), camera->Up(), camera->Scale()};
}

::testing::AssertionResult sameCamera(const CameraState& expected, const CameraState& actual,
                                      double tolerance)
{
    const double eye = expected.eye.Distance(actual.eye);
    const double center = expected.center.Distance(actual.center);
    const double up = expected.up.Angle(actual.up);
    const double scale = std::abs(expected.scale - actual.scale) / std::max(expected.scale, 1e-12);
    if (eye <= tolerance && center <= tolerance && up <= tolerance && scale <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "eye off by " << eye << ", centre by " << center << ", up by "
                                         << up << " rad, scale by " << scale << " (relative)";
}

double angleAboutZ(const gp_Vec& from, const gp_Vec& to)
{
    return std::atan2(from.X() * to.Y() - from.Y() * to.X(), from.X() * to.X() + from.Y() * to.Y());
}

void ViewportTest::SetUp()
{
    QSettings().clear();
    log_ = std::make_unique<LogCapture>();
    host_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    host_->resize(800, 600);
    host_->move(100, 100);
    adopt(new Viewport(host_.get()));
}

void ViewportTest::TearDown()
{
    host_.reset();
    QCoreApplication::processEvents();
    log_.reset();
    QSettings().clear();
}

void ViewportTest::adopt(Viewport* viewport)
{
    delete viewport_;
    viewport_ = viewport;
    host_->layout()->addWidget(viewport);
}

Handle(AIS_Shape) ViewportTest::displayBox()
{
    Handle(AIS_Shape) box = new AIS_Shape(BRepPrimAPI_MakeBox(100.0, 50.0, 25.0).Shape());
    viewport_->context()->Display(box, AIS_Shaded, 0, Standard_False);
    return box;
}

void ViewportTest::showAndRender()
{
    host_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host_.get(), cad::test::kStateWaitMs));
    render();
}

QImage ViewportTest::render()
{
    return viewport_->grabFramebuffer();
}

void ViewportTest::finishAnimation()
{
    // Frames move the animation on until it ends.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            render();
            return viewport_->ViewAnimation()->IsStopped();
        },
        cad::test::kStateWaitMs))
        << "the camera animation did not end";
    render();
}

void ViewportTest::press(Qt::MouseButton button, const QPointF& position, Qt::MouseButtons held,
                         Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(QEvent::MouseButtonPress, position, viewport_->mapToGlobal(position), button,
                      held | button, modifiers);
    QCoreApplication::sendEvent(viewport_, &event);
}

void ViewportTest::release(Qt::MouseButton button, const QPointF& position, Qt::MouseButtons held,
                           Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(QEvent::MouseButtonRelease, position, viewport_->mapToGlobal(position), button, held,
                      modifiers);
    QCoreApplication::sendEvent(viewport_, &event);
}

void ViewportTest::move(const QPointF& position, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(QEvent::MouseMove, position, viewport_->mapToGlobal(position), Qt::NoButton, held,
                      modifiers);
    QCoreApplication::sendEvent(viewport_, &event);
}

void ViewportTest::doubleClick(Qt::MouseButton button, const QPointF& position)
{
    press(button, position);
    release(button, position);
    QMouseEvent event(QEvent::MouseButtonDblClick, position, viewport_->mapToGlobal(position), button, button,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport_, &event);
    release(button, position);
}

void ViewportTest::click(Qt::MouseButton button, const QPointF& position)
{
    press(button, position);
    release(button, position);
}

void ViewportTest::wheel(const QPointF& position, int angleDeltaY)
{
    QWheelEvent event(position, viewport_->mapToGlobal(position), QPoint(), QPoint(0, angleDeltaY),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport_, &event);
}

bool ViewportTest::key(int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport_, &event);
    return event.isAccepted();
}

QPointF ViewportTest::pointOnBox()
{
    return viewport_->projectToWidget(gp_Pnt(50.0, 25.0, 25.0));
}

}  // namespace cad::rendering::test
