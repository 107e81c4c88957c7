// The constraint kind table, reference texts and their resolution, and the shapes each kind takes.
#include "core/sketch/constraint.h"

#include <charconv>
#include <span>

#include "core/base/text_utils.h"

namespace cad::sketch {

const std::array<ConstraintKindInfo, 22> kConstraintKinds = {{
    {ConstraintKind::Fix, "fix", "Fix", false},
    {ConstraintKind::Coincident, "coincident", "Coincident", false},
    {ConstraintKind::Horizontal, "horizontal", "Horizontal", false},
    {ConstraintKind::Vertical, "vertical", "Vertical", false},
    {ConstraintKind::Parallel, "parallel", "Parallel", false},
    {ConstraintKind::Perpendicular, "perpendicular", "Perpendicular", false},
    {ConstraintKind::Collinear, "collinear", "Collinear", false},
    {ConstraintKind::Equal, "equal", "Equal", false},
    {ConstraintKind::Concentric, "concentric", "Concentric", false},
    {ConstraintKind::Midpoint, "midpoint", "Midpoint", false},
    {ConstraintKind::Tangent, "tangent", "Tangent", false},
    {ConstraintKind::Symmetric, "symmetric", "Symmetric", false},
    {ConstraintKind::EqualDistance, "equal_distance", "EqualDistance", false},
    {ConstraintKind::EqualOffset, "equal_offset", "EqualOffset", false},
    {ConstraintKind::Inline, "inline", "Inline", false},
    {ConstraintKind::Distance, "distance", "Distance", true},
    {ConstraintKind::HorizontalDistance, "horizontal_distance", "HorizontalDistance", true},
    {ConstraintKind::VerticalDistance, "vertical_distance", "VerticalDistance", true},
    {ConstraintKind::Length, "length", "Length", true},
    {ConstraintKind::Radius, "radius", "Radius", true},
    {ConstraintKind::Diameter, "diameter", "Diameter", true},
    {ConstraintKind::Angle, "angle", "Angle", true},
}};

namespace {

const ConstraintKindInfo* kindInfo(ConstraintKind kind)
{
    for (const ConstraintKindInfo& row : kConstraintKinds) {
        if (row.kind == kind) {
            return &row;
        }
    }
    return nullptr;
}

/// The number after a part's stem ("corner12" -> 12): decimal digits with an optional leading '-',
/// fitting an int and not negative; nothing otherwise.
std::optional<std::int32_t> indexAfter(std::string_view part, std::string_view stem)
{
    if (part.size() <= stem.size() || part.substr(0, stem.size()) != stem) {
        return std::nullopt;
    }
    const std::string_view digits = part.substr(stem.size());
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    if (first == digits.size()) {
        return std::nullopt;
    }
    for (std::size_t i = first; i < digits.size(); ++i) {
        if (!text::isDigit(digits[i])) {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

struct NamedPart {
    std::string_view name;
    RefKind kind;
    std::int32_t part;
};

constexpr NamedPart kLineParts[] = {{"start", RefKind::Point, 0}, {"end", RefKind::Point, 1}};
constexpr NamedPart kCircleParts[] = {{"center", RefKind::Point, 0}};
constexpr NamedPart kRectangleParts[] = {
    {"bottom_left", RefKind::Point, 0}, {"bottom_right", RefKind::Point, 1}, {"top_right", RefKind::Point, 2},
    {"top_left", RefKind::Point, 3},    {"center", RefKind::Point, 4},       {"bottom", RefKind::Line, 0},
    {"right", RefKind::Line, 1},        {"top", RefKind::Line, 2},           {"left", RefKind::Line, 3}};
constexpr NamedPart kPointParts[] = {{"point", RefKind::Point, 0}};
constexpr NamedPart kArcParts[] = {
    {"center", RefKind::Point, 0}, {"start", RefKind::Point, 1}, {"end", RefKind::Point, 2}};
constexpr NamedPart kPolygonParts[] = {{"center", RefKind::Point, -1}};
constexpr NamedPart kSlotParts[] = {{"start", RefKind::Point, 0}, {"end", RefKind::Point, 1}};
constexpr NamedPart kTextParts[] = {{"position", RefKind::Point, 0}};

std::span<const NamedPart> namedParts(const Geometry& geometry)
{
    switch (geometry.index()) {
        case kKindOf<Line>:
            return kLineParts;
        case kKindOf<Circle>:
            return kCircleParts;
        case kKindOf<Rectangle>:
            return kRectangleParts;
        case kKindOf<Point>:
            return kPointParts;
        case kKindOf<Arc>:
            return kArcParts;
        case kKindOf<Polygon>:
            return kPolygonParts;
        case kKindOf<Slot>:
            return kSlotParts;
        case kKindOf<Text>:
            return kTextParts;
        default:
            return {};
    }
}

/// What the whole entity resolves to.
RefKind wholeKind(const Geometry& geometry)
{
    switch (geometry.index()) {
        case kKindOf<Line>:
            return RefKind::Line;
        case kKindOf<Circle>:
        case kKindOf<Arc>:
            return RefKind::Circle;
        case kKindOf<Point>:
        case kKindOf<Text>:
            return RefKind::Point;
        default:
            return RefKind::Entity;
    }
}

bool is(const std::vector<ResolvedRef>& refs, std::size_t i, RefKind kind)
{
    return refs[i].kind == kind;
}

bool isCurve(const std::vector<ResolvedRef>& refs, std::size_t i)
{
    return is(refs, i, RefKind::Line) || is(refs, i, RefKind::Circle);
}

/// Two references of kinds a and b, in either order.
bool pairOf(const std::vector<ResolvedRef>& refs, RefKind a, RefKind b)
{
    return refs.size() == 2 && ((is(refs, 0, a) && is(refs, 1, b)) || (is(refs, 0, b) && is(refs, 1, a)));
}

bool allOf(const std::vector<ResolvedRef>& refs, std::size_t count, RefKind kind)
{
    if (refs.size() != count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!is(refs, i, kind)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string_view constraintKindName(ConstraintKind kind)
{
    const ConstraintKindInfo* row = kindInfo(kind);
    return row != nullptr ? row->name : kConstraintKinds[0].name;
}

std::string_view constraintDisplayName(ConstraintKind kind)
{
    const ConstraintKindInfo* row = kindInfo(kind);
    return row != nullptr ? row->displayName : kConstraintKinds[0].displayName;
}

bool constraintHasValue(ConstraintKind kind)
{
    const ConstraintKindInfo* row = kindInfo(kind);
    return row != nullptr && row->hasValue;
}

std::optional<ConstraintKind> parseConstraintKind(std::string_view name)
{
    for (const ConstraintKindInfo& row : kConstraintKinds) {
        if (row.name == name) {
            return row.kind;
        }
    }
    return std::nullopt;
}

bool Constraint::uses(std::string_view entityName) const
{
    for (const Reference& ref : refs) {
        if (ref.entity == entityName) {
            return true;
        }
    }
    return false;
}

bool operator==(const Constraint& a, const Constraint& b)
{
    const bool sameLabel = a.label.has_value() == b.label.has_value() &&
                           (!a.label || (a.label->X() == b.label->X() && a.label->Y() == b.label->Y()));
    return a.id == b.id && a.kind == b.kind && a.refs == b.refs && a.value == b.value && a.data == b.data &&
           sameLabel && a.expression == b.expression;
}

std::optional<Reference> splitReference(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    const std::size_t dot = text.find('.');
    Reference ref;
    if (dot == std::string_view::npos) {
        ref.entity = std::string(text);
    } else {
        ref.entity = std::string(text.substr(0, dot));
        ref.part = std::string(text.substr(dot + 1));
        if (ref.part.empty()) {
            return std::nullopt;
        }
    }
    if (ref.entity.empty()) {
        return std::nullopt;
    }
    return ref;
}

std::string referenceName(const Reference& reference)
{
    if (reference.part.empty()) {
        return reference.entity;
    }
    return reference.entity + "." + reference.part;
}

EntityNames::EntityNames(const std::vector<Entity>& entities)
{
    index_.reserve(entities.size());
    for (std::size_t i = 0; i < entities.size(); ++i) {
        index_.try_emplace(entities[i].name, static_cast<std::int32_t>(i));
    }
}

std::int32_t EntityNames::find(std::string_view name) const
{
    const auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

Result<ResolvedRef> resolvePart(const Reference& reference, const Entity& entity, std::int32_t entityIndex)
{
    const Geometry& geometry = entity.geometry;
    const std::string& part = reference.part;
    if (part.empty()) {
        return ResolvedRef{wholeKind(geometry), entityIndex, 0};
    }
    for (const NamedPart& named : namedParts(geometry)) {
        if (named.name == part) {
            return ResolvedRef{named.kind, entityIndex, named.part};
        }
    }
    const auto quoted = [&] { return text::excerpt(referenceName(reference)); };
    if (const Polygon* polygon = std::get_if<Polygon>(&geometry)) {
        const std::string sides = std::to_string(polygon->sides);
        if (const auto i = indexAfter(part, "corner")) {
            if (*i >= polygon->sides) {
                return Error{quoted() + ": the polygon has " + sides + " corners"};
            }
            return ResolvedRef{RefKind::Point, entityIndex, *i};
        }
        if (const auto i = indexAfter(part, "edge")) {
            if (*i >= polygon->sides) {
                return Error{quoted() + ": the polygon has " + sides + " edges"};
            }
            return ResolvedRef{RefKind::Line, entityIndex, *i};
        }
    }
    if (const Spline* spline = std::get_if<Spline>(&geometry)) {
        if (const auto i = indexAfter(part, "point")) {
            if (static_cast<std::size_t>(*i) >= spline->points.size()) {
                return Error{quoted() + ": the spline has fewer points"};
            }
            return ResolvedRef{RefKind::Point, entityIndex, *i};
        }
    }
    return Error{quoted() + ": no such part of a " + std::string(entityKindName(geometry)) + "."};
}

namespace {

std::optional<ResolvedRef> datum(const Reference& reference)
{
    if (!reference.part.empty()) {
        return std::nullopt;
    }
    if (reference.entity == "Origin") {
        return ResolvedRef{RefKind::Point, kOriginEntity, 0};
    }
    if (reference.entity == "XAxis") {
        return ResolvedRef{RefKind::Line, kXAxisEntity, 0};
    }
    if (reference.entity == "YAxis") {
        return ResolvedRef{RefKind::Line, kYAxisEntity, 0};
    }
    return std::nullopt;
}

Error noEntity(const Reference& reference)
{
    return Error{"The sketch has no entity named '" + text::excerpt(reference.entity) + "'."};
}

}  // namespace

Result<ResolvedRef> resolveRef(const Reference& reference, const std::vector<Entity>& entities)
{
    if (const auto d = datum(reference)) {
        return *d;
    }
    for (std::size_t i = 0; i < entities.size(); ++i) {
        if (entities[i].name == reference.entity) {
            return resolvePart(reference, entities[i], static_cast<std::int32_t>(i));
        }
    }
    return noEntity(reference);
}

Result<ResolvedRef> resolveRef(const Reference& reference, const std::vector<Entity>& entities,
                               const EntityNames& names)
{
    if (const auto d = datum(reference)) {
        return *d;
    }
    const std::int32_t i = names.find(reference.entity);
    if (i < 0) {
        return noEntity(reference);
    }
    return resolvePart(reference, entities[static_cast<std::size_t>(i)], i);
}

std::string arityMessage(ConstraintKind kind, const std::vector<ResolvedRef>& refs)
{
    const std::size_t n = refs.size();
    switch (kind) {
        case ConstraintKind::Fix:
            return n == 1 ? "" : "fix takes one reference (a point or an entity).";
        case ConstraintKind::Coincident:
            return allOf(refs, 2, RefKind::Point) || pairOf(refs, RefKind::Point, RefKind::Line) ||
                           pairOf(refs, RefKind::Point, RefKind::Circle)
                       ? ""
                       : "coincident takes two points, or a point and a line, circle or arc.";
        case ConstraintKind::Horizontal:
        case ConstraintKind::Vertical:
            return allOf(refs, 1, RefKind::Line) || allOf(refs, 2, RefKind::Point)
                       ? ""
                       : "takes a line, or two points.";
        case ConstraintKind::Parallel:
        case ConstraintKind::Perpendicular:
        case ConstraintKind::Collinear:
        case ConstraintKind::Angle:
            return allOf(refs, 2, RefKind::Line) ? "" : "takes two lines.";
        case ConstraintKind::Equal:
            return allOf(refs, 2, RefKind::Line) || allOf(refs, 2, RefKind::Circle)
                       ? ""
                       : "equal takes two lines or two circles/arcs.";
        case ConstraintKind::Concentric:
            return allOf(refs, 2, RefKind::Circle) ? "" : "concentric takes two circles/arcs.";
        case ConstraintKind::Midpoint:
            return pairOf(refs, RefKind::Point, RefKind::Line) ? "" : "midpoint takes a point and a line.";
        case ConstraintKind::Tangent:
            return pairOf(refs, RefKind::Line, RefKind::Circle) || allOf(refs, 2, RefKind::Circle)
                       ? ""
                       : "tangent takes a line and a circle/arc, or two circles/arcs.";
        case ConstraintKind::Symmetric:
            return n == 3 && is(refs, 0, RefKind::Point) && is(refs, 1, RefKind::Point) &&
                           is(refs, 2, RefKind::Line)
                       ? ""
                       : "symmetric takes two points and a line.";
        case ConstraintKind::EqualDistance:
            return allOf(refs, 3, RefKind::Point) ? "" : "equal_distance takes three points.";
        case ConstraintKind::EqualOffset: {
            const bool ok = n == 4 && isCurve(refs, 0) && refs[1].kind == refs[0].kind && isCurve(refs, 2) &&
                            refs[3].kind == refs[2].kind;
            return ok ? "" : "equal_offset takes two pairs: two lines, or two circles/arcs, each.";
        }
        case ConstraintKind::Inline:
            return allOf(refs, 3, RefKind::Point) ? "" : "inline takes three points.";
        case ConstraintKind::Distance:
            return allOf(refs, 2, RefKind::Point) || pairOf(refs, RefKind::Point, RefKind::Line) ||
                           allOf(refs, 2, RefKind::Line)
                       ? ""
                       : "distance takes two points, a point and a line, or two lines.";
        case ConstraintKind::HorizontalDistance:
        case ConstraintKind::VerticalDistance:
            return allOf(refs, 2, RefKind::Point) ? "" : "takes two points.";
        case ConstraintKind::Length:
            return allOf(refs, 1, RefKind::Line) ? "" : "length takes a line.";
        case ConstraintKind::Radius:
        case ConstraintKind::Diameter:
            return allOf(refs, 1, RefKind::Circle) ? "" : "takes a circle or an arc.";
    }
    return "";
}

namespace {

/// The arity check over references resolved by `resolve`.
template <class Resolve>
Result<void> checkResolvedArity(const Constraint& constraint, const Resolve& resolve)
{
    std::vector<ResolvedRef> resolved;
    resolved.reserve(constraint.refs.size());
    for (const Reference& ref : constraint.refs) {
        Result<ResolvedRef> r = resolve(ref);
        if (!r.ok()) {
            return Error{r.error()};
        }
        resolved.push_back(*r);
    }
    const std::string message = arityMessage(constraint.kind, resolved);
    if (!message.empty()) {
        return Error{std::string(constraintKindName(constraint.kind)) + ": " + message};
    }
    return {};
}

}  // namespace

Result<void> checkArity(const Constraint& constraint, const std::vector<Entity>& entities)
{
    return checkResolvedArity(constraint, [&](const Reference& ref) { return resolveRef(ref, entities); });
}

Result<void> checkArity(const Constraint& constraint, const std::vector<Entity>& entities,
                        const EntityNames& names)
{
    return checkResolvedArity(constraint,
                              [&](const Reference& ref) { return resolveRef(ref, entities, names); });
}

}  // namespace cad::sketch
