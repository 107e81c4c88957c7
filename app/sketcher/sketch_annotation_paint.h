// What one paint of the sketch annotations draws with: the painter, the map from sketch points to
// widget pixels, the sketch's entities and centre, the unit and the label font; and the drawing of
// one dimension with its lines, arrow heads and value label.
#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QString>

#include <gp_Pnt2d.hxx>

#include "app/sketcher/sketch_screen.h"
#include "core/base/units.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad::ui {

struct AnnotationCanvas {
    QPainter& painter;
    const SketchScreen& screen;
    const std::vector<sketch::Entity>& entities;
    gp_Pnt2d centre;  ///< the middle of the sketch's key points: aligned dimensions sit away from it
    units::Length unit = units::Length::Millimeters;
    QFontMetricsF metrics;
};

/// A drawn dimension's value label.
struct DrawnLabel {
    QRectF rect;
    QString text;
};

/// The value text of a dimension: "fx: " for an expression, then "90°", "37.50°", "R 5 mm",
/// "⌀ 10 mm" or the length.
QString dimensionText(const sketch::Constraint& constraint, units::Length unit);

/// Draws the dimension in `color` with `offset` (millimetres from its anchor) as its label
/// offset; nothing, and no label, when its references or anchor do not resolve.
std::optional<DrawnLabel> paintDimension(AnnotationCanvas& canvas, const sketch::Constraint& constraint,
                                         const std::optional<gp_Pnt2d>& offset, const QColor& color);

}  // namespace cad::ui
