// add_section and edit_section: section analyses created from a plane or flat face and changed
// afterwards, one command class in two modes.
#pragma once

#include <memory>
#include <string>

#include "core/commands/command_record.h"
#include "core/document/json.h"
#include "core/document/result.h"
#include "core/modelling_commands/definition_command.h"

namespace cad {

/// Adds a section analysis (add_section) or changes the given keys of one's definition
/// (edit_section).
class SectionCommand : public DefinitionCommand {
public:
    /// `name`: add mode the requested name (may be empty: the first execute picks "Section<n>"),
    /// edit mode the section as the client named it. `definition` holds only the keys the record
    /// gave.
    SectionCommand(CommandRecord record, std::string name, Json definition, bool editing);

protected:
    DefinitionObject* findObject(Document& document, std::string_view text) const override;
    Result<GeometrySetter> evaluate(const Document& document, const Json& definition) const override;
    std::unique_ptr<DefinitionObject> makeObject(std::string name, Json definition) const override;
    GeometrySetter keepGeometry(const DefinitionObject& object) const override;
    std::string notFoundMessage(std::string_view text) const override;
    std::string_view baseWord() const override { return "Section"; }
};

/// Lays the record's section arguments over `definition`, in the order references, distance (mm),
/// tilt, turn (degrees), flip; no expression is kept. Messages begin with the record's command name.
Result<Json> applySectionArguments(const CommandRecord& record, Json definition);

/// The factory of add_section: `references` required; `distance`, `tilt`, `turn`, `flip` and
/// `name` optional.
Result<std::unique_ptr<Command>> makeAddSectionCommand(const CommandRecord& record);

/// The factory of edit_section: `section` required; the add_section arguments but `name` optional.
Result<std::unique_ptr<Command>> makeEditSectionCommand(const CommandRecord& record);

}  // namespace cad
