// Primitives fitted to scans as document objects: the fitted plane, cylinder, cone or sphere in
// model coordinates, and the plane, axis and point it offers as reference geometry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>

#include "core/document/definition_object.h"

namespace cad::scan {

/// The kinds of fitted primitive.
enum class FitKind : std::int32_t { Plane = 0, Cylinder = 1, Cone = 2, Sphere = 3, Freeform = 4 };

/// A fitted primitive (millimetres, radians). The default is a plane through the origin with
/// normal +Z.
struct Fit {
    std::int32_t kind = static_cast<std::int32_t>(FitKind::Plane);
    /// Plane: centre of the points; cylinder: a point on the axis; cone: apex; sphere: centre.
    std::array<double, 3> origin{0.0, 0.0, 0.0};
    /// Unit normal of a plane, or axis direction of a cylinder or cone.
    std::array<double, 3> axis{0.0, 0.0, 1.0};
    double radius = 0.0;
    /// Half opening angle of a cone.
    double angle = 0.0;
    double rms = 0.0;
    double maxError = 0.0;
    std::array<double, 2> extent{0.0, 0.0};
    std::array<double, 3> frame{0.0, 0.0, 0.0};
    std::array<double, 2> half{0.0, 0.0};
};

/// The fit's frame: located at its origin, main direction its axis, X direction world X (world
/// Y when the axis's x component exceeds 0.9 in magnitude) made perpendicular. A zero axis reads
/// as +Z.
gp_Ax2 fitFrame(const Fit& fit);

}  // namespace cad::scan

namespace cad {

/// A primitive fitted to part of a scan (kind word "Extract"), defined by its JSON definition.
class FitObject : public DefinitionObject {
public:
    /// A fit with its definition, the default fit and no error until it is updated.
    FitObject(std::string name, Json definition) : DefinitionObject(std::move(name), std::move(definition)) {}

    std::string_view typeName() const override { return "Extract"; }
    /// The scan the fit belongs to (the definition's "scan"; empty when absent).
    std::vector<std::string> dependencies() const override;

    /// The fitted plane's frame; nothing for another kind or while the fit has an error.
    std::optional<gp_Ax2> frame() const;
    /// The fitted primitive's origin (a sphere's centre); nothing while the fit has an error.
    std::optional<gp_Pnt> origin() const;
    /// The axis of a fitted cylinder or cone; nothing for another kind or while in error.
    std::optional<gp_Ax1> axis() const;

    /// The fit placed in model coordinates.
    scan::Fit fit;
    /// Why the last update failed; empty after a success.
    std::string error;
};

}  // namespace cad
