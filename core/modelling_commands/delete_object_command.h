// delete_object: deletes one object with what cannot live without it and, when asked, with
// everything that uses it; undo puts every object back in its place with its name and id.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

/// Deletes the object the text designates and what goes with it (see collectDeletion); without
/// `withDependents` it refuses while anything else uses them. Bodies that lose features stay and
/// are rebuilt. Redo finds the set again in the document as it then is.
class DeleteObjectCommand : public Command {
public:
    DeleteObjectCommand(std::string object, bool withDependents);
    ~DeleteObjectCommand() override;

    /// delete_object with "object", and "with_dependents" only when true.
    CommandRecord record() const override;
    /// "Deleted <object>." (" and what used it" with dependents when two or more objects went),
    /// then " Now failing: <messages>" for bodies that no longer build; refusals change nothing.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    std::string object_;
    bool withDependents_ = false;
    /// Taken out of the document in this order, each with its position at that moment.
    std::vector<std::pair<std::unique_ptr<DocumentObject>, std::ptrdiff_t>> removed_;
    /// Bodies that stayed but lost features, with their feature lists before.
    std::vector<std::pair<std::string, std::vector<std::string>>> savedFeatures_;
    /// The rollback marker before the deletion, which may have moved it.
    std::string rollback_;
};

/// The factory of delete_object: a non-empty text `object` and an optional boolean
/// `with_dependents` (default false). Messages begin with "delete_object: ".
Result<std::unique_ptr<Command>> makeDeleteObjectCommand(const CommandRecord& record);

}  // namespace cad
