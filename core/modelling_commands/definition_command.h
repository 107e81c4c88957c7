// The add and edit commands of objects defined by a JSON definition that follows references
// (construction planes, section planes): the shared execution, undo and redo, the canonical
// references written back into the record, and the argument readers both families use.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/document/definition_object.h"

namespace cad {

/// The most references one plane or section command takes.
inline constexpr std::size_t kMaxDefinitionReferences = 100;

/// What sets one family of definition objects (construction planes, sections) apart: plain
/// functions over the family's object class.
struct DefinitionFamily {
    /// Sets the computed geometry of an object of the family and clears its error text.
    using GeometrySetter = std::function<void(DefinitionObject&)>;

    /// The object of this family that a client's text designates, or null.
    DefinitionObject* (*findObject)(Document& document, std::string_view text);
    /// Evaluates the definition in the document's current geometry: what it gives, to be stored
    /// in the object without evaluating again, or the message why it gives nothing.
    Result<GeometrySetter> (*evaluate)(const Document& document, const Json& definition);
    /// A new object of this family.
    std::unique_ptr<DefinitionObject> (*makeObject)(std::string name, Json definition);
    /// A function that puts the object's computed geometry and error text back as they are now.
    GeometrySetter (*keepGeometry)(const DefinitionObject& object);
    /// "No reference plane named '<text>'." and the like.
    std::string (*notFoundMessage)(std::string_view text);
    /// The word generated names start with ("Plane", "Section").
    std::string_view baseWord;
};

/// Adds an object made from a definition (add mode) or lays a definition over an existing one's
/// (edit mode). The first execute writes the canonical references (and in add mode the generated
/// name) back into the record. Undo takes an added object out and keeps it, or puts the previous
/// definition and computed geometry back; redo adds the very same object again, or repeats the edit.
class DefinitionCommand final : public Command {
public:
    /// `name`: add mode the requested name (may be empty: the first execute picks
    /// "<baseWord><n>"), edit mode the object as the client named it. `definition` holds only the
    /// keys the record gave (and the defaults of add mode). `family` lives as long as the program.
    DefinitionCommand(CommandRecord record, std::string name, Json definition, bool editing,
                      const DefinitionFamily& family);
    ~DefinitionCommand() override;

    /// The record as given, with canonical references and the generated name once executed.
    CommandRecord record() const override { return record_; }
    /// Add: "Created <name>.", an empty message on redo. Edit: "Changed <name>.". Every failure
    /// leaves the document as it was.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    using GeometrySetter = DefinitionFamily::GeometrySetter;

    CommandResult add(Document& document);
    CommandResult edit(Document& document);

    const DefinitionFamily& family_;
    CommandRecord record_;
    std::string name_;
    Json definition_;
    bool editing_;
    std::optional<Json> oldDefinition_;
    EntityPins oldPins_;
    GeometrySetter restoreGeometry_;
    std::unique_ptr<DocumentObject> keptObject_;
};

/// Rewrites the definition's "references" items to canonical form (object parts as exact names)
/// and sets the record's "references" argument to them joined by "; ". Nothing without references.
void normalizeDefinitionReferences(const Document& document, Json& definition, CommandRecord& record);

/// The first reference that would make an object named `name` depend on itself: one that points
/// into that object, or into an object that depends on it through any chain of dependencies.
std::optional<std::string> referenceLeadingBack(const Document& document,
                                                const std::vector<std::string>& references,
                                                std::string_view name);

// Argument readers of the plane and section commands. Each runs only when the record holds the
// argument, writes the definition key, and words its complaint with the command's name first.

/// "references": the text cut at ";" outside parentheses into an array of strings (a value that is
/// not a text counts as empty); more than kMaxDefinitionReferences items are refused.
Result<void> applyReferencesArgument(const CommandRecord& record, Json& definition);
/// A plain number (degrees, fractions) as a JSON floating-point number; with `keepExpression` a
/// text naming parameters is stored under "expressions", else the entry is removed.
Result<void> applyNumberArgument(const CommandRecord& record, std::string_view key, Json& definition,
                                 bool keepExpression);
/// A length in millimetres; expressions as for applyNumberArgument.
Result<void> applyLengthArgument(const CommandRecord& record, std::string_view key, Json& definition,
                                 bool keepExpression);
/// "flip": true or false only.
Result<void> applyFlipArgument(const CommandRecord& record, Json& definition);

/// Reads a family's own arguments from a record over `definition` (applyPlaneArguments and the
/// like); messages begin with the record's command name.
using DefinitionArgumentReader = Result<Json> (*)(const CommandRecord& record, Json definition);

/// The factory of a family's add tool: `names` and "name" are its arguments, "references" is
/// required (else `missingReferences`), the family's arguments are read over `start`, and the
/// name must be free.
Result<std::unique_ptr<Command>> makeAddDefinitionCommand(const CommandRecord& record,
                                                          std::initializer_list<std::string_view> names,
                                                          std::string_view missingReferences, Json start,
                                                          DefinitionArgumentReader read,
                                                          const DefinitionFamily& family);

/// The factory of a family's edit tool: `objectKey` (required, the object to change) and `names`
/// are its arguments.
Result<std::unique_ptr<Command>> makeEditDefinitionCommand(const CommandRecord& record,
                                                           std::string_view objectKey,
                                                           std::initializer_list<std::string_view> names,
                                                           DefinitionArgumentReader read,
                                                           const DefinitionFamily& family);

}  // namespace cad
