// The stock as earlier operations leave it, and the highest material along a straight travel.
#include "core/cam/material_before.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/cam/cam_objects.h"
#include "core/cam/setup_material.h"
#include "core/document/document.h"

namespace cad {
namespace cam {
namespace {

/// The highest of `heights` (one per cell of `grid`) over the cells whose centres lie within
/// `reach` of the segment.
double highestOver(const StockGrid& grid, const std::vector<float>& heights, Point2 from, Point2 to,
                   double reach)
{
    double highest = -std::numeric_limits<double>::infinity();
    const auto column = [&](double x) { return std::floor((x - grid.x0) / grid.cell); };
    const auto row = [&](double y) { return std::floor((y - grid.y0) / grid.cell); };
    const double i0 = std::max(0.0, column(std::min(from.x, to.x) - reach));
    const double i1 = std::min(static_cast<double>(grid.nx - 1), column(std::max(from.x, to.x) + reach));
    const double j0 = std::max(0.0, row(std::min(from.y, to.y) - reach));
    const double j1 = std::min(static_cast<double>(grid.ny - 1), row(std::max(from.y, to.y) + reach));
    if (!(i0 <= i1 && j0 <= j1) || heights.size() != grid.heights.size()) {
        return highest;  // off the grid, or not a number
    }
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length2 = dx * dx + dy * dy;
    for (auto j = static_cast<std::int64_t>(j0); j <= static_cast<std::int64_t>(j1); ++j) {
        const double y = grid.y0 + (static_cast<double>(j) + 0.5) * grid.cell;
        for (auto i = static_cast<std::int64_t>(i0); i <= static_cast<std::int64_t>(i1); ++i) {
            const double x = grid.x0 + (static_cast<double>(i) + 0.5) * grid.cell;
            const double t =
                length2 > 0.0 ? std::clamp(((x - from.x) * dx + (y - from.y) * dy) / length2, 0.0, 1.0) : 0.0;
            if (std::hypot(x - from.x - t * dx, y - from.y - t * dy) <= reach) {
                const auto cell = static_cast<std::size_t>(j) * static_cast<std::size_t>(grid.nx) +
                                  static_cast<std::size_t>(i);
                highest = std::max(highest, static_cast<double>(heights[cell]));
            }
        }
    }
    return highest;
}

}  // namespace

double cutStockCell(const Point3& lower, const Point3& upper)
{
    return std::max(0.5, std::max(upper.x - lower.x, upper.y - lower.y) / 400.0);
}

double highestMaterial(const MaterialBefore& material, Point2 from, Point2 to, double radius)
{
    const double r = std::max(0.0, radius);
    const StockGrid& fine = material.setup.stock;
    return std::max(
        highestOver(fine, material.setup.part, from, to, r + 1.5 * fine.cell),
        highestOver(material.stock, material.stock.heights, from, to, r + 1.5 * material.stock.cell));
}

void forPartAround(const MaterialBefore& material, Point2 centre, double reach,
                   const std::function<void(double distance, double height)>& visit)
{
    const StockGrid& grid = material.setup.stock;
    const std::vector<float>& tops = material.setup.part;
    if (tops.size() != grid.heights.size() || !(reach >= 0.0) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y)) {
        return;
    }
    const auto clampIndex = [](double value, std::int32_t count) {
        return static_cast<std::int64_t>(std::clamp(value, 0.0, static_cast<double>(count - 1)));
    };
    const std::int64_t i0 = clampIndex(std::floor((centre.x - reach - grid.x0) / grid.cell), grid.nx);
    const std::int64_t i1 = clampIndex(std::floor((centre.x + reach - grid.x0) / grid.cell), grid.nx);
    const std::int64_t j0 = clampIndex(std::floor((centre.y - reach - grid.y0) / grid.cell), grid.ny);
    const std::int64_t j1 = clampIndex(std::floor((centre.y + reach - grid.y0) / grid.cell), grid.ny);
    for (std::int64_t j = j0; j <= j1; ++j) {
        const double low = grid.y0 + static_cast<double>(j) * grid.cell;
        const double dy = std::max({0.0, low - centre.y, centre.y - (low + grid.cell)});
        for (std::int64_t i = i0; i <= i1; ++i) {
            const double left = grid.x0 + static_cast<double>(i) * grid.cell;
            const double dx = std::max({0.0, left - centre.x, centre.x - (left + grid.cell)});
            const double height = tops[static_cast<std::size_t>(j * grid.nx + i)];
            const double distance = std::hypot(dx, dy);
            if (distance <= reach && std::isfinite(height)) {
                visit(distance, height);
            }
        }
    }
}

}  // namespace cam

MaterialBeforeInputs materialBeforeInputs(const Document& document, const CamSetup& setup,
                                          std::string_view operation)
{
    MaterialBeforeInputs inputs;
    inputs.part = setupPart(document, setup);
    inputs.stockBox = setup.stockInWork();
    inputs.cylinder = setup.output.cylinder;
    inputs.cylinderRadius = setup.output.cylinderRadius;
    for (const CamOperation* before : operationsOfSetup(document, setup.name())) {
        if (before->name() == operation) {
            break;
        }
        if (before->error.empty() && !before->output.stop) {
            inputs.earlier.push_back(before->output);
        }
    }
    return inputs;
}

Result<cam::MaterialBefore> materialBefore(const MaterialBeforeInputs& inputs)
{
    Result<cam::MaterialModel> model = setupMaterial(inputs.part);
    if (!model) {
        return Error{model.error()};
    }
    const std::array<double, 6>& box = inputs.stockBox;
    const cam::Point3 lower{box[0], box[1], box[2]};
    const cam::Point3 upper{box[3], box[4], box[5]};
    const double cell = cam::cutStockCell(lower, upper);
    cam::MaterialBefore out{std::move(model).value(), {}};
    out.stock = inputs.cylinder
                    ? cam::StockGrid::forCylinder((lower.x + upper.x) / 2.0, (lower.y + upper.y) / 2.0,
                                                  inputs.cylinderRadius, lower.z, upper.z, cell)
                    : cam::StockGrid::forBox(lower, upper, cell);
    for (const cam::OperationOutput& before : inputs.earlier) {
        // A cell counts as cut only where the whole of it lies under the tool: the tool is taken
        // thinner by a cell's diagonal, so that no sliver the toolpath leaves between its passes
        // falls between the cells' centres.
        if (before.tool.diameter > std::sqrt(2.0) * cell) {
            cam::OperationOutput thinner = before;
            thinner.tool.diameter -= std::sqrt(2.0) * cell;
            out.stock.cut(thinner);
        }
    }
    return out;
}

Result<cam::MaterialBefore> materialBefore(const Document& document, const CamSetup& setup,
                                           std::string_view operation)
{
    return materialBefore(materialBeforeInputs(document, setup, operation));
}

}  // namespace cad
