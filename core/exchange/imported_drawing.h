// What every drawing reader returns: a flat list of curves in millimetres, in the file's own
// coordinates, with the plane map the readers compose and the bounded whole-file read they share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"

namespace cad {

/// What an imported curve is; the number and meaning of its points depend on it.
enum class ImportedCurveKind : std::int32_t {
    Line = 0,      ///< points: start, end
    Circle = 1,    ///< points: centre; radius
    Arc = 2,       ///< points: centre; radius, startAngle, sweepAngle
    Bezier = 3,    ///< points: start, first control point, second control point, end
    Polyline = 4,  ///< points: 2 or more corners; closed
    Spline = 5,    ///< points: 2 or more points the curve passes through; closed
    Point = 6,     ///< points: the point
    Text = 7,      ///< points: insertion point; text, textHeight, textAngle
};

/// One curve of an imported drawing; fields a kind does not use stay zero, false or empty.
struct ImportedCurve {
    ImportedCurveKind kind = ImportedCurveKind::Line;
    std::vector<gp_Pnt2d> points;  ///< millimetres
    double radius = 0.0;           ///< millimetres
    double startAngle = 0.0;       ///< degrees counter-clockwise from +x
    double sweepAngle = 0.0;       ///< degrees, positive counter-clockwise
    bool closed = false;
    std::string text;         ///< newlines included
    double textHeight = 0.0;  ///< millimetres
    double textAngle = 0.0;   ///< degrees
};

/// The curves of one drawing file in the order the reader made them, the format's display name
/// ("DXF", "SVG", "PDF" or "Illustrator") for messages, and how many curves the reader left out
/// because a number of theirs was not finite.
struct ImportedDrawing {
    std::vector<ImportedCurve> curves;
    std::string format;
    std::uint64_t dropped = 0;
};

/// The plane map (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine2d {
    double a = 1.0;
    double b = 0.0;
    double c = 0.0;
    double d = 1.0;
    double e = 0.0;
    double f = 0.0;

    /// This map first, then `other`.
    Affine2d then(const Affine2d& other) const;
    gp_Pnt2d apply(const gp_Pnt2d& point) const;
    /// a d - b c: lengths scale by the square root of its absolute value; negative mirrors.
    double determinant() const { return a * d - b * c; }
};

/// The largest drawing file any reader takes, bytes.
inline constexpr std::uint64_t kMaxDrawingFileBytes = std::uint64_t{64} << 20;
/// What one drawing may cost a reader: every entity read or expanded and every curve made counts
/// one. Past it the reader stops and fails with drawingTooLargeMessage.
inline constexpr std::uint64_t kMaxDrawingPieces = 2'000'000;
/// The most curves a reader collects: ten times what one import can put into a sketch, so that
/// curves which come to nothing (too short, repeated) still leave room. Past it the reader stops
/// and fails with CurveCollector::tooLargeMessage.
inline constexpr std::uint64_t kMaxDrawingCurves = 50'000;

/// Every byte of the file at `path` (UTF-8). Only a regular file of at most kMaxDrawingFileBytes
/// is read: anything else (missing, a folder, a FIFO, a device) gives "Couldn't open <path>.",
/// and a larger file "<path> is larger than 64 MB; a drawing file can be 64 MB at most.".
Result<std::string> readFileBytes(const std::string& path);

/// "<path> is too large to import: its entities and curves pass 2,000,000." (blocks expanded).
std::string drawingTooLargeMessage(const std::string& path);

/// "<path> has more than 50,000 curves; an import puts at most 5,000 into a sketch."
std::string tooManyCurvesMessage(const std::string& path);

/// Whether every number of the curve (points, radius, angles, text height) is finite. Readers
/// drop a curve that is not.
bool isFiniteCurve(const ImportedCurve& curve);

/// The curves a reader collects within kMaxDrawingPieces: curves that are not finite are dropped,
/// and once the pieces are spent nothing more is taken and `spent()` tells the reader to stop.
class CurveCollector {
public:
    /// Counts `pieces` pieces of work (an entity read, a block copy expanded, a long value copied);
    /// false once spent.
    bool spend(std::uint64_t pieces = 1);
    /// Takes the curve unless it is not finite; counts one piece. False once spent.
    bool add(ImportedCurve curve);
    /// Takes a curve whose piece was counted when it was made, unless it is not finite.
    void keep(ImportedCurve curve);
    /// True once the pieces are spent or more than kMaxDrawingCurves curves are taken.
    bool spent() const { return pieces_ > kMaxDrawingPieces || curves_.size() > kMaxDrawingCurves; }
    /// Why a spent collector stopped: drawingTooLargeMessage, or "<path> has more than 50,000
    /// curves; an import puts at most 5,000 into a sketch." when the curves ran over.
    std::string tooLargeMessage(const std::string& path) const;
    std::vector<ImportedCurve>& curves() { return curves_; }
    /// The curves left out because they were not finite.
    std::uint64_t dropped() const { return dropped_; }
    /// The drawing collected: the curves (moved out) and the count of those left out.
    ImportedDrawing drawing(std::string format);

private:
    std::vector<ImportedCurve> curves_;
    std::uint64_t pieces_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace cad
