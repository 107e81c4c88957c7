// The commands that draw new entities into a sketch: a common base that finds the sketch, adds
// what its subclass makes and takes it out again on undo, and the four concrete commands.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/sketch/entity.h"

namespace cad {

class SketchObject;

/// Adds entities to the sketch named as the caller typed it. The first successful execute asks
/// the subclass for the entities and keeps them; undo removes them by name, and redo adds the
/// very same entities again. Never solves and never touches constraints.
class SketchEditCommand : public Command {
public:
    explicit SketchEditCommand(std::string sketchName) : sketchName_(std::move(sketchName)) {}

    /// "Added <names> to <sketch>.", or "No sketch named '<sketch>' exists." or the value check's
    /// message, changing nothing.
    CommandResult execute(Document& document) final;
    /// Removes the added entities by name; silent when the sketch is gone.
    void undo(Document& document) final;

protected:
    /// Checks the command's values and builds the entities to add, named for `sketch`.
    virtual Result<std::vector<sketch::Entity>> makeEntities(const SketchObject& sketch) const = 0;

    const std::string& sketchName() const { return sketchName_; }

private:
    std::string sketchName_;
    std::vector<sketch::Entity> entities_;
};

/// The base of the commands given by two points (x1, y1) and (x2, y2), millimetres in sketch
/// coordinates: records the points as given, under the command's name.
class TwoPointCommand : public SketchEditCommand {
public:
    CommandRecord record() const override;

protected:
    TwoPointCommand(const char* commandName, std::string sketchName, double x1, double y1, double x2,
                    double y2, bool construction);

    const char* commandName_;
    double x1_, y1_, x2_, y2_;
    bool construction_;
};

/// add_line: a line from (x1, y1) to (x2, y2).
class AddLineCommand : public TwoPointCommand {
public:
    AddLineCommand(std::string sketchName, double x1, double y1, double x2, double y2, bool construction)
        : TwoPointCommand("add_line", std::move(sketchName), x1, y1, x2, y2, construction)
    {
    }

protected:
    Result<std::vector<sketch::Entity>> makeEntities(const SketchObject& sketch) const override;
};

/// add_rectangle: the axis-aligned rectangle spanned by two opposite corners (kept as given).
class AddRectangleCommand : public TwoPointCommand {
public:
    AddRectangleCommand(std::string sketchName, double x1, double y1, double x2, double y2, bool construction)
        : TwoPointCommand("add_rectangle", std::move(sketchName), x1, y1, x2, y2, construction)
    {
    }

protected:
    Result<std::vector<sketch::Entity>> makeEntities(const SketchObject& sketch) const override;
};

/// add_circle: centre (cx, cy) and radius, millimetres.
class AddCircleCommand : public SketchEditCommand {
public:
    AddCircleCommand(std::string sketchName, double cx, double cy, double radius, bool construction);
    CommandRecord record() const override;

protected:
    Result<std::vector<sketch::Entity>> makeEntities(const SketchObject& sketch) const override;

private:
    double cx_, cy_, radius_;
    bool construction_;
};

/// add_point, add_arc, add_polygon, add_slot, add_spline and add_text: one complete geometry,
/// recorded under the name of the command that made it.
class AddEntityCommand : public SketchEditCommand {
public:
    AddEntityCommand(std::string commandName, std::string sketchName, sketch::Geometry geometry,
                     bool construction);
    CommandRecord record() const override;

protected:
    Result<std::vector<sketch::Entity>> makeEntities(const SketchObject& sketch) const override;

private:
    std::string commandName_;
    sketch::Geometry geometry_;
    bool construction_;
};

/// `base` followed by the lowest number from 1 that no entity of the sketch has as its name
/// (exact comparison): "Line3" while Line1, Line2 and Line4 exist. Logarithmic in the entity
/// count for a base that does not end in a digit (every kind name), linear otherwise.
std::string nextEntityName(const SketchObject& sketch, std::string_view base);

}  // namespace cad
