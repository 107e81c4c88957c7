// Standard views relative to the user's front, the stored home view, the projection choice, the
// 90-degree turn and roll steps, and the view cube.
#include <utility>

#include <QSettings>

#include <Graphic3d_TransformPers.hxx>
#include <Quantity_Color.hxx>
#include <Standard_Failure.hxx>

#include "app/rendering/shown_color.h"
#include "app/rendering/viewport.h"
#include "app/rendering/viewport_internal.h"

namespace cad::rendering {
namespace detail {

NavigationCube::NavigationCube(std::function<void(V3d_TypeOfOrientation)> handler)
    : handler_(std::move(handler))
{
}

void NavigationCube::HandleClick(const Handle(AIS_ViewCubeOwner) & owner)
{
    if (handler_ && !owner.IsNull()) handler_(owner->MainOrientation());
}

}  // namespace detail

namespace {

constexpr double kCubeAnimationSeconds = 0.35;
constexpr double kTurnAnimationSeconds = 0.3;
constexpr int kCubeOffset = 80;  // device pixels from the upper right corner
constexpr double kCubeDrawnSize = 46.0;

}  // namespace

void Viewport::configureViewCube()
{
    Handle(detail::NavigationCube) cube =
        new detail::NavigationCube([this](V3d_TypeOfOrientation orientation) {
            animateToCamera(fittedCamera(standardViewCamera(orientation)), kCubeAnimationSeconds);
        });
    cube->SetSize(52.0, Standard_True);
    cube->SetBoxColor(shownColor(42, 50, 61));
    cube->SetTextColor(shownColor(230, 237, 243));
    cube->SetFontHeight(11.0);
    cube->SetDrawAxes(Standard_False);
    cube->SetTransformPersistence(new Graphic3d_TransformPers(
        Graphic3d_TMF_TriedronPers, Aspect_TOTP_RIGHT_UPPER, Graphic3d_Vec2i(kCubeOffset, kCubeOffset)));
    cube->SetViewAnimation(ViewAnimation());
    cube->SetAutoStartAnimation(Standard_True);
    cube->SetFixedAnimationLoop(Standard_False);
    cube->SetResetCamera(Standard_True);
    viewCube_ = cube;
}

void Viewport::loadViewSettings()
{
    QSettings settings;
    front_ = frontRotationFromSetting(settings.value(kFrontSetting));
    applyFrontToViewCube();
    if (settings.value(kPerspectiveSetting, false).toBool()) {
        view_->Camera()->SetProjectionType(Graphic3d_Camera::Projection_Perspective);
    }
}

void Viewport::applyFrontToViewCube()
{
    viewCube_->SetLocalTransformation(toTransformation(front_));
    requestRedraw();
}

Handle(Graphic3d_Camera) Viewport::standardViewCamera(V3d_TypeOfOrientation orientation)
{
    const Handle(Graphic3d_Camera)& viewCamera = view_->Camera();
    Handle(Graphic3d_Camera) saved = new Graphic3d_Camera(viewCamera);
    view_->SetProj(orientation);
    Handle(Graphic3d_Camera) result = new Graphic3d_Camera(viewCamera);
    viewCamera->Copy(saved);
    result->SetDirection(rotated(front_, result->Direction()));
    result->SetUp(rotated(front_, result->Up()));
    result->OrthogonalizeUp();
    return result;
}

void Viewport::setStandardView(V3d_TypeOfOrientation orientation)
{
    AbortViewAnimation();
    view_->Camera()->Copy(fittedCamera(standardViewCamera(orientation)));
    requestRedraw();
}

void Viewport::turnView(int step)
{
    if (step < TurnLeft || step > RollRight) return;
    Handle(Graphic3d_Camera) camera = new Graphic3d_Camera(view_->Camera());
    const gp_Vec up(camera->Up());
    const gp_Vec direction(camera->Direction());
    const gp_Vec side = direction.Crossed(up);
    if (side.Magnitude() < 1e-12) return;
    gp_Vec newDirection = direction;
    gp_Vec newUp = up;
    switch (step) {
        case TurnLeft:
            newDirection = side;
            break;
        case TurnRight:
            newDirection = -side;
            break;
        case TurnUp:
            newDirection = -up;
            newUp = direction;
            break;
        case TurnDown:
            newDirection = up;
            newUp = -direction;
            break;
        case RollLeft:
            newUp = side;
            break;
        case RollRight:
            newUp = -side;
            break;
        default:
            return;
    }
    camera->SetDirection(gp_Dir(newDirection));
    camera->SetUp(gp_Dir(newUp));
    camera->OrthogonalizeUp();
    animateToCamera(camera, kTurnAnimationSeconds);
}

void Viewport::goHome(bool animate)
{
    Handle(Graphic3d_Camera) camera = standardViewCamera(V3d_XposYnegZpos);
    if (const std::optional<HomeDirections> home = homeFromSetting(QSettings().value(kHomeSetting))) {
        camera->SetDirection(home->direction);
        camera->SetUp(home->up);
        camera->OrthogonalizeUp();
    }
    camera = fittedCamera(camera);
    if (animate) {
        animateToCamera(camera, kCubeAnimationSeconds);
        return;
    }
    AbortViewAnimation();
    view_->Camera()->Copy(camera);
    requestRedraw();
}

void Viewport::setHomeFromView()
{
    const Handle(Graphic3d_Camera)& camera = view_->Camera();
    QSettings().setValue(kHomeSetting, homeToSetting(camera->Direction(), camera->Up()));
}

void Viewport::resetHome()
{
    QSettings().remove(kHomeSetting);
}

void Viewport::setFrontFromView()
{
    const Handle(Graphic3d_Camera)& camera = view_->Camera();
    front_ = frontRotationFromView(camera->Direction(), camera->Up());
    QSettings().setValue(kFrontSetting, rotationToSetting(front_));
    applyFrontToViewCube();
}

void Viewport::resetFront()
{
    front_ = kIdentityRotation;
    QSettings().remove(kFrontSetting);
    applyFrontToViewCube();
}

void Viewport::setPerspective(bool perspective)
{
    view_->Camera()->SetProjectionType(perspective ? Graphic3d_Camera::Projection_Perspective
                                                   : Graphic3d_Camera::Projection_Orthographic);
    QSettings().setValue(kPerspectiveSetting, perspective);
    requestRedraw();
}

bool Viewport::isPerspective() const
{
    return view_->Camera()->ProjectionType() == Graphic3d_Camera::Projection_Perspective;
}

QPointF Viewport::viewCubeCenter() const
{
    const double ratio = devicePixelRatioF();
    return {width() - kCubeOffset / ratio, kCubeOffset / ratio};
}

double Viewport::viewCubeSize() const
{
    return kCubeDrawnSize / devicePixelRatioF();
}

}  // namespace cad::rendering
