// create_box: a new body whose base shape is a solid box, made without a sketch.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

/// Creates one box body. The sizes are fixed numbers: the body has no features. Undo takes the
/// body out and keeps it; redo puts the very same body back.
class CreateBoxCommand : public Command {
public:
    /// Sizes along X, Y and Z and the corner with the smallest coordinates, in millimetres;
    /// `name` may be empty: the first execute then picks "Box<n>" and keeps it.
    CreateBoxCommand(double width, double depth, double height, double x, double y, double z,
                     std::string name);
    ~CreateBoxCommand() override;

    /// create_box with the three sizes, the corner only when it is not the origin, and the name.
    CommandRecord record() const override;
    /// "Created <name>.", or the name clash or the box builder's message, changing nothing.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    double width_;
    double depth_;
    double height_;
    double x_;
    double y_;
    double z_;
    std::string name_;
    ObjectId bodyId_ = 0;
    std::unique_ptr<DocumentObject> keptBody_;
};

/// The factory of create_box: required lengths `width`, `depth`, `height`, optional lengths
/// `x`, `y`, `z` (default 0) and an optional non-empty `name`. Messages begin with "create_box: ".
Result<std::unique_ptr<Command>> makeCreateBoxCommand(const CommandRecord& record);

}  // namespace cad
