// rename_object: sets an object's label (its display name). Its name, which references use,
// never changes, so nothing is recomputed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/commands/command.h"

namespace cad {

class Document;
class DocumentObject;

/// The class within which labels are kept apart: 1 sketches, 2 bodies, 3 features, 0 the rest.
std::int32_t nameClassOf(const DocumentObject& object);

/// Gives the object a label, numbered ("Bracket 2") when another object of its name class
/// already has that name or label in any letter case; the object's own name (in any case) or
/// an empty name clears the label.
class RenameObjectCommand : public Command {
public:
    /// `name` is trimmed of white space.
    RenameObjectCommand(std::string objectText, std::string name);

    /// rename_object with "object" (the found object's name once executed) and "name".
    CommandRecord record() const override;
    /// "Renamed <name> to <label>." (with " ('<asked>' was taken)" when numbered) or "<name> shows
    /// its ID again."; refuses lookup failures and "Names can't contain '/' or line breaks.".
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

    /// Whether an object other than the one being renamed, of its name class, has `label` as its
    /// name or label, ignoring the case of ASCII letters.
    bool isLabelTaken(const Document& document, const DocumentObject& object, std::string_view label) const;

private:
    std::string objectText_;
    std::string newName_;
    std::string resolvedName_;
    std::string oldLabel_;
};

/// The factory of rename_object: a non-empty text `object` and a text `name` (may be empty).
Result<std::unique_ptr<Command>> makeRenameObjectCommand(const CommandRecord& record);

}  // namespace cad
