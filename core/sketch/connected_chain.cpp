// Chains of curves: the walk through a sketch from one curve and the ordering of chosen curves.
// Curve ends are bucketed in a grid, so each step looks only at the curves with an end nearby
// while finding exactly what a scan of the whole list in order would find.
#include "core/sketch/connected_chain.h"

#include <cstdint>
#include <unordered_set>

#include "core/sketch/edit_result.h"
#include "core/sketch/point_grid.h"
#include "core/sketch/sketch_curves.h"

namespace cad::sketch {

namespace {

bool isCurve(const Entity& entity)
{
    return std::holds_alternative<Line>(entity.geometry) || std::holds_alternative<Arc>(entity.geometry);
}

bool meets(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return a.Distance(b) < kMeetingDistance;
}

/// A curve's ends as drawn, and the grid of every such end by the curve's number.
struct CurveEnds {
    std::vector<std::pair<gp_Pnt2d, gp_Pnt2d>> ends;
    PointGrid grid{kMeetingDistance};

    /// Appends the entity's ends; only a line's or an arc's go into the grid.
    void add(const Entity& entity)
    {
        const auto [start, end] = linkEnds(&entity, false);
        const auto item = static_cast<std::int32_t>(ends.size());
        ends.emplace_back(start, end);
        if (isCurve(entity)) {
            grid.add(start, item);
            grid.add(end, item);
        }
    }
};

/// The point at the chain's end (its last link's oriented end) or start (its first link's
/// oriented start).
gp_Pnt2d chainPoint(const std::vector<Entity>& entities, const EntityNames& index, const ChainLink& link,
                    bool atEnd)
{
    const std::int32_t found = index.find(link.name);
    const Entity* entity = found < 0 ? nullptr : &entities[static_cast<std::size_t>(found)];
    const auto [start, end] = linkEnds(entity, link.reversed);
    return atEnd ? end : start;
}

}  // namespace

std::pair<gp_Pnt2d, gp_Pnt2d> linkEnds(const Entity* entity, bool reversed)
{
    std::pair<gp_Pnt2d, gp_Pnt2d> ends{gp_Pnt2d(0, 0), gp_Pnt2d(0, 0)};
    if (entity == nullptr) {
        return ends;
    }
    if (const auto* line = std::get_if<Line>(&entity->geometry)) {
        ends = {line->start, line->end};
    } else if (const auto* arc = std::get_if<Arc>(&entity->geometry)) {
        ends = {arc->startPoint(), arc->endPoint()};
    }
    if (reversed) {
        std::swap(ends.first, ends.second);
    }
    return ends;
}

std::vector<std::string> connectedChain(const std::vector<Entity>& entities, const std::string& name)
{
    const Entity* first = findEntity(entities, name);
    if (first == nullptr || !isCurve(*first)) {
        return {name};
    }
    CurveEnds curves;
    curves.ends.reserve(entities.size());
    for (const Entity& entity : entities) {
        curves.add(entity);
    }
    const EntityNames index(entities);
    std::vector<ChainLink> chain{{name, false}};
    std::unordered_set<std::string> visited{name};

    for (const bool atEnd : {true, false}) {
        while (true) {
            const ChainLink& inHand = atEnd ? chain.back() : chain.front();
            const gp_Pnt2d point = chainPoint(entities, index, inHand, atEnd);
            const Entity* candidate = nullptr;
            bool metAtStart = false;
            int count = 0;
            for (const std::int32_t i : curves.grid.near(point)) {
                const Entity& entity = entities[static_cast<std::size_t>(i)];
                if (entity.name == inHand.name || !isCurve(entity) ||
                    entity.construction != first->construction || !entity.source.empty()) {
                    continue;
                }
                const auto& [start, end] = curves.ends[static_cast<std::size_t>(i)];
                const bool atStart = meets(start, point);
                if (!atStart && !meets(end, point)) {
                    continue;
                }
                if (++count == 1) {
                    candidate = &entity;
                    metAtStart = atStart;
                }
            }
            if (count != 1 || !visited.insert(candidate->name).second) {
                break;  // a dead end, a fork, or all the way round a closed loop
            }
            if (atEnd) {
                chain.push_back({candidate->name, !metAtStart});
            } else {
                chain.insert(chain.begin(), ChainLink{candidate->name, metAtStart});
            }
        }
    }
    std::vector<std::string> names;
    names.reserve(chain.size());
    for (const ChainLink& link : chain) {
        names.push_back(link.name);
    }
    return names;
}

std::optional<OrderedChain> orderChain(const std::vector<Entity>& entities,
                                       const std::vector<std::string>& names)
{
    if (names.empty()) {
        return std::nullopt;
    }
    const EntityNames index(entities);
    CurveEnds chosen;
    chosen.ends.reserve(names.size());
    for (const std::string& name : names) {
        const std::int32_t found = index.find(name);
        if (found < 0 || !isCurve(entities[static_cast<std::size_t>(found)])) {
            return std::nullopt;
        }
        chosen.add(entities[static_cast<std::size_t>(found)]);
    }
    std::vector<bool> inChain(names.size(), false);
    inChain[0] = true;
    std::size_t linked = 1;
    // The links as positions in `names`, grown at both ends.
    std::vector<std::pair<std::size_t, bool>> forward{{0, false}};
    std::vector<std::pair<std::size_t, bool>> backward;  // in the order added, nearest the start first

    const auto endPoint = [&](std::size_t position, bool reversed, bool atEnd) {
        const auto& [start, end] = chosen.ends[position];
        return (atEnd != reversed) ? end : start;
    };
    for (const bool atEnd : {true, false}) {
        while (true) {
            const auto& [position, reversed] =
                atEnd ? forward.back() : (backward.empty() ? forward.front() : backward.back());
            const gp_Pnt2d point = endPoint(position, reversed, atEnd);
            std::optional<std::pair<std::size_t, bool>> next;
            for (const std::int32_t i : chosen.grid.near(point)) {
                const auto k = static_cast<std::size_t>(i);
                if (inChain[k]) {
                    continue;
                }
                const bool atStart = meets(chosen.ends[k].first, point);
                if (atStart || meets(chosen.ends[k].second, point)) {
                    next = std::make_pair(k, atEnd ? !atStart : atStart);
                    break;
                }
            }
            if (!next) {
                break;
            }
            inChain[next->first] = true;
            ++linked;
            (atEnd ? forward : backward).push_back(*next);
        }
    }
    if (linked != names.size()) {
        return std::nullopt;  // not one connected run
    }
    OrderedChain out;
    out.links.reserve(names.size());
    for (auto it = backward.rbegin(); it != backward.rend(); ++it) {
        out.links.push_back({names[it->first], it->second});
    }
    for (const auto& [position, reversed] : forward) {
        out.links.push_back({names[position], reversed});
    }
    if (out.links.size() >= 2) {
        const auto& [firstPosition, firstReversed] = backward.empty() ? forward.front() : backward.back();
        const auto& [lastPosition, lastReversed] = forward.back();
        out.closed =
            meets(endPoint(firstPosition, firstReversed, false), endPoint(lastPosition, lastReversed, true));
    }
    return out;
}

}  // namespace cad::sketch
