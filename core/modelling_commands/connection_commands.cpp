// The connection commands: add_connection holds one instance to another, edit_connection changes
// a connection's type, ends or values; the reader of their arguments and the loop check.
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/object_names.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/expression.h"
#include "core/document/references.h"
#include "core/modelling_commands/assembly_command.h"

namespace cad {
namespace {

/// The record's "first" and "second" in canonical form, written into both the definition and the
/// record, when the record gives them.
void canonicalEnds(const Document& document, Json& params, CommandRecord& record)
{
    for (const char* key : {"first", "second"}) {
        if (record.find(key) == nullptr) {
            continue;
        }
        const auto it = params.find(key);
        if (it == params.end() || !it->is_string()) {
            continue;
        }
        std::string canonical = normalizeReference(document, it->get<std::string>());
        record.set(key, canonical);
        *it = std::move(canonical);
    }
}

std::string textIn(const Json& params, const char* key)
{
    const auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<Json> connectionParamsFromRecord(const CommandRecord& record, Json params)
{
    if (!params.is_object()) {
        params = Json::object();
    }
    const std::string command = text::excerpt(record.name);
    if (record.find("type") != nullptr) {
        const std::string type = record.string("type").value_or(std::string());
        const auto& types = ConnectionObject::types();
        if (std::find(types.begin(), types.end(), type) == types.end()) {
            return Error{command + ": 'type' must be fixed, hinge, slider, cylindrical, planar or ball."};
        }
        params["type"] = type;
    }
    for (const char* key : {"first", "second"}) {
        if (record.find(key) != nullptr) {
            params[key] = record.string(key).value_or(std::string());
        }
    }
    for (const char* key : {"offset", "slide", "u", "v"}) {
        if (record.find(key) == nullptr) {
            continue;
        }
        Result<double> length = readLength(record, key, 0.0);
        if (!length) {
            return Error{length.error()};
        }
        params[key] = *length;
        // A length given as an expression keeps it, one given anew as a number loses the old one.
        setObjectExpression(params, key, record.expression(key, true));
    }
    for (const char* key : {"angle", "tilt"}) {
        if (record.find(key) == nullptr) {
            continue;
        }
        Result<double> degrees = readDegrees(record, key, false, 0.0);
        if (!degrees) {
            return Error{degrees.error()};
        }
        params[key] = *degrees;
    }
    if (record.find("flip") != nullptr) {
        const std::optional<bool> flip = record.boolean("flip");
        if (!flip) {
            return Error{command + ": 'flip' must be true or false."};
        }
        params["flip"] = *flip;
    }
    return params;
}

std::optional<std::string> connectionLoop(const Document& document, std::string_view firstInstance,
                                          std::string_view secondInstance, std::string_view ignored)
{
    if (firstInstance.empty() || secondInstance.empty() || firstInstance == secondInstance) {
        return std::nullopt;
    }
    // Each instance with the instances that connections hold it to.
    std::unordered_map<std::string, std::vector<std::string>> heldTo;
    for (const auto& object : document.objects()) {
        const auto* connection = dynamic_cast<const ConnectionObject*>(object.get());
        if (connection != nullptr && connection->name() != ignored) {
            heldTo[connection->secondInstance()].push_back(connection->firstInstance());
        }
    }
    std::vector<std::string> work{std::string(firstInstance)};
    std::unordered_set<std::string> seen{std::string(firstInstance)};
    while (!work.empty()) {
        const std::string current = std::move(work.back());
        work.pop_back();
        const auto it = heldTo.find(current);
        if (it == heldTo.end()) {
            continue;
        }
        for (const std::string& next : it->second) {
            if (next == secondInstance) {
                return text::excerpt(secondInstance) + " already places " + text::excerpt(firstInstance) +
                       " through connections: they can't go round in a loop.";
            }
            if (seen.insert(next).second) {
                work.push_back(next);
            }
        }
    }
    return std::nullopt;
}

CommandResult AssemblyCommand::addConnection(Document& document)
{
    Result<Json> read = connectionParamsFromRecord(record_, Json{{"type", "fixed"}});
    if (!read) {
        return CommandResult::failure(read.error());
    }
    Json params = std::move(read).value();
    canonicalEnds(document, params, record_);

    std::string name = record_.string("name").value_or(std::string());
    if (!name.empty() && document.isNameTaken(name)) {
        return CommandResult::failure("An object named '" + text::excerpt(name) + "' already exists.");
    }
    const bool generated = name.empty();
    if (generated) {
        name = document.uniqueName("Connection");
    }
    auto connection = std::make_unique<ConnectionObject>(name, params);
    connection->setEntityPins(repinned(document, {}, {connection->first(), connection->second()}));
    connection->update(document);
    if (!connection->error.empty()) {
        return CommandResult::failure(connection->error);
    }
    const std::string moved = connection->secondInstance();
    if (const auto* instance = document.findAs<InstanceObject>(moved); instance && instance->grounded) {
        return CommandResult::failure(text::excerpt(instance->name()) +
                                      " is grounded: connect it the other way round.");
    }
    if (std::optional<std::string> loop = connectionLoop(document, connection->firstInstance(), moved, {})) {
        return CommandResult::failure(*loop);
    }
    document.addObject(std::move(connection), -1);
    created_ = {name};
    if (generated) {
        record_.set("name", name);
    }
    settleAssembly(document);
    return CommandResult::success("Connected " + text::excerpt(name) + ".");
}

CommandResult AssemblyCommand::editConnection(Document& document)
{
    const std::string text = record_.string("connection").value_or(std::string());
    auto* connection = document.findAs<ConnectionObject>(text);
    if (connection == nullptr) {
        return CommandResult::failure("No connection named '" + text::excerpt(text) + "'.");
    }
    Result<Json> read = connectionParamsFromRecord(record_, connection->params());
    if (!read) {
        return CommandResult::failure(read.error());
    }
    Json params = std::move(read).value();
    canonicalEnds(document, params, record_);
    if (std::optional<std::string> loop =
            connectionLoop(document, instancePart(textIn(params, "first")),
                           instancePart(textIn(params, "second")), connection->name())) {
        return CommandResult::failure(*loop);
    }

    // The ends given now are picked again; the others keep the entities they were made on.
    std::vector<std::string> picked;
    for (const char* end : {"first", "second"}) {
        if (record_.find(end) != nullptr) picked.push_back(textIn(params, end));
    }
    const std::optional<gp_Trsf> oldPlacement = connection->placement;
    const std::string oldError = connection->error;
    savedParams_ = connection->params();
    savedPins_ = connection->entityPins();
    target_ = connection->name();
    setObjectDefinition(*connection, std::move(params));
    connection->setEntityPins(repinned(document, savedPins_, picked));
    connection->update(document);
    if (!connection->error.empty()) {
        std::string message = connection->error;
        setObjectDefinition(*connection, std::move(*savedParams_));
        connection->setEntityPins(savedPins_);
        connection->placement = oldPlacement;
        connection->error = oldError;
        savedParams_.reset();
        return CommandResult::failure(message);
    }
    document.notifyChanged(*connection);
    settleAssembly(document);
    return CommandResult::success("Changed " + text::excerpt(connection->name()) + ".");
}

Result<std::unique_ptr<Command>> makeAddConnectionCommand(const CommandRecord& record)
{
    static constexpr std::string_view accepted[] = {"type", "first", "second", "offset", "angle", "slide",
                                                    "u",    "v",     "tilt",   "flip",   "name"};
    static constexpr std::string_view required[] = {"first", "second"};
    Result<std::unique_ptr<Command>> command =
        makeAssemblyCommand(AssemblyCommand::Kind::AddConnection, record, accepted, required);
    if (!command) {
        return command;
    }
    if (Result<Json> params = connectionParamsFromRecord(record, Json::object()); !params) {
        return Error{params.error()};
    }
    if (Result<std::string> usable = readNewObjectName(record); !usable) {
        return Error{usable.error()};
    }
    return command;
}

Result<std::unique_ptr<Command>> makeEditConnectionCommand(const CommandRecord& record)
{
    static constexpr std::string_view accepted[] = {
        "connection", "type", "first", "second", "offset", "angle", "slide", "u", "v", "tilt", "flip"};
    static constexpr std::string_view required[] = {"connection"};
    Result<std::unique_ptr<Command>> command =
        makeAssemblyCommand(AssemblyCommand::Kind::EditConnection, record, accepted, required);
    if (!command) {
        return command;
    }
    if (Result<Json> params = connectionParamsFromRecord(record, Json::object()); !params) {
        return Error{params.error()};
    }
    return command;
}

}  // namespace cad
