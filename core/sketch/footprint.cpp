// Taking a footprint out of a sketch's lists and placing a turned, moved copy of one into them.
// Placed constraints are made against the few copies they name rather than the whole sketch, so
// placing grows with the footprint, not with the sketch it goes into.
#include "core/sketch/footprint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/sketch/edit_result.h"
#include "core/sketch/overloaded.h"

namespace cad::sketch {
namespace {

constexpr std::string_view kOrigin = "Origin";
constexpr std::string_view kXAxis = "XAxis";
constexpr std::string_view kYAxis = "YAxis";

bool isDatum(std::string_view name)
{
    return name == kOrigin || name == kXAxis || name == kYAxis;
}

/// The placing transform: a turn by `degrees` (reduced to [0, 360)) then a move to the point.
/// Quarter turns take their cosine and sine from exact tables.
struct Placing {
    double degrees = 0.0;
    double c = 1.0;
    double s = 0.0;
    bool rightAngle = true;
    int quarterTurns = 0;
    gp_Pnt2d at;

    Placing(const gp_Pnt2d& point, double angle) : at(point)
    {
        degrees = std::fmod(angle, 360.0);
        if (degrees < 0.0) {
            degrees += 360.0;
        }
        const double quarters = degrees / 90.0;
        const double whole = std::round(quarters);
        rightAngle = std::abs(quarters - whole) <= 1e-9;
        if (rightAngle) {
            static constexpr std::array<double, 4> kCos = {1.0, 0.0, -1.0, 0.0};
            static constexpr std::array<double, 4> kSin = {0.0, 1.0, 0.0, -1.0};
            quarterTurns = static_cast<int>(static_cast<long long>(whole) % 4);
            c = kCos[static_cast<std::size_t>(quarterTurns)];
            s = kSin[static_cast<std::size_t>(quarterTurns)];
        } else {
            c = std::cos(toRadians(degrees));
            s = std::sin(toRadians(degrees));
        }
    }

    gp_Pnt2d point(const gp_Pnt2d& p) const
    {
        return {c * p.X() - s * p.Y() + at.X(), s * p.X() + c * p.Y() + at.Y()};
    }
    gp_Pnt2d direction(const gp_Pnt2d& d) const { return {c * d.X() - s * d.Y(), s * d.X() + c * d.Y()}; }
};

/// The geometry moved by the placing transform.
Geometry placed(const Geometry& geometry, const Placing& t)
{
    return std::visit(
        Overloaded{
            [&](const Line& g) -> Geometry {
                return Line{t.point(g.start), t.point(g.end)};
            },
            [&](const Circle& g) -> Geometry {
                return Circle{t.point(g.center), g.radius};
            },
            [&](const Rectangle& g) -> Geometry {
                return rectangleFromCorners(t.point({g.x, g.y}), t.point({g.x + g.width, g.y + g.height}));
            },
            [&](const Point& g) -> Geometry { return Point{t.point(g.position)}; },
            [&](const Arc& g) -> Geometry {
                return Arc{t.point(g.center), g.radius, g.startAngle + t.degrees, g.sweepAngle};
            },
            [&](const Polygon& g) -> Geometry {
                return Polygon{t.point(g.center), g.radius, g.sides, g.rotation + t.degrees};
            },
            [&](const Spline& g) -> Geometry {
                Spline out{{}, g.closed};
                out.points.reserve(g.points.size());
                for (const gp_Pnt2d& p : g.points) {
                    out.points.push_back(t.point(p));
                }
                return out;
            },
            [&](const Slot& g) -> Geometry {
                return Slot{t.point(g.start), t.point(g.end), g.width};
            },
            [&](const Text& g) -> Geometry {
                Text out = g;
                out.position = t.point(g.position);
                out.angle = g.angle + t.degrees;
                out.pathPoints.clear();
                return out;
            },
        },
        geometry);
}

/// A rectangle's corner or side part moved `quarterTurns` places round its ring; other parts as
/// they are.
std::string turnedPart(const std::string& part, int quarterTurns)
{
    static constexpr std::array<std::string_view, 4> kCorners = {"bottom_left", "bottom_right", "top_right",
                                                                 "top_left"};
    static constexpr std::array<std::string_view, 4> kSides = {"bottom", "right", "top", "left"};
    for (const auto& ring : {kCorners, kSides}) {
        const auto found = std::find(ring.begin(), ring.end(), part);
        if (found != ring.end()) {
            const auto at = static_cast<std::size_t>(found - ring.begin());
            return std::string(ring[(at + static_cast<std::size_t>(quarterTurns)) % 4]);
        }
    }
    return part;
}

/// The id without its trailing digits ("Distance7" gives "Distance").
std::string_view idBase(std::string_view id)
{
    std::size_t end = id.size();
    while (end > 0 && id[end - 1] >= '0' && id[end - 1] <= '9') {
        --end;
    }
    return id.substr(0, end);
}

/// Horizontal and vertical kinds: whether they are one, and their swapped kind.
std::optional<ConstraintKind> axisSwapped(ConstraintKind kind)
{
    switch (kind) {
        case ConstraintKind::Horizontal:
            return ConstraintKind::Vertical;
        case ConstraintKind::Vertical:
            return ConstraintKind::Horizontal;
        case ConstraintKind::HorizontalDistance:
            return ConstraintKind::VerticalDistance;
        case ConstraintKind::VerticalDistance:
            return ConstraintKind::HorizontalDistance;
        default:
            return std::nullopt;
    }
}

bool usesDatum(const Footprint& footprint, std::string_view datum)
{
    return std::any_of(footprint.constraints.begin(), footprint.constraints.end(),
                       [&](const Constraint& c) { return c.uses(datum); });
}

/// The copy of the footprint's entity `index` and the other copies its references name.
struct Copies {
    std::vector<Entity> entities;                             ///< the added entities, in order
    std::unordered_map<std::string, std::size_t> byOld;       ///< footprint name -> index in `entities`
    std::unordered_map<std::string_view, std::size_t> datum;  ///< datum -> index in `entities`
};

}  // namespace

Footprint extractFootprint(const std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                           const std::vector<std::string>& names)
{
    const std::unordered_set<std::string_view> wanted(names.begin(), names.end());
    Footprint footprint;
    std::unordered_set<std::string_view> taken;
    for (const Entity& entity : entities) {
        if (wanted.empty() || wanted.contains(entity.name)) {
            footprint.entities.push_back(entity);
            taken.insert(entity.name);
        }
    }
    for (const Constraint& constraint : constraints) {
        const bool inside = std::all_of(
            constraint.refs.begin(), constraint.refs.end(),
            [&](const Reference& ref) { return isDatum(ref.entity) || taken.contains(ref.entity); });
        if (inside) {
            footprint.constraints.push_back(constraint);
        }
    }
    return footprint;
}

Result<FootprintPlacement> placeFootprint(const std::vector<Entity>& entities,
                                          const std::vector<Constraint>& constraints,
                                          const Footprint& footprint, const gp_Pnt2d& point, double angle)
{
    if (footprint.entities.empty()) {
        return Error{"The footprint '" + footprint.name + "' is empty."};
    }
    const Placing t(point, angle);
    const bool hasRectangle =
        std::any_of(footprint.entities.begin(), footprint.entities.end(),
                    [](const Entity& e) { return std::holds_alternative<Rectangle>(e.geometry); });
    if (hasRectangle && !t.rightAngle) {
        return Error{
            "'" + footprint.name +
            "' has a rectangle, which stays square to the sketch: turn it in 90\u00B0 steps (or draw the "
            "outline with lines to turn it freely)."};
    }

    NewEntityNames names(entities);
    Copies copies;
    copies.entities.reserve(footprint.entities.size() + 3);
    copies.entities.push_back({names.next("Point"), Point{point}, true, {}, {}});
    copies.datum.emplace(kOrigin, 0);
    for (const Entity& entity : footprint.entities) {
        Entity copy{names.next(entityKindName(entity.geometry)),
                    placed(entity.geometry, t),
                    entity.construction,
                    {},
                    {}};
        if (Result<void> valid = checkEntity(copy.geometry); !valid.ok()) {
            return Error{valid.error()};
        }
        copies.byOld.emplace(entity.name, copies.entities.size());
        copies.entities.push_back(std::move(copy));
    }
    // A text that followed a curve of the footprint follows that curve's copy; one that followed
    // anything else would pick up an unrelated curve of the sketch, and runs straight instead.
    for (std::size_t i = 1; i < copies.entities.size(); ++i) {
        if (auto* text = std::get_if<Text>(&copies.entities[i].geometry);
            text != nullptr && !text->path.empty()) {
            const auto found = copies.byOld.find(text->path);
            text->path = found == copies.byOld.end() ? std::string() : copies.entities[found->second].name;
        }
    }

    double reach = 10.0;
    for (const Entity& entity : footprint.entities) {
        for (const gp_Pnt2d& p : keyPoints(entity.geometry)) {
            reach = std::max(reach, std::hypot(p.X(), p.Y()));
        }
    }
    for (const auto& [datum, axis] : {std::pair{kXAxis, gp_Pnt2d(1, 0)}, std::pair{kYAxis, gp_Pnt2d(0, 1)}}) {
        if (!usesDatum(footprint, datum)) {
            continue;
        }
        const gp_Pnt2d d = t.direction(axis);
        const gp_Pnt2d end(point.X() + reach * d.X(), point.Y() + reach * d.Y());
        copies.datum.emplace(datum, copies.entities.size());
        copies.entities.push_back({names.next("Line"), Line{point, end}, true, {}, {}});
    }

    FootprintPlacement out;
    out.referencePoint = copies.entities.front().name;
    out.added.reserve(copies.entities.size());
    for (const Entity& entity : copies.entities) {
        out.added.push_back(entity.name);
    }

    NewEntityNames ids(constraints);
    std::vector<Constraint> made;
    std::vector<Entity> named;  // the copies one constraint names, which answer as the whole list would
    for (const Constraint& old : footprint.constraints) {
        ConstraintKind kind = old.kind;
        if (const std::optional<ConstraintKind> swapped = axisSwapped(kind)) {
            if (!t.rightAngle) {
                ++out.dropped;
                continue;
            }
            if (t.quarterTurns % 2 == 1) {
                kind = *swapped;
            }
        }
        std::vector<Reference> refs;
        named.clear();
        bool mapped = true;
        for (const Reference& ref : old.refs) {
            std::size_t index = 0;
            std::string part;
            if (const auto datum = copies.datum.find(ref.entity);
                isDatum(ref.entity) && datum != copies.datum.end()) {
                index = datum->second;
            } else if (const auto copy = copies.byOld.find(ref.entity); copy != copies.byOld.end()) {
                index = copy->second;
                part = std::holds_alternative<Rectangle>(copies.entities[index].geometry)
                           ? turnedPart(ref.part, t.quarterTurns)
                           : ref.part;
            } else {
                mapped = false;
                break;
            }
            const Entity& target = copies.entities[index];
            refs.push_back({target.name, std::move(part)});
            if (std::none_of(named.begin(), named.end(),
                             [&](const Entity& e) { return e.name == target.name; })) {
                named.push_back(target);
            }
        }
        if (!mapped) {
            ++out.dropped;
            continue;
        }
        Result<Constraint> constraint = makeConstraint(
            kind, std::move(refs), constraintHasValue(kind) ? std::optional(old.value) : std::nullopt, named);
        if (!constraint.ok()) {
            ++out.dropped;
            continue;
        }
        std::string_view base = idBase(old.id);
        if (base.empty()) {
            base = constraintDisplayName(kind);
        }
        constraint->id = ids.next(base);
        if (old.label) {
            constraint->label = t.direction(*old.label);
        }
        made.push_back(std::move(*constraint));
    }

    out.entities.reserve(entities.size() + copies.entities.size());
    out.entities = entities;
    std::move(copies.entities.begin(), copies.entities.end(), std::back_inserter(out.entities));
    out.constraints.reserve(constraints.size() + made.size());
    out.constraints = constraints;
    std::move(made.begin(), made.end(), std::back_inserter(out.constraints));
    return out;
}

}  // namespace cad::sketch
