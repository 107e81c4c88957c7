// The 3D mouse's report parser, response curve, axis mapping and smoothing.
#include "app/chrome/space_mouse.h"

#include <algorithm>
#include <cmath>

#include "app/chrome/hid_input_source.h"
#include "app/chrome/preferences.h"
#include "app/rendering/viewport.h"

namespace cad::ui {
namespace {

constexpr double kFullScale = 350.0;
constexpr double kDeadZone = 0.1;
constexpr double kRestThreshold = 1e-9;
constexpr double kSnapToZero = 0.004;
constexpr double kSmoothingRate = 14.0;
constexpr qint64 kInputTimeoutMs = 1000;
constexpr double kMinStep = 0.001;
constexpr double kMaxStep = 0.05;

constexpr unsigned char kMotionReport = 1;
constexpr unsigned char kRotationReport = 2;
constexpr unsigned char kButtonReport = 3;
constexpr std::size_t kMotionBytes = 7;
constexpr std::size_t kSixAxisBytes = 13;

/// The signed 16-bit little-endian value at `at`.
std::int32_t axis(const unsigned char* data, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)));
}

SpaceMouseAxes axes(const unsigned char* data, std::size_t at)
{
    return {axis(data, at), axis(data, at + 2), axis(data, at + 4)};
}

double total(const SpaceMouseTargets& values)
{
    double sum = 0.0;
    for (double value : values) {
        sum += std::abs(value);
    }
    return sum;
}

}  // namespace

SpaceMouse::SpaceMouse(rendering::Viewport* viewport, QObject* parent)
    : QObject(parent), viewport_(viewport), source_(new HidInputSource(this)), settings_(reloadSettings())
{
    setObjectName(QStringLiteral("spaceMouse"));
    timer_.setInterval(kTickMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &SpaceMouse::tick);
    source_->setSink([this](const unsigned char* data, std::size_t size) { handleReport(data, size); });
}

bool SpaceMouse::attach(QWidget* widget)
{
    if (attached_) {
        return true;
    }
    if (widget == nullptr || !source_->openDevices()) {
        return false;
    }
    attached_ = true;
    return true;
}

SpaceMouseSettings SpaceMouse::reloadSettings()
{
    const Preferences preferences = Preferences::load();
    SpaceMouseSettings settings;
    settings.speed = std::clamp(preferences.spaceSpeed, 0.1, 5.0);
    settings.invertPan = preferences.spaceInvertPan;
    settings.invertZoom = preferences.spaceInvertZoom;
    settings.invertTurn = preferences.spaceInvertTurn;
    settings.levelHorizon = preferences.spaceLevelHorizon;
    settings.dominant = preferences.spaceDominant;
    return settings;
}

void SpaceMouse::handleReport(const unsigned char* data, std::size_t size)
{
    if (data == nullptr || size < 2) {
        return;
    }
    switch (data[0]) {
        case kMotionReport:
            if (size < kMotionBytes) {
                return;
            }
            translation_ = axes(data, 1);
            if (size >= kSixAxisBytes) {
                rotation_ = axes(data, 7);
            }
            motionReported();
            return;
        case kRotationReport:
            if (size < kMotionBytes) {
                return;
            }
            rotation_ = axes(data, 1);
            motionReported();
            return;
        case kButtonReport: {
            std::uint32_t bits = 0;
            const std::size_t count = std::min<std::size_t>(size - 1, 4);
            for (std::size_t i = 0; i < count; ++i) {
                bits |= static_cast<std::uint32_t>(data[1 + i]) << (8 * i);
            }
            const std::uint32_t pressed = bits & ~buttons_;
            buttons_ = bits;
            if ((pressed & 0x1U) != 0) {
                emit fitRequested();
            }
            if ((pressed & 0x2U) != 0) {
                emit homeRequested();
            }
            return;
        }
        default:
            return;
    }
}

void SpaceMouse::motionReported()
{
    inputTimer_.start();
    if (timer_.isActive()) {
        return;
    }
    if (total(mapAxes(translation_, rotation_, settings_)) < kRestThreshold) {
        return;
    }
    if (viewport_ != nullptr) {
        viewport_->updateSpaceMousePivot();
    }
    motion_ = {};
    frameTimer_.start();
    timer_.start();
    tick();
}

double SpaceMouse::responseCurve(std::int32_t raw)
{
    const double v = std::clamp(static_cast<double>(raw) / kFullScale, -1.0, 1.0);
    if (std::abs(v) < kDeadZone) {
        return 0.0;
    }
    const double c = (std::abs(v) - kDeadZone) / (1.0 - kDeadZone);
    const double shaped = c * c * (0.4 * c + 0.6);
    return v < 0.0 ? -shaped : shaped;
}

SpaceMouseTargets SpaceMouse::mapAxes(const SpaceMouseAxes& translation, const SpaceMouseAxes& rotation,
                                      const SpaceMouseSettings& settings)
{
    SpaceMouseAxes t = translation;
    SpaceMouseAxes r = rotation;
    // Pushing the cap sideways tilts it a little too, and the other way round: of each pair
    // that the hand moves together, only the stronger counts (the push on a tie).
    const auto keepStronger = [](std::int32_t& push, std::int32_t& tilt) {
        if (std::abs(static_cast<std::int64_t>(push)) >= std::abs(static_cast<std::int64_t>(tilt))) {
            tilt = 0;
        } else {
            push = 0;
        }
    };
    keepStronger(t[1], r[0]);
    keepStronger(t[0], r[1]);
    const double pan = settings.invertPan ? -settings.speed : settings.speed;
    const double zoom = settings.invertZoom ? -settings.speed : settings.speed;
    const double turn = settings.invertTurn ? -settings.speed : settings.speed;
    SpaceMouseTargets values{responseCurve(t[0]) * pan,   -responseCurve(t[1]) * pan,
                             responseCurve(t[2]) * zoom,  responseCurve(r[0]) * turn,
                             -responseCurve(r[2]) * turn, -responseCurve(r[1]) * turn};
    if (settings.dominant) {
        std::size_t strongest = 0;
        for (std::size_t i = 1; i < values.size(); ++i) {
            if (std::abs(values[i]) > std::abs(values[strongest])) {
                strongest = i;
            }
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i != strongest) {
                values[i] = 0.0;
            }
        }
    }
    return values;
}

void SpaceMouse::tick()
{
    const double dt = std::clamp(static_cast<double>(frameTimer_.restart()) / 1000.0, kMinStep, kMaxStep);
    if (inputTimer_.isValid() && inputTimer_.elapsed() > kInputTimeoutMs) {
        // The device stopped reporting while deflected: the view comes to rest.
        translation_ = {};
        rotation_ = {};
    }
    const SpaceMouseTargets target = mapAxes(translation_, rotation_, settings_);
    const double a = std::min(1.0, kSmoothingRate * dt);
    for (std::size_t i = 0; i < motion_.size(); ++i) {
        motion_[i] += (target[i] - motion_[i]) * a;
        if (target[i] == 0.0 && std::abs(motion_[i]) < kSnapToZero) {
            motion_[i] = 0.0;
        }
    }
    if (total(motion_) + total(target) < kRestThreshold) {
        timer_.stop();
        if (viewport_ != nullptr) {
            viewport_->endSpaceMouseMotion();
        }
        return;
    }
    if (viewport_ != nullptr) {
        const rendering::SpaceMouseMotion motion{motion_[0], motion_[1], motion_[2],
                                                 motion_[3], motion_[4], motion_[5]};
        viewport_->applySpaceMouseMotion(motion, dt, settings_.levelHorizon);
    }
}

}  // namespace cad::ui
