// Bit-for-bit comparison of entities, constraints and patterns, field by field.
#include "core/sketch/exact_equal.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace cad::sketch {
namespace {

// The fields of each geometry kind. A field added to a kind must be listed here too; the size
// checks below stop the build until it is.
auto fields(const Line& g)
{
    return std::tie(g.start, g.end);
}
auto fields(const Circle& g)
{
    return std::tie(g.center, g.radius);
}
auto fields(const Rectangle& g)
{
    return std::tie(g.x, g.y, g.width, g.height);
}
auto fields(const Point& g)
{
    return std::tie(g.position);
}
auto fields(const Arc& g)
{
    return std::tie(g.center, g.radius, g.startAngle, g.sweepAngle);
}
auto fields(const Polygon& g)
{
    return std::tie(g.center, g.radius, g.sides, g.rotation);
}
auto fields(const Spline& g)
{
    return std::tie(g.points, g.closed);
}
auto fields(const Slot& g)
{
    return std::tie(g.start, g.end, g.width);
}
auto fields(const Text& g)
{
    return std::tie(g.text, g.font, g.height, g.position, g.angle, g.align, g.bold, g.italic, g.valign,
                    g.sizeIs, g.lineSpacing, g.tracking, g.kerning, g.widthScale, g.heightScale,
                    g.baselineShift, g.charRotation, g.vertical, g.allCaps, g.path, g.pathOffset, g.pathFlip,
                    g.pathPoints, g.sizeUnit);
}

static_assert(sizeof(Text) == 280 && sizeof(Polygon) == 40 && sizeof(Entity) == 400 &&
                  sizeof(Constraint) == 168,
              "a sketch item gained a field: compare it in exact_equal.cpp, then update these sizes");

template <class G>
concept IsGeometry = requires(const G& g)
{
    fields(g);
};

// Every overload is declared first so that the templates below see all of them.
bool sameBits(double a, double b);
bool sameBits(const gp_Pnt2d& a, const gp_Pnt2d& b);
template <class T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) bool sameBits(T a, T b);
bool sameBits(const std::string& a, const std::string& b);
bool sameBits(const Expression& a, const Expression& b);
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b);
template <class T>
bool sameBits(const std::optional<T>& a, const std::optional<T>& b);
template <class... Ts>
bool sameBits(const std::variant<Ts...>& a, const std::variant<Ts...>& b);
template <class A, class B>
bool sameBits(const std::pair<A, B>& a, const std::pair<A, B>& b);
template <class G>
requires IsGeometry<G>
bool sameBits(const G& a, const G& b);

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool sameBits(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return sameBits(a.X(), b.X()) && sameBits(a.Y(), b.Y());
}

template <class T>
requires(std::is_integral_v<T> || std::is_enum_v<T>) bool sameBits(T a, T b)
{
    return a == b;
}

bool sameBits(const std::string& a, const std::string& b)
{
    return a == b;
}

bool sameBits(const Expression& a, const Expression& b)
{
    return a == b;
}

template <class T>
bool sameBits(const std::optional<T>& a, const std::optional<T>& b)
{
    return a.has_value() == b.has_value() && (!a || sameBits(*a, *b));
}

template <class A, class B>
bool sameBits(const std::pair<A, B>& a, const std::pair<A, B>& b)
{
    return sameBits(a.first, b.first) && sameBits(a.second, b.second);
}

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameBits(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

template <class Tuple, std::size_t... I>
bool sameFields(const Tuple& a, const Tuple& b, std::index_sequence<I...>)
{
    return (sameBits(std::get<I>(a), std::get<I>(b)) && ...);
}

template <class... Ts>
bool sameFields(const std::tuple<Ts...>& a, const std::tuple<Ts...>& b)
{
    return sameFields(a, b, std::index_sequence_for<Ts...>{});
}

template <class G>
requires IsGeometry<G>
bool sameBits(const G& a, const G& b)
{
    return sameFields(fields(a), fields(b));
}

template <class... Ts>
bool sameBits(const std::variant<Ts...>& a, const std::variant<Ts...>& b)
{
    if (a.index() != b.index()) {
        return false;
    }
    return std::visit(
        [&b](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            return sameBits(value, std::get<V>(b));
        },
        a);
}

}  // namespace

bool exactlyEqual(const Entity& a, const Entity& b)
{
    return a.name == b.name && a.identity == b.identity && a.construction == b.construction &&
           a.source == b.source && a.group == b.group && sameBits(a.geometry, b.geometry);
}

bool exactlyEqual(const Constraint& a, const Constraint& b)
{
    return a.id == b.id && a.kind == b.kind && a.refs == b.refs && sameBits(a.value, b.value) &&
           sameBits(a.data, b.data) && sameBits(a.label, b.label) && sameBits(a.expression, b.expression);
}

bool exactlyEqual(const Pattern& a, const Pattern& b)
{
    return a.id == b.id && a.command == b.command && a.copies == b.copies &&
           sameBits(a.arguments, b.arguments);
}

}  // namespace cad::sketch
