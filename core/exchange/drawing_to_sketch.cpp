// Imported curves to sketch entities: bounds, scale and offset, one entity kind per curve kind
// (Beziers as lines or sampled splines), free names, and coincident constraints where ends meet,
// found through a grid of cells four tolerances wide.
#include "core/exchange/drawing_to_sketch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "core/base/units.h"

namespace cad {
namespace {

using sketch::Reference;

/// One end that takes part in joining.
struct EndPoint {
    Reference reference;
    gp_Pnt2d position;
};

struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Cell&) const = default;
};

struct CellHash {
    std::size_t operator()(const Cell& cell) const noexcept
    {
        // Neighbouring cells spread over the buckets (a splitmix64 step over both numbers).
        std::uint64_t h =
            static_cast<std::uint64_t>(cell.x) * 0x9e3779b97f4a7c15ULL ^ static_cast<std::uint64_t>(cell.y);
        h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
        h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

/// floor(value), saturated to the 64-bit range (0 for a value that is not a number).
std::int64_t cellIndex(double value)
{
    if (std::isnan(value)) return 0;
    const double floored = std::floor(value);
    if (floored <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    if (floored >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(floored);
}

std::int64_t saturatingAdd(std::int64_t value, int step)
{
    if (step > 0 && value == std::numeric_limits<std::int64_t>::max()) return value;
    if (step < 0 && value == std::numeric_limits<std::int64_t>::min()) return value;
    return value + step;
}

bool inRange(const gp_Pnt2d& p)
{
    return units::withinModelRange(p.X()) && units::withinModelRange(p.Y());
}

/// Whether the circle about `centre` with `radius` lies within the model's range.
bool circleInRange(const gp_Pnt2d& centre, double radius)
{
    return units::withinModelRange(radius) && units::withinModelRange(centre.X() - radius) &&
           units::withinModelRange(centre.X() + radius) && units::withinModelRange(centre.Y() - radius) &&
           units::withinModelRange(centre.Y() + radius);
}

/// Whether every point of an imported curve, a circle's or arc's extent and a text's height lie
/// within the model's range.
bool curveInRange(const ImportedCurve& curve)
{
    if (curve.kind == ImportedCurveKind::Circle || curve.kind == ImportedCurveKind::Arc) {
        return !curve.points.empty() && circleInRange(curve.points[0], curve.radius);
    }
    if (!units::withinModelRange(curve.textHeight)) return false;
    return std::all_of(curve.points.begin(), curve.points.end(),
                       [](const gp_Pnt2d& p) { return inRange(p); });
}

/// The same test for a sketch entity's geometry.
bool geometryInRange(const sketch::Geometry& geometry)
{
    if (const auto* line = std::get_if<sketch::Line>(&geometry))
        return inRange(line->start) && inRange(line->end);
    if (const auto* circle = std::get_if<sketch::Circle>(&geometry))
        return circleInRange(circle->center, circle->radius);
    if (const auto* arc = std::get_if<sketch::Arc>(&geometry)) return circleInRange(arc->center, arc->radius);
    if (const auto* point = std::get_if<sketch::Point>(&geometry)) return inRange(point->position);
    if (const auto* spline = std::get_if<sketch::Spline>(&geometry)) {
        return std::all_of(spline->points.begin(), spline->points.end(),
                           [](const gp_Pnt2d& p) { return inRange(p); });
    }
    if (const auto* text = std::get_if<sketch::Text>(&geometry)) {
        return inRange(text->position) && units::withinModelRange(text->height);
    }
    return true;
}

/// The working state of one conversion.
class Converter {
public:
    Converter(const DrawingImportOptions& options, const std::vector<sketch::Entity>& existing,
              std::size_t expected, double m, double ox, double oy, double tol)
        : options_(options), m_(m), ox_(ox), oy_(oy), tol_(tol)
    {
        taken_.reserve(existing.size() + expected);
        for (const sketch::Entity& entity : existing) taken_.insert(entity.name);
        entities.reserve(expected);
        ends_.reserve(2 * expected);
    }

    gp_Pnt2d map(const gp_Pnt2d& p) const { return {m_ * p.X() + ox_, m_ * p.Y() + oy_}; }

    void convert(const ImportedCurve& curve)
    {
        switch (curve.kind) {
            case ImportedCurveKind::Line:
                if (curve.points.size() >= 2) addLine(map(curve.points[0]), map(curve.points[1]));
                break;
            case ImportedCurveKind::Circle:
                if (!curve.points.empty())
                    add(sketch::Circle{map(curve.points[0]), m_ * curve.radius}, false);
                break;
            case ImportedCurveKind::Arc:
                if (!curve.points.empty()) {
                    add(sketch::Arc{map(curve.points[0]), m_ * curve.radius, curve.startAngle,
                                    curve.sweepAngle},
                        true);
                }
                break;
            case ImportedCurveKind::Bezier:
                if (curve.points.size() >= 4) {
                    addBezier(map(curve.points[0]), map(curve.points[1]), map(curve.points[2]),
                              map(curve.points[3]));
                }
                break;
            case ImportedCurveKind::Polyline:
                for (std::size_t i = 1; i < curve.points.size(); ++i)
                    addLine(map(curve.points[i - 1]), map(curve.points[i]));
                if (curve.closed && curve.points.size() >= 3)
                    addLine(map(curve.points.back()), map(curve.points.front()));
                break;
            case ImportedCurveKind::Spline:
                addSpline(curve);
                break;
            case ImportedCurveKind::Point:
                if (!curve.points.empty()) add(sketch::Point{map(curve.points[0])}, false);
                break;
            case ImportedCurveKind::Text:
                if (!curve.points.empty()) {
                    sketch::Text text;
                    text.text = curve.text;
                    text.position = map(curve.points[0]);
                    text.height = std::max(m_ * curve.textHeight, 0.1);
                    text.angle = curve.textAngle;
                    add(std::move(text), false);
                }
                break;
        }
    }

    /// Ties ends that meet; the constraints in the order they were made.
    std::vector<sketch::Constraint> join(const std::vector<sketch::Constraint>& existing) const
    {
        std::unordered_set<std::string> takenIds;
        for (const sketch::Constraint& constraint : existing) takenIds.insert(constraint.id);
        std::vector<sketch::Constraint> constraints;
        std::unordered_map<Cell, std::vector<std::size_t>, CellHash> grid;
        grid.reserve(ends_.size());
        const double cell = 4.0 * tol_;
        std::uint64_t counter = 1;
        for (std::size_t i = 0; i < ends_.size(); ++i) {
            const EndPoint& end = ends_[i];
            const Cell home{cellIndex(end.position.X() / cell), cellIndex(end.position.Y() / cell)};
            const EndPoint* match = nullptr;
            for (int dx = -1; dx <= 1 && match == nullptr; ++dx) {
                for (int dy = -1; dy <= 1 && match == nullptr; ++dy) {
                    const auto found = grid.find({saturatingAdd(home.x, dx), saturatingAdd(home.y, dy)});
                    if (found == grid.end()) continue;
                    for (const std::size_t j : found->second) {
                        const EndPoint& stored = ends_[j];
                        if (stored.reference.entity != end.reference.entity &&
                            stored.position.Distance(end.position) <= tol_) {
                            match = &stored;
                            break;
                        }
                    }
                }
            }
            if (match == nullptr) {
                grid[home].push_back(i);
                continue;
            }
            std::string id = "Coincident" + std::to_string(counter);
            while (takenIds.count(id) != 0) id = "Coincident" + std::to_string(++counter);
            takenIds.insert(id);
            sketch::Constraint constraint;
            constraint.id = std::move(id);
            constraint.kind = sketch::ConstraintKind::Coincident;
            constraint.refs = {match->reference, end.reference};
            constraints.push_back(std::move(constraint));
        }
        return constraints;
    }

    std::vector<sketch::Entity> entities;
    /// Entities left out because scaling and placing took them out of the model's range.
    std::uint64_t outOfRange = 0;

private:
    void addLine(const gp_Pnt2d& a, const gp_Pnt2d& b)
    {
        if (a.Distance(b) > tol_) add(sketch::Line{a, b}, true);
    }

    void addBezier(const gp_Pnt2d& p0, const gp_Pnt2d& p1, const gp_Pnt2d& p2, const gp_Pnt2d& p3)
    {
        if (p0.Distance(p3) <= tol_ && p0.Distance(p1) <= tol_ && p0.Distance(p2) <= tol_) return;
        if (pointToLineDistance(p1, p0, p3) <= tol_ && pointToLineDistance(p2, p0, p3) <= tol_) {
            addLine(p0, p3);
            return;
        }
        const double length = p0.Distance(p1) + p1.Distance(p2) + p2.Distance(p3);
        const int n = static_cast<int>(std::clamp(std::floor(3.0 + length / 3.0), 3.0, 12.0));
        sketch::Spline spline;
        for (int k = 0; k < n; ++k) {
            const double t = static_cast<double>(k) / (n - 1);
            const double u = 1.0 - t;
            const double w0 = u * u * u;
            const double w1 = 3.0 * u * u * t;
            const double w2 = 3.0 * u * t * t;
            const double w3 = t * t * t;
            spline.points.emplace_back(w0 * p0.X() + w1 * p1.X() + w2 * p2.X() + w3 * p3.X(),
                                       w0 * p0.Y() + w1 * p1.Y() + w2 * p2.Y() + w3 * p3.Y());
        }
        spline.points.front() = p0;
        spline.points.back() = p3;
        add(std::move(spline), true);
    }

    void addSpline(const ImportedCurve& curve)
    {
        sketch::Spline spline;
        spline.closed = curve.closed;
        for (const gp_Pnt2d& point : curve.points) {
            const gp_Pnt2d mapped = map(point);
            if (spline.points.empty() || spline.points.back().Distance(mapped) > tol_)
                spline.points.push_back(mapped);
        }
        if (spline.points.size() < 2) return;
        add(std::move(spline), !curve.closed);
    }

    /// The entity, under a free name; with `joined` its two ends (a line's or arc's start and end,
    /// a spline's first and last point) take part in joining, in that order.
    void add(sketch::Geometry geometry, bool joined)
    {
        if (!geometryInRange(geometry)) {
            ++outOfRange;
            return;
        }
        if (!sketch::checkEntity(geometry).ok()) return;
        sketch::Entity entity;
        entity.name = uniqueEntityName(std::string(sketch::entityKindName(geometry)));
        entity.construction = options_.construction;
        if (joined) {
            if (const auto* line = std::get_if<sketch::Line>(&geometry)) {
                addEnd(entity.name, "start", line->start);
                addEnd(entity.name, "end", line->end);
            } else if (const auto* arc = std::get_if<sketch::Arc>(&geometry)) {
                addEnd(entity.name, "start", arc->startPoint());
                addEnd(entity.name, "end", arc->endPoint());
            } else if (const auto* spline = std::get_if<sketch::Spline>(&geometry)) {
                addEnd(entity.name, "point0", spline->points.front());
                addEnd(entity.name, "point" + std::to_string(spline->points.size() - 1),
                       spline->points.back());
            }
        }
        entity.geometry = std::move(geometry);
        entities.push_back(std::move(entity));
    }

    void addEnd(const std::string& entity, std::string part, const gp_Pnt2d& position)
    {
        ends_.push_back({Reference{entity, std::move(part)}, position});
    }

    std::string uniqueEntityName(const std::string& word)
    {
        std::uint64_t& counter = counters_.try_emplace(word, 1).first->second;
        std::string name = word + std::to_string(counter);
        while (taken_.count(name) != 0) name = word + std::to_string(++counter);
        ++counter;
        taken_.insert(name);
        return name;
    }

    const DrawingImportOptions& options_;
    double m_;
    double ox_;
    double oy_;
    double tol_;
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, std::uint64_t> counters_;
    std::vector<EndPoint> ends_;
};

}  // namespace

void DrawingBounds::add(const ImportedCurve& curve)
{
    const auto widen = [this](double x, double y) {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    };
    if (curve.kind == ImportedCurveKind::Circle || curve.kind == ImportedCurveKind::Arc) {
        if (curve.points.empty()) return;
        const gp_Pnt2d& c = curve.points[0];
        widen(c.X() - curve.radius, c.Y() - curve.radius);
        widen(c.X() + curve.radius, c.Y() + curve.radius);
        return;
    }
    for (const gp_Pnt2d& point : curve.points) widen(point.X(), point.Y());
}

double pointToLineDistance(const gp_Pnt2d& point, const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    const double length = a.Distance(b);
    if (length < 1e-12) return point.Distance(a);
    return std::abs((b.X() - a.X()) * (point.Y() - a.Y()) - (b.Y() - a.Y()) * (point.X() - a.X())) / length;
}

Result<DrawingImportResult> drawingToSketch(const ImportedDrawing& drawing,
                                            const DrawingImportOptions& options,
                                            const std::vector<sketch::Entity>& entities,
                                            const std::vector<sketch::Constraint>& constraints)
{
    // Curves beyond the model's range are left out before the bounds are taken: one stray point
    // far away would otherwise move every other curve out of range with it.
    DrawingBounds bounds;
    std::vector<const ImportedCurve*> kept;
    kept.reserve(drawing.curves.size());
    std::uint64_t dropped = drawing.dropped;
    for (const ImportedCurve& curve : drawing.curves) {
        if (!isFiniteCurve(curve) || !curveInRange(curve)) {
            ++dropped;
            continue;
        }
        bounds.add(curve);
        kept.push_back(&curve);
    }
    if (bounds.empty()) {
        if (dropped > 0) {
            return Error{
                "Every curve of the drawing is out of range: " + std::string(units::kModelRangeText) + "."};
        }
        return Error{"The drawing is empty."};
    }
    const double w = bounds.maxX - bounds.minX;
    const double h = bounds.maxY - bounds.minY;
    double m = options.scale > 0.0 ? options.scale : 1.0;
    if (options.width > 0.0) {
        if (!(w > 1e-12)) return Error{"The drawing has no width to scale."};
        m = options.width / w;
    }
    double ox = options.x;
    double oy = options.y;
    if (options.placement == DrawingPlacement::Corner) {
        ox = options.x - m * bounds.minX;
        oy = options.y - m * bounds.minY;
    } else if (options.placement == DrawingPlacement::Center) {
        ox = options.x - m * (bounds.minX + bounds.maxX) / 2.0;
        oy = options.y - m * (bounds.minY + bounds.maxY) / 2.0;
    }
    const double tol = std::max(std::max(h, w) * 1e-6 * m, 1e-6);

    // Most curves give one entity, a polyline one a corner.
    std::size_t expected = 0;
    for (const ImportedCurve* curve : kept) {
        expected += curve->kind == ImportedCurveKind::Polyline ? curve->points.size() : 1;
    }
    Converter converter(options, entities, expected, m, ox, oy, tol);
    for (const ImportedCurve* curve : kept) converter.convert(*curve);
    if (converter.entities.empty()) {
        if (converter.outOfRange > 0) {
            return Error{
                "Every curve of the drawing is out of range: " + std::string(units::kModelRangeText) + "."};
        }
        return Error{"Nothing in the drawing became sketch geometry."};
    }
    std::uint64_t weight = 0;
    for (const sketch::Entity& entity : converter.entities) {
        weight += std::holds_alternative<sketch::Spline>(entity.geometry) ? kSplineWeight : 1;
    }
    if (weight > kMaxImportedGeometry) {
        return Error{"That drawing would put " + std::to_string(converter.entities.size()) +
                     " curves into the sketch (" + std::to_string(weight) +
                     " counting each spline as 4); one import puts at most " +
                     std::to_string(kMaxImportedGeometry) + ". Simplify the drawing, or import it in parts."};
    }
    DrawingImportResult result;
    result.dropped = dropped + converter.outOfRange;
    result.constraints = converter.join(constraints);
    result.entities = std::move(converter.entities);
    result.width = m * w;
    result.height = m * h;
    return result;
}

}  // namespace cad
