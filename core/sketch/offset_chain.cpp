// Offset of a chain of lines and arcs: the side, one piece per link, the joints where
// neighbouring copies are made to meet, the copies as entities and the ties that keep them
// offset; and the small geometric helpers these steps share.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/text_utils.h"
#include "core/sketch/offset_entities.h"
#include "core/sketch/sketch_curves.h"

namespace cad::sketch {

namespace {

/// Ends closer than this meet as they are: the curves continue smoothly there.
constexpr double kMet = 1e-6;

/// The unit left normal of a direction (rotated a quarter turn counter-clockwise).
gp_Vec2d leftNormal(const gp_Vec2d& d)
{
    return gp_Vec2d(-d.Y(), d.X()) / d.Magnitude();
}

/// +1 when the chain runs through the arc counter-clockwise, -1 clockwise.
double arcDirection(const Arc& arc, bool reversed)
{
    return (arc.sweepAngle > 0.0) == reversed ? -1.0 : 1.0;
}

gp_Pnt2d onCircle(const gp_Pnt2d& center, double radius, double degrees)
{
    const double a = toRadians(degrees);
    return gp_Pnt2d(center.X() + radius * std::cos(a), center.Y() + radius * std::sin(a));
}

/// The link's entity (the chain was checked to hold only lines and arcs that exist).
const Entity& linkEntity(const std::vector<Entity>& entities, const EntityNames& index, const ChainLink& link)
{
    const std::int32_t found = index.find(link.name);
    CAD_ASSERT(found >= 0);
    return entities[static_cast<std::size_t>(found)];
}

/// The side from the link nearest the point: left of a line's travel when the point is on its
/// left, and for an arc the side toward the centre when the point is inside and the chain runs
/// counter-clockwise (or outside and clockwise).
int sideOfNearestLink(const std::vector<Entity>& entities, const EntityNames& index,
                      const std::vector<ChainLink>& chain, const gp_Pnt2d& toward)
{
    const ChainLink* nearest = nullptr;
    double best = 0.0;
    for (const ChainLink& link : chain) {
        const double d = distanceToEntity(linkEntity(entities, index, link), toward);
        if (nearest == nullptr || d < best) {
            nearest = &link;
            best = d;
        }
    }
    const Entity& entity = linkEntity(entities, index, *nearest);
    if (const auto* line = std::get_if<Line>(&entity.geometry)) {
        gp_Vec2d d(line->start, line->end);
        if (nearest->reversed) {
            d.Reverse();
        }
        const gp_Pnt2d base = nearest->reversed ? line->end : line->start;
        return cross2d(d, gp_Vec2d(base, toward)) >= 0.0 ? 1 : -1;
    }
    const Arc& arc = std::get<Arc>(entity.geometry);
    const bool inside = arc.radius > toward.Distance(arc.center);
    return inside == (arcDirection(arc, nearest->reversed) > 0.0) ? 1 : -1;
}

/// The piece of one link before its joints are made.
Result<OffsetPiece> makePiece(const Entity& entity, const ChainLink& link, double t, int s)
{
    OffsetPiece piece;
    if (std::holds_alternative<Line>(entity.geometry)) {
        const auto [a, b] = linkEnds(&entity, link.reversed);
        piece.along = gp_Vec2d(a, b);
        const gp_Vec2d shift = leftNormal(piece.along) * (s * t);
        piece.start = a.Translated(shift);
        piece.end = b.Translated(shift);
        return piece;
    }
    const Arc& arc = std::get<Arc>(entity.geometry);
    piece.isLine = false;
    piece.center = arc.center;
    piece.direction = arcDirection(arc, link.reversed);
    piece.radius = arc.radius - s * t * piece.direction;
    if (piece.radius <= kZeroLength) {
        return Error{"Offsetting " + text::toValidUtf8(link.name) + " that far inward leaves nothing."};
    }
    piece.sweep = std::abs(arc.sweepAngle);
    const double first = link.reversed ? arc.startAngle + arc.sweepAngle : arc.startAngle;
    piece.start = onCircle(arc.center, piece.radius, first);
    piece.end = onCircle(arc.center, piece.radius, first + piece.direction * piece.sweep);
    return piece;
}

/// The copy of a piece as an entity's geometry, or the complaint that it would run backwards.
Result<Geometry> pieceGeometry(const OffsetPiece& piece, const std::string& name)
{
    const Error insideOut{"Offsetting " + text::toValidUtf8(name) + " that far turns it inside out."};
    if (piece.isLine) {
        if (gp_Vec2d(piece.start, piece.end).Dot(piece.along) <= kZeroLength) {
            return insideOut;
        }
        return Geometry(Line{piece.start, piece.end});
    }
    const double a1 = angleAbout(piece.center, piece.start);
    const double a2 = angleAbout(piece.center, piece.end);
    const double sweep =
        piece.direction > 0.0 ? std::fmod(a2 - a1 + 720.0, 360.0) : -std::fmod(a1 - a2 + 720.0, 360.0);
    if (std::abs(sweep) < 1e-9 || std::abs(std::abs(sweep) - piece.sweep) > 180.0) {
        return insideOut;
    }
    return Geometry(Arc{piece.center, piece.radius, a1, sweep});
}

Reference whole(const std::string& name)
{
    return Reference{name, ""};
}

/// The link's end where the chain leaves it.
Reference orientedEnd(const ChainLink& link)
{
    return Reference{link.name, link.reversed ? "start" : "end"};
}

}  // namespace

Result<EditResult> offsetChain(EditResult edit, const std::vector<ChainLink>& chain, bool closed,
                               double distance, const std::optional<gp_Pnt2d>& toward)
{
    if (chain.empty()) {
        return Error{"Choose what to offset."};
    }
    const double t = std::abs(distance);
    int s = distance > 0.0 ? 1 : -1;
    // Room for the copies first: the name index below points into the entity list.
    edit.entities.reserve(edit.entities.size() + chain.size());
    const EntityNames index(edit.entities);
    for (const ChainLink& link : chain) {
        const std::int32_t found = index.find(link.name);
        const Entity* entity = found < 0 ? nullptr : &edit.entities[static_cast<std::size_t>(found)];
        if (entity == nullptr || !(std::holds_alternative<Line>(entity->geometry) ||
                                   std::holds_alternative<Arc>(entity->geometry))) {
            return Error{"No entity named '" + text::toValidUtf8(link.name) + "'."};
        }
        // A line of no length has no direction to offset it sideways.
        if (const auto* line = std::get_if<Line>(&entity->geometry);
            line != nullptr && !(line->start.Distance(line->end) > kZeroLength)) {
            return Error{text::toValidUtf8(link.name) + " has no length."};
        }
    }

    if (toward) {
        s = sideOfNearestLink(edit.entities, index, chain, *toward);
        const double plus = distanceToOffsetChain(chain, edit.entities, t, *toward, 1);
        const double minus = distanceToOffsetChain(chain, edit.entities, t, *toward, -1);
        if (std::abs(plus - minus) > 1e-9) {
            s = minus > plus ? 1 : -1;
        }
    }

    const std::size_t n = chain.size();
    std::vector<OffsetPiece> pieces;
    pieces.reserve(n);
    for (const ChainLink& link : chain) {
        Result<OffsetPiece> piece = makePiece(linkEntity(edit.entities, index, link), link, t, s);
        if (!piece.ok()) {
            return Error{piece.error()};
        }
        pieces.push_back(*piece);
    }

    const std::size_t joints = closed ? n : n - 1;
    std::vector<bool> met(joints, false);
    for (std::size_t i = 0; i < joints; ++i) {
        OffsetPiece& before = pieces[i];
        OffsetPiece& after = pieces[(i + 1) % n];
        if (before.end.Distance(after.start) < kMet) {
            met[i] = true;
            continue;
        }
        const gp_Pnt2d hint((before.end.XY() + after.start.XY()) / 2.0);
        const std::optional<gp_Pnt2d> meeting = meetingPoint(before, after, hint);
        if (!meeting) {
            return Error{"The offset copies of " + text::toValidUtf8(chain[i].name) + " and " +
                         text::toValidUtf8(chain[(i + 1) % n].name) + " don't meet."};
        }
        before.end = *meeting;
        after.start = *meeting;
    }

    NewEntityNames names(edit.entities);
    std::vector<std::string> copies;
    copies.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        Result<Geometry> geometry = pieceGeometry(pieces[j], chain[j].name);
        if (!geometry.ok()) {
            return Error{geometry.error()};
        }
        const bool construction = linkEntity(edit.entities, index, chain[j]).construction;
        std::string name = names.next(entityKindName(*geometry));
        edit.entities.push_back(Entity{name, std::move(*geometry), construction, {}, {}});
        edit.added.push_back(name);
        copies.push_back(std::move(name));
    }

    std::vector<ConstraintRequest> ties;
    ties.reserve(4 * n);
    for (std::size_t j = 0; j < n; ++j) {
        ties.push_back({pieces[j].isLine ? ConstraintKind::Parallel : ConstraintKind::Concentric,
                        {whole(copies[j]), whole(chain[j].name)}});
    }
    std::size_t first = 0;
    while (first < n && !pieces[first].isLine) {
        ++first;
    }
    if (first < n) {
        ties.push_back({ConstraintKind::Distance, {{copies[first], "start"}, whole(chain[first].name)}, t});
    } else {
        first = 0;  // all arcs: their radii carry the offset, no dimension
    }
    for (std::size_t j = 0; j < n; ++j) {
        if (j != first) {
            ties.push_back(
                {ConstraintKind::EqualOffset,
                 {whole(copies[j]), whole(chain[j].name), whole(copies[first]), whole(chain[first].name)}});
        }
    }
    for (std::size_t o = 0; o < joints; ++o) {
        const std::size_t u = (o + 1) % n;
        if (!met[o]) {
            ties.push_back({ConstraintKind::Coincident, {{copies[o], "end"}, {copies[u], "start"}}});
            continue;
        }
        const std::string* centre = !pieces[o].isLine   ? &chain[o].name
                                    : !pieces[u].isLine ? &chain[u].name
                                                        : nullptr;
        if (centre == nullptr) {
            continue;  // two lines in line need no tie at their joint
        }
        const Reference hub{*centre, "center"};
        ties.push_back({ConstraintKind::Inline, {hub, orientedEnd(chain[o]), {copies[o], "end"}}});
        ties.push_back({ConstraintKind::Inline, {hub, orientedEnd(chain[o]), {copies[u], "start"}}});
    }
    tryAddConstraints(edit, ties);
    edit.message = "Offset a chain of " + std::to_string(n) + " curves.";
    return edit;
}

std::optional<gp_Pnt2d> meetingPoint(const OffsetPiece& a, const OffsetPiece& b, const gp_Pnt2d& hint)
{
    std::vector<gp_Pnt2d> candidates;
    if (a.isLine && b.isLine) {
        const gp_Vec2d& d1 = a.along;
        const gp_Vec2d& d2 = b.along;
        const double turn = cross2d(d1, d2);
        if (std::abs(turn) < d1.Magnitude() * d2.Magnitude() * 1e-12) {
            return std::nullopt;  // parallel
        }
        const double along = cross2d(gp_Vec2d(a.start, b.start), d2) / turn;
        candidates.push_back(a.start.Translated(d1 * along));
    } else if (a.isLine != b.isLine) {
        candidates = a.isLine ? lineCircleIntersections(a, b) : lineCircleIntersections(b, a);
    } else {
        const gp_Vec2d between(a.center, b.center);
        const double d = between.Magnitude();
        if (d < 1e-12 || d > a.radius + b.radius + 1e-9 || d < std::abs(a.radius - b.radius) - 1e-9) {
            return std::nullopt;
        }
        const double along = (a.radius * a.radius - b.radius * b.radius + d * d) / (2.0 * d);
        const double h = std::sqrt(std::max(0.0, a.radius * a.radius - along * along));
        const gp_Vec2d e = between / d;
        const gp_Vec2d across(-e.Y(), e.X());
        const gp_Pnt2d foot = a.center.Translated(e * along);
        candidates.push_back(foot.Translated(across * h));
        candidates.push_back(foot.Translated(across * -h));
    }
    std::optional<gp_Pnt2d> best;
    for (const gp_Pnt2d& candidate : candidates) {
        if (!best || candidate.Distance(hint) < best->Distance(hint)) {
            best = candidate;
        }
    }
    return best;
}

std::vector<gp_Pnt2d> lineCircleIntersections(const OffsetPiece& line, const OffsetPiece& arc)
{
    const double length = line.along.Magnitude();
    if (!(length > 0.0)) {
        return {};
    }
    const gp_Vec2d u = line.along / length;
    const gp_Vec2d w(arc.center, line.start);
    const double f = w.Dot(u);
    double disc = f * f - (w.SquareMagnitude() - arc.radius * arc.radius);
    if (disc < -1e-9) {
        return {};
    }
    disc = std::max(disc, 0.0);
    const double root = std::sqrt(disc);
    return {line.start.Translated(u * (-f - root)), line.start.Translated(u * (-f + root))};
}

double distanceToOffsetChain(const std::vector<ChainLink>& chain, const std::vector<Entity>& entities,
                             double t, const gp_Pnt2d& point, int s)
{
    const EntityNames index(entities);
    double nearest = std::numeric_limits<double>::max();
    for (const ChainLink& link : chain) {
        const std::int32_t found = index.find(link.name);
        if (found < 0) {
            continue;
        }
        const Entity& entity = entities[static_cast<std::size_t>(found)];
        if (std::holds_alternative<Line>(entity.geometry)) {
            const auto [a, b] = linkEnds(&entity, link.reversed);
            if (!(a.Distance(b) > kZeroLength)) {
                continue;
            }
            const gp_Vec2d shift = leftNormal(gp_Vec2d(a, b)) * (s * t);
            const gp_Pnt2d a2 = a.Translated(shift);
            const gp_Pnt2d b2 = b.Translated(shift);
            const double u = std::clamp(segmentParameter(a2, b2, point), 0.0, 1.0);
            nearest = std::min(nearest, point.Distance(segmentPoint(a2, b2, u)));
        } else if (const auto* arc = std::get_if<Arc>(&entity.geometry)) {
            const double radius = arc->radius - s * t * arcDirection(*arc, link.reversed);
            if (radius <= kZeroLength) {
                continue;
            }
            const double lo = std::min(arc->startAngle, arc->startAngle + arc->sweepAngle);
            double past = std::fmod(angleAbout(arc->center, point) - lo, 360.0);
            if (past < 0.0) {
                past += 360.0;
            }
            if (past <= std::abs(arc->sweepAngle)) {
                nearest = std::min(nearest, std::abs(point.Distance(arc->center) - radius));
            } else {
                const double toStart = point.Distance(onCircle(arc->center, radius, arc->startAngle));
                const double toEnd =
                    point.Distance(onCircle(arc->center, radius, arc->startAngle + arc->sweepAngle));
                nearest = std::min(nearest, std::min(toStart, toEnd));
            }
        }
    }
    return nearest;
}

double segmentParameter(const gp_Pnt2d& a, const gp_Pnt2d& b, const gp_Pnt2d& p)
{
    const gp_Vec2d ab(a, b);
    return gp_Vec2d(a, p).Dot(ab) / std::max(ab.SquareMagnitude(), 1e-24);
}

gp_Pnt2d segmentPoint(const gp_Pnt2d& a, const gp_Pnt2d& b, double u)
{
    return gp_Pnt2d(a.XY() + u * (b.XY() - a.XY()));
}

double angleAbout(const gp_Pnt2d& center, const gp_Pnt2d& point)
{
    double degrees = std::fmod(toDegrees(std::atan2(point.Y() - center.Y(), point.X() - center.X())), 360.0);
    if (degrees < 0.0) {
        degrees += 360.0;
    }
    return degrees >= 360.0 ? 0.0 : degrees;  // a tiny negative angle rounds up to 360
}

}  // namespace cad::sketch
