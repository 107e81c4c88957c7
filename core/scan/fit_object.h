// Primitives fitted to scans as document objects: the fitted plane, cylinder, cone or sphere in
// model coordinates, and the plane, axis and point it offers as reference geometry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>

#include "core/document/definition_object.h"
#include "core/scan/fit.h"

namespace cad::scan {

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
    /// Places the definition's fit with its scan's current placement (never refits); "Its scan
    /// is gone." when the scan is missing, the placed fit keeping its last values. True when the
    /// error, kind, origin, axis, radius or angle changed.
    bool update(const Document& document) override;
    /// The kind and size with the RMS, from the definition ("Cylinder Ø 25.400 mm, 0.031 mm RMS").
    std::string summary() const;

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
