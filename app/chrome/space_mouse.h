// The 3D mouse: a six-axis controller's reports shaped by a dead zone and a response curve, with
// cross-talk between pushing and tilting the cap taken out, smoothed on an 8 ms timer and handed to
// the 3D view as camera motion; its two buttons ask for fitting the model and for the home view.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class HidInputSource;

/// How the 3D mouse behaves; kept in the "prefs/space*" keys.
struct SpaceMouseSettings {
    /// Speed factor, 0.1 to 5.
    double speed = 1.0;
    bool invertPan = false;
    bool invertZoom = false;
    bool invertTurn = false;
    /// Twisting the cap turns about the world's vertical axis rather than the screen's.
    bool levelHorizon = true;
    /// Only the strongest of the six values counts.
    bool dominant = false;
};

/// Raw axis counts: x, y, z.
using SpaceMouseAxes = std::array<std::int32_t, 3>;
/// Pan x, pan y, zoom, turn about the view's horizontal axis, about its vertical axis, about the
/// view direction.
using SpaceMouseTargets = std::array<double, 6>;

class SpaceMouse : public QObject {
    Q_OBJECT

public:
    /// Tick interval, milliseconds.
    static constexpr int kTickMs = 8;

    /// `viewport` is not owned; it may be null, then ticks move nothing.
    explicit SpaceMouse(rendering::Viewport* viewport, QObject* parent = nullptr);

    /// Opens the multi-axis controllers among the hidraw devices and reads them on this thread:
    /// true when already attached or when one could be opened; false for a null widget or when
    /// none can be opened (may be called again).
    bool attach(QWidget* widget);
    bool isAttached() const { return attached_; }
    /// The device reader (tests and the uhid stand-in hand it descriptors of their own).
    HidInputSource& source() { return *source_; }

    /// The settings stored in the preferences, with the speed clamped to 0.1 to 5.
    static SpaceMouseSettings reloadSettings();
    const SpaceMouseSettings& settings() const { return settings_; }
    /// Applies from the next tick.
    void setSettings(const SpaceMouseSettings& settings) { settings_ = settings; }

    /// Parses one HID input report: exactly `size` bytes, as one read returned them.
    void handleReport(const unsigned char* data, std::size_t size);

    /// A raw count shaped to -1 to 1: a dead zone of a tenth of full scale (350 counts), then a
    /// curve that starts flat.
    static double responseCurve(std::int32_t raw);
    /// The six target values of the raw counts.
    static SpaceMouseTargets mapAxes(const SpaceMouseAxes& translation, const SpaceMouseAxes& rotation,
                                     const SpaceMouseSettings& settings);
    /// One smoothing step, run by the timer while the view moves.
    void tick();

    const SpaceMouseAxes& translation() const { return translation_; }
    const SpaceMouseAxes& rotation() const { return rotation_; }
    const SpaceMouseTargets& motion() const { return motion_; }
    std::uint32_t buttons() const { return buttons_; }
    /// Whether the timer runs (the view is moving).
    bool isMoving() const { return timer_.isActive(); }

signals:
    void fitRequested();
    void homeRequested();

private:
    void motionReported();

    rendering::Viewport* viewport_ = nullptr;
    HidInputSource* source_ = nullptr;
    SpaceMouseSettings settings_;
    SpaceMouseAxes translation_{};
    SpaceMouseAxes rotation_{};
    SpaceMouseTargets motion_{};
    QTimer timer_;
    QElapsedTimer frameTimer_;
    QElapsedTimer inputTimer_;
    std::uint32_t buttons_ = 0;
    bool attached_ = false;
};

}  // namespace cad::ui
