// Reading the arguments of add_line, add_rectangle, add_circle, add_point, add_arc, add_polygon,
// add_slot and add_spline into their commands.
#include "core/sketch_commands/entity_factories.h"

#include <array>
#include <optional>

#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/sketch_commands/entity_commands.h"
#include "core/sketch_commands/point_list.h"

namespace cad {
namespace {

using CommandOrError = Result<std::unique_ptr<Command>>;

// add_line and add_rectangle read the same arguments in the same order.
struct TwoCorners {
    std::string sketch;
    std::array<double, 4> values;
    bool construction;
};

Result<TwoCorners> readTwoCorners(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(record, {"sketch", "x1", "y1", "x2", "y2", "construction"});
    if (!names) {
        return Error{names.error()};
    }
    Result<std::string> sketch = requireSketchName(record);
    if (!sketch) {
        return Error{sketch.error()};
    }
    Result<std::array<double, 4>> values = readLengths(record, {"x1", "y1", "x2", "y2"});
    if (!values) {
        return Error{values.error()};
    }
    Result<bool> construction = readBoolean(record, "construction", false);
    if (!construction) {
        return Error{construction.error()};
    }
    return TwoCorners{std::move(*sketch), *values, *construction};
}

// add_line and add_rectangle: the two points as given.
template <class T>
CommandOrError makeTwoPointCommand(const CommandRecord& record)
{
    Result<TwoCorners> read = readTwoCorners(record);
    if (!read) {
        return Error{read.error()};
    }
    const auto& [x1, y1, x2, y2] = read->values;
    return std::unique_ptr<Command>(
        std::make_unique<T>(std::move(read->sketch), x1, y1, x2, y2, read->construction));
}

Result<sketch::Geometry> centreArc(const CommandRecord& record)
{
    Result<std::array<double, 2>> centre = readLengths(record, {"cx", "cy"});
    if (!centre) {
        return Error{centre.error()};
    }
    Result<double> radius = readRadius(record, false, 0, true, 0.0);
    if (!radius) {
        return Error{radius.error()};
    }
    Result<double> start = readDegrees(record, "start_angle", true, 0.0);
    if (!start) {
        return Error{start.error()};
    }
    Result<double> sweep = readDegrees(record, "sweep_angle", true, 0.0);
    if (!sweep) {
        return Error{sweep.error()};
    }
    return sketch::Geometry(sketch::Arc{gp_Pnt2d((*centre)[0], (*centre)[1]), *radius, *start, *sweep});
}

Result<sketch::Geometry> threePointArc(const CommandRecord& record)
{
    Result<std::array<double, 6>> values = readLengths(record, {"x1", "y1", "x2", "y2", "x3", "y3"});
    if (!values) {
        return Error{values.error()};
    }
    const auto& v = *values;
    std::optional<sketch::Arc> arc =
        sketch::circleThrough(gp_Pnt2d(v[0], v[1]), gp_Pnt2d(v[2], v[3]), gp_Pnt2d(v[4], v[5]));
    if (!arc) {
        return Error{"add_arc: the three points are in a line; they don't define an arc."};
    }
    // The circumcentre can come out as -0; keep the record free of it.
    arc->center.SetCoord(arc->center.X() + 0.0, arc->center.Y() + 0.0);
    return sketch::Geometry(*arc);
}

Result<sketch::Geometry> polygonGeometry(const CommandRecord& record)
{
    Result<std::array<double, 2>> centre = readLengths(record, {"cx", "cy"});
    if (!centre) {
        return Error{centre.error()};
    }
    Result<std::int32_t> sides = readSides(record, true, 0);
    if (!sides) {
        return Error{sides.error()};
    }
    Result<double> radius = readRadius(record, true, *sides, true, 0.0);
    if (!radius) {
        return Error{radius.error()};
    }
    Result<double> rotation = readDegrees(record, "rotation", false, 90.0);
    if (!rotation) {
        return Error{rotation.error()};
    }
    return sketch::Geometry(
        sketch::Polygon{gp_Pnt2d((*centre)[0], (*centre)[1]), *radius, *sides, *rotation});
}

Result<sketch::Geometry> splineGeometry(const CommandRecord& record)
{
    std::optional<std::string> text = record.string("points");
    if (!text) {
        return Error{"add_spline: missing string argument 'points'."};
    }
    Result<std::vector<gp_Pnt2d>> points = sketch::parsePointList(*text);
    if (!points) {
        return Error{points.error()};
    }
    Result<bool> closed = readBoolean(record, "closed", false);
    if (!closed) {
        return Error{closed.error()};
    }
    return sketch::Geometry(sketch::Spline{std::move(*points), *closed});
}

}  // namespace

CommandOrError makeAddEntityCommand(const CommandRecord& record, std::string commandName,
                                    Result<sketch::Geometry> geometry)
{
    Result<std::string> sketch = requireSketchName(record);
    Result<bool> construction = readBoolean(record, "construction", false);
    if (!sketch) {
        return Error{sketch.error()};
    }
    if (!geometry) {
        return Error{geometry.error()};
    }
    if (!construction) {
        return Error{construction.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<AddEntityCommand>(
        std::move(commandName), std::move(*sketch), std::move(*geometry), *construction));
}

CommandOrError makeAddLineCommand(const CommandRecord& record)
{
    return makeTwoPointCommand<AddLineCommand>(record);
}

CommandOrError makeAddRectangleCommand(const CommandRecord& record)
{
    return makeTwoPointCommand<AddRectangleCommand>(record);
}

CommandOrError makeAddCircleCommand(const CommandRecord& record)
{
    Result<void> names =
        checkArgumentNames(record, {"sketch", "cx", "cy", "radius", "diameter", "construction"});
    if (!names) {
        return Error{names.error()};
    }
    Result<std::string> sketch = requireSketchName(record);
    if (!sketch) {
        return Error{sketch.error()};
    }
    Result<std::array<double, 2>> centre = readLengths(record, {"cx", "cy"});
    if (!centre) {
        return Error{centre.error()};
    }
    Result<bool> construction = readBoolean(record, "construction", false);
    if (!construction) {
        return Error{construction.error()};
    }
    Result<double> radius = readRadius(record, false, 0, true, 0.0);
    if (!radius) {
        return Error{radius.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<AddCircleCommand>(std::move(*sketch), (*centre)[0],
                                                                       (*centre)[1], *radius, *construction));
}

CommandOrError makeAddPointCommand(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(record, {"sketch", "x", "y", "construction"});
    if (!names) {
        return Error{names.error()};
    }
    Result<std::array<double, 2>> position = readLengths(record, {"x", "y"});
    Result<sketch::Geometry> geometry =
        position ? Result<sketch::Geometry>(sketch::Point{gp_Pnt2d((*position)[0], (*position)[1])})
                 : Result<sketch::Geometry>(Error{position.error()});
    return makeAddEntityCommand(record, "add_point", std::move(geometry));
}

CommandOrError makeAddArcCommand(const CommandRecord& record)
{
    Result<void> names =
        checkArgumentNames(record, {"sketch", "cx", "cy", "radius", "diameter", "start_angle", "sweep_angle",
                                    "x1", "y1", "x2", "y2", "x3", "y3", "construction"});
    if (!names) {
        return Error{names.error()};
    }
    const bool threePoints = record.find("x1") || record.find("x2") || record.find("x3");
    if (threePoints && (record.find("cx") || record.find("radius") || record.find("diameter") ||
                        record.find("start_angle"))) {
        return Error{"add_arc: give either the center form or three points, not both."};
    }
    return makeAddEntityCommand(record, "add_arc", threePoints ? threePointArc(record) : centreArc(record));
}

CommandOrError makeAddPolygonCommand(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(record, {"sketch", "cx", "cy", "sides", "radius", "diameter",
                                                     "across_flats", "rotation", "construction"});
    if (!names) {
        return Error{names.error()};
    }
    return makeAddEntityCommand(record, "add_polygon", polygonGeometry(record));
}

CommandOrError makeAddSlotCommand(const CommandRecord& record)
{
    Result<void> names =
        checkArgumentNames(record, {"sketch", "x1", "y1", "x2", "y2", "width", "construction"});
    if (!names) {
        return Error{names.error()};
    }
    Result<std::array<double, 5>> values = readLengths(record, {"x1", "y1", "x2", "y2", "width"});
    Result<sketch::Geometry> geometry =
        values ? Result<sketch::Geometry>(sketch::Slot{gp_Pnt2d((*values)[0], (*values)[1]),
                                                       gp_Pnt2d((*values)[2], (*values)[3]), (*values)[4]})
               : Result<sketch::Geometry>(Error{values.error()});
    return makeAddEntityCommand(record, "add_slot", std::move(geometry));
}

CommandOrError makeAddSplineCommand(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(record, {"sketch", "points", "closed", "construction"});
    if (!names) {
        return Error{names.error()};
    }
    return makeAddEntityCommand(record, "add_spline", splineGeometry(record));
}

}  // namespace cad
