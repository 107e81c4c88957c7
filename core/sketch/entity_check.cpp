// Validation of sketch entities: each kind's rules in order, the first broken one answers.
#include <cmath>
#include <initializer_list>
#include <string>

#include "core/base/units.h"
#include "core/sketch/entity.h"
#include "core/sketch/overloaded.h"
#include "core/sketch/spline_curve.h"

namespace cad::sketch {

namespace {

bool finite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

bool finite(const gp_Pnt2d& p)
{
    return std::isfinite(p.X()) && std::isfinite(p.Y());
}

/// Greater than zero and finite: an infinite size or scale is no more usable than zero.
bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

/// Within the model's range: coordinates and sizes in millimetres, angles in degrees and text
/// factors all stay within units::kMaxModelLength, so no arithmetic on them overflows and the
/// kernel's tolerance still means something.
bool inRange(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!units::withinModelRange(v)) {
            return false;
        }
    }
    return true;
}

bool inRange(const gp_Pnt2d& p)
{
    return units::withinModelRange(p.X()) && units::withinModelRange(p.Y());
}

Error outOfRange(std::string_view entity)
{
    return Error{
        std::string(entity) +
        " is out of range: sketch coordinates and sizes must stay within \u00B11e7 mm (10 km), angles "
        "within \u00B11e7 degrees."};
}

bool blank(const std::string& text)
{
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<void> checkLine(const Line& line)
{
    if (!finite(line.start) || !finite(line.end)) {
        return Error{"A line needs finite coordinates."};
    }
    if (!inRange(line.start) || !inRange(line.end)) {
        return outOfRange("A line");
    }
    if (!(line.start.Distance(line.end) > kZeroLength)) {
        return Error{"A line needs two distinct end points."};
    }
    return {};
}

Result<void> checkCircle(const Circle& circle)
{
    if (!finite(circle.center) || !std::isfinite(circle.radius)) {
        return Error{"A circle needs finite values."};
    }
    if (!inRange(circle.center) || !inRange({circle.radius})) {
        return outOfRange("A circle");
    }
    if (!(circle.radius > kZeroLength)) {
        return Error{"A circle's radius must be greater than zero."};
    }
    return {};
}

Result<void> checkRectangle(const Rectangle& r)
{
    if (!finite({r.x, r.y, r.width, r.height})) {
        return Error{"A rectangle needs finite values."};
    }
    if (!inRange({r.x, r.y, r.width, r.height})) {
        return outOfRange("A rectangle");
    }
    if (!(r.width > kZeroLength && r.height > kZeroLength)) {
        return Error{"A rectangle needs a non-zero width and height."};
    }
    return {};
}

Result<void> checkPoint(const Point& point)
{
    if (!finite(point.position)) {
        return Error{"A point needs finite coordinates."};
    }
    if (!inRange(point.position)) {
        return outOfRange("A point");
    }
    return {};
}

Result<void> checkArc(const Arc& arc)
{
    if (!finite(arc.center) || !finite({arc.radius, arc.startAngle, arc.sweepAngle})) {
        return Error{"An arc needs finite values."};
    }
    if (!inRange(arc.center) || !inRange({arc.radius, arc.startAngle, arc.sweepAngle})) {
        return outOfRange("An arc");
    }
    if (!(arc.radius > kZeroLength)) {
        return Error{"An arc's radius must be greater than zero."};
    }
    const double sweep = std::abs(arc.sweepAngle);
    if (!(sweep >= 1e-6 && sweep < 359.999999)) {
        return Error{"An arc's sweep must be between 0 and 360 degrees (use a circle for a full turn)."};
    }
    return {};
}

Result<void> checkPolygon(const Polygon& polygon)
{
    if (!finite(polygon.center) || !finite({polygon.radius, polygon.rotation})) {
        return Error{"A polygon needs finite values."};
    }
    if (!inRange(polygon.center) || !inRange({polygon.radius, polygon.rotation})) {
        return outOfRange("A polygon");
    }
    if (polygon.sides < 3 || polygon.sides > 1000) {
        return Error{"A polygon needs between 3 and 1000 sides."};
    }
    if (!(polygon.radius > kZeroLength)) {
        return Error{"A polygon's size must be greater than zero."};
    }
    return {};
}

Result<void> checkSplinePoints(const Spline& spline)
{
    const std::vector<gp_Pnt2d> pts = splinePoints(spline);
    if (spline.closed && pts.size() < 3) {
        return Error{"A closed spline needs at least 3 points."};
    }
    if (pts.size() < 2) {
        return Error{"A spline needs at least 2 points."};
    }
    if (pts.size() > kMaxSplinePoints) {
        return Error{"A spline takes at most " + std::to_string(kMaxSplinePoints) + " points."};
    }
    for (std::size_t i = 0; i < pts.size(); ++i) {
        if (!finite(pts[i])) {
            return Error{"A spline needs finite coordinates."};
        }
        if (!inRange(pts[i])) {
            return outOfRange("A spline");
        }
        if (i > 0 && !(pts[i].Distance(pts[i - 1]) > kZeroLength)) {
            return Error{"A spline's consecutive points must be distinct."};
        }
    }
    return {};
}

Result<void> checkSpline(const Spline& spline)
{
    if (Result<void> points = checkSplinePoints(spline); !points.ok()) {
        return points;
    }
    if (splineCurve(spline).IsNull()) {
        return Error{"These points don't make a valid spline."};
    }
    return {};
}

Result<void> checkSlot(const Slot& slot)
{
    if (!finite(slot.start) || !finite(slot.end) || !std::isfinite(slot.width)) {
        return Error{"A slot needs finite values."};
    }
    if (!inRange(slot.start) || !inRange(slot.end) || !inRange({slot.width})) {
        return outOfRange("A slot");
    }
    if (!(slot.start.Distance(slot.end) > kZeroLength)) {
        return Error{"A slot needs distinct center points (use a circle for a round hole)."};
    }
    if (!(slot.width > kZeroLength)) {
        return Error{"A slot's width must be greater than zero."};
    }
    return {};
}

Result<void> checkText(const Text& text)
{
    // Every number of the layout must be finite, not only the placement: a non-finite tracking,
    // shift, rotation, offset or scale would spread NaN or infinity through every outline.
    bool numbersFinite = finite(text.position) &&
                         finite({text.height, text.angle, text.lineSpacing, text.tracking, text.widthScale,
                                 text.heightScale, text.baselineShift, text.charRotation, text.pathOffset});
    for (const gp_Pnt2d& p : text.pathPoints) {
        numbersFinite = numbersFinite && finite(p);
    }
    if (!numbersFinite) {
        return Error{"Text needs finite values."};
    }
    bool numbersInRange = inRange(text.position) &&
                          inRange({text.height, text.angle, text.lineSpacing, text.tracking, text.widthScale,
                                   text.heightScale, text.baselineShift, text.charRotation, text.pathOffset});
    for (const gp_Pnt2d& p : text.pathPoints) {
        numbersInRange = numbersInRange && inRange(p);
    }
    if (!numbersInRange) {
        return outOfRange("Text");
    }
    if (!(text.height > kZeroLength)) {
        return Error{"The text height must be greater than zero."};
    }
    if (!positive(text.widthScale) || !positive(text.heightScale) || !positive(text.lineSpacing)) {
        return Error{"The text's scales and line spacing must be greater than zero."};
    }
    if (blank(text.text)) {
        return Error{"The text is empty."};
    }
    return {};
}

Result<void> checkEntity(const Geometry& geometry)
{
    return std::visit(Overloaded{
                          [](const Line& g) { return checkLine(g); },
                          [](const Circle& g) { return checkCircle(g); },
                          [](const Rectangle& g) { return checkRectangle(g); },
                          [](const Point& g) { return checkPoint(g); },
                          [](const Arc& g) { return checkArc(g); },
                          [](const Polygon& g) { return checkPolygon(g); },
                          [](const Spline& g) { return checkSpline(g); },
                          [](const Slot& g) { return checkSlot(g); },
                          [](const Text& g) { return checkText(g); },
                      },
                      geometry);
}

}  // namespace cad::sketch
