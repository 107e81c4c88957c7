// The solve entry: pins, the drag, the Levenberg-Marquardt run and the checked write-back.
#include "core/sketch/solve.h"

#include <cmath>

#include <Eigen/Core>

#include "core/document/text_utils.h"
#include "core/sketch/levenberg_marquardt.h"
#include "core/sketch/solver_system.h"

namespace cad::sketch {

namespace {

void pinEntity(const SolverSystem& system, std::size_t e, PinSet& pins)
{
    for (std::int32_t p = system.offsets[e]; p < system.offsets[e + 1]; ++p) {
        pins.pinned.push_back(p);
    }
}

}  // namespace

Result<void> solve(std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                   const SolveOptions& options)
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
            return Error{text::toValidUtf8(dragged.name) + " is projected: it follows what it was projected from."};
        }
    }

    Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXd>(system.start.data(), system.size());
    LmOptions lmOptions;
    lmOptions.reuseBuffers = options.reuseBuffers;
    switch (runLevenbergMarquardt(system, pins, x, lmOptions)) {
        case LmStatus::Converged: break;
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
    std::vector<std::pair<std::size_t, Geometry>> moved;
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
        Geometry geometry = applyParameters(std::span<const double>(x.data() + first, last - first), entities[e]);
        if (Result<void> valid = checkEntity(geometry); !valid.ok()) {
            return Error{"The constraints would make " + text::toValidUtf8(entities[e].name) + " invalid: " +
                         valid.error()};
        }
        moved.emplace_back(e, std::move(geometry));
    }
    for (auto& [e, geometry] : moved) {
        entities[e].geometry = std::move(geometry);
    }
    return {};
}

}  // namespace cad::sketch
