// Geometric helpers of sketch entities: key points, corners, sizes, the arc through three points and
// the slot outline.
#include "core/sketch/entity.h"

#include <algorithm>
#include <cmath>

#include "core/sketch/overloaded.h"

namespace cad::sketch {

namespace {

/// The angle of v in degrees, -180 to 180.
double directionDegrees(double x, double y)
{
    return toDegrees(std::atan2(y, x));
}

/// The angle reduced into [0, 360).
double reduceDegrees(double angle)
{
    double r = std::fmod(angle, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    return r;
}

}  // namespace

std::array<gp_Pnt2d, 4> Rectangle::corners() const
{
    return {gp_Pnt2d(x, y), gp_Pnt2d(x + width, y), gp_Pnt2d(x + width, y + height), gp_Pnt2d(x, y + height)};
}

gp_Pnt2d Arc::pointAt(double angle) const
{
    const double a = toRadians(angle);
    return gp_Pnt2d(center.X() + radius * std::cos(a), center.Y() + radius * std::sin(a));
}

gp_Pnt2d Arc::startPoint() const
{
    return pointAt(startAngle);
}

gp_Pnt2d Arc::endPoint() const
{
    return pointAt(startAngle + sweepAngle);
}

std::vector<gp_Pnt2d> Polygon::corners() const
{
    std::vector<gp_Pnt2d> out;
    if (sides <= 0) {
        return out;
    }
    out.reserve(static_cast<std::size_t>(sides));
    for (std::int32_t i = 0; i < sides; ++i) {
        const double phi = toRadians(i * 360.0 / sides + rotation);
        out.emplace_back(center.X() + radius * std::cos(phi), center.Y() + radius * std::sin(phi));
    }
    return out;
}

double Polygon::acrossFlats() const
{
    return 2.0 * radius * std::cos(kPi / sides);
}

double polygonRadius(double acrossFlats, int sides)
{
    return acrossFlats / (2.0 * std::cos(kPi / sides));
}

std::string_view entityKindName(const Geometry& geometry)
{
    return std::visit(Overloaded{
                          [](const Line&) { return std::string_view("Line"); },
                          [](const Circle&) { return std::string_view("Circle"); },
                          [](const Rectangle&) { return std::string_view("Rectangle"); },
                          [](const Point&) { return std::string_view("Point"); },
                          [](const Arc&) { return std::string_view("Arc"); },
                          [](const Polygon&) { return std::string_view("Polygon"); },
                          [](const Spline&) { return std::string_view("Spline"); },
                          [](const Slot&) { return std::string_view("Slot"); },
                          [](const Text&) { return std::string_view("Text"); },
                      },
                      geometry);
}

std::vector<gp_Pnt2d> splinePoints(const Spline& spline)
{
    const std::vector<gp_Pnt2d>& pts = spline.points;
    if (spline.closed && pts.size() >= 3 && pts.back().Distance(pts.front()) <= kZeroLength) {
        return std::vector<gp_Pnt2d>(pts.begin(), pts.end() - 1);
    }
    return pts;
}

std::vector<gp_Pnt2d> keyPoints(const Geometry& geometry)
{
    return std::visit(Overloaded{
                          [](const Line& g) {
                              return std::vector<gp_Pnt2d>{g.start, g.end};
                          },
                          [](const Circle& g) { return std::vector<gp_Pnt2d>{g.center}; },
                          [](const Rectangle& g) {
                              const auto c = g.corners();
                              return std::vector<gp_Pnt2d>(c.begin(), c.end());
                          },
                          [](const Point& g) { return std::vector<gp_Pnt2d>{g.position}; },
                          [](const Arc& g) {
                              return std::vector<gp_Pnt2d>{g.center, g.startPoint(), g.endPoint()};
                          },
                          [](const Polygon& g) {
                              std::vector<gp_Pnt2d> out = g.corners();
                              out.push_back(g.center);
                              return out;
                          },
                          [](const Spline& g) { return splinePoints(g); },
                          [](const Slot& g) {
                              return std::vector<gp_Pnt2d>{g.start, g.end};
                          },
                          [](const Text& g) { return std::vector<gp_Pnt2d>{g.position}; },
                      },
                      geometry);
}

Rectangle rectangleFromCorners(const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return Rectangle{std::min(a.X(), b.X()), std::min(a.Y(), b.Y()), std::abs(a.X() - b.X()),
                     std::abs(a.Y() - b.Y())};
}

std::optional<Arc> circleThrough(const gp_Pnt2d& a, const gp_Pnt2d& b, const gp_Pnt2d& c)
{
    const double s = std::max({a.Distance(b), b.Distance(c), a.Distance(c), 1.0});
    const double d = 2.0 * (a.X() * (b.Y() - c.Y()) + b.X() * (c.Y() - a.Y()) + c.X() * (a.Y() - b.Y()));
    if (s * s * 1e-12 >= std::abs(d)) {
        return std::nullopt;
    }
    const double a2 = a.XY().SquareModulus();
    const double b2 = b.XY().SquareModulus();
    const double c2 = c.XY().SquareModulus();
    const gp_Pnt2d center((a2 * (b.Y() - c.Y()) + b2 * (c.Y() - a.Y()) + c2 * (a.Y() - b.Y())) / d,
                          (a2 * (c.X() - b.X()) + b2 * (a.X() - c.X()) + c2 * (b.X() - a.X())) / d);
    Arc arc;
    arc.center = center;
    arc.radius = a.Distance(center);
    arc.startAngle = directionDegrees(a.X() - center.X(), a.Y() - center.Y());
    const double g = reduceDegrees(directionDegrees(c.X() - center.X(), c.Y() - center.Y()) - arc.startAngle);
    const double h = reduceDegrees(directionDegrees(b.X() - center.X(), b.Y() - center.Y()) - arc.startAngle);
    arc.sweepAngle = g > h ? g : g - 360.0;
    return arc;
}

SlotOutline slotOutline(const Slot& slot)
{
    const double d = slot.start.Distance(slot.end);
    const gp_XY u = (slot.end.XY() - slot.start.XY()) / d;
    const gp_XY n(-u.Y(), u.X());
    const double h = slot.width / 2.0;
    SlotOutline out;
    out.corners = {gp_Pnt2d(slot.start.XY() + h * n), gp_Pnt2d(slot.end.XY() + h * n),
                   gp_Pnt2d(slot.end.XY() - h * n), gp_Pnt2d(slot.start.XY() - h * n)};
    out.angle = toDegrees(std::atan2(u.X(), -u.Y()));
    out.halfWidth = h;
    return out;
}

double cross2d(const gp_Vec2d& a, const gp_Vec2d& b)
{
    return a.X() * b.Y() - a.Y() * b.X();
}

}  // namespace cad::sketch
