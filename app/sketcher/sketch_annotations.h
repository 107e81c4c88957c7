// The transparent overlay over the 3D view that draws what the scene does not show while a sketch
// is edited: a badge for each geometric constraint, coincidence markers, dimension lines with their
// value labels, pattern badges and the dimension being placed. It remembers where it drew each of
// them, so the sketch session can find the constraint under the pointer and the window can open its
// value editor over a label.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QRectF>
#include <QString>
#include <QWidget>

#include <gp_Pnt2d.hxx>

#include "core/base/units.h"
#include "core/sketch/constraint.h"

namespace cad {
class Document;
}
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class SketchAnnotations : public QWidget {
    Q_OBJECT

public:
    /// Something the last paint drew that the pointer can hit.
    struct HitItem {
        std::string name;  ///< the constraint's id, or the pattern's id for a pattern badge
        QRectF rect;       ///< widget pixels
        bool isDimension = false;
        bool isCoincidence = false;
        QString text;  ///< a dimension label's text; empty for badges and markers
    };

    /// Hidden over `view`, following its size and repainting after each frame it presents.
    SketchAnnotations(const Document& document, rendering::Viewport& view);

    /// The sketch to annotate; empty hides the overlay.
    void setSketch(const std::string& name);
    const std::string& sketch() const { return sketchName_; }
    void setUnit(units::Length unit);
    /// The constraint or pattern under the pointer and the selected one; repaints on a change.
    void setHighlights(const std::string& hovered, const std::string& selected);
    /// The entity under the pointer and the selected one; repaints on a change.
    void setHighlightedEntities(const std::string& hovered, const std::string& selected);
    /// The live label offset (millimetres from the anchor) of a dimension being dragged; none ends it.
    void setDraggedLabel(const std::string& constraint, const std::optional<gp_Pnt2d>& offset);
    /// The dimension the dimension tool is about to place; none removes it.
    void setDimensionPreview(const std::optional<sketch::Constraint>& preview);
    const std::optional<sketch::Constraint>& dimensionPreview() const { return preview_; }

    /// The item drawn last at `point` (grown by 3 px); coincidence markers only with `anyItem`.
    std::optional<std::string> constraintAt(const QPointF& point, bool anyItem) const;
    /// The dimension whose value label is at `point`.
    std::optional<std::string> dimensionLabelAt(const QPointF& point) const;
    /// Where the dimension's label was drawn; empty when it was not.
    QRectF dimensionLabelRect(const std::string& constraint) const;
    /// What the last paint drew, in paint order.
    const std::vector<HitItem>& items() const { return items_; }
    /// The badge symbol of a kind; empty for kinds drawn without one.
    static QString constraintGlyph(sketch::ConstraintKind kind);

signals:
    /// After every paint: the items, and so where each label is, may have changed.
    void itemsPlaced();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Paints the annotations and lists what it drew in items_.
    void paintItems();
    /// What a frame was drawn from: the camera and the view's size.
    std::array<double, 12> cameraState() const;

    const Document& document_;
    rendering::Viewport& view_;
    std::string sketchName_;
    units::Length unit_ = units::Length::Millimeters;
    std::string hoveredItem_;
    std::string selectedItem_;
    std::string hoveredEntity_;
    std::string selectedEntity_;
    std::vector<HitItem> items_;
    std::optional<sketch::Constraint> preview_;
    std::string draggedLabelName_;
    std::optional<gp_Pnt2d> draggedLabelOffset_;
    std::array<double, 12> paintedCamera_{};
};

}  // namespace cad::ui
