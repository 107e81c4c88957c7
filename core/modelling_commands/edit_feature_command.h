// edit_feature: changes the values of an extrude, fillet, chamfer or shell feature and rebuilds
// the body that holds it.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/expression.h"
#include "core/features/extrude_feature.h"
#include "core/modelling_commands/feature_specs.h"

namespace cad {

class GeometryObject;
class ParamFeature;

/// The values an edit_feature record gives; each is empty when its argument was absent.
struct FeatureEdit {
    std::optional<double> distance;  ///< an extrude's or a chamfer's distance (mm)
    std::optional<FeatureOperation> operation;
    std::optional<double> radius;     ///< a fillet's radius (mm)
    std::optional<double> thickness;  ///< a shell's thickness or an extrude's thin wall (mm)
    std::optional<bool> outward;      ///< a shell's direction: true for "outside"
    std::optional<std::string> thinSide;
    std::optional<std::string> extent;
    std::optional<double> distance2;  ///< never negative (mm)
    std::optional<Expression> distance2Expression;
    std::optional<bool> tangentChain;
    std::optional<Expression> distanceExpression;
    std::optional<Expression> radiusExpression;
    std::optional<Expression> thicknessExpression;
};

/// Changes only the values given, checked against the feature's kind. When the body can't be
/// rebuilt with them the feature keeps its values and the command fails with the rebuild's
/// message; undo puts back the values the feature had before, expressions included.
class EditFeatureCommand : public Command {
public:
    EditFeatureCommand(std::string feature, FeatureEdit edit);
    ~EditFeatureCommand() override;

    /// edit_feature with feature and each value given (an expression's text for a length that
    /// had one).
    CommandRecord record() const override;
    /// "Edited <feature>."; every failure leaves the document as it was.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    /// Finds the feature's body, applies the parameters its row's rule makes of the values and
    /// rebuilds the body; puts everything back when the rebuild fails.
    CommandResult editParams(Document& document, ParamFeature& feature, FeatureEditRule rule);

    /// The feature as the caller typed it, for messages.
    std::string feature_;
    FeatureEdit edit_;
    /// The exact name of the feature the last successful execute changed.
    std::string featureName_;
    /// The parameters that feature had before.
    std::optional<Json> previousParams_;
};

/// edit_feature's rule for shells: a thickness above zero or a direction, nothing else.
Result<Json> editShellParams(const FeatureEdit& edit, const Json& current);

/// edit_feature's rule for chamfers: a distance above zero or a tangent-chain choice.
Result<Json> editChamferParams(const FeatureEdit& edit, const Json& current);

/// edit_feature's rule for fillets: a radius above zero or a tangent-chain choice.
Result<Json> editFilletParams(const FeatureEdit& edit, const Json& current);

/// edit_feature's rule for extrudes: distances, an operation (join and cut swap), a thin wall's
/// thickness and side and an extent, not a radius or direction.
Result<Json> editExtrudeParams(const FeatureEdit& edit, const Json& current);

/// The factory of edit_feature: feature required and at least one of distance, operation,
/// radius, thickness, direction, thin_side, extent, distance2 and tangent_chain. Messages begin
/// with "edit_feature: ".
Result<std::unique_ptr<Command>> makeEditFeatureCommand(const CommandRecord& record);

}  // namespace cad
