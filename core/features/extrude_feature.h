// The extrude feature: a profile (sketches, regions of sketches, flat faces) pushed along its
// normal one way, both ways or symmetrically, solid or as a thin wall, that starts a body or is
// joined to or cut from it; its parameter record and the operation type features share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/document/expression.h"
#include "core/document/feature_object.h"
#include "core/document/named_shape.h"
#include "core/document/result.h"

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

/// An extrusion in a body's history (kind word "Extrude").
class ExtrudeFeature : public FeatureObject {
public:
    ExtrudeFeature(std::string name, ExtrudeParams params);

    std::string_view typeName() const override { return "Extrude"; }
    /// The distinct objects the profile references point into (datums name none).
    std::vector<std::string> inputs() const override;
    /// The extrusion as a new body, or joined to or cut from the body so far.
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override;

    const ExtrudeParams& params() const { return params_; }
    /// Only stores: neither rebuilds, nor clears the error, nor notifies.
    void setParams(ExtrudeParams params) { params_ = std::move(params); }

    /// Hands the next build a tool made beforehand from these parameters under this feature's
    /// name, on the document as it is now, with `memory` as its profile naming memory after that
    /// run (built from an empty one). The next build takes it instead of making the tool again
    /// when it builds on the very body state `basis` (same shape, location and orientation; null
    /// for a new body) and its own profile memory has not named yet; any build drops it.
    void prepareTool(geometry::NamedShape tool, TopoDS_Shape basis, geometry::NameMemory memory) const;
    /// Drops what prepareTool or prepareResult handed over and no build took.
    void dropPrepared() const
    {
        prepared_.reset();
        preparedResult_.reset();
    }
    /// Hands the next build the body state this feature made before from the body state `basis`,
    /// for a redo: the next build on that very state (same shape, location and orientation)
    /// answers it as it is, without building; any build drops it.
    void prepareResult(geometry::NamedShape result, TopoDS_Shape basis) const;

private:
    struct PreparedTool {
        geometry::NamedShape tool;
        TopoDS_Shape basis;
        geometry::NameMemory memory;
    };
    /// The extruded tool: the prepared one when it fits `before`, else built now.
    Result<geometry::NamedShape> toolFor(const Document& document, const geometry::NamedShape& before) const;

    ExtrudeParams params_;
    mutable std::optional<PreparedTool> prepared_;
    /// The result and the state it was built on, handed by prepareResult.
    mutable std::optional<std::pair<geometry::NamedShape, TopoDS_Shape>> preparedResult_;
};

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
