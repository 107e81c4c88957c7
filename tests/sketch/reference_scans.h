// Plain scans written straight from the rules, as references for the tests and the benchmarks:
// the chain walk that looks at every entity at every step, and the end tying that compares every
// pair of ends.
#pragma once

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/sketch/connected_chain.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/text_to_curves.h"

namespace cad::sketch::testing {

inline bool scanMeets(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return a.Distance(b) < 1e-6;
}

inline bool scanIsCurve(const Entity& e)
{
    return std::holds_alternative<Line>(e.geometry) || std::holds_alternative<Arc>(e.geometry);
}

/// connectedChain by scanning the whole list at every step.
inline std::vector<std::string> connectedChainByScan(const std::vector<Entity>& entities,
                                                     const std::string& name)
{
    const Entity* first = findEntity(entities, name);
    if (first == nullptr || !scanIsCurve(*first)) {
        return {name};
    }
    std::vector<ChainLink> chain{{name, false}};
    std::set<std::string> visited{name};
    for (const bool atEnd : {true, false}) {
        while (true) {
            const ChainLink link = atEnd ? chain.back() : chain.front();
            const auto ends = linkEnds(findEntity(entities, link.name), link.reversed);
            const gp_Pnt2d point = atEnd ? ends.second : ends.first;
            std::vector<std::pair<std::string, bool>> candidates;
            for (const Entity& e : entities) {
                if (e.name == link.name || !scanIsCurve(e) || e.construction != first->construction ||
                    !e.source.empty()) {
                    continue;
                }
                const auto drawn = linkEnds(&e, false);
                if (scanMeets(drawn.first, point)) {
                    candidates.emplace_back(e.name, true);
                } else if (scanMeets(drawn.second, point)) {
                    candidates.emplace_back(e.name, false);
                }
            }
            if (candidates.size() != 1 || !visited.insert(candidates[0].first).second) {
                break;
            }
            const auto& [next, atStart] = candidates[0];
            if (atEnd) {
                chain.push_back({next, !atStart});
            } else {
                chain.insert(chain.begin(), ChainLink{next, atStart});
            }
        }
    }
    std::vector<std::string> names;
    for (const ChainLink& link : chain) {
        names.push_back(link.name);
    }
    return names;
}

/// orderChain by going through every chosen curve at every step.
inline std::optional<OrderedChain> orderChainByScan(const std::vector<Entity>& entities,
                                                    const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        const Entity* e = findEntity(entities, name);
        if (e == nullptr || !scanIsCurve(*e)) {
            return std::nullopt;
        }
    }
    if (names.empty()) {
        return std::nullopt;
    }
    std::vector<bool> in(names.size(), false);
    in[0] = true;
    std::vector<ChainLink> chain{{names[0], false}};
    std::vector<std::size_t> positions{0};
    for (const bool atEnd : {true, false}) {
        while (true) {
            const ChainLink link = atEnd ? chain.back() : chain.front();
            const auto ends = linkEnds(findEntity(entities, link.name), link.reversed);
            const gp_Pnt2d point = atEnd ? ends.second : ends.first;
            bool found = false;
            for (std::size_t k = 0; k < names.size() && !found; ++k) {
                if (in[k]) {
                    continue;
                }
                const auto drawn = linkEnds(findEntity(entities, names[k]), false);
                const bool atStart = scanMeets(drawn.first, point);
                if (atStart || scanMeets(drawn.second, point)) {
                    in[k] = true;
                    found = true;
                    if (atEnd) {
                        chain.push_back({names[k], !atStart});
                    } else {
                        chain.insert(chain.begin(), ChainLink{names[k], atStart});
                    }
                }
            }
            if (!found) {
                break;
            }
        }
    }
    if (chain.size() != names.size()) {
        return std::nullopt;
    }
    OrderedChain out{chain, false};
    if (chain.size() >= 2) {
        const auto head = linkEnds(findEntity(entities, chain.front().name), chain.front().reversed);
        const auto tail = linkEnds(findEntity(entities, chain.back().name), chain.back().reversed);
        out.closed = scanMeets(head.first, tail.second);
    }
    return out;
}

/// tieOutlineEnds by comparing every pair of ends, each constraint made against the whole list.
inline void tieOutlineEndsByScan(EditResult& edit, const std::vector<OutlineEnd>& ends, double tolerance)
{
    std::unordered_set<std::string> ids;
    for (const Constraint& c : edit.constraints) {
        ids.insert(c.id);
    }
    std::vector<bool> tied(ends.size(), false);
    long long counter = 1;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (tied[i]) {
            continue;
        }
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            if (tied[j] || !(ends[i].position.Distance(ends[j].position) < tolerance)) {
                continue;
            }
            tied[j] = true;
            Result<Constraint> c = makeConstraint(
                ConstraintKind::Coincident, {{ends[i].entity, ends[i].part}, {ends[j].entity, ends[j].part}},
                std::nullopt, edit.entities);
            if (!c.ok()) {
                continue;
            }
            while (ids.contains("Coincident" + std::to_string(counter))) {
                ++counter;
            }
            c->id = "Coincident" + std::to_string(counter);
            ids.insert(c->id);
            edit.constraints.push_back(std::move(*c));
        }
    }
}

}  // namespace cad::sketch::testing
