// Camera navigation of the viewport: the mouse orbit with its hidden, wrapped cursor, fitting,
// animated camera moves and the motion of a 3D mouse.
#include <algorithm>
#include <cmath>
#include <utility>

#include <QCursor>
#include <QDateTime>
#include <QMouseEvent>

#include <AIS_AnimationCamera.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "app/rendering/viewport.h"
#include "app/rendering/viewport_internal.h"

namespace cad::rendering {
namespace {

constexpr double kOrbitRadiansPerPixel = 0.003;
constexpr double kOrbitJumpPixels = 250.0;
constexpr int kWrapMargin = 40;
constexpr double kWarpSettlePixels = 4.0;
constexpr qint64 kWarpSettleMs = 50;
constexpr int kWarpMaxSkips = 8;
constexpr double kFitMargin = 0.1;

/// A rotation by `angle` radians about the axis through `pivot` along `axis`; identity when the
/// axis is degenerate.
gp_Trsf rotationAbout(const gp_Pnt& pivot, const gp_Vec& axis, double angle)
{
    gp_Trsf rotation;
    if (axis.Magnitude() > 1e-12) rotation.SetRotation(gp_Ax1(pivot, gp_Dir(axis)), angle);
    return rotation;
}

}  // namespace

gp_Pnt Viewport::sceneCentre() const
{
    const Bnd_Box box = view_->View()->MinMaxValues(Standard_False);
    if (box.IsVoid()) return view_->Camera()->Center();
    return gp_Pnt((box.CornerMin().XYZ() + box.CornerMax().XYZ()) * 0.5);
}

void Viewport::beginOrbit(const QMouseEvent* event)
{
    // A running camera animation would overwrite the orbit's camera at the next frame.
    AbortViewAnimation();
    orbit_.active = true;
    orbit_.last = event->position();
    orbit_.pressGlobal = event->globalPosition().toPoint();
    orbit_.yaw = 0.0;
    orbit_.pitch = 0.0;
    orbit_.startCamera = new Graphic3d_Camera(view_->Camera());
    orbit_.pivot = sceneCentre();
    orbit_.upSign = orbit_.startCamera->Up().Z() >= 0.0 ? 1.0 : -1.0;
    orbit_.warping = false;
    orbit_.warpSkips = 0;
    setCursor(Qt::BlankCursor);
}

void Viewport::orbitMove(const QMouseEvent* event)
{
    const QPointF position = event->position();
    if (orbit_.warping) {
        // Moves still on their way from before the warp are skipped, a few and only briefly.
        const double distance =
            std::abs(position.x() - orbit_.warpTarget.x()) + std::abs(position.y() - orbit_.warpTarget.y());
        if (distance > kWarpSettlePixels && orbit_.warpTimer.elapsed() < kWarpSettleMs &&
            ++orbit_.warpSkips < kWarpMaxSkips) {
            return;
        }
        orbit_.warping = false;
        orbit_.last = position;
        return;
    }
    const QPointF delta = position - orbit_.last;
    orbit_.last = position;
    if (std::abs(delta.x()) > kOrbitJumpPixels || std::abs(delta.y()) > kOrbitJumpPixels) {
        qCDebug(detail::viewportLog) << "orbit: ignored discontinuous mouse delta" << delta;
        return;
    }
    orbit_.yaw -= delta.x() * kOrbitRadiansPerPixel * orbit_.upSign;
    orbit_.pitch += delta.y() * kOrbitRadiansPerPixel;

    const QRect inner = rect().adjusted(kWrapMargin, kWrapMargin, -kWrapMargin, -kWrapMargin);
    if (inner.isValid() && !inner.contains(position.toPoint())) {
        const QPoint centre(width() / 2, height() / 2);
        orbit_.last = centre;
        orbit_.warpTarget = centre;
        orbit_.warping = true;
        orbit_.warpSkips = 0;
        orbit_.warpTimer.start();
        QCursor::setPos(mapToGlobal(centre));
    }

    // Rebuilt from the start camera every move, so that an orbit never drifts; the projection and
    // scale of the current camera stay.
    const Handle(Graphic3d_Camera)& start = orbit_.startCamera;
    const gp_Vec side = gp_Vec(start->Up()).Crossed(gp_Vec(start->Direction()));
    const gp_Trsf yaw = rotationAbout(orbit_.pivot, gp_Vec(gp::DZ()), orbit_.yaw);
    const gp_Trsf pitch = rotationAbout(orbit_.pivot, side, orbit_.pitch);
    const Handle(Graphic3d_Camera)& camera = view_->Camera();
    camera->CopyOrientationData(start);
    camera->Transform(yaw.Multiplied(pitch));
    redrawAll_ = true;
    startInputTimer();
    askFrame();
}

void Viewport::endOrbit()
{
    orbit_.active = false;
    orbit_.warping = false;
    orbit_.startCamera.Nullify();
    QCursor::setPos(orbit_.pressGlobal);
    if (tool_ != nullptr) {
        setCursor(toolCursor_);
    } else {
        unsetCursor();
    }
}

void Viewport::fitAll()
{
    try {
        view_->FitAll(kFitMargin, Standard_False);
    } catch (const Standard_Failure& failure) {
        qCWarning(detail::viewportLog) << "fit failed:" << failure.GetMessageString();
    }
    requestRedraw();
}

Handle(Graphic3d_Camera) Viewport::fittedCamera(const Handle(Graphic3d_Camera) & camera)
{
    const Handle(Graphic3d_Camera)& viewCamera = view_->Camera();
    Handle(Graphic3d_Camera) saved = new Graphic3d_Camera(viewCamera);
    Handle(Graphic3d_Camera) fitted;
    try {
        viewCamera->Copy(camera);
        view_->FitAll(kFitMargin, Standard_False);
        fitted = new Graphic3d_Camera(viewCamera);
    } catch (const Standard_Failure& failure) {
        qCWarning(detail::viewportLog) << "fit failed:" << failure.GetMessageString();
        fitted = new Graphic3d_Camera(camera);
    }
    viewCamera->Copy(saved);
    return fitted;
}

void Viewport::animateToCamera(const Handle(Graphic3d_Camera) & target, double seconds)
{
    const Handle(AIS_AnimationCamera)& animation = ViewAnimation();
    animation->SetView(view_);
    animation->SetCameraStart(new Graphic3d_Camera(view_->Camera()));
    animation->SetCameraEnd(new Graphic3d_Camera(target));
    animation->SetOwnDuration(seconds);
    animation->StartTimer(0.0, 1.0, Standard_True);
    requestRedraw();
}

void Viewport::animateToPlane(const gp_Ax3& plane, const std::optional<PlaneBounds>& bounds)
{
    const gp_Pnt origin = plane.Location();
    const gp_Vec normal(plane.Direction());
    const Handle(Graphic3d_Camera)& current = view_->Camera();
    gp_Pnt centre;
    if (bounds) {
        centre = origin.Translated(gp_Vec(plane.XDirection()) * ((bounds->xmin + bounds->xmax) / 2.0) +
                                   gp_Vec(plane.YDirection()) * ((bounds->ymin + bounds->ymax) / 2.0));
    } else {
        const gp_Pnt target = current->Center();
        centre = target.Translated(normal * -gp_Vec(origin, target).Dot(normal));
    }
    Handle(Graphic3d_Camera) camera = new Graphic3d_Camera(current);
    camera->SetEyeAndCenter(centre.Translated(normal * current->Distance()), centre);
    camera->SetUp(plane.YDirection());
    camera->OrthogonalizeUp();
    if (bounds) {
        const double aspect = camera->Aspect() > 0.0 ? camera->Aspect() : 1.0;
        const double w = std::max(bounds->xmax - bounds->xmin, 0.001) / aspect;
        const double h = std::max(bounds->ymax - bounds->ymin, 0.001);
        camera->SetScale(std::max(w, h) * 1.4);
    }
    animateToCamera(camera, 0.35);
}

void Viewport::updateSpaceMousePivot()
{
    spacePivot_ = sceneCentre();
    spacePivotValid_ = true;
}

void Viewport::setClock(std::function<std::int64_t()> clock)
{
    clock_ = std::move(clock);
}

void Viewport::endSpaceMouseMotion()
{
    spacePivotValid_ = false;
}

void Viewport::applySpaceMouseMotion(const SpaceMouseMotion& motion, double seconds, bool levelHorizon)
{
    const double values[] = {motion.tx, motion.ty, motion.tz, motion.rx, motion.ry, motion.rz, seconds};
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); })) {
        return;  // a broken device reading must not poison the camera
    }
    if (!spacePivotValid_) updateSpaceMousePivot();

    const Handle(Graphic3d_Camera)& camera = view_->Camera();
    const gp_Vec up(camera->Up());
    const gp_Vec direction(camera->Direction());
    const gp_Vec side = direction.Crossed(up);
    const double t = seconds;

    if (std::abs(motion.rx) + std::abs(motion.ry) + std::abs(motion.rz) > 1e-9) {
        gp_Vec vertical = up;
        if (levelHorizon) vertical = up.Z() >= 0.0 ? gp_Vec(gp::DZ()) : -gp_Vec(gp::DZ());
        const gp_Trsf r1 = rotationAbout(spacePivot_, side, -2.4 * motion.rx * t);
        const gp_Trsf r2 = rotationAbout(spacePivot_, vertical, -2.4 * motion.ry * t);
        const gp_Trsf r3 = rotationAbout(spacePivot_, direction, -2.4 * motion.rz * t);
        camera->Transform(r1.Multiplied(r2).Multiplied(r3));
    }

    const double height = camera->ViewDimensions().Y();
    const gp_Vec pan = (side * -motion.tx + up * -motion.ty) * (height * 2.5 * t);
    if (pan.Magnitude() > 1e-12) {
        camera->SetEyeAndCenter(camera->Eye().Translated(pan), camera->Center().Translated(pan));
    }

    const double scale = camera->Scale() * std::exp(-1.8 * motion.tz * t);
    if (std::abs(motion.tz) > 1e-9 && std::isfinite(scale) && scale > 0.0) {
        camera->SetScale(scale);
        if (camera->ProjectionType() == Graphic3d_Camera::Projection_Perspective) {
            const double step = 1.8 * motion.tz * t * camera->Distance();
            // The eye never passes the target: that would turn the view around.
            if (step < camera->Distance()) {
                camera->SetEye(camera->Eye().Translated(gp_Vec(camera->Direction()) * step));
            }
        }
    }

    lastSpaceMotionMs_ = (clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch());
    repairCameraUp();
    startInputTimer();
    requestRedraw();
}

}  // namespace cad::rendering
