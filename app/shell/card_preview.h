// What the window's tool cards show while they are open: one see-through shaded preview shape
// that cannot be picked, drawn above the model, and a throttle that builds a card's preview at
// most once per turn of the event loop, however many values change in a burst.
#pragma once

#include <functional>

#include <QObject>
#include <QWidget>

#include <AIS_Shape.hxx>
#include <Quantity_Color.hxx>
#include <TopoDS_Shape.hxx>

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

/// A card's preview presentation: made on the first `show`, then only given new shapes.
class CardPreview {
public:
    /// Shows `shape` shaded in the top-most layer, not selectable, meshed for the view now.
    /// The colour is set when the presentation is made and, with `recolour`, on every call;
    /// `transparency` (0 opaque, 1 invisible) on every call.
    void show(rendering::Viewport& view, const TopoDS_Shape& shape, const Quantity_Color& color,
              double transparency, bool recolour);
    /// Takes it out of the view, keeping the presentation for the next `show`.
    void erase(rendering::Viewport& view);
    /// Takes it out of the view and releases it.
    void remove(rendering::Viewport& view);
    /// Draws the shape's free vertices as balls in the preview's colour (scale 3), from the next
    /// presentation made on.
    void setPointMarkers(bool on) { pointMarkers_ = on; }
    /// Null while there is none.
    const opencascade::handle<AIS_Shape>& presentation() const { return shape_; }
    /// Whether it is made and shown.
    bool isShown(rendering::Viewport& view) const;

private:
    opencascade::handle<AIS_Shape> shape_;
    bool pointMarkers_ = false;
};

/// Runs a card's preview build at once when none ran in this turn of the event loop, else once
/// on the next turn: a burst of changes costs at most two builds, the last from the final values.
class PreviewThrottle : public QObject {
public:
    explicit PreviewThrottle(std::function<void()> build, QObject* parent = nullptr);
    void request();
    /// Forgets a build put off to the next turn.
    void cancel() { pending_ = false; }
    /// How many builds ran.
    int builds() const { return builds_; }

private:
    void run();

    std::function<void()> build_;
    bool builtThisTurn_ = false;
    bool pending_ = false;
    int builds_ = 0;
};

/// The green of new material in previews, sRGB #05aa3d.
Quantity_Color previewGreen();

/// Whether a card exists and shows over the view (it and its parents up to the view not hidden).
bool shownOnView(const QWidget* card, const QWidget* view);

}  // namespace cad::ui
