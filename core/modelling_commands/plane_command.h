// add_plane and edit_plane: construction planes created from references and changed afterwards,
// one command class in two modes.
#pragma once

#include <memory>
#include <string>

#include "core/commands/command_record.h"
#include "core/document/json.h"
#include "core/document/result.h"
#include "core/modelling_commands/definition_command.h"

namespace cad {

/// Adds a construction plane (add_plane) or changes the given keys of one's definition
/// (edit_plane).
class PlaneCommand : public DefinitionCommand {
public:
    /// `name`: add mode the requested name (may be empty: the first execute picks "Plane<n>"), edit
    /// mode the plane as the client named it. `definition` holds only the keys the record gave
    /// (and "kind" in add mode).
    PlaneCommand(CommandRecord record, std::string name, Json definition, bool editing);

protected:
    DefinitionObject* findObject(Document& document, std::string_view text) const override;
    Result<GeometrySetter> evaluate(const Document& document, const Json& definition) const override;
    std::unique_ptr<DefinitionObject> makeObject(std::string name, Json definition) const override;
    GeometrySetter keepGeometry(const DefinitionObject& object) const override;
    std::string notFoundMessage(std::string_view text) const override;
    std::string_view baseWord() const override { return "Plane"; }
};

/// Lays the record's plane arguments over `definition`, in the order kind, references, distance,
/// angle, position, size, flip; "distance", "angle" and "position" keep the expression they were
/// given as. Messages begin with the record's command name.
Result<Json> applyPlaneArguments(const CommandRecord& record, Json definition);

/// The factory of add_plane: `references` required; `kind` (default offset), `distance` (mm),
/// `angle` (degrees), `position` (0..1), `flip`, `size` (mm) and `name` optional.
Result<std::unique_ptr<Command>> makeAddPlaneCommand(const CommandRecord& record);

/// The factory of edit_plane: `plane` required; the add_plane arguments but `name` optional.
Result<std::unique_ptr<Command>> makeEditPlaneCommand(const CommandRecord& record);

}  // namespace cad
