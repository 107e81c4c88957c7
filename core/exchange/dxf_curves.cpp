// DXF geometry that is more than a point or two: circles and arcs under a plane map, bulged
// polylines, B-spline and ellipse sampling, and MTEXT without its formatting codes.
#include <algorithm>
#include <cmath>
#include <optional>

#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include "core/base/kernel_error.h"
#include "core/exchange/dxf_curves.h"

namespace cad::dxf {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kTwoPi = 6.283185307179586;

void flushStraightRun(std::vector<gp_Pnt2d>& run, CurveCollector& out)
{
    if (run.size() >= 2) {
        ImportedCurve polyline;
        polyline.kind = ImportedCurveKind::Polyline;
        polyline.points = std::move(run);
        out.add(std::move(polyline));
    }
    run.clear();
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool allFinite(const std::vector<double>& values)
{
    for (const double value : values) {
        if (!std::isfinite(value)) return false;
    }
    return true;
}

/// The B-spline's points at count + 1 even parameter steps, in drawing units; nothing when the
/// kernel refuses the data.
std::optional<std::vector<gp_Pnt2d>> sampleBSpline(const std::vector<double>& xs,
                                                   const std::vector<double>& ys,
                                                   const std::vector<double>& knots,
                                                   const std::vector<double>& weights, int degree)
{
    std::vector<double> distinct;
    std::vector<int> multiplicities;
    for (const double knot : knots) {
        if (!distinct.empty() && std::abs(knot - distinct.back()) <= 1e-12) {
            ++multiplicities.back();
        } else {
            distinct.push_back(knot);
            multiplicities.push_back(1);
        }
    }
    const int poleCount = static_cast<int>(xs.size());
    const int count = std::clamp(4 * poleCount, 8, 200);
    return geometry::withKernelGuard(
        [&]() -> std::optional<std::vector<gp_Pnt2d>> {
            TColgp_Array1OfPnt2d poles(1, poleCount);
            for (int i = 0; i < poleCount; ++i) {
                poles.SetValue(i + 1,
                               gp_Pnt2d(xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)]));
            }
            const int distinctCount = static_cast<int>(distinct.size());
            TColStd_Array1OfReal knotArray(1, distinctCount);
            TColStd_Array1OfInteger multArray(1, distinctCount);
            for (int i = 0; i < distinctCount; ++i) {
                knotArray.SetValue(i + 1, distinct[static_cast<std::size_t>(i)]);
                multArray.SetValue(i + 1, multiplicities[static_cast<std::size_t>(i)]);
            }
            Handle(Geom2d_BSplineCurve) curve;
            if (weights.size() == xs.size()) {
                TColStd_Array1OfReal weightArray(1, poleCount);
                for (int i = 0; i < poleCount; ++i)
                    weightArray.SetValue(i + 1, weights[static_cast<std::size_t>(i)]);
                curve = new Geom2d_BSplineCurve(poles, weightArray, knotArray, multArray, degree, false);
            } else {
                curve = new Geom2d_BSplineCurve(poles, knotArray, multArray, degree, false);
            }
            const double first = curve->FirstParameter();
            const double last = curve->LastParameter();
            std::vector<gp_Pnt2d> points;
            points.reserve(static_cast<std::size_t>(count) + 1);
            for (int i = 0; i <= count; ++i)
                points.push_back(curve->Value(first + i * (last - first) / count));
            return points;
        },
        [](const std::string&) -> std::optional<std::vector<gp_Pnt2d>> { return std::nullopt; });
}

}  // namespace

int toInteger(double value)
{
    if (!std::isfinite(value)) return 0;
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

ImportedCurve circleOrArc(const gp_Pnt2d& center, double radius, double startAngle, double sweepAngle,
                          const Affine2d& transform)
{
    ImportedCurve curve;
    curve.points = {transform.apply(center)};
    curve.radius = radius * std::sqrt(std::abs(transform.determinant()));
    if (std::abs(std::abs(sweepAngle) - 360.0) < 1e-9) {
        curve.kind = ImportedCurveKind::Circle;
        return curve;
    }
    curve.kind = ImportedCurveKind::Arc;
    const double start = startAngle / kDegreesPerRadian;
    const gp_Pnt2d onCircle = transform.apply(
        gp_Pnt2d(center.X() + radius * std::cos(start), center.Y() + radius * std::sin(start)));
    curve.startAngle = std::atan2(onCircle.Y() - curve.points[0].Y(), onCircle.X() - curve.points[0].X()) *
                       kDegreesPerRadian;
    curve.sweepAngle = transform.determinant() < 0.0 ? -sweepAngle : sweepAngle;
    return curve;
}

void addBulgePolyline(const std::vector<BulgeVertex>& vertices, bool closed, const Affine2d& transform,
                      CurveCollector& out)
{
    const std::size_t n = vertices.size();
    if (n < 2) return;
    const std::size_t segments = closed ? n : n - 1;
    std::vector<gp_Pnt2d> run;
    for (std::size_t i = 0; i < segments; ++i) {
        const BulgeVertex& v1 = vertices[i];
        const BulgeVertex& v2 = vertices[(i + 1) % n];
        const gp_Pnt2d p1(v1.x, v1.y);
        const gp_Pnt2d p2(v2.x, v2.y);
        const double b = v1.bulge;
        const double chord = p1.Distance(p2);
        if (std::abs(b) >= 1e-9 && chord >= 1e-12) {
            flushStraightRun(run, out);
            const double d = (1.0 - b * b) * chord / (4.0 * b);
            const gp_Pnt2d center((p1.X() + p2.X()) / 2.0 - d * (p2.Y() - p1.Y()) / chord,
                                  (p1.Y() + p2.Y()) / 2.0 + d * (p2.X() - p1.X()) / chord);
            const double start = std::atan2(p1.Y() - center.Y(), p1.X() - center.X()) * kDegreesPerRadian;
            out.add(circleOrArc(center, center.Distance(p1), start, 4.0 * std::atan(b) * kDegreesPerRadian,
                                transform));
        } else {
            if (run.empty()) run.push_back(transform.apply(p1));
            run.push_back(transform.apply(p2));
        }
    }
    flushStraightRun(run, out);
}

std::optional<ImportedCurve> splineCurve(const Entity& entity, const Affine2d& transform)
{
    const bool closed = (toInteger(entity.number(70)) & 1) != 0;
    ImportedCurve curve;
    curve.kind = ImportedCurveKind::Spline;
    curve.closed = closed;
    const std::vector<double> fitXs = entity.numbers(11);
    const std::vector<double> fitYs = entity.numbers(21);
    if (fitXs.size() >= 2 && fitYs.size() == fitXs.size()) {
        for (std::size_t i = 0; i < fitXs.size(); ++i)
            curve.points.push_back(transform.apply(gp_Pnt2d(fitXs[i], fitYs[i])));
        return curve;
    }
    const std::vector<double> xs = entity.numbers(10);
    const std::vector<double> ys = entity.numbers(20);
    const std::vector<double> knots = entity.numbers(40);
    const std::vector<double> weights = entity.numbers(41);
    const std::int64_t degree = toInteger(entity.number(71, 3.0));
    if (xs.size() < 2 || ys.size() != xs.size() ||
        static_cast<std::int64_t>(knots.size()) != static_cast<std::int64_t>(xs.size()) + degree + 1) {
        return std::nullopt;
    }
    // A number that is not finite would reach the kernel's checks as no number at all.
    if (!allFinite(xs) || !allFinite(ys) || !allFinite(knots) || !allFinite(weights)) return std::nullopt;
    std::optional<std::vector<gp_Pnt2d>> points =
        sampleBSpline(xs, ys, knots, weights, static_cast<int>(degree));
    if (!points) return std::nullopt;
    if (closed && points->size() >= 3) points->pop_back();
    if (points->size() < 2) return std::nullopt;
    for (gp_Pnt2d& point : *points) point = transform.apply(point);
    curve.points = std::move(*points);
    return curve;
}

ImportedCurve ellipseCurve(const Entity& entity, const Affine2d& transform)
{
    const gp_Pnt2d c(entity.number(10), entity.number(20));
    const double mx = entity.number(11);
    const double my = entity.number(21);
    const double ratio = entity.number(40, 1.0);
    const double s = entity.number(41, 0.0);
    const double e = entity.number(42, kTwoPi);
    const double sweep = (s < e ? e : e + kTwoPi) - s;
    const bool full = std::abs(sweep - kTwoPi) < 1e-9;
    ImportedCurve curve;
    curve.kind = ImportedCurveKind::Spline;
    curve.closed = full;
    const int last = full ? 47 : 48;
    for (int j = 0; j <= last; ++j) {
        const double t = s + j * sweep / 48.0;
        const gp_Pnt2d point(c.X() + std::cos(t) * mx + std::sin(t) * ratio * -my,
                             c.Y() + std::cos(t) * my + std::sin(t) * ratio * mx);
        curve.points.push_back(transform.apply(point));
    }
    return curve;
}

std::string cleanMtext(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    std::size_t semicolon = value.find(';');  // the first ';' at or after the scan, kept up to date
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        const bool escape = c == '\\' && i + 1 < value.size();
        if (escape && value[i + 1] == 'P') {
            text += '\n';
            i += 2;
            continue;
        }
        if (semicolon != std::string_view::npos && semicolon < i) semicolon = value.find(';', i);
        if (escape && isAsciiLetter(value[i + 1]) && semicolon != std::string_view::npos) {
            i = semicolon + 1;
            continue;
        }
        if (c != '{' && c != '}') text += c;
        ++i;
    }
    return text;
}

}  // namespace cad::dxf
