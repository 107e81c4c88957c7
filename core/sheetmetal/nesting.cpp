// Nesting by rows: copies sorted tallest first fill a row left to right, rows stack up the sheet,
// and a copy that fits on no row of the open sheet starts a new sheet.
#include "core/sheetmetal/nesting.h"

#include <algorithm>
#include <cmath>

#include "core/base/text_utils.h"
#include "core/sheetmetal/face_outline.h"

namespace cad::geometry {
namespace {

struct Copy {
    int part = 0;
    int copy = 0;
    double width = 0.0;
    double height = 0.0;
    bool turned = false;
};

struct Row {
    double y = 0.0;
    double height = 0.0;
    double usedWidth = 0.0;
};

std::string rounded(double value)
{
    return text::formatNumber(std::round(value));
}

DrawingCurve placedCurve(DrawingCurve curve, double minX, double minY, bool turned, double partHeight,
                         double x, double y)
{
    for (gp_Pnt2d& p : curve.points) {
        const double u = p.X() - minX;
        const double v = p.Y() - minY;
        // A quarter turn counter-clockwise, moved back onto the first quadrant.
        p.SetCoord(x + (turned ? partHeight - v : u), y + (turned ? u : v));
    }
    if (turned && curve.kind == DrawingCurveKind::Arc) {
        curve.startAngle += 90.0;
        curve.endAngle += 90.0;
    }
    return curve;
}

DrawingCurve rectangle(double x0, double y0, double x1, double y1)
{
    DrawingCurve curve;
    curve.kind = DrawingCurveKind::Polyline;
    curve.layer = sheet::kSheetLayer;
    curve.closed = true;
    curve.points = {gp_Pnt2d(x0, y0), gp_Pnt2d(x1, y0), gp_Pnt2d(x1, y1), gp_Pnt2d(x0, y1)};
    return curve;
}

}  // namespace

Result<Nest> nestParts(const std::vector<NestPart>& parts, const SheetSettings& s)
{
    for (const double value : {s.sheetWidth, s.sheetHeight, s.spacing, s.margin}) {
        if (!std::isfinite(value))
            return Error{"The sheet's sizes, spacing and margin must be finite numbers."};
    }
    if (s.spacing < 0.0 || s.margin < 0.0) return Error{"Spacing and margin can't be negative."};
    const double usableWidth = s.sheetWidth - 2.0 * s.margin;
    const double usableHeight = s.sheetHeight - 2.0 * s.margin;
    if (!(usableWidth > 0.0) || !(usableHeight > 0.0))
        return Error{"The margins leave no room on the sheet."};

    long long total = 0;
    for (const NestPart& part : parts) {
        if (part.quantity < 0) return Error{part.name + " has a negative quantity."};
        if (!std::isfinite(part.width) || !std::isfinite(part.height) || part.width < 0.0 ||
            part.height < 0.0) {
            return Error{part.name + " has no usable size."};
        }
        total += part.quantity;
        if (total > kMaxNestCopies) {
            return Error{"That's more than " + std::to_string(kMaxNestCopies) + " copies to nest."};
        }
    }
    if (total == 0) return Error{"Every part has a quantity of zero."};

    const auto fits = [&](double w, double h) { return w <= usableWidth + 1e-9 && h <= usableHeight + 1e-9; };
    std::vector<Copy> copies;
    copies.reserve(static_cast<std::size_t>(total));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const NestPart& part = parts[i];
        if (part.quantity == 0) continue;
        // Lying flat (the longer side along x) packs rows best; turned only when that fits and the
        // part doesn't otherwise.
        bool turned = false;
        if (!fits(part.width, part.height)) {
            if (!s.turning || !fits(part.height, part.width)) {
                return Error{part.name + " (" + rounded(part.width) + " x " + rounded(part.height) +
                             " mm) doesn't fit on the sheet."};
            }
            turned = true;
        } else if (s.turning && part.height > part.width && fits(part.height, part.width)) {
            turned = true;
        }
        for (int c = 0; c < part.quantity; ++c) {
            copies.push_back({static_cast<int>(i), c, turned ? part.height : part.width,
                              turned ? part.width : part.height, turned});
        }
    }
    std::stable_sort(copies.begin(), copies.end(),
                     [](const Copy& a, const Copy& b) { return a.height > b.height; });

    Nest nest;
    const double gap = std::max(20.0, 0.05 * s.sheetWidth);
    std::vector<Row> rows;
    int sheet = -1;
    double placedArea = 0.0;
    std::vector<std::array<double, 4>> bounds(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) bounds[i] = sheet::drawingBounds(parts[i].curves);
    for (const Copy& copy : copies) {
        Row* row = nullptr;
        for (Row& candidate : rows) {
            if (copy.height <= candidate.height + 1e-9 &&
                candidate.usedWidth + copy.width <= usableWidth + 1e-9) {
                row = &candidate;
                break;
            }
        }
        if (row == nullptr) {
            const double top = rows.empty() ? 0.0 : rows.back().y + rows.back().height + s.spacing;
            if (sheet < 0 || top + copy.height > usableHeight + 1e-9) {
                ++sheet;
                rows.clear();
                rows.push_back({0.0, copy.height, 0.0});
            } else {
                rows.push_back({top, copy.height, 0.0});
            }
            row = &rows.back();
        }
        const double sheetX = sheet * (s.sheetWidth + gap);
        const double x = sheetX + s.margin + row->usedWidth;
        const double y = s.margin + row->y;
        row->usedWidth += copy.width + s.spacing;
        nest.placed.push_back({copy.part, copy.copy, sheet, x, y, copy.turned});
        const NestPart& part = parts[copy.part];
        placedArea += part.width * part.height;
        for (const DrawingCurve& curve : part.curves) {
            nest.curves.push_back(placedCurve(curve, bounds[copy.part][0], bounds[copy.part][1], copy.turned,
                                              part.height, x, y));
        }
        nest.thickness = std::max(nest.thickness, part.thickness);
    }
    nest.sheets = sheet + 1;
    for (int i = 0; i < nest.sheets; ++i) {
        const double x0 = i * (s.sheetWidth + gap);
        nest.curves.push_back(rectangle(x0, 0.0, x0 + s.sheetWidth, s.sheetHeight));
    }
    nest.width = nest.sheets * s.sheetWidth + (nest.sheets - 1) * gap;
    nest.height = s.sheetHeight;
    nest.usedShare = placedArea / (nest.sheets * s.sheetWidth * s.sheetHeight);
    return nest;
}

}  // namespace cad::geometry
