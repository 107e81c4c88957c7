// The shell feature: a body hollowed into walls of one thickness, open where chosen faces were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/expression.h"
#include "core/document/feature_object.h"
#include "core/document/named_shape.h"
#include "core/document/result.h"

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

/// A hollowed body (kind word "Shell").
class ShellFeature : public FeatureObject {
public:
    ShellFeature(std::string name, ShellParams params);

    std::string_view typeName() const override { return "Shell"; }
    /// None: the feature reads only the body it belongs to.
    std::vector<std::string> inputs() const override { return {}; }
    /// The body so far hollowed; faces "<name>.inner(<face>)" or ".outer(", and "<name>.rim(<face>)".
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;

    const ShellParams& params() const { return params_; }
    /// Only stores: neither rebuilds, nor clears the error, nor notifies.
    void setParams(ShellParams params) { params_ = std::move(params); }

private:
    ShellParams params_;
};

}  // namespace cad
