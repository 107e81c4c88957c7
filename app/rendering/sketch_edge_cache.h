// The kernel edges of a sketch's entities kept between changes of the sketch: an entity drawn as
// before keeps its edges (and so its divided polylines in the view); only changed ones are made.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <gp_Ax3.hxx>

#include "core/sketch/entity.h"
#include "core/sketch/entity_edges.h"

namespace cad::ui {

/// Whether two entities make the same edges: same name and the same geometry, value for value.
/// Texts never count as the same (their outlines depend on fonts).
bool drawsSame(const sketch::Entity& a, const sketch::Entity& b);

class SketchEdgeCache {
public:
    /// Starts a pass over the sketch seen in `frame`; a changed frame forgets every entity.
    void begin(const gp_Ax3& frame);
    /// The edges of `entities` in their order, as sketch::entityEdges(frame, entities, true) makes
    /// them; entities that draw the same as in an earlier pass give the same edges.
    std::vector<sketch::EntityEdge> edges(const std::vector<sketch::Entity>& entities);
    /// Ends the pass: entities not asked for since `begin` are forgotten.
    void end();
    /// How many entities the last pass made edges for anew.
    int madeLastPass() const { return made_; }

private:
    struct Entry {
        sketch::Entity entity;
        std::vector<sketch::EntityEdge> edges;
        std::uint64_t pass = 0;
    };
    std::unordered_map<std::string, Entry> entries_;
    gp_Ax3 frame_;
    bool framed_ = false;
    std::uint64_t pass_ = 0;
    int made_ = 0;
};

}  // namespace cad::ui
