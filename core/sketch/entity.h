// Sketch entities: the nine geometry kinds a sketch is drawn with, their validation and the small
// geometric helpers (key points, corners, arc through three points, slot outline) shared by the
// solver, the sketch commands, the kernel conversion and the discretisation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>

#include "core/base/result.h"

namespace cad::sketch {

/// A straight segment between two points (millimetres, sketch coordinates).
struct Line {
    gp_Pnt2d start{};
    gp_Pnt2d end{};
};

/// A full circle.
struct Circle {
    gp_Pnt2d center{};
    double radius = 0.0;  ///< millimetres
};

/// An axis-aligned rectangle held by its minimum corner and positive sizes (millimetres).
struct Rectangle {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    /// (x, y), (x + width, y), (x + width, y + height), (x, y + height).
    std::array<gp_Pnt2d, 4> corners() const;
};

/// A lone point.
struct Point {
    gp_Pnt2d position{};
};

/// A circular arc; angles in degrees from the sketch's +X axis, sweep counter-clockwise positive.
struct Arc {
    gp_Pnt2d center{};
    double radius = 0.0;  ///< millimetres
    double startAngle = 0.0;
    double sweepAngle = 0.0;

    /// The point at startAngle.
    gp_Pnt2d startPoint() const;
    /// The point at startAngle + sweepAngle.
    gp_Pnt2d endPoint() const;
    /// centre + radius x (cos, sin) of `angle` (degrees); reads only centre and radius.
    gp_Pnt2d pointAt(double angle) const;
};

/// A regular polygon given by its circumradius (millimetres) and the angle of its first corner (degrees).
struct Polygon {
    gp_Pnt2d center{};
    double radius = 0.0;
    std::int32_t sides = 0;
    double rotation = 0.0;

    /// The `sides` corners, counter-clockwise from the one at `rotation`; none when sides <= 0.
    std::vector<gp_Pnt2d> corners() const;
    /// 2 x radius x cos(pi / sides): the distance between opposite sides, millimetres.
    double acrossFlats() const;
};

/// A fit-point spline: the curve passes through every point in order. A closed spline may repeat
/// its first point at the end; both forms are read alike (see splinePoints).
struct Spline {
    std::vector<gp_Pnt2d> points{};
    bool closed = false;
};

/// A straight slot: two round ends about `start` and `end`, `width` the full width (millimetres).
struct Slot {
    gp_Pnt2d start{};
    gp_Pnt2d end{};
    double width = 0.0;
};

/// Horizontal alignment of a text at its anchor.
enum class TextAlign : std::int32_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
/// Which part of a text sits at the anchor's v coordinate.
enum class TextVAlign : std::int32_t { Baseline = 0, Bottom = 1, Middle = 2, Top = 3 };

/// A text laid out as letter outlines. Lengths in millimetres, angles in degrees.
struct Text {
    std::string text{};          ///< UTF-8; a line feed starts a new line
    std::string font = "Arial";  ///< an installed font family, never a file path
    double height = 5.0;         ///< cap height, or the font size when sizeIs is set
    gp_Pnt2d position{};         ///< the anchor point
    double angle = 0.0;          ///< rotation of the whole text
    TextAlign align = TextAlign::Left;
    bool bold = false;
    bool italic = false;
    TextVAlign valign = TextVAlign::Baseline;
    bool sizeIs = false;       ///< true: height is the font size (em) rather than the cap height
    double lineSpacing = 1.2;  ///< baseline to baseline, multiple of the font size
    double tracking = 0.0;     ///< extra letter spacing, thousandths of an em
    bool kerning = true;
    double widthScale = 1.0;
    double heightScale = 1.0;
    double baselineShift = 0.0;  ///< raises the letters, millimetres
    double charRotation = 0.0;   ///< turns each letter
    bool vertical = false;
    bool allCaps = false;
    std::string path{};       ///< name of a curve entity the text follows; empty: straight
    double pathOffset = 0.0;  ///< where along the path the text starts, millimetres
    bool pathFlip = false;
    std::vector<gp_Pnt2d> pathPoints{};  ///< the path as one polyline; a cache, never stored in files
    std::string sizeUnit{};              ///< unit the size is shown in ("pt", "mm", ...); empty when none
};

/// The shape of an entity.
using Geometry = std::variant<Line, Circle, Rectangle, Point, Arc, Polygon, Spline, Slot, Text>;

namespace detail {
template <class T, class Variant>
struct AlternativeIndex;
template <class T, class... Ts>
struct AlternativeIndex<T, std::variant<Ts...>> {
    static constexpr std::size_t value = [] {
        constexpr bool same[] = {std::is_same_v<T, Ts>...};
        std::size_t found = sizeof...(Ts);
        for (std::size_t i = 0; i < sizeof...(Ts); ++i) {
            if (same[i]) found = found == sizeof...(Ts) ? i : sizeof...(Ts) + 1;
        }
        return found;
    }();
    static_assert(value < sizeof...(Ts), "the type must be exactly one alternative of the variant");
};
}  // namespace detail

/// Where kind T sits among Geometry's alternatives, so that a switch over `geometry.index()`
/// names its kinds (`case kKindOf<Arc>:`) and stays right whatever their order.
template <class T>
inline constexpr std::size_t kKindOf = detail::AlternativeIndex<T, Geometry>::value;

/// One curve, point or text of a sketch.
struct Entity {
    std::string name{};  ///< how constraints, references and commands address it ("Line1")
    Geometry geometry{};
    bool construction = false;  ///< takes part in constraints but makes no profile edges by default
    std::string source{};       ///< reference text it was projected from; empty when drawn
    std::string group{};        ///< its group's name; empty when ungrouped
    /// What stays with this entity while its name may pass to another one: never shown, unique
    /// within its sketch once the sketch holds it (SketchObject gives it); 0 until then.
    std::uint64_t identity = 0;
};

/// The display name of the geometry's kind: "Line", "Circle", ..., "Text".
std::string_view entityKindName(const Geometry& geometry);

/// The most fit points a spline holds (after a closing duplicate is dropped): interpolation and
/// every later use of the curve grow with the count.
inline constexpr std::size_t kMaxSplinePoints = 10000;

/// Success, or the message of the first rule the geometry breaks. Besides each kind's own rules,
/// every number must be finite and within the model's range: coordinates and sizes within
/// units::kMaxModelLength millimetres, angles and text factors within the same number.
Result<void> checkEntity(const Geometry& geometry);
Result<void> checkLine(const Line& line);
Result<void> checkCircle(const Circle& circle);
Result<void> checkRectangle(const Rectangle& rectangle);
Result<void> checkPoint(const Point& point);
Result<void> checkArc(const Arc& arc);
Result<void> checkPolygon(const Polygon& polygon);
Result<void> checkSpline(const Spline& spline);
Result<void> checkSlot(const Slot& slot);
Result<void> checkText(const Text& text);

/// The defining points of the geometry (end points, centre, corners, fit points, anchor).
std::vector<gp_Pnt2d> keyPoints(const Geometry& geometry);

/// The axis-aligned rectangle spanned by two opposite corners, in any order.
Rectangle rectangleFromCorners(const gp_Pnt2d& a, const gp_Pnt2d& b);

/// The circumradius (millimetres) of a regular polygon with that across-flats size and side count.
double polygonRadius(double acrossFlats, int sides);

/// The arc from `start` through `through` to `end`; nothing when the points are collinear.
std::optional<Arc> circleThrough(const gp_Pnt2d& start, const gp_Pnt2d& through, const gp_Pnt2d& end);

/// The straight sides of a slot: corners start + h n, end + h n, end - h n, start - h n with n the
/// left normal of start -> end; `angle` (degrees) is the direction of n. Only for distinct end centres.
struct SlotOutline {
    std::array<gp_Pnt2d, 4> corners{};
    double angle = 0.0;
    double halfWidth = 0.0;
};
SlotOutline slotOutline(const Slot& slot);

/// The spline's fit points as every operation reads them: a closed spline of at least 3 points whose
/// last point lies within 1e-7 mm of its first is read without that last point.
std::vector<gp_Pnt2d> splinePoints(const Spline& spline);

/// a.x b.y - a.y b.x.
double cross2d(const gp_Vec2d& a, const gp_Vec2d& b);

/// Degrees to radians with the fixed value of pi the sketch uses.
inline constexpr double kPi = 3.141592653589793;
inline double toRadians(double degrees)
{
    return degrees * kPi / 180.0;
}
inline double toDegrees(double radians)
{
    return radians * 180.0 / kPi;
}

/// A length, radius or distance at or below this (millimetres) counts as zero in validation.
inline constexpr double kZeroLength = 1e-7;

}  // namespace cad::sketch
