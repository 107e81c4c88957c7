// Testing a program's rapids against the stock and the part, cutting the stock with its feeds and
// measuring how deep they go below the material beside the tool, as the program is written.
#include "core/cam/program_material.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "core/cam/evaluation_clock.h"

namespace cad::cam {
namespace {

constexpr float kNoPart = -std::numeric_limits<float>::infinity();
/// The most samples one rapid is tested at; a longer rapid is sampled more sparsely.
constexpr double kMaxSamples = 4e6;

/// What a tool whose tip is at `tip` meets: none, the stock (false) or the part (true).
std::optional<bool> meets(const StockGrid& stock, const std::vector<float>& part, const Tool& tool,
                          const Point3& tip)
{
    const double cell = stock.cell;
    const double radius = tool.diameter / 2.0;
    const double reach = std::max(0.0, radius - cell);
    const auto column = [&](double x) {
        return static_cast<std::int64_t>(std::floor((x - stock.x0) / cell));
    };
    const auto row = [&](double y) { return static_cast<std::int64_t>(std::floor((y - stock.y0) / cell)); };
    const std::int64_t i0 = std::max<std::int64_t>(0, column(tip.x - reach));
    const std::int64_t i1 = std::min<std::int64_t>(stock.nx - 1, column(tip.x + reach));
    const std::int64_t j0 = std::max<std::int64_t>(0, row(tip.y - reach));
    const std::int64_t j1 = std::min<std::int64_t>(stock.ny - 1, row(tip.y + reach));
    const std::int64_t tipColumn = column(tip.x);
    const std::int64_t tipRow = row(tip.y);
    for (std::int64_t j = j0; j <= j1; ++j) {
        const double cy = stock.y0 + (static_cast<double>(j) + 0.5) * cell;
        for (std::int64_t i = i0; i <= i1; ++i) {
            const double cx = stock.x0 + (static_cast<double>(i) + 0.5) * cell;
            const double distance = std::hypot(cx - tip.x, cy - tip.y);
            // The cell under the tip always counts: a tool narrower than a cell still meets it.
            if (distance > reach && !(i == tipColumn && j == tipRow)) {
                continue;
            }
            const double surface = distance > radius ? 0.0 : toolSurfaceHeight(tool, distance);
            const double limit = tip.z + surface + kMaterialTolerance;
            const auto k = static_cast<std::size_t>(j) * static_cast<std::size_t>(stock.nx) +
                           static_cast<std::size_t>(i);
            if (!part.empty() && part[k] > limit) {
                return true;
            }
            if (stock.heights[k] > limit) {
                return false;
            }
        }
    }
    return std::nullopt;
}

double highestOf(const StockGrid& stock, const std::vector<float>& part)
{
    double highest = stock.top;
    for (const float height : part) {
        highest = std::max(highest, static_cast<double>(height));
    }
    return highest;
}

std::optional<MaterialHit> firstHit(const StockGrid& stock, const std::vector<float>& part, double highest,
                                    const Tool& tool, const Point3& from, const Point3& to)
{
    const Point3 delta{to.x - from.x, to.y - from.y, to.z - from.z};
    if (std::hypot(delta.x, delta.y) < 1e-9 && delta.z >= 0.0) {
        return std::nullopt;
    }
    if (std::min(from.z, to.z) >= highest + kMaterialTolerance) {
        return std::nullopt;
    }
    const double length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
    const double samples = std::clamp(std::ceil(length / (stock.cell / 2.0)), 1.0, kMaxSamples);
    const auto n = static_cast<std::int64_t>(samples);
    for (std::int64_t i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / samples;
        const Point3 tip{from.x + delta.x * t, from.y + delta.y * t, from.z + delta.z * t};
        if (tip.z >= highest + kMaterialTolerance) {
            continue;
        }
        if (const std::optional<bool> inPart = meets(stock, part, tool, tip)) {
            return MaterialHit{tip, *inPart};
        }
    }
    return std::nullopt;
}

std::optional<MaterialHit> hitAnywhere(const StockGrid& stock, const std::vector<float>& part, double z)
{
    std::optional<MaterialHit> hit;
    double worst = z + kMaterialTolerance;
    for (std::int32_t j = 0; j < stock.ny; ++j) {
        for (std::int32_t i = 0; i < stock.nx; ++i) {
            const auto k = static_cast<std::size_t>(j) * static_cast<std::size_t>(stock.nx) +
                           static_cast<std::size_t>(i);
            const bool inPart = !part.empty() && part[k] > stock.heights[k];
            const double height = inPart ? part[k] : stock.heights[k];
            if (height > worst) {
                worst = height;
                hit = MaterialHit{{stock.x0 + (i + 0.5) * stock.cell, stock.y0 + (j + 0.5) * stock.cell, z},
                                  inPart};
            }
        }
    }
    return hit;
}

/// The distance (mm, in XY) from (x, y) to the straight path from `from` to `to`.
double segmentDistance(double x, double y, const Point3& from, const Point3& to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 > 0.0 ? std::clamp(((x - from.x) * dx + (y - from.y) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (from.x + t * dx), y - (from.y + t * dy));
}

/// The distance (mm, in XY) from (x, y) to the arc about (cx, cy) from `from` to `to` at the
/// start's radius, the way the arc turns (a whole circle when its ends meet).
double arcDistance(double x, double y, bool clockwise, const Point3& from, const Point3& to, double cx,
                   double cy)
{
    const double turn = 2.0 * std::numbers::pi;
    const double radius = std::hypot(from.x - cx, from.y - cy);
    const double a0 = std::atan2(from.y - cy, from.x - cx);
    double sweep = std::atan2(to.y - cy, to.x - cx) - a0;
    sweep = clockwise ? -sweep : sweep;
    while (sweep <= 1e-9) {
        sweep += turn;
    }
    double along = std::atan2(y - cy, x - cx) - a0;
    along = clockwise ? -along : along;
    along = std::fmod(along, turn);
    if (along < 0.0) {
        along += turn;
    }
    if (along <= sweep) {
        return std::abs(std::hypot(x - cx, y - cy) - radius);
    }
    return std::min(std::hypot(x - from.x, y - from.y), std::hypot(x - to.x, y - to.y));
}

}  // namespace

double MaterialModel::highest() const
{
    return highestOf(stock, part);
}

std::optional<MaterialHit> rapidHit(const MaterialModel& model, const Tool& tool, const Point3& from,
                                    const Point3& to)
{
    return firstHit(model.stock, model.part, model.highest(), tool, from, to);
}

std::optional<MaterialHit> anywhereHit(const MaterialModel& model, double z)
{
    if (z >= model.highest() + kMaterialTolerance) {
        return std::nullopt;
    }
    return hitAnywhere(model.stock, model.part, z);
}

MaterialWatch::MaterialWatch(std::shared_ptr<const MaterialModel> model,
                             std::function<void(const MaterialHit&)> onHit,
                             std::function<void(double depth, const ToolReach& reach)> onTooDeep)
    : model_(std::move(model)),
      stock_(model_->stock),
      highest_(model_->highest()),
      onHit_(std::move(onHit)),
      onTooDeep_(std::move(onTooDeep)),
      tools_(1)
{
    // About 64 buckets along the stock's longer side, none smaller than a cell.
    const double width = stock_.nx * stock_.cell;
    const double depth = stock_.ny * stock_.cell;
    bucketSize_ = std::max(stock_.cell, std::max(width, depth) / 64.0);
    bucketsX_ = std::clamp(static_cast<std::int32_t>(std::ceil(width / bucketSize_)), 1, 64);
    bucketsY_ = std::clamp(static_cast<std::int32_t>(std::ceil(depth / bucketSize_)), 1, 64);
    buckets_.resize(static_cast<std::size_t>(bucketsX_) * static_cast<std::size_t>(bucketsY_));
}

void MaterialWatch::startOperation(const Tool& tool)
{
    tools_.push_back(tool);
    reported_ = false;
    reach_ = toolReach(tool);
    deepest_ = 0.0;
}

void MaterialWatch::finishOperation()
{
    if (reach_ && onTooDeep_ && deepest_ > reach_->length + kMaterialTolerance) {
        onTooDeep_(deepest_, *reach_);
    }
    deepest_ = 0.0;
}

void MaterialWatch::cannedCycle(const Point3& from, bool xyKnown, const std::vector<Point3>& holes,
                                double retract, double bottom)
{
    Point3 at = from;
    bool known = xyKnown;
    for (const Point3& hole : holes) {
        const Point3 over{hole.x, hole.y, at.z};
        const Point3 plane{hole.x, hole.y, retract};
        const Point3 down{hole.x, hole.y, bottom};
        straight(true, at, known, true, over);
        straight(true, over, true, true, plane);
        straight(false, plane, true, true, down);
        at = plane;
        known = true;
    }
}

std::int32_t MaterialWatch::column(double x) const
{
    return static_cast<std::int32_t>(
        std::clamp(std::floor((x - stock_.x0) / bucketSize_), 0.0, bucketsX_ - 1.0));
}

std::int32_t MaterialWatch::row(double y) const
{
    return static_cast<std::int32_t>(
        std::clamp(std::floor((y - stock_.y0) / bucketSize_), 0.0, bucketsY_ - 1.0));
}

void MaterialWatch::keep(Cut cut, double lowX, double lowY, double highX, double highY)
{
    if (!(std::min(cut.from.z, cut.to.z) < stock_.top)) {
        return;  // wholly above the stock: it cuts nothing
    }
    const double reach = tools_.back().diameter / 2.0 + 2.0 * stock_.cell;
    if (!std::isfinite(reach) || !std::isfinite(lowX) || !std::isfinite(lowY) || !std::isfinite(highX) ||
        !std::isfinite(highY)) {
        return;  // the stock cuts nothing of a move that is not a number, either
    }
    cut.tool = tools_.size() - 1;
    cut.i0 = column(lowX - reach);
    cut.i1 = column(highX + reach);
    cut.j0 = row(lowY - reach);
    cut.j1 = row(highY + reach);
    const std::size_t index = cuts_.size();
    cuts_.push_back(cut);
    for (std::int32_t j = cut.j0; j <= cut.j1; ++j) {
        for (std::int32_t i = cut.i0; i <= cut.i1; ++i) {
            buckets_[static_cast<std::size_t>(j) * static_cast<std::size_t>(bucketsX_) +
                     static_cast<std::size_t>(i)]
                .push_back(index);
        }
    }
}

void MaterialWatch::makeCuts(const std::optional<std::array<double, 4>>& box)
{
    std::int32_t i0 = 0;
    std::int32_t j0 = 0;
    std::int32_t i1 = bucketsX_ - 1;
    std::int32_t j1 = bucketsY_ - 1;
    if (box) {
        i0 = column((*box)[0]);
        j0 = row((*box)[1]);
        i1 = column((*box)[2]);
        j1 = row((*box)[3]);
    }
    std::vector<std::size_t> due;
    for (std::int32_t j = j0; j <= j1; ++j) {
        for (std::int32_t i = i0; i <= i1; ++i) {
            std::vector<std::size_t>& bucket =
                buckets_[static_cast<std::size_t>(j) * static_cast<std::size_t>(bucketsX_) +
                         static_cast<std::size_t>(i)];
            for (const std::size_t index : bucket) {
                if (!cuts_[index].made) {
                    cuts_[index].made = true;
                    due.push_back(index);
                }
            }
            // What is made is made for every bucket: forget it here.
            bucket.clear();
        }
    }
    // Lowering takes the least height, so the order doesn't matter: by tool, to make each tool's
    // footprint once.
    std::sort(due.begin(), due.end(), [&](std::size_t a, std::size_t b) {
        return std::pair(cuts_[a].tool, a) < std::pair(cuts_[b].tool, b);
    });
    for (const std::size_t index : due) {
        const Cut& cut = cuts_[index];
        const Tool& tool = tools_[cut.tool];
        if (cut.arc) {
            cutArc(tool, cut.clockwise, cut.from, cut.to, cut.cx, cut.cy);
        } else {
            stock_.cutSegment(tool, cut.from, cut.to);
        }
        ++made_;
        if (outOfTime()) {
            return;
        }
    }
}

void MaterialWatch::straight(bool rapid, const Point3& from, bool xyKnown, bool zKnown, const Point3& to)
{
    if (outOfTime()) {
        return;
    }
    if (!rapid) {
        if (xyKnown && zKnown) {
            Cut cut;
            cut.from = from;
            cut.to = to;
            checkDepth(cut);
            keep(cut, std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
                 std::max(from.y, to.y));
        }
        return;
    }
    if (reported_) {
        return;
    }
    if (!xyKnown || !zKnown) {
        // Coming from a place the program doesn't know (a tool change): safe only above everything.
        if (to.z < highest_ + kMaterialTolerance && hitAnywhere(stock_, model_->part, to.z)) {
            makeCuts(std::nullopt);
            report(hitAnywhere(stock_, model_->part, to.z));
        }
        return;
    }
    const Tool& tool = tools_.back();
    if (!firstHit(stock_, model_->part, highest_, tool, from, to)) {
        return;
    }
    // The cells it is tested against lie within its radius (and the tip's own cell) of its line.
    const double reach = tool.diameter / 2.0 + 2.0 * stock_.cell;
    makeCuts(std::array<double, 4>{std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach,
                                   std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach});
    if (!outOfTime()) {
        report(firstHit(stock_, model_->part, highest_, tool, from, to));
    }
}

void MaterialWatch::arc(bool clockwise, const Point3& from, const Point3& to, double cx, double cy)
{
    if (outOfTime()) {
        return;
    }
    const double radius = std::hypot(from.x - cx, from.y - cy);
    Cut cut;
    cut.arc = true;
    cut.clockwise = clockwise;
    cut.from = from;
    cut.to = to;
    cut.cx = cx;
    cut.cy = cy;
    checkDepth(cut);
    keep(cut, cx - radius, cy - radius, cx + radius, cy + radius);
}

void MaterialWatch::checkDepth(const Cut& cut)
{
    // How deep a cut goes is measured from the highest material beside the tool: the part, and
    // the stock as the program's cuts so far leave it, over the tool's footprint and one cell
    // round it, down to the tool's lowest point in the cut. That is how much of the tool stands
    // in the material or against a wall beside it; beyond the tool's reach the shank or the
    // holder rubs the wall or meets the material. Material the earlier operations took away
    // doesn't count, so a cut in the floor of a pocket cleared before is measured from that floor.
    // The deepest cut of the operation is the one reported, once its last step is written.
    if (!reach_ || !onTooDeep_) {
        return;
    }
    const double tip = std::min(cut.from.z, cut.to.z);
    // Only a cut deeper than the tool reaches, and deeper than the deepest such cut so far, counts.
    const double limit = std::max(reach_->length + kMaterialTolerance, deepest_);
    if (!(highest_ - tip > limit)) {
        return;  // nothing stands that high anywhere
    }
    const double beside = std::max(0.0, tools_.back().diameter / 2.0) + stock_.cell;
    if (!std::isfinite(beside)) {
        return;
    }
    const double radius = cut.arc ? std::hypot(cut.from.x - cut.cx, cut.from.y - cut.cy) : 0.0;
    const double lowX = (cut.arc ? cut.cx - radius : std::min(cut.from.x, cut.to.x)) - beside;
    const double lowY = (cut.arc ? cut.cy - radius : std::min(cut.from.y, cut.to.y)) - beside;
    const double highX = (cut.arc ? cut.cx + radius : std::max(cut.from.x, cut.to.x)) + beside;
    const double highY = (cut.arc ? cut.cy + radius : std::max(cut.from.y, cut.to.y)) + beside;
    if (!std::isfinite(lowX) || !std::isfinite(lowY) || !std::isfinite(highX) || !std::isfinite(highY)) {
        return;
    }
    makeCuts(std::array<double, 4>{lowX, lowY, highX, highY});
    if (outOfTime()) {
        return;
    }
    const double cell = stock_.cell;
    const auto index = [cell](double value, double origin, std::int32_t count) {
        return static_cast<std::int64_t>(
            std::clamp(std::floor((value - origin) / cell), -1.0, double(count)));
    };
    const std::int64_t i0 = std::max<std::int64_t>(0, index(lowX, stock_.x0, stock_.nx));
    const std::int64_t i1 = std::min<std::int64_t>(stock_.nx - 1, index(highX, stock_.x0, stock_.nx));
    const std::int64_t j0 = std::max<std::int64_t>(0, index(lowY, stock_.y0, stock_.ny));
    const std::int64_t j1 = std::min<std::int64_t>(stock_.ny - 1, index(highY, stock_.y0, stock_.ny));
    const std::vector<float>& part = model_->part;
    double top = -std::numeric_limits<double>::infinity();
    for (std::int64_t j = j0; j <= j1; ++j) {
        const double y = stock_.y0 + (static_cast<double>(j) + 0.5) * cell;
        for (std::int64_t i = i0; i <= i1; ++i) {
            const auto k = static_cast<std::size_t>(j) * static_cast<std::size_t>(stock_.nx) +
                           static_cast<std::size_t>(i);
            const double height = std::max(static_cast<double>(stock_.heights[k]),
                                           static_cast<double>(part.empty() ? kNoPart : part[k]));
            if (!(height - tip > limit) || height <= top) {
                continue;
            }
            const double x = stock_.x0 + (static_cast<double>(i) + 0.5) * cell;
            const double distance = cut.arc
                                        ? arcDistance(x, y, cut.clockwise, cut.from, cut.to, cut.cx, cut.cy)
                                        : segmentDistance(x, y, cut.from, cut.to);
            if (distance <= beside) {
                top = height;
            }
        }
    }
    if (top - tip > limit) {
        deepest_ = top - tip;
    }
}

void MaterialWatch::cutArc(const Tool& tool, bool clockwise, const Point3& from, const Point3& to, double cx,
                           double cy)
{
    // As the stock simulation cuts arcs: chords about one cell long, the z linear in the angle.
    const double radius = std::hypot(from.x - cx, from.y - cy);
    const double a0 = std::atan2(from.y - cy, from.x - cx);
    double a1 = std::atan2(to.y - cy, to.x - cx);
    const double turn = 2.0 * std::numbers::pi;
    if (clockwise) {
        while (a1 >= a0 - 1e-9) a1 -= turn;
    } else {
        while (a1 <= a0 + 1e-9) a1 += turn;
    }
    const double sweep = a1 - a0;
    const double pieces =
        std::clamp(std::floor(std::abs(sweep) * std::max(stock_.cell, radius) / stock_.cell), 2.0, 4000.0);
    Point3 at = from;
    for (int k = 1; k <= static_cast<int>(pieces); ++k) {
        const double t = k / pieces;
        const double angle = a0 + sweep * t;
        const Point3 next{cx + radius * std::cos(angle), cy + radius * std::sin(angle),
                          from.z + (to.z - from.z) * t};
        stock_.cutSegment(tool, at, next);
        at = next;
    }
}

void MaterialWatch::report(const std::optional<MaterialHit>& hit)
{
    if (hit && !reported_) {
        reported_ = true;
        onHit_(*hit);
    }
}

bool MaterialWatch::outOfTime()
{
    if (!gaveUp_ && evaluationTimeIsUp()) {
        gaveUp_ = true;
    }
    return gaveUp_;
}

}  // namespace cad::cam
