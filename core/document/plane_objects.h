// Construction planes and section planes: definition-driven objects that keep the frame of their
// last successful evaluation when their references break, and the helpers their evaluation shares.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/result.h"
#include "core/document/definition_object.h"
#include "core/document/references.h"

namespace cad {

class Document;

/// The value of a successful plane evaluation.
struct PlaneGeometry {
    /// Origin, normal (main direction), X direction; Y = normal x X.
    gp_Ax3 frame;
    /// Display size (half-width as drawn), millimetres.
    double size = 25.0;
};

/// A construction plane (kind word "Plane"), computed from its definition: "kind", "references",
/// "distance" (mm), "angle" (degrees), "position" (0..1), "flip" and "size" (mm).
class PlaneObject : public DefinitionObject {
public:
    PlaneObject(std::string name, Json params) : DefinitionObject(std::move(name), std::move(params)) {}
    std::string_view typeName() const override { return "Plane"; }
    /// The objects the definition's references point into.
    std::vector<std::string> dependencies() const override;
    /// Evaluates the definition again; true when the frame, size or error text changed beyond
    /// 1e-9 mm (points, size) or 1e-12 rad (directions). A failure keeps frame and size.
    bool update(const Document& document) override;

    /// The frame and size a definition gives in the document's current geometry, or the message
    /// why it gives none. Reads the document only; never throws.
    static Result<PlaneGeometry> evaluate(const Document& document, const Json& definition);
    /// offset, angle, midplane, three_points, through, tangent, normal.
    static const std::array<std::string_view, 7>& kinds();

    /// The frame of the last successful evaluation; the XY plane at the origin until then.
    gp_Ax3 frame;
    /// Display size of the last successful evaluation, millimetres.
    double size = 25.0;
    /// Message of the last failed evaluation; empty after a success.
    std::string error;
};

/// A section plane (kind word "Section"): cuts the view along a plane computed from its
/// definition: "references" (the first is the plane or flat face), "distance" (mm), "tilt" and
/// "turn" (degrees) and "flip". The frame's normal points to the side cut away.
class SectionObject : public DefinitionObject {
public:
    SectionObject(std::string name, Json params) : DefinitionObject(std::move(name), std::move(params)) {}
    std::string_view typeName() const override { return "Section"; }
    /// The objects the definition's references point into.
    std::vector<std::string> dependencies() const override;
    /// Evaluates the definition again; true when the origin moved by more than 1e-9 mm, the normal
    /// turned by more than 1e-12 rad, or the error text changed. A failure keeps the frame.
    bool update(const Document& document) override;

    /// The frame of the first reference (a plane, or a flat face with its origin at the face's
    /// centre of mass), before shift, tilt, turn and flip.
    static Result<gp_Ax3> basePlane(const Document& document, const Json& definition);
    /// The origin and normal of basePlane.
    static Result<gp_Ax1> baseAxis(const Document& document, const Json& definition);
    /// The cutting frame: shifted along the base normal, tilted about the base X direction,
    /// turned about the untilted base Y direction; a flip reverses only the normal (the frame is
    /// then left-handed). Never throws.
    static Result<gp_Ax3> evaluate(const Document& document, const Json& definition);

    /// The cutting plane of the last successful evaluation; the XY plane at the origin until then.
    gp_Ax3 frame;
    /// Message of the last failed evaluation.
    std::string error;
};

/// The string items of the definition's "references" array in order; other items are skipped,
/// and a missing or non-array value gives none.
std::vector<std::string> definitionReferences(const Json& definition);

/// The number under `key` (integer or floating), else `fallback`; also when `value` is no object.
double numberOr(const Json& value, std::string_view key, double fallback);

/// The boolean under `key`, else `fallback` (a value of another type included).
bool booleanOr(const Json& value, std::string_view key, bool fallback);

/// A unit direction perpendicular to `n`: world X (world Y when |n.x| > 0.95) less its component
/// along n, normalised.
gp_Dir perpendicularDirection(const gp_Dir& n);

/// The frame at `origin` with that normal and the X direction perpendicularDirection(normal).
gp_Ax3 planeThrough(const gp_Pnt& origin, const gp_Dir& normal);

/// The axis of an Axis reference, or of a Face, Edge or SketchCurve reference that carries one.
std::optional<gp_Ax1> referenceLine(const ResolvedReference& reference);

/// The plane of a Plane, Face or Sketch reference that carries one.
std::optional<gp_Ax3> referencePlane(const ResolvedReference& reference);

/// Success when at least `count` references were resolved, else "A plane <phrase>.".
Result<void> requireReferences(const std::vector<ResolvedReference>& references, std::size_t count,
                               std::string_view phrase);

/// Whether every coordinate of the frame's origin and directions is a finite number.
bool isFiniteFrame(const gp_Ax3& frame);

}  // namespace cad
