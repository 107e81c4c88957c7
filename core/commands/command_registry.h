// The command registry: every command name with its description, factory and parameter
// specifications. It is the catalogue of edits and the list of MCP tools.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/commands/param_spec.h"

namespace cad {

class Document;

/// Builds a command from a record, or answers why it cannot.
using CommandFactory = std::function<Result<std::unique_ptr<Command>>(const CommandRecord&)>;

/// The named commands in registration order. Filled once by its owner, then only read.
class CommandRegistry {
public:
    struct Entry {
        std::string name;
        std::string description;
        CommandFactory factory;
        std::vector<ParamSpec> params;
    };

    std::vector<Entry> entries;

    /// Appends an entry; a name already present is not checked. `factory` must not be empty.
    void add(std::string name, std::string description, CommandFactory factory,
             std::vector<ParamSpec> params);
    /// The first entry whose name equals `name` exactly, or null.
    const Entry* find(std::string_view name) const;
    /// The command made by the entry's factory, the factory's own message, or
    /// "Unknown command '<name>'.".
    Result<std::unique_ptr<Command>> create(const CommandRecord& record) const;
    /// A copy of `record` in which each text argument whose parameter names a document object
    /// is replaced by that object's exact name, when the document finds one by its name in any
    /// letter case or by its label. Other arguments, and texts that find nothing, stay as given.
    CommandRecord canonicalize(const CommandRecord& record, const Document& document) const;
};

/// Success when every argument key of `record` is one of `allowed`; otherwise
/// "<name>: unknown argument '<key>'. Expected one of: <allowed, joined by ", ">." for the
/// first unknown key.
Result<void> checkArgumentNames(const CommandRecord& record, std::span<const std::string_view> allowed);
Result<void> checkArgumentNames(const CommandRecord& record, std::initializer_list<std::string_view> allowed);

}  // namespace cad
