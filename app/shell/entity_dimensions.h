// The editable dimensions of one sketch entity, as the Dimensions card shows them: the fields
// (argument key, label, kind) and their values in millimetres and degrees, or a spline's summary.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "app/sketcher/dimension_fields.h"
#include "core/sketch/entity.h"

namespace cad::ui {

struct EntityDimensions {
    /// The card's fields; empty for kinds without editable dimensions (a text).
    std::vector<DimensionFields::Field> fields;
    /// The value of each field by key, in the fields' order.
    std::vector<std::pair<std::string, double>> values;
    /// A spline has no card: its summary goes on the status line instead.
    bool spline = false;
    /// "<name> · <n> fit points" and " · closed" for a closed spline; empty for other kinds.
    QString splineSummary;
};

/// The fields and values of the entity: a line's ends, length and angle; a circle's centre and
/// diameter; a rectangle's corner and sizes; a point; an arc's centre, radius, start and sweep;
/// a polygon's centre, sides, across-flats size and rotation; a slot's ends and width.
EntityDimensions entityDimensions(const sketch::Entity& entity);

}  // namespace cad::ui
