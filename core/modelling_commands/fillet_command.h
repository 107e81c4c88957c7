// fillet, chamfer and shell: one command that adds a finishing feature (rounded or bevelled
// edges, or hollow walls) to the end of an existing body's history.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"
#include "core/document/expression.h"

namespace cad {

/// Adds one fillet, chamfer or shell feature to a body, before its rollback marker. The first
/// execute checks the size and the name, adds the feature and rebuilds the body, taking it all
/// back when the rebuild fails; undo takes the feature out and keeps it, and redo puts the very
/// same feature back without checking again.
class FilletCommand : public Command {
public:
    enum class Kind : std::int32_t { Fillet = 0, Chamfer = 1, Shell = 2 };

    /// `elements` are edge names (fillet, chamfer) or face names (shell); `size` the radius,
    /// distance or thickness (mm); `name` may be empty: the first execute picks a free one.
    FilletCommand(Kind kind, std::string body, std::vector<std::string> elements, double size,
                  std::optional<Expression> sizeExpression, bool tangentChain, bool outward,
                  std::string name);
    ~FilletCommand() override;

    /// The command's name with body, the list, the size (its expression's text when it has one),
    /// direction (shell) or tangent_chain false (only when off), and name once there is one.
    CommandRecord record() const override;
    /// "Rounded 1 edge of Box1 (Fillet1).", "Beveled ...", "Shelled Box1, open at 1 face
    /// (Shell1)."; an empty message on redo. Every failure leaves the document as it was.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    CommandResult executeFirst(Document& document);
    std::unique_ptr<DocumentObject> makeFeature() const;
    std::string successMessage() const;

    Kind kind_;
    /// The body as the caller typed it, for messages.
    std::string body_;
    std::vector<std::string> elements_;
    double size_;
    std::optional<Expression> sizeExpression_;
    bool tangentChain_;
    bool outward_;
    std::string name_;
    /// The body's exact name once the first execute found it.
    std::string bodyName_;
    std::vector<std::string> savedFeatures_;
    std::unique_ptr<DocumentObject> keptFeature_;
};

/// The factory of fillet, chamfer and shell: body, the list ("edges" or "faces") and the size
/// ("radius", "distance" or "thickness") required; name, and tangent_chain or direction,
/// optional. Messages begin with the command's name.
Result<std::unique_ptr<Command>> makeFilletCommand(const CommandRecord& record, FilletCommand::Kind kind);

}  // namespace cad
