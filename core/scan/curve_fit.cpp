// Fitting lines, arcs and circles to section and outline polylines: the single fits, the split
// and merge of a polyline into pieces, and the corners where neighbouring pieces meet.
#include "core/scan/curve_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace cad::scan {
namespace {

constexpr double kPi = 3.14159265358979323846;
/// 0.97 of a full turn: an arc sweeping more is a circle nearly closed, not an arc.
constexpr double kLargestSweep = 6.094689747964199;

double distance(const PlanePoint& a, const PlanePoint& b)
{
    return std::hypot(b[0] - a[0], b[1] - a[1]);
}

PlanePoint midpoint(const PlanePoint& a, const PlanePoint& b)
{
    return {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1])};
}

/// The mean of points first..last.
PlanePoint centroid(const std::vector<PlanePoint>& points, std::uint64_t first, std::uint64_t last)
{
    double x = 0.0, y = 0.0;
    for (std::uint64_t i = first; i <= last; ++i) {
        x += points[i][0];
        y += points[i][1];
    }
    const double count = static_cast<double>(last - first + 1);
    return {x / count, y / count};
}

/// The angle wrapped into [-pi, pi].
double wrapAngle(double angle)
{
    while (angle > kPi) angle -= 2.0 * kPi;
    while (angle < -kPi) angle += 2.0 * kPi;
    return angle;
}

/// The split index of first..last (at least 3 points): the point farthest from the chord's line,
/// or from the first point when the ends meet; the lowest index on ties.
std::uint64_t splitIndex(const std::vector<PlanePoint>& points, std::uint64_t first, std::uint64_t last)
{
    const PlanePoint& a = points[first];
    const PlanePoint& b = points[last];
    const double chord = distance(a, b);
    std::uint64_t best = first + 1;
    double bestDistance = -1.0;
    for (std::uint64_t i = first + 1; i < last; ++i) {
        const PlanePoint& p = points[i];
        const double d = chord > 1e-12
                             ? std::abs((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) / chord
                             : distance(a, p);
        if (d > bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

/// One merge pass: each neighbouring pair whose union fits becomes one piece; false when none did.
bool mergePass(const std::vector<PlanePoint>& points, const CurveFitOptions& options,
               std::vector<CurvePiece>& pieces)
{
    std::vector<CurvePiece> merged;
    merged.reserve(pieces.size());
    bool changed = false;
    std::size_t j = 0;
    while (j < pieces.size()) {
        if (j + 1 < pieces.size() && pieces[j].first != pieces[j + 1].last) {
            CurvePiece joined;
            joined.first = pieces[j].first;
            joined.last = pieces[j + 1].last;
            if (fitPiece(points, joined, options)) {
                merged.push_back(joined);
                changed = true;
                j += 2;
                continue;
            }
        }
        merged.push_back(pieces[j]);
        ++j;
    }
    pieces = std::move(merged);
    return changed;
}

/// The points rotated to begin at `start`, with the new first point appended again at the end.
std::vector<PlanePoint> loopFrom(const std::vector<PlanePoint>& loop, std::size_t start)
{
    std::vector<PlanePoint> out;
    out.reserve(loop.size() + 1);
    out.insert(out.end(), loop.begin() + static_cast<std::ptrdiff_t>(start), loop.end());
    out.insert(out.end(), loop.begin(), loop.begin() + static_cast<std::ptrdiff_t>(start));
    out.push_back(out.front());
    return out;
}

/// Where the sharpest turn of a closed loop is, judged over neighbours n / 100 points away.
std::size_t sharpestCorner(const std::vector<PlanePoint>& loop)
{
    const std::size_t n = loop.size();
    const std::size_t f = std::max<std::size_t>(1, n / 100) % n;
    std::size_t best = 0;
    double bestTurn = -1.0;
    for (std::size_t k = 0; k < n; ++k) {
        const PlanePoint& before = loop[(k + n - f) % n];
        const PlanePoint& after = loop[(k + f) % n];
        const double ax = loop[k][0] - before[0];
        const double ay = loop[k][1] - before[1];
        const double bx = after[0] - loop[k][0];
        const double by = after[1] - loop[k][1];
        const double turn = std::abs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
        if (turn > bestTurn) {
            bestTurn = turn;
            best = k;
        }
    }
    return best;
}

/// Removes pieces whose chord is under 4 x the tolerance while more than two remain; the previous
/// piece (the next one for the first) takes over their points without being refitted.
void dropShortPieces(const std::vector<PlanePoint>& points, double tolerance, std::vector<CurvePiece>& pieces)
{
    std::size_t i = 0;
    while (pieces.size() > 2 && i < pieces.size()) {
        if (distance(points[pieces[i].first], points[pieces[i].last]) >= 4.0 * tolerance) {
            ++i;
            continue;
        }
        if (i > 0) {
            pieces[i - 1].last = pieces[i].last;
        } else {
            pieces[1].first = pieces[0].first;
        }
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

/// Level and upright lines (within 1 degree) made exactly so; each keeps its centroid.
void snapLines(std::vector<CurvePiece>& pieces)
{
    for (CurvePiece& piece : pieces) {
        if (piece.kind != 0) continue;
        const double angle = std::atan2(piece.line[3], piece.line[2]) * 180.0 / kPi;
        for (const double value : {-180.0, -90.0, 0.0, 90.0, 180.0}) {
            if (!(std::abs(angle - value) < 1.0)) continue;
            double dx = std::cos(value * kPi / 180.0);
            double dy = std::sin(value * kPi / 180.0);
            if (std::abs(dx) < 1e-12) dx = 0.0;
            if (std::abs(dy) < 1e-12) dy = 0.0;
            piece.line[2] = dx;
            piece.line[3] = dy;
            break;
        }
    }
}

/// The corner where `before` hands over to `after` near their shared point `shared`: their
/// intersection nearest to it when within `joinTolerance`, else the midpoint of its projections.
PlanePoint joinPoint(const CurvePiece& before, const CurvePiece& after, const PlanePoint& shared,
                     double joinTolerance)
{
    const std::vector<PlanePoint> crossings = pieceIntersections(before, after);
    const PlanePoint* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const PlanePoint& p : crossings) {
        const double d = distance(p, shared);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = &p;
        }
    }
    if (nearest != nullptr && nearestDistance <= joinTolerance) return *nearest;
    return midpoint(projectOntoPiece(before, shared), projectOntoPiece(after, shared));
}

}  // namespace

bool fitLine(const std::vector<PlanePoint>& points, std::uint64_t first, std::uint64_t last, double tolerance,
             std::array<double, 4>& line)
{
    const auto [mx, my] = centroid(points, first, last);
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (std::uint64_t i = first; i <= last; ++i) {
        const double dx = points[i][0] - mx;
        const double dy = points[i][1] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    line = {mx, my, c, s};
    for (std::uint64_t i = first; i <= last; ++i) {
        if (!(std::abs((points[i][0] - mx) * s - (points[i][1] - my) * c) <= tolerance)) return false;
    }
    return true;
}

bool fitCircle(const std::vector<PlanePoint>& points, std::uint64_t first, std::uint64_t last,
               double tolerance, bool fullCircleAllowed, std::array<double, 3>& circle)
{
    if (last < first || last - first + 1 < 5) return false;
    const double count = static_cast<double>(last - first + 1);
    const auto [mx, my] = centroid(points, first, last);
    double sxx = 0.0, sxy = 0.0, sx = 0.0, syy = 0.0, sy = 0.0;
    double rx = 0.0, ry = 0.0, r1 = 0.0;
    for (std::uint64_t i = first; i <= last; ++i) {
        const double x = points[i][0] - mx;
        const double y = points[i][1] - my;
        const double z = x * x + y * y;
        sxx += x * x;
        sxy += x * y;
        sx += x;
        syy += y * y;
        sy += y;
        rx -= z * x;
        ry -= z * y;
        r1 -= z;
    }
    // Normal equations [sxx sxy sx; sxy syy sy; sx sy n] (D E F) = (rx ry r1), by Cramer's rule.
    const auto det3 = [](double a, double b, double c, double d, double e, double f, double g, double h,
                         double k) {
        return a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    };
    const double det = det3(sxx, sxy, sx, sxy, syy, sy, sx, sy, count);
    if (!(std::abs(det) >= 1e-30)) return false;
    const double d = det3(rx, sxy, sx, ry, syy, sy, r1, sy, count) / det;
    const double e = det3(sxx, rx, sx, sxy, ry, sy, sx, r1, count) / det;
    const double f = det3(sxx, sxy, rx, sxy, syy, ry, sx, sy, r1) / det;
    const double cx = mx - 0.5 * d;
    const double cy = my - 0.5 * e;
    const double r2 = 0.25 * (d * d + e * e) - f;
    if (!(r2 > 0.0)) return false;
    const double radius = std::sqrt(r2);
    double span = distance(points[first], points[last]);
    for (std::uint64_t i = first; i <= last; ++i) span = std::max(span, distance(points[first], points[i]));
    if (radius > 50.0 * std::max(1e-9, span)) return false;
    for (std::uint64_t i = first; i <= last; ++i) {
        if (!(std::abs(std::hypot(points[i][0] - cx, points[i][1] - cy) - radius) <= tolerance)) return false;
    }
    if (!fullCircleAllowed) {
        double sweep = 0.0;
        double previous = std::atan2(points[first][1] - cy, points[first][0] - cx);
        for (std::uint64_t i = first + 1; i <= last; ++i) {
            const double angle = std::atan2(points[i][1] - cy, points[i][0] - cx);
            sweep += wrapAngle(angle - previous);
            previous = angle;
        }
        if (std::abs(sweep) > kLargestSweep) return false;
    }
    circle = {cx, cy, radius};
    return true;
}

bool fitPiece(const std::vector<PlanePoint>& points, CurvePiece& piece, const CurveFitOptions& options)
{
    if (piece.first == piece.last) return false;
    if (fitLine(points, piece.first, piece.last, options.tolerance, piece.line)) {
        piece.kind = 0;
        return true;
    }
    if (options.arcs && fitCircle(points, piece.first, piece.last, options.tolerance, false, piece.circle)) {
        piece.kind = 1;
        return true;
    }
    return false;
}

void splitPieces(const std::vector<PlanePoint>& points, std::uint64_t first, std::uint64_t last,
                 const CurveFitOptions& options, std::vector<CurvePiece>& pieces)
{
    // Ranges still to fit, the next one on top: a split pushes its right part first, so the left
    // part is fitted (and appended) before it, in index order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pending{{first, last}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        CurvePiece piece;
        piece.first = from;
        piece.last = to;
        if (to - from + 1 <= 2) {
            fitLine(points, from, to, std::numeric_limits<double>::infinity(), piece.line);
            piece.kind = 0;
            pieces.push_back(piece);
            continue;
        }
        if (fitPiece(points, piece, options)) {
            pieces.push_back(piece);
            continue;
        }
        const std::uint64_t split = splitIndex(points, from, to);
        pending.emplace_back(split, to);
        pending.emplace_back(from, split);
    }
}

void segmentPolyline(const std::vector<PlanePoint>& points, const CurveFitOptions& options,
                     std::vector<CurvePiece>& pieces)
{
    pieces.clear();
    if (points.empty()) return;
    splitPieces(points, 0, points.size() - 1, options, pieces);
    while (pieces.size() >= 2 && mergePass(points, options, pieces)) {
    }
}

std::vector<PlanePoint> pieceIntersections(const CurvePiece& a, const CurvePiece& b)
{
    if (a.kind == 1 && b.kind == 1) {
        const double dx = b.circle[0] - a.circle[0];
        const double dy = b.circle[1] - a.circle[1];
        const double d = std::hypot(dx, dy);
        if (d <= 1e-12) return {};
        const double r1 = a.circle[2];
        const double r2 = b.circle[2];
        const double along = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
        const double h2 = r1 * r1 - along * along;
        const double h = h2 > 0.0 ? std::sqrt(h2) : 0.0;
        const PlanePoint base{a.circle[0] + along * dx / d, a.circle[1] + along * dy / d};
        std::vector<PlanePoint> out{{base[0] + h * dy / d, base[1] - h * dx / d}};
        if (h > 0.0) out.push_back({base[0] - h * dy / d, base[1] + h * dx / d});
        return out;
    }
    if (a.kind != b.kind) {
        const CurvePiece& line = a.kind == 0 ? a : b;
        const CurvePiece& circle = a.kind == 0 ? b : a;
        const double px = line.line[0] - circle.circle[0];
        const double py = line.line[1] - circle.circle[1];
        const double ux = line.line[2];
        const double uy = line.line[3];
        const double g = ux * px + uy * py;
        const double disc = g * g - (px * px + py * py - circle.circle[2] * circle.circle[2]);
        if (disc < 0.0) return {{line.line[0] - g * ux, line.line[1] - g * uy}};
        const double root = std::sqrt(disc);
        return {{line.line[0] + (-g - root) * ux, line.line[1] + (-g - root) * uy},
                {line.line[0] + (-g + root) * ux, line.line[1] + (-g + root) * uy}};
    }
    const double det = a.line[2] * b.line[3] - a.line[3] * b.line[2];
    if (std::abs(det) <= 1e-9) return {};
    const double t = ((b.line[0] - a.line[0]) * b.line[3] - (b.line[1] - a.line[1]) * b.line[2]) / det;
    return {{a.line[0] + t * a.line[2], a.line[1] + t * a.line[3]}};
}

PlanePoint projectOntoPiece(const CurvePiece& piece, const PlanePoint& point)
{
    if (piece.kind == 1) {
        const double dx = point[0] - piece.circle[0];
        const double dy = point[1] - piece.circle[1];
        const double d = std::hypot(dx, dy);
        if (d < 1e-12) return point;
        return {piece.circle[0] + dx * piece.circle[2] / d, piece.circle[1] + dy * piece.circle[2] / d};
    }
    const double along =
        (point[0] - piece.line[0]) * piece.line[2] + (point[1] - piece.line[1]) * piece.line[3];
    return {piece.line[0] + along * piece.line[2], piece.line[1] + along * piece.line[3]};
}

std::vector<OutlineCurve> fitCurves(const PlanePolyline& polyline, bool closed,
                                    const CurveFitOptions& options)
{
    std::vector<OutlineCurve> curves;
    std::vector<PlanePoint> points = polyline.points;
    const std::size_t n = points.size();
    if (n < 2) return curves;
    double total = 0.0;
    for (std::size_t i = 1; i < n; ++i) total += distance(points[i - 1], points[i]);
    if (closed) total += distance(points[n - 1], points[0]);
    if (!(total >= std::max(1e-9, options.minLength))) return curves;
    const double tolerance = options.tolerance;

    if (closed && options.arcs) {
        std::vector<PlanePoint> loop = points;
        loop.push_back(points.front());
        std::array<double, 3> circle{};
        if (fitCircle(loop, 0, n, tolerance, true, circle)) {
            OutlineCurve curve;
            curve.kind = static_cast<std::uint32_t>(OutlineCurveKind::Circle);
            curve.x1 = circle[0];
            curve.y1 = circle[1];
            curve.radius = circle[2];
            curves.push_back(curve);
            return curves;
        }
    }
    if (closed) points = loopFrom(points, sharpestCorner(points));
    std::vector<CurvePiece> pieces;
    segmentPolyline(points, options, pieces);
    if (closed && pieces.size() > 2) {
        points.pop_back();
        points = loopFrom(points, pieces[1].first);
        segmentPolyline(points, options, pieces);
    }
    dropShortPieces(points, tolerance, pieces);
    if (options.snap) snapLines(pieces);

    const std::size_t m = pieces.size();
    const double joinTolerance = std::max(1e-6, 20.0 * tolerance);
    std::vector<PlanePoint> corners(m + 1);
    for (std::size_t i = 1; i < m; ++i) {
        corners[i] = joinPoint(pieces[i - 1], pieces[i], points[pieces[i].first], joinTolerance);
    }
    if (closed) {
        corners[0] = m == 1 ? points[0] : joinPoint(pieces[m - 1], pieces[0], points[0], joinTolerance);
        corners[m] = corners[0];
    } else {
        corners[0] = projectOntoPiece(pieces[0], points[0]);
        corners[m] = projectOntoPiece(pieces[m - 1], points.back());
    }

    for (std::size_t i = 0; i < m; ++i) {
        const PlanePoint& start = corners[i];
        const PlanePoint& end = corners[i + 1];
        const double chord = distance(start, end);
        if (chord < 1e-9) continue;
        OutlineCurve curve;
        curve.x1 = start[0];
        curve.y1 = start[1];
        curve.x2 = end[0];
        curve.y2 = end[1];
        if (pieces[i].kind == 1) {
            const PlanePoint mid =
                projectOntoPiece(pieces[i], points[(pieces[i].first + pieces[i].last) / 2]);
            const double sagitta = std::abs((end[0] - start[0]) * (mid[1] - start[1]) -
                                            (end[1] - start[1]) * (mid[0] - start[0])) /
                                   std::max(1e-12, chord);
            curve.kind = static_cast<std::uint32_t>(sagitta >= tolerance / 4.0 ? OutlineCurveKind::Arc
                                                                               : OutlineCurveKind::Line);
            curve.mx = mid[0];
            curve.my = mid[1];
        }
        curves.push_back(curve);
    }
    return curves;
}

}  // namespace cad::scan
