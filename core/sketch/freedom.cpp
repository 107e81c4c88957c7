// The freedom analysis: rank and null space of all residuals (projected entities pinned), which
// entities cannot move, and which edges of rectangles, polygons and slots stay put.
#include "core/sketch/freedom.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include <BRepAdaptor_Curve.hxx>
#include <Eigen/Eigenvalues>
#include <gp_Ax3.hxx>

#include "core/sketch/entity_edges.h"
#include "core/sketch/rank.h"
#include "core/sketch/solver_system.h"

namespace cad::sketch {

namespace {

std::array<gp_Pnt2d, 5> segmentSamples(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    std::array<gp_Pnt2d, 5> out;
    for (int i = 0; i < 5; ++i) {
        out[static_cast<std::size_t>(i)] = gp_Pnt2d(a.XY() + (b.XY() - a.XY()) * (i / 4.0));
    }
    return out;
}

/// Samples of the counter-clockwise arc from `first` to `last` (degrees).
std::array<gp_Pnt2d, 5> arcSamples(const gp_Pnt2d& center, double radius, double first, double last)
{
    std::array<gp_Pnt2d, 5> out;
    const double t0 = toRadians(first);
    const double t1 = toRadians(last);
    for (int i = 0; i < 5; ++i) {
        const double t = t0 + i * (t1 - t0) / 4.0;
        out[static_cast<std::size_t>(i)] =
            gp_Pnt2d(center.X() + radius * std::cos(t), center.Y() + radius * std::sin(t));
    }
    return out;
}

/// The kernel's edges of the entity on the plane of sketch coordinates, sampled by parameter.
std::vector<EdgeSamples> kernelSamples(const Entity& entity)
{
    std::vector<EdgeSamples> out;
    for (const EntityEdge& e : entityEdges(gp_Ax3(), {entity}, true)) {
        const BRepAdaptor_Curve curve(e.edge);
        const double t0 = curve.FirstParameter();
        const double t1 = curve.LastParameter();
        EdgeSamples samples{e.name, {}};
        for (int i = 0; i < 5; ++i) {
            const gp_Pnt p = curve.Value(t0 + i * (t1 - t0) / 4.0);
            samples.points[static_cast<std::size_t>(i)] = gp_Pnt2d(p.X(), p.Y());
        }
        out.push_back(std::move(samples));
    }
    return out;
}

/// The principal directions in which the null space N moves a block b: sigma_j u_j from the
/// eigenvectors of N_b N_bᵀ. Each column of N moves the block by a combination of these of no
/// greater reach, so an edge that none of them moves is moved by no null-space direction.
std::vector<Eigen::VectorXd> blockDirections(const Eigen::MatrixXd& projector)
{
    std::vector<Eigen::VectorXd> out;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(projector);
    for (Eigen::Index j = 0; j < eigen.eigenvalues().size(); ++j) {
        const double sigma = std::sqrt(std::max(eigen.eigenvalues()[j], 0.0));
        if (sigma > 1e-9) {
            out.push_back(sigma * eigen.eigenvectors().col(j));
        }
    }
    return out;
}

/// The names of the edges of `entity` that none of the directions moves.
void addFixedEdges(const Entity& entity, std::span<const double> block,
                   const std::vector<Eigen::VectorXd>& directions, std::set<std::string>& fixedEdges)
{
    const std::vector<EdgeSamples> base = edgeSamples(entity);
    std::vector<bool> moved(base.size(), false);
    std::vector<double> shifted(block.begin(), block.end());
    for (const Eigen::VectorXd& d : directions) {
        for (std::size_t i = 0; i < shifted.size(); ++i) {
            shifted[i] = block[i] + 0.001 * d[static_cast<Eigen::Index>(i)];
        }
        Entity moving = entity;
        moving.geometry = applyParameters(shifted, entity);
        const std::vector<EdgeSamples> now = edgeSamples(moving);
        for (std::size_t k = 0; k < base.size(); ++k) {
            for (std::size_t i = 0; i < 5 && !moved[k]; ++i) {
                moved[k] = now.size() != base.size() || now[k].points[i].Distance(base[k].points[i]) > 1e-6;
            }
        }
    }
    for (std::size_t k = 0; k < base.size(); ++k) {
        if (!moved[k]) {
            fixedEdges.insert(base[k].name);
        }
    }
}

/// Rectangles, polygons and slots: the entities whose edges are examined one by one.
bool isOutlined(const Geometry& geometry)
{
    return std::holds_alternative<Rectangle>(geometry) || std::holds_alternative<Polygon>(geometry) ||
           std::holds_alternative<Slot>(geometry);
}

/// The fixed test of one entity, and of its edges when it is outlined and not fixed, against the
/// rows' factor of a group whose null space was too large to form: a parameter is fixed when its
/// unit vector lies in the rows' span, an edge when the derivative of every coordinate of its
/// samples does. False when the work budget ran out before everything was decided.
bool examineAgainstRows(const Entity& entity, const GroupNullSpace& group,
                        std::span<const std::int32_t> locals, std::span<const double> block,
                        std::int64_t& budget, Freedom& freedom)
{
    bool fixed = true;
    for (std::size_t i = 0; i < locals.size() && fixed; ++i) {
        const std::pair<std::int32_t, double> unit{locals[i], 1.0};
        const std::optional<bool> still = group.holdsStill({&unit, 1}, budget);
        if (!still) return false;
        fixed = *still;
    }
    if (fixed) {
        freedom.fixedEntities.insert(entity.name);
        return true;
    }
    if (!isOutlined(entity.geometry)) return true;

    // Central differences of the samples, parameter by parameter.
    const std::vector<EdgeSamples> base = edgeSamples(entity);
    std::vector<std::vector<EdgeSamples>> slopes;
    std::vector<double> shifted(block.begin(), block.end());
    for (std::size_t j = 0; j < block.size(); ++j) {
        const double h = 1e-6 * std::max(1.0, std::abs(block[j]));
        Entity moved = entity;
        shifted[j] = block[j] + h;
        moved.geometry = applyParameters(shifted, entity);
        std::vector<EdgeSamples> ahead = edgeSamples(moved);
        shifted[j] = block[j] - h;
        moved.geometry = applyParameters(shifted, entity);
        const std::vector<EdgeSamples> behind = edgeSamples(moved);
        shifted[j] = block[j];
        if (ahead.size() != base.size() || behind.size() != base.size()) return true;  // degenerate nearby
        for (std::size_t k = 0; k < base.size(); ++k) {
            for (std::size_t i = 0; i < 5; ++i) {
                ahead[k].points[i].SetXY((ahead[k].points[i].XY() - behind[k].points[i].XY()) / (2.0 * h));
            }
        }
        slopes.push_back(std::move(ahead));
    }
    for (std::size_t k = 0; k < base.size(); ++k) {
        bool stays = true;
        for (std::size_t i = 0; i < 5 && stays; ++i) {
            for (int coordinate = 1; coordinate <= 2 && stays; ++coordinate) {
                std::vector<std::pair<std::int32_t, double>> gradient;
                for (std::size_t j = 0; j < locals.size(); ++j) {
                    gradient.emplace_back(locals[j], slopes[j][k].points[i].Coord(coordinate));
                }
                const std::optional<bool> still = group.holdsStill(gradient, budget);
                if (!still) return false;
                stays = *still;
            }
        }
        if (stays) {
            freedom.fixedEdges.insert(base[k].name);
        }
    }
    return true;
}

}  // namespace

std::vector<EdgeSamples> edgeSamples(const Entity& entity)
{
    if (!checkEntity(entity.geometry).ok()) {
        return {};
    }
    const std::string& n = entity.name;
    if (const Rectangle* r = std::get_if<Rectangle>(&entity.geometry)) {
        const auto c = r->corners();
        return {{n + ".bottom", segmentSamples(c[0], c[1])},
                {n + ".right", segmentSamples(c[1], c[2])},
                {n + ".top", segmentSamples(c[2], c[3])},
                {n + ".left", segmentSamples(c[3], c[0])}};
    }
    if (const Polygon* p = std::get_if<Polygon>(&entity.geometry)) {
        const std::vector<gp_Pnt2d> c = p->corners();
        std::vector<EdgeSamples> out;
        for (std::size_t i = 0; i < c.size(); ++i) {
            out.push_back({n + ".edge" + std::to_string(i), segmentSamples(c[i], c[(i + 1) % c.size()])});
        }
        return out;
    }
    if (const Slot* s = std::get_if<Slot>(&entity.geometry)) {
        const SlotOutline o = slotOutline(*s);
        return {{n + ".top", segmentSamples(o.corners[0], o.corners[1])},
                {n + ".end", arcSamples(s->end, o.halfWidth, o.angle - 180.0, o.angle)},
                {n + ".bottom", segmentSamples(o.corners[2], o.corners[3])},
                {n + ".start", arcSamples(s->start, o.halfWidth, o.angle, o.angle + 180.0)}};
    }
    return kernelSamples(entity);
}

Freedom analyseFreedom(const std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                       RankMethod method, std::int64_t workLimit)
{
    SolverSystem system(entities);
    if (!buildRows(system, constraints).ok()) {
        return {};
    }
    PinSet pins;
    for (std::size_t e = 0; e < entities.size(); ++e) {
        if (!entities[e].source.empty()) {
            for (std::int32_t p = system.offsets[e]; p < system.offsets[e + 1]; ++p) {
                pins.pinned.push_back(p);
            }
        }
    }
    const GroupedRank grouped = groupedRank(system, pins, true, nullptr, method);
    Freedom freedom;
    freedom.free = system.size() - grouped.rank;
    std::int64_t budget = workLimit;
    std::vector<std::int32_t> locals;
    for (std::size_t e = 0; e < entities.size(); ++e) {
        const std::int32_t first = system.offsets[e];
        const std::int32_t count = system.offsets[e + 1] - first;
        // N_b N_bᵀ for the entity's parameters b: the identity when no residual reads them, else
        // from its group (an entity's parameters always share one group).
        const bool outlined = isOutlined(entities[e].geometry);
        Eigen::MatrixXd projector;
        const std::int32_t g = count > 0 ? grouped.groupOf[static_cast<std::size_t>(first)] : -1;
        if (count > 0 && g < 0) {
            projector = Eigen::MatrixXd::Identity(count, count);
        } else if (g >= 0) {
            const std::vector<std::int32_t>& params = grouped.groupParams[static_cast<std::size_t>(g)];
            locals.clear();
            for (std::int32_t p = first; p < first + count; ++p) {
                locals.push_back(static_cast<std::int32_t>(std::lower_bound(params.begin(), params.end(), p) -
                                                           params.begin()));
            }
            const GroupNullSpace& group = grouped.groups[static_cast<std::size_t>(g)];
            if (!group.hasNullSpace()) {
                const std::span<const double> block(system.start.data() + first,
                                                    static_cast<std::size_t>(count));
                if (freedom.complete &&
                    !examineAgainstRows(entities[e], group, locals, block, budget, freedom)) {
                    freedom.complete = false;
                }
                continue;
            }
            if (!outlined && group.movesFreely(locals)) {
                continue;  // not fixed, and not examined edge by edge
            }
            projector = group.projector(locals);
        }
        // Fixed when every parameter's row of N is shorter than 1e-6.
        bool fixed = true;
        for (Eigen::Index i = 0; i < projector.rows() && fixed; ++i) {
            fixed = projector(i, i) < 1e-12;
        }
        if (fixed) {
            freedom.fixedEntities.insert(entities[e].name);
            continue;
        }
        if (outlined) {
            const std::span<const double> block(system.start.data() + first, static_cast<std::size_t>(count));
            addFixedEdges(entities[e], block, blockDirections(projector), freedom.fixedEdges);
        }
    }
    return freedom;
}

}  // namespace cad::sketch
