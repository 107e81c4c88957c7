// Explode: the pieces of rectangles, polygons and slots, their joins and shape-keeping
// constraints, and the constraints carried over from the shape's parts.
#include "core/sketch/explode_entity.h"

#include <cmath>

#include "core/base/text_utils.h"

namespace cad::sketch {

namespace {

std::string nextName(Explosion& explosion, const EditResult& edit, std::string_view base)
{
    std::string name = freeEntityName(edit.entities, base, explosion.taken);
    explosion.taken.insert(name);
    return name;
}

std::string makeArcPiece(Explosion& explosion, EditResult& edit, const Arc& arc)
{
    std::string name = nextName(explosion, edit, "Arc");
    edit.entities.push_back(Entity{name, arc, explosion.construction, {}, {}});
    edit.added.push_back(name);
    return name;
}

Reference whole(const std::string& piece)
{
    return Reference{piece, ""};
}

void explodeRectangle(const Rectangle& rectangle, Explosion& x, EditResult& edit)
{
    const auto c = rectangle.corners();
    const std::string b = makeLinePiece(x, edit, c[0], c[1]);
    const std::string r = makeLinePiece(x, edit, c[1], c[2]);
    const std::string t = makeLinePiece(x, edit, c[3], c[2]);
    const std::string l = makeLinePiece(x, edit, c[0], c[3]);
    x.parts = {{"bottom", whole(b)},      {"right", whole(r)},           {"top", whole(t)},
               {"left", whole(l)},        {"bottom_left", {b, "start"}}, {"bottom_right", {b, "end"}},
               {"top_right", {t, "end"}}, {"top_left", {t, "start"}}};
    x.joins = {{{b, "end"}, {r, "start"}},
               {{r, "end"}, {t, "end"}},
               {{t, "start"}, {l, "end"}},
               {{l, "start"}, {b, "start"}}};
    x.extras = {{ConstraintKind::Horizontal, {whole(b)}},
                {ConstraintKind::Horizontal, {whole(t)}},
                {ConstraintKind::Vertical, {whole(l)}},
                {ConstraintKind::Vertical, {whole(r)}}};
}

void explodePolygon(const Polygon& polygon, Explosion& x, EditResult& edit)
{
    const std::vector<gp_Pnt2d> corners = polygon.corners();
    const std::size_t n = corners.size();
    std::vector<std::string> edges;
    edges.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        edges.push_back(makeLinePiece(x, edit, corners[i], corners[(i + 1) % n]));
    }
    for (std::size_t i = 0; i < n; ++i) {
        x.parts.emplace("edge" + std::to_string(i), whole(edges[i]));
        x.parts.emplace("corner" + std::to_string(i), Reference{edges[i], "start"});
        x.joins.push_back({{edges[i], "end"}, {edges[(i + 1) % n], "start"}});
    }
    for (std::size_t k = 1; k < n; ++k) {
        x.extras.push_back({ConstraintKind::Equal, {whole(edges[0]), whole(edges[k])}});
    }
}

void explodeSlot(const Slot& slot, Explosion& x, EditResult& edit)
{
    const gp_XY s = slot.start.XY();
    const gp_XY e = slot.end.XY();
    const gp_XY u = (e - s) / (e - s).Modulus();
    const gp_XY m(-u.Y(), u.X());
    const double h = slot.width / 2.0;
    const double phi = toDegrees(std::atan2(m.Y(), m.X()));
    const std::string a = makeLinePiece(x, edit, gp_Pnt2d(s + h * m), gp_Pnt2d(e + h * m));
    const std::string b = makeArcPiece(x, edit, Arc{slot.end, h, phi, -180.0});
    const std::string c = makeLinePiece(x, edit, gp_Pnt2d(e - h * m), gp_Pnt2d(s - h * m));
    const std::string d = makeArcPiece(x, edit, Arc{slot.start, h, phi + 180.0, -180.0});
    x.parts = {{"start", {d, "center"}}, {"end", {b, "center"}}};
    x.joins = {{{a, "end"}, {b, "start"}},
               {{b, "end"}, {c, "start"}},
               {{c, "end"}, {d, "start"}},
               {{d, "end"}, {a, "start"}}};
    x.extras = {{ConstraintKind::Tangent, {whole(a), whole(b)}},
                {ConstraintKind::Tangent, {whole(b), whole(c)}},
                {ConstraintKind::Tangent, {whole(c), whole(d)}},
                {ConstraintKind::Tangent, {whole(d), whole(a)}},
                {ConstraintKind::Equal, {whole(b), whole(d)}}};
}

/// The constraint with its references to `name` moved to the pieces, made again against the
/// pieces; nothing when a reference names a part that did not survive or it no longer fits.
std::optional<Constraint> carryOver(const Constraint& constraint, const std::string& name, const Explosion& x,
                                    const std::vector<Entity>& entities)
{
    std::vector<Reference> refs = constraint.refs;
    for (Reference& ref : refs) {
        if (ref.entity != name) {
            continue;
        }
        const auto mapped = x.parts.find(ref.part);
        if (mapped == x.parts.end()) {
            return std::nullopt;
        }
        ref = mapped->second;
    }
    const std::optional<double> value =
        constraintHasValue(constraint.kind) ? std::optional<double>(constraint.value) : std::nullopt;
    Result<Constraint> made = makeConstraint(constraint.kind, std::move(refs), value, entities);
    if (!made.ok()) {
        return std::nullopt;
    }
    made->id = constraint.id;
    made->label = constraint.label;
    return std::move(*made);
}

}  // namespace

std::string makeLinePiece(Explosion& explosion, EditResult& edit, const gp_Pnt2d& start, const gp_Pnt2d& end)
{
    std::string name = nextName(explosion, edit, "Line");
    edit.entities.push_back(Entity{name, Line{start, end}, explosion.construction, {}, {}});
    edit.added.push_back(name);
    return name;
}

Result<EditResult> explodeEntity(const std::vector<Entity>& entities,
                                 const std::vector<Constraint>& constraints, const std::string& name)
{
    const Result<const Entity*> editable = findEditableEntity(entities, name);
    if (!editable.ok()) {
        return Error{editable.error()};
    }
    const Entity* found = *editable;
    const std::string shown = text::excerpt(name);
    const Geometry geometry = found->geometry;
    EditResult edit;
    edit.entities.reserve(entities.size() + 4);
    for (const Entity& entity : entities) {
        if (entity.name != name) {
            edit.entities.push_back(entity);
        }
    }
    Explosion x;
    x.construction = found->construction;

    if (const auto* rectangle = std::get_if<Rectangle>(&geometry)) {
        explodeRectangle(*rectangle, x, edit);
    } else if (const auto* polygon = std::get_if<Polygon>(&geometry)) {
        // The side count bounds the work: a polygon outside the valid range is not broken up.
        if (Result<void> valid = checkPolygon(*polygon); !valid.ok()) {
            return Error{valid.error()};
        }
        explodePolygon(*polygon, x, edit);
    } else if (const auto* slot = std::get_if<Slot>(&geometry)) {
        if (!(slot->start.Distance(slot->end) > kZeroLength)) {
            return Error{"The slot has no length."};
        }
        explodeSlot(*slot, x, edit);
    } else {
        return Error{shown + " is already a simple curve."};
    }
    edit.removed.push_back(name);

    edit.constraints.reserve(constraints.size() + x.joins.size() + x.extras.size());
    for (const Constraint& constraint : constraints) {
        if (!constraint.uses(name)) {
            edit.constraints.push_back(constraint);
        } else if (std::optional<Constraint> carried = carryOver(constraint, name, x, edit.entities)) {
            edit.constraints.push_back(std::move(*carried));
        }
    }
    // The joins, then the extras, each left out when it does not fit.
    std::vector<ConstraintRequest> ties;
    ties.reserve(x.joins.size() + x.extras.size());
    for (const auto& [first, second] : x.joins) {
        ties.push_back({ConstraintKind::Coincident, {first, second}});
    }
    ties.insert(ties.end(), x.extras.begin(), x.extras.end());
    tryAddConstraints(edit, ties);
    edit.message = "Broke " + shown + " into " + std::to_string(edit.added.size()) + " pieces.";
    return edit;
}

}  // namespace cad::sketch
