// The unknowns of a sketch (every entity's parameters in one flat vector), the compiled constraint
// rows over them, and the residual equations the solver drives to zero.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// Number of solver parameters of the geometry: line 4, circle 3, rectangle 4, point 2, arc 5,
/// polygon 4, spline 2 per point, slot 5, text 2.
int parameterCount(const Geometry& geometry);

/// Appends the geometry's parameter block (millimetres; angles converted to radians).
void appendParameters(const Geometry& geometry, std::vector<double>& out);

/// A geometry of the old one's kind with values from the block (radians back to degrees); polygon
/// sides, spline closedness and point count, and text settings come from the old geometry.
Geometry geometryFromParameters(std::span<const double> block, const Geometry& old);
/// The same for an entity's geometry.
Geometry applyParameters(std::span<const double> block, const Entity& entity);

struct SolverSystem;

/// A constraint compiled against an entity list: its references resolved once, so evaluating it
/// reads only indices and the parameter vector.
struct ConstraintRow {
    const Constraint* constraint = nullptr;  ///< not owned; the list must outlive the row
    std::vector<ResolvedRef> refs;
    /// The constraint's data completed where a stored constraint lacks it: a missing sign reads +1
    /// and a fixed point without its position holds the point where it was.
    std::vector<double> data;

    /// Appends this row's residuals at `x`.
    void residuals(const SolverSystem& system, std::span<const double> x, std::vector<double>& out) const;
};

/// The unknowns of an entity list and the constraint rows over them.
struct SolverSystem {
    /// Offsets, start values and scale of the list; no rows. The list must outlive the system.
    explicit SolverSystem(const std::vector<Entity>& entities);

    /// Compiles the constraints into rows (see buildRows).
    Result<void> addConstraints(const std::vector<Constraint>& constraints);

    /// Number of parameters.
    int size() const { return static_cast<int>(start.size()); }
    /// The parameter count of entity e.
    int blockSize(std::int32_t e) const { return offsets[e + 1] - offsets[e]; }

    const std::vector<Entity>* entities;
    std::vector<std::int32_t> offsets;  ///< first parameter of each entity, plus the total at the end
    std::vector<double> start;          ///< the parameter values at construction
    double scale = 1.0;                 ///< diagonal of the key points' box with the origin, at least 1 (mm)
    std::vector<ConstraintRow> rows;
};

/// Resolves every reference of every constraint, in list order, and appends one row each; the first
/// reference that does not resolve fails with "<id>: <error>". The list must outlive the rows.
Result<void> buildRows(SolverSystem& system, const std::vector<Constraint>& constraints);

/// What holds parameters still besides the constraints, and an optional dragged point.
struct PinSet {
    std::vector<std::int32_t> pinned;  ///< parameter indices held at their start values
    ResolvedRef drag;                  ///< a Point reference
    double targetX = 0.0;              ///< millimetres
    double targetY = 0.0;
    bool dragging = false;
};
/// The name other code uses for the same record.
using FixSpec = PinSet;

/// A Point reference's position at `x`.
gp_Pnt2d evalPoint(const SolverSystem& system, const ResolvedRef& ref, std::span<const double> x);
/// A Line reference's start and end at `x`.
std::pair<gp_Pnt2d, gp_Pnt2d> evalLine(const SolverSystem& system, const ResolvedRef& ref,
                                       std::span<const double> x);

/// Clears `out` and fills it with every row's residuals, then one per pinned index, then the drag
/// pair. Allocates nothing once `out` has the capacity.
void residuals(const SolverSystem& system, const PinSet& pins, std::span<const double> x,
               std::vector<double>& out);

/// The position of a part of one geometry from its parameter block (see evalPoint).
gp_Pnt2d blockPoint(const Geometry& geometry, const double* block, std::int32_t part);
/// The ends of a side or edge of one geometry from its parameter block (see evalLine).
std::pair<gp_Pnt2d, gp_Pnt2d> blockLine(const Geometry& geometry, const double* block, std::int32_t part);

}  // namespace cad::sketch
