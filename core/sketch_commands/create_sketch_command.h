// create_sketch: adds a new, empty sketch on an origin plane, on a plane given by origin, normal
// and x direction, or on a reference plane or flat face.
#pragma once

#include <memory>
#include <string>

#include <gp_Ax3.hxx>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

/// Creates one sketch object. Undo takes the object out and keeps it; redo puts the very same
/// object back.
class CreateSketchCommand : public Command {
public:
    /// `name` may be empty: the first execute then picks "Sketch<n>" and keeps it.
    CreateSketchCommand(const gp_Ax3& frame, std::string plane, std::string on, std::string support,
                        std::string name);
    ~CreateSketchCommand() override;

    /// create_sketch with `on`, else `plane`, else the frame as nine numbers; then `support` and
    /// `name` when set.
    CommandRecord record() const override;
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    gp_Ax3 frame_;
    std::string plane_;
    std::string on_;
    std::string support_;
    std::string name_;
    ObjectId objectId_ = 0;
    std::unique_ptr<DocumentObject> removed_;
};

/// The factory of create_sketch: reads `on`, else `plane`, else `origin_*`, `normal_*` and the
/// optional `x_dir_*`, then `support` and `name`. Messages begin with "create_sketch: ".
Result<std::unique_ptr<Command>> makeCreateSketchCommand(const CommandRecord& record);

}  // namespace cad
