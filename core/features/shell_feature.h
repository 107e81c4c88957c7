// The shell feature kind: a body hollowed into walls of one thickness, open where chosen faces
// were. Its settings as a record and as the feature's parameters, and its row of the kind registry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/document/expression.h"
#include "core/features/param_feature_kinds.h"

namespace cad {

/// The settings of a shell.
struct ShellParams {
    /// Face names of the body removed to open the shell, in the order given.
    std::vector<std::string> faces;
    /// Wall thickness (mm).
    double thickness = 0.0;
    /// False: the walls grow into the body; true: out of it.
    bool outward = false;
    /// The expression that drives `thickness`.
    std::optional<Expression> thicknessExpression;

    bool operator==(const ShellParams&) const = default;
};

/// A shell feature's parameters: "faces", "thickness", its expression under "expressions", and
/// "outward" only when set, in the order project files keep them.
Json shellParamsJson(const ShellParams& params);

/// The settings the parameters hold; an absent or mistyped value reads as ShellParams' default.
ShellParams shellParamsOf(const Json& params);

/// Appends the row of kind "Shell" (label "Shell"): its build hollows the body so far, the faces
/// named "<feature>.inner(<face>)" or ".outer(", and "<feature>.rim(<face>)".
void registerShellKind(std::vector<ParamFeatureKind>& kinds);

}  // namespace cad
