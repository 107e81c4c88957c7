// The material a posted program's rapids must miss: the setup's stock as the program's own cuts
// leave it, and the part seen from above, both as heights over one grid in work coordinates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/cam/program_writer.h"
#include "core/cam/stock_grid.h"

namespace cad::cam {

/// The stock before the program and the part, over the same cells (mm, work coordinates).
struct MaterialModel {
    StockGrid stock;
    /// The part's top over each cell of `stock` (same order), mm; minus infinity where there is none.
    std::vector<float> part;
    /// The highest point of either, mm: above it a tool meets nothing.
    double highest() const;
};

/// Where a rapid first meets material: the tool's tip then, and whether it is the part's.
struct MaterialHit {
    Point3 at;
    bool part = false;
};

/// How far inside its rim the tool is tested against material: one cell, the simulation's own
/// uncertainty, so that a tool beside a wall cut by another tool is not taken for one in it.
/// A rapid meets material where some cell whose centre lies within (radius - one cell) of its
/// axis stands more than kMaterialTolerance above the tool's cutting surface.
inline constexpr double kMaterialTolerance = 0.01;

/// The first sample (every half cell) of the straight rapid `from` -> `to` (mm) at which `tool`
/// meets the stock or the part; none when it misses both. A rapid straight up meets nothing.
std::optional<MaterialHit> rapidHit(const MaterialModel& model, const Tool& tool, const Point3& from,
                                    const Point3& to);

/// Whether `tool` at height `z` (mm) may stand anywhere over the grid: none when it is above all
/// material, else the highest material cell's centre at `z`.
std::optional<MaterialHit> anywhereHit(const MaterialModel& model, double z);

/// Follows a program as it is written: its feeds and arcs cut the stock with the operation's tool,
/// its rapids are tested against the stock and the part, and the first hit of each operation is
/// handed to `onHit`. Gives up (see `gaveUp`) once the thread's evaluation time is up.
///
/// The cuts are kept aside and made only where a rapid seems to meet the stock: a rapid that
/// misses the stock with fewer cuts made misses it with all of them (cutting only lowers the
/// stock), and before a rapid is taken to hit, every kept cut that could reach the cells it is
/// tested against is made. The answers are those of cutting every move at once.
///
/// With `onTooDeep`, it also measures how deep each cut of an operation whose tool has a reach
/// (`toolReach`) goes below the material beside the tool, and when the operation's deepest cut
/// is deeper than the reach, hands it to `onTooDeep` (the depth in mm, and the reach) at
/// `finishOperation`.
class MaterialWatch : public MotionObserver {
public:
    MaterialWatch(std::shared_ptr<const MaterialModel> model, std::function<void(const MaterialHit&)> onHit,
                  std::function<void(double depth, const ToolReach& reach)> onTooDeep = {});

    /// The operation about to be written: its tool cuts from now on; its first hit is reported.
    void startOperation(const Tool& tool);
    /// The operation's steps are all written: its deepest cut is reported when the tool doesn't
    /// reach that deep.
    void finishOperation();
    /// A canned drilling cycle over `holes` (x, y) from `from` (not below `retract`; its X and Y
    /// known or not), returning to `retract` after each hole, down to `bottom` (mm).
    void cannedCycle(const Point3& from, bool xyKnown, const std::vector<Point3>& holes, double retract,
                     double bottom);

    void straight(bool rapid, const Point3& from, bool xyKnown, bool zKnown, const Point3& to) override;
    void arc(bool clockwise, const Point3& from, const Point3& to, double cx, double cy) override;

    /// True once the checks stopped for lack of time; what followed was not checked.
    bool gaveUp() const { return gaveUp_; }
    /// How many of the program's cutting moves have been cut into the stock so far.
    std::size_t cutsMade() const { return made_; }

private:
    /// A feed move or arc kept aside, and the cells it can lower (its box widened by its tool).
    struct Cut {
        std::size_t tool = 0;  ///< into tools_
        Point3 from;
        Point3 to;
        bool arc = false;
        bool clockwise = false;
        double cx = 0.0;
        double cy = 0.0;
        std::int32_t i0 = 0, j0 = 0, i1 = 0, j1 = 0;  ///< buckets covered, inclusive
        bool made = false;
    };

    /// The bucket column of `x`, the bucket row of `y` (mm), clamped to the buckets.
    std::int32_t column(double x) const;
    std::int32_t row(double y) const;
    void keep(Cut cut, double lowX, double lowY, double highX, double highY);
    /// Makes every kept cut that could lower a cell within the box (mm); all of them for none.
    void makeCuts(const std::optional<std::array<double, 4>>& box);
    void cutArc(const Tool& tool, bool clockwise, const Point3& from, const Point3& to, double cx, double cy);
    /// Measures the cut `cut` (not kept yet) against the operation's reach.
    void checkDepth(const Cut& cut);
    void report(const std::optional<MaterialHit>& hit);
    bool outOfTime();

    std::shared_ptr<const MaterialModel> model_;  ///< the part, read as it is
    StockGrid stock_;                             ///< the stock, cut as far as the checks needed
    double highest_ = 0.0;
    std::function<void(const MaterialHit&)> onHit_;
    std::function<void(double, const ToolReach&)> onTooDeep_;
    std::optional<ToolReach> reach_;  ///< the operation's tool's
    double deepest_ = 0.0;            ///< the operation's deepest cut beyond the reach so far, mm; 0: none
    std::vector<Tool> tools_;         ///< none (before the first operation), then one per operation
    std::vector<Cut> cuts_;           ///< the program's cutting moves in order
    /// The kept cuts (indexes into cuts_) over a coarse grid of buckets over the stock.
    std::vector<std::vector<std::size_t>> buckets_;
    std::int32_t bucketsX_ = 1;
    std::int32_t bucketsY_ = 1;
    double bucketSize_ = 1.0;
    std::size_t made_ = 0;
    bool reported_ = false;
    bool gaveUp_ = false;
};

}  // namespace cad::cam
