// The solve entry: pins, the drag, the Levenberg-Marquardt run, the checked write-back and the
// retries from a nudged start when an entity folds onto itself.
#include "core/sketch/solve.h"

#include <cmath>
#include <optional>
#include <variant>

#include <Eigen/Core>

#include "core/base/text_utils.h"
#include "core/sketch/levenberg_marquardt.h"
#include "core/sketch/overloaded.h"
#include "core/sketch/solver_system.h"

namespace cad::sketch {

namespace {

/// The turns (degrees) of the retries from a nudged start, tried in order.
constexpr double kNudgeTurns[] = {90.0, 30.0};

void pinEntity(const SolverSystem& system, std::size_t e, PinSet& pins)
{
    for (std::int32_t p = system.offsets[e]; p < system.offsets[e + 1]; ++p) {
        pins.pinned.push_back(p);
    }
}

/// One solve from the entities' current values. When the solution would make entities invalid,
/// their indices are added to `invalid` and the first one's message is returned.
Result<void> solveFrom(std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                       const SolveOptions& options, std::vector<std::size_t>& invalid)
{
    SolverSystem system(entities);
    if (Result<void> built = system.addConstraints(constraints); !built.ok()) {
        return built;
    }
    PinSet pins;
    for (std::size_t e = 0; e < entities.size(); ++e) {
        if (!entities[e].source.empty()) {
            pinEntity(system, e, pins);
        }
    }
    for (const std::string& name : options.hold) {
        for (std::size_t e = 0; e < entities.size(); ++e) {
            if (entities[e].name == name) {
                pinEntity(system, e, pins);
            }
        }
    }
    if (options.drag) {
        const Result<ResolvedRef> point = resolveRef(options.drag->point, entities);
        if (!point.ok() || point->kind != RefKind::Point) {
            return Error{"Only points can be dragged."};
        }
        pins.dragging = true;
        pins.drag = *point;
        pins.targetX = options.drag->x;
        pins.targetY = options.drag->y;
    }
    if (system.rows.empty() && !pins.dragging) {
        return {};
    }
    if (pins.dragging && pins.drag.entity >= 0) {
        const Entity& dragged = entities[static_cast<std::size_t>(pins.drag.entity)];
        if (!dragged.source.empty()) {
            return Error{text::toValidUtf8(dragged.name) +
                         " is projected: it follows what it was projected from."};
        }
    }

    Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXd>(system.start.data(), system.size());
    LmOptions lmOptions;
    lmOptions.reuseBuffers = options.reuseBuffers;
    switch (runLevenbergMarquardt(system, pins, x, lmOptions)) {
        case LmStatus::Converged:
            break;
        case LmStatus::TooLarge:
            return Error{kSketchTooLargeMessage};
        case LmStatus::NotConverged:
            return Error{pins.dragging ? "The constraints don't allow that position."
                                       : "The constraints conflict: they can't all hold at once."};
    }

    // Held and projected entities stay exactly where they were: their pins hold them only to within
    // the tolerance.
    for (const std::int32_t p : pins.pinned) {
        x[p] = system.start[static_cast<std::size_t>(p)];
    }
    // Entities whose parameters did not move keep their geometry exactly (no round trip through
    // radians); every entity that moved must still be valid.
    // This thread's list of new geometries keeps its capacity from solve to solve.
    thread_local std::vector<std::pair<std::size_t, Geometry>> moved;
    moved.clear();
    std::optional<Error> firstInvalid;
    for (std::size_t e = 0; e < entities.size(); ++e) {
        const std::size_t first = static_cast<std::size_t>(system.offsets[e]);
        const std::size_t last = static_cast<std::size_t>(system.offsets[e + 1]);
        bool changed = false;
        for (std::size_t p = first; p < last && !changed; ++p) {
            const double now = x[static_cast<Eigen::Index>(p)];
            changed = now != system.start[p] && !(std::isnan(now) && std::isnan(system.start[p]));
        }
        if (!changed) {
            continue;
        }
        Geometry geometry =
            applyParameters(std::span<const double>(x.data() + first, last - first), entities[e]);
        if (Result<void> valid = checkEntity(geometry); !valid.ok()) {
            if (!firstInvalid) {
                firstInvalid = Error{"The constraints would make " + text::toValidUtf8(entities[e].name) +
                                     " invalid: " + valid.error()};
            }
            invalid.push_back(e);
            continue;
        }
        moved.emplace_back(e, std::move(geometry));
    }
    if (firstInvalid) {
        return *firstInvalid;
    }
    for (auto& [e, geometry] : moved) {
        entities[e].geometry = std::move(geometry);
    }
    moved.clear();
    return {};
}

/// The point turned by `degrees` about `centre`.
gp_Pnt2d turned(const gp_Pnt2d& p, const gp_Pnt2d& centre, double degrees)
{
    return p.Rotated(centre, toRadians(degrees));
}

/// Turns the geometry about its own centre; false for kinds that have no direction to turn
/// (circles, rectangles, points, texts).
bool turnAboutCentre(Geometry& geometry, double degrees)
{
    return std::visit(Overloaded{
                          [&](Line& g) {
                              const gp_Pnt2d mid((g.start.XY() + g.end.XY()) / 2.0);
                              g.start = turned(g.start, mid, degrees);
                              g.end = turned(g.end, mid, degrees);
                              return true;
                          },
                          [&](Slot& g) {
                              const gp_Pnt2d mid((g.start.XY() + g.end.XY()) / 2.0);
                              g.start = turned(g.start, mid, degrees);
                              g.end = turned(g.end, mid, degrees);
                              return true;
                          },
                          [&](Spline& g) {
                              if (g.points.empty()) {
                                  return false;
                              }
                              gp_XY sum(0.0, 0.0);
                              for (const gp_Pnt2d& p : g.points) {
                                  sum += p.XY();
                              }
                              const gp_Pnt2d centre(sum / static_cast<double>(g.points.size()));
                              for (gp_Pnt2d& p : g.points) {
                                  p = turned(p, centre, degrees);
                              }
                              return true;
                          },
                          [&](Arc& g) {
                              g.startAngle += degrees;
                              return true;
                          },
                          [&](Polygon& g) {
                              g.rotation += degrees;
                              return true;
                          },
                          [](auto&) { return false; },
                      },
                      geometry);
}

}  // namespace

Result<void> solve(std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                   const SolveOptions& options)
{
    std::vector<std::size_t> invalid;
    const Result<void> first = solveFrom(entities, constraints, options, invalid);
    // Only entities the solve folded count: one that was invalid before it is not turned.
    std::vector<std::size_t> collapsed;
    for (const std::size_t e : invalid) {
        if (checkEntity(entities[e].geometry).ok()) {
            collapsed.push_back(e);
        }
    }
    if (first.ok() || collapsed.empty() || options.drag) {
        return first;
    }
    // The least-norm steps can fold an entity onto itself from a start that is symmetric to the
    // constraints: a vertical line made horizontal moves both ends to their mean height and becomes
    // a point. Such a sketch is still solvable, so the solve is tried again with the entities that
    // collapsed turned off that start; only when every retry fails too does the failure stand.
    for (const double turn : kNudgeTurns) {
        std::vector<Entity> nudged = entities;
        bool turnedAny = false;
        for (const std::size_t e : collapsed) {
            turnedAny = turnAboutCentre(nudged[e].geometry, turn) || turnedAny;
        }
        if (!turnedAny) {
            break;
        }
        std::vector<std::size_t> stillInvalid;
        if (solveFrom(nudged, constraints, options, stillInvalid).ok()) {
            entities = std::move(nudged);
            return {};
        }
    }
    return first;
}

}  // namespace cad::sketch
