// The plane map of the drawing readers, the bounded whole-file read and the curve collector.
#include "core/exchange/imported_drawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/utf8_path.h"
#include "core/document/regular_file.h"

namespace cad {

Affine2d Affine2d::then(const Affine2d& o) const
{
    return {o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
            o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
}

gp_Pnt2d Affine2d::apply(const gp_Pnt2d& p) const
{
    return {a * p.X() + c * p.Y() + e, b * p.X() + d * p.Y() + f};
}

Result<std::string> readFileBytes(const std::string& path)
{
    FileRead read = readRegularFile(utf8ToPath(path), kMaxDrawingFileBytes);
    if (read.status == FileReadStatus::TooLarge) {
        return Error{path + " is larger than 64 MB; a drawing file can be 64 MB at most."};
    }
    if (read.status != FileReadStatus::Read) return Error{"Couldn't open " + path + "."};
    return std::move(read.bytes);
}

std::string drawingTooLargeMessage(const std::string& path)
{
    return path + " is too large to import: its entities and curves pass 2,000,000.";
}

std::string tooManyCurvesMessage(const std::string& path)
{
    return path + " has more than 50,000 curves; an import puts at most 5,000 into a sketch.";
}

bool isFiniteCurve(const ImportedCurve& curve)
{
    for (const gp_Pnt2d& point : curve.points) {
        if (!std::isfinite(point.X()) || !std::isfinite(point.Y())) return false;
    }
    return std::isfinite(curve.radius) && std::isfinite(curve.startAngle) &&
           std::isfinite(curve.sweepAngle) && std::isfinite(curve.textHeight) &&
           std::isfinite(curve.textAngle);
}

bool CurveCollector::spend(std::uint64_t pieces)
{
    if (!spent()) pieces_ += std::min(pieces, kMaxDrawingPieces + 1);
    return !spent();
}

bool CurveCollector::add(ImportedCurve curve)
{
    if (!spend()) return false;
    keep(std::move(curve));
    return true;
}

void CurveCollector::keep(ImportedCurve curve)
{
    if (isFiniteCurve(curve)) {
        curves_.push_back(std::move(curve));
    } else {
        ++dropped_;
    }
}

std::string CurveCollector::tooLargeMessage(const std::string& path) const
{
    return curves_.size() > kMaxDrawingCurves ? tooManyCurvesMessage(path) : drawingTooLargeMessage(path);
}

ImportedDrawing CurveCollector::drawing(std::string format)
{
    return ImportedDrawing{std::move(curves_), std::move(format), dropped_};
}

}  // namespace cad
