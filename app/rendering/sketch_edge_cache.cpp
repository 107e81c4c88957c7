// Comparing entities by what they draw, and the pass over a sketch that reuses the edges of the
// entities it has seen unchanged.
#include "app/rendering/sketch_edge_cache.h"

#include <type_traits>
#include <variant>

namespace cad::ui {
namespace {

bool same(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return a.X() == b.X() && a.Y() == b.Y();
}

bool same(const sketch::Line& a, const sketch::Line& b)
{
    return same(a.start, b.start) && same(a.end, b.end);
}
bool same(const sketch::Circle& a, const sketch::Circle& b)
{
    return same(a.center, b.center) && a.radius == b.radius;
}
bool same(const sketch::Rectangle& a, const sketch::Rectangle& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
bool same(const sketch::Point& a, const sketch::Point& b)
{
    return same(a.position, b.position);
}
bool same(const sketch::Arc& a, const sketch::Arc& b)
{
    return same(a.center, b.center) && a.radius == b.radius && a.startAngle == b.startAngle &&
           a.sweepAngle == b.sweepAngle;
}
bool same(const sketch::Polygon& a, const sketch::Polygon& b)
{
    return same(a.center, b.center) && a.radius == b.radius && a.sides == b.sides && a.rotation == b.rotation;
}
bool same(const sketch::Spline& a, const sketch::Spline& b)
{
    if (a.closed != b.closed || a.points.size() != b.points.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        if (!same(a.points[i], b.points[i])) {
            return false;
        }
    }
    return true;
}
bool same(const sketch::Slot& a, const sketch::Slot& b)
{
    return same(a.start, b.start) && same(a.end, b.end) && a.width == b.width;
}
bool same(const sketch::Text&, const sketch::Text&)
{
    return false;
}

bool sameFrame(const gp_Ax3& a, const gp_Ax3& b)
{
    const auto equal = [](const gp_XYZ& u, const gp_XYZ& v) {
        return u.X() == v.X() && u.Y() == v.Y() && u.Z() == v.Z();
    };
    return equal(a.Location().XYZ(), b.Location().XYZ()) &&
           equal(a.XDirection().XYZ(), b.XDirection().XYZ()) &&
           equal(a.YDirection().XYZ(), b.YDirection().XYZ()) &&
           equal(a.Direction().XYZ(), b.Direction().XYZ());
}

}  // namespace

bool drawsSame(const sketch::Entity& a, const sketch::Entity& b)
{
    if (a.name != b.name || a.geometry.index() != b.geometry.index()) {
        return false;
    }
    return std::visit(
        [&](const auto& first) {
            using Kind = std::decay_t<decltype(first)>;
            return same(first, std::get<Kind>(b.geometry));
        },
        a.geometry);
}

void SketchEdgeCache::begin(const gp_Ax3& frame)
{
    if (!framed_ || !sameFrame(frame, frame_)) {
        entries_.clear();
        frame_ = frame;
        framed_ = true;
    }
    ++pass_;
    made_ = 0;
}

std::vector<sketch::EntityEdge> SketchEdgeCache::edges(const std::vector<sketch::Entity>& entities)
{
    std::vector<sketch::EntityEdge> out;
    out.reserve(entities.size());
    for (const sketch::Entity& entity : entities) {
        Entry& entry = entries_[entity.name];
        if (entry.pass == 0 || !drawsSame(entry.entity, entity)) {
            entry.entity = entity;
            entry.edges = sketch::entityEdges(frame_, {entity}, true);
            ++made_;
        }
        entry.pass = pass_;
        out.insert(out.end(), entry.edges.begin(), entry.edges.end());
    }
    return out;
}

void SketchEdgeCache::end()
{
    std::erase_if(entries_, [&](const auto& item) { return item.second.pass != pass_; });
}

}  // namespace cad::ui
