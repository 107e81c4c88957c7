// The forms of assemblies: a connection that joins two placed components, and the move of one
// placed component, each with the moved part drawn where OK would put it; and the compound of a
// component's bodies at a placement that they and the window's assembly actions draw.
#pragma once

#include <string>

#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"

namespace cad {
class ComponentObject;
class Document;
}  // namespace cad

namespace cad::ui {

class FeatureForm;
class FormCard;

/// How `componentShape` places the bodies.
enum class ComponentPlacing {
    /// Each body's shape moved by a location: its geometry and mesh are shared, nothing is copied.
    ByLocation,
    /// Each body's geometry copied and transformed (`BRepBuilderAPI_Transform`); its mesh is not.
    CopyGeometry,
};

/// Every body of the component that has a shape, in the component's order, moved by `placement`
/// (mm), as one compound; an empty compound when it has none.
TopoDS_Shape componentShape(const Document& document, const ComponentObject& component,
                            const gp_Trsf& placement,
                            ComponentPlacing placing = ComponentPlacing::ByLocation);

/// The instance a clicked reference lies on: the text before its first "/" when an instance has
/// that name, else empty (the click is refused).
std::string instanceOfPick(const Document& document, const std::string& reference);

/// The move_instance record of the Move form: "instance", then "x", "y", "z" when not 0, then
/// "axis" and "angle" when the angle is not 0. Fails "Click the instance to move.".
Result<CommandRecord> moveFormRecord(const FeatureForm& form);

/// The Move Instance form, pre-filled with the instance `instance` when it is not empty (the name
/// is not checked: one that places nothing only shows no preview); its preview places the
/// component's bodies as `placing` says.
void openMoveForm(FormCard& card, const std::string& instance,
                  ComponentPlacing placing = ComponentPlacing::ByLocation);

/// A clicked reference kept when it lies on an instance (its first ":" comes before its first
/// "/"), else empty.
std::string instanceElementOfPick(const std::string& reference);

/// The connection the Connect form describes, members in order: "type", "first", "second", the
/// shown numbers of "offset", "angle", "slide", "u", "v", "tilt", then "flip".
Json connectionParams(const FeatureForm& form);

/// The Connect form: a new connection for an empty name, else an edit of the connection the name
/// designates (nothing opens when none does).
void openConnectionForm(FormCard& card, const std::string& name);

}  // namespace cad::ui
