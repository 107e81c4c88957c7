// import_model: a STEP or STL model brought in as new bodies, where the file puts them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

/// Adds one body per solid (or shell, or bare shape) of a STEP file, labelled with its part name
/// and coloured as the file colours it, or one body sewn from an STL file's triangles, labelled
/// with the file's stem. Undo takes the bodies out and keeps them; redo puts the very same bodies
/// back without reading the file again.
class ImportModelCommand : public Command {
public:
    explicit ImportModelCommand(CommandRecord record);
    ~ImportModelCommand() override;

    /// The record it was made from.
    CommandRecord record() const override;
    /// First run: "Imported <n> body." / "Imported <n> bodies.", followed by " <names> isn't valid:
    /// ..." when the kernel's check finds faults in some of them; or the reader's message with the
    /// document untouched. Redo: the bodies undo kept, with an empty message.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    CommandRecord record_;
    /// Object names of the bodies it added, in the order of adding.
    std::vector<std::string> added_;
    /// The bodies undo took out, in the order they were added.
    std::vector<std::unique_ptr<DocumentObject>> removed_;
    bool executed_ = false;
};

/// The factory of import_model: `path` (a .step, .stp or .stl file) and optional `unit` (mm, cm,
/// m, in or ft, or a spelled-out form; STL only). Messages begin with "import_model: ".
Result<std::unique_ptr<Command>> makeImportModelCommand(const CommandRecord& record);

}  // namespace cad
