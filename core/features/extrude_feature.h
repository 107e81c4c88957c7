// The extrude feature kind: a profile (sketches, regions of sketches, flat faces) pushed along its
// normal one way, both ways or symmetrically, solid or as a thin wall, that starts a body or is
// joined to or cut from it. Its settings as a record and as the feature's parameters, its row of
// the kind registry, and the operation type features share.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/document/expression.h"
#include "core/document/named_shape.h"
#include "core/document/param_feature.h"
#include "core/features/param_feature_kinds.h"

namespace cad {

/// How a feature's shape meets its body. Values read from files may lie outside the three.
enum class FeatureOperation : std::int32_t {
    NewBody = 0,  ///< the shape becomes the body
    Join = 1,     ///< added to the body
    Cut = 2,      ///< removed from the body
};

/// "join", "cut", and "new_body" for any other value.
std::string operationName(FeatureOperation operation);
/// The operation of "new_body", "join" or "cut" (exact); nothing for any other text.
std::optional<FeatureOperation> parseOperation(std::string_view text);

/// The settings of an extrusion. Lengths in millimetres.
struct ExtrudeParams {
    /// The profile: references separated by ";": a sketch name (all its closed regions), a
    /// region ("Sketch1/Region(Arc1+Line1+Line2)") or a flat face ("Body1/Extrude1.end").
    std::string sketch;
    /// Along the profile's normal; negative extrudes against it.
    double distance = 0.0;
    FeatureOperation operation = FeatureOperation::NewBody;
    /// 0 for a solid extrusion; above 0 a thin wall of that thickness along the profile's curves.
    double thickness = 0.0;
    /// "inside", "outside" or "center"; any other text counts as inside.
    std::string thinSide = "inside";
    std::optional<Expression> distanceExpression;
    std::optional<Expression> thicknessExpression;
    /// "one_side", "two_sides" or "symmetric"; any other text counts as one side.
    std::string extent = "one_side";
    /// The distance the other way for "two_sides"; its sign is ignored.
    double distance2 = 0.0;
    std::optional<Expression> distance2Expression;

    bool operator==(const ExtrudeParams&) const = default;
};

/// An extrude feature's parameters: every setting under its own key ("sketch", "distance",
/// "operation" as its word, "thickness", "thin_side", "extent", "distance2"), the expressions
/// under "expressions".
Json extrudeParamsJson(const ExtrudeParams& params);

/// The settings the parameters hold; an absent or mistyped value reads as ExtrudeParams' default,
/// an operation word other than the three as a new body, and a negative thickness as 0.
ExtrudeParams extrudeParamsOf(const Json& params);

/// A new feature of kind "Extrude" with these settings.
std::unique_ptr<ParamFeature> makeExtrudeFeature(std::string name, const ExtrudeParams& params);

/// Appends the row of kind "Extrude" (label "Extrude"): its build makes the extruded tool, which
/// the operation combines with the body; it names what its profile references point into (datums
/// name none).
void registerExtrudeKind(std::vector<ParamFeatureKind>& kinds);

/// The extruded tool solid of the parameters, its faces named after `featureName`
/// ("<featureName>.start", ".end", ".side.<curve>") and, given the feature's memory, after the
/// names its earlier builds gave; or the reason it cannot be made.
Result<geometry::NamedShape> buildExtrusion(const Document& document, const ExtrudeParams& params,
                                            const std::string& featureName,
                                            geometry::NameMemory* memory = nullptr);

/// Where a profile sits: the area centroid of its first region (mm) and the direction it is
/// extruded in.
struct ProfileFrame {
    gp_Pnt centre;
    gp_Dir normal;
};

/// The frame of a profile text; nothing when it resolves to no region or its first face is not flat.
std::optional<ProfileFrame> profileFrame(const Document& document, std::string_view profile);

}  // namespace cad
