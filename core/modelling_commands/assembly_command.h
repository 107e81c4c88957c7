// The assembly commands: making and editing components, adding, moving and grounding instances,
// and adding and changing the connections that place them; one command class for all seven.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gp_Trsf.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

class DocumentObject;

/// One of make_component, add_instance, move_instance, ground_instance, edit_component,
/// add_connection and edit_connection. Commands that add objects keep them when undone and add
/// the very same objects back on redo (with an empty message); the others save what they change
/// and run again from their record on redo.
class AssemblyCommand : public Command {
public:
    enum class Kind : std::int32_t {
        MakeComponent = 0,
        AddInstance = 1,
        MoveInstance = 2,
        GroundInstance = 3,
        EditComponent = 4,
        AddConnection = 5,
        EditConnection = 6,
    };

    AssemblyCommand(Kind kind, CommandRecord record);
    ~AssemblyCommand() override;

    /// The record as given; add_connection and edit_connection write their references back in
    /// canonical form, add_connection also the name it chose.
    CommandRecord record() const override { return record_; }
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

    Kind kind() const { return kind_; }

private:
    CommandResult redo(Document& document);
    CommandResult makeComponent(Document& document);
    CommandResult editComponent(Document& document);
    CommandResult addInstance(Document& document);
    CommandResult moveInstance(Document& document);
    CommandResult groundInstance(Document& document);
    CommandResult addConnection(Document& document);
    CommandResult editConnection(Document& document);
    /// Takes the created objects out, last first, and gives the members their old component.
    void takeCreated(Document& document);

    Kind kind_;
    CommandRecord record_;
    /// make_component: each member's name with the component it had before, by name.
    std::vector<std::pair<std::string, std::string>> members_;
    /// Objects taken out by undo, in the order they were added.
    std::vector<std::unique_ptr<DocumentObject>> kept_;
    /// Names of the objects added, in the order of adding.
    std::vector<std::string> created_;
    std::optional<gp_Trsf> savedPlacement_;
    std::optional<bool> savedGrounded_;
    std::optional<std::string> savedActiveComponent_;
    std::optional<Json> savedParams_;
    EntityPins savedPins_;
    /// The instance or connection changed; make_component's new component.
    std::string target_;
};

/// The shared factory steps: every argument must be one of `accepted` ("<command>: unknown
/// argument '<key>'. Expected one of: <accepted>."), every one of `required` present
/// ("<command>: missing '<name>'.").
Result<std::unique_ptr<Command>> makeAssemblyCommand(AssemblyCommand::Kind kind, const CommandRecord& record,
                                                     std::span<const std::string_view> accepted,
                                                     std::span<const std::string_view> required);

/// The factories of the seven commands.
Result<std::unique_ptr<Command>> makeMakeComponentCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddInstanceCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeMoveInstanceCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeGroundInstanceCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeEditComponentCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddConnectionCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeEditConnectionCommand(const CommandRecord& record);

/// The move of a record's x, y, z (mm, default 0), axis (default "Z") and angle (degrees): the
/// turn about the axis as it lies in space, then the shift. Without an angle the axis is not
/// read. Reads the document only.
Result<gp_Trsf> instanceMoveFromRecord(const Document& document, const CommandRecord& record);
/// Where `move_instance` puts an instance whose own placement is `placement`: a turn about a datum
/// axis ("X", "Y", "Z") runs through the instance's own origin, a turn about any other line turns
/// it where it lies; then the shift. Reads the document only.
Result<gp_Trsf> movedInstancePlacement(const Document& document, const gp_Trsf& placement,
                                       const CommandRecord& record);

/// `params` with the record's connection arguments laid over it (type, first, second, offset,
/// slide, u, v in mm, angle and tilt in degrees, flip); keys the record does not give keep their
/// values. Messages begin with the record's command name.
Result<Json> connectionParamsFromRecord(const CommandRecord& record, Json params);

/// When a connection from `firstInstance` to `secondInstance` would close a loop (the second
/// already places the first, directly or through other connections), the message that says so.
/// The connection named `ignored` (the one being edited) does not count.
std::optional<std::string> connectionLoop(const Document& document, std::string_view firstInstance,
                                          std::string_view secondInstance, std::string_view ignored);

}  // namespace cad
