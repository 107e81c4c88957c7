// The built-in table of standard screw threads (ISO metric coarse and fine, UNC, UNF) with the
// hole sizes that go with each, and its lookups by designation and by diameter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cad::geometry {

/// One standard thread and its holes. Lengths in millimetres, angles in degrees.
struct ThreadSize {
    std::string designation;  ///< as shown and matched: "M6", "M10x1.25", "1/4-20 UNC"
    std::string family;       ///< "ISO metric", "UNC" or "UNF"
    double diameter = 0.0;    ///< nominal (major) diameter
    double pitch = 0.0;
    double tapDrill = 0.0;         ///< drill for a tapped hole
    double closeClearance = 0.0;   ///< clearance hole, fit "close"
    double normalClearance = 0.0;  ///< clearance hole, fit "normal"
    double looseClearance = 0.0;   ///< clearance hole, fit "loose"
    double counterboreDiameter = 0.0;
    double counterboreDepth = 0.0;
    double countersinkDiameter = 0.0;  ///< at the surface
    double countersinkAngle = 90.0;    ///< included angle

    bool operator==(const ThreadSize&) const = default;
};

/// The 118 rows in lookup order: 33 metric coarse, 36 metric fine, 25 UNC, 24 UNF. Built once, on
/// first use from any thread, and never changed afterwards.
const std::vector<ThreadSize>& threadTable();

/// The rows in table order, made afresh (threadTable keeps one copy of this).
std::vector<ThreadSize> buildThreadTable();

/// A metric row: `tapDrill` 0 derives it as d - P rounded to 0.05; clearances and counterbore
/// from the standard tables for the nominal diameter, or the formulas for sizes they lack.
ThreadSize metricThreadSize(std::string designation, double diameter, double pitch, double tapDrill);

/// A Unified row from its size name ("#10", "1/4", "1-1/8", "2"), threads per inch and family
/// ("UNC" or "UNF"); inch values converted to millimetres.
ThreadSize unifiedThreadSize(std::string_view sizeName, double threadsPerInch, std::string family);

/// The text without white space and with ASCII letters upper-cased: "m10 x 1.25" -> "M10X1.25".
std::string normalizeThreadDesignation(std::string_view text);

/// The first row the text designates: its whole designation, a Unified one without its family
/// ("1/4-20"), or a coarse metric one with its pitch ("M6x1"); white space and letter case do not
/// matter. Nothing for an unknown or empty text.
std::optional<ThreadSize> findThreadSize(std::string_view text);

/// The row whose nominal diameter (or tap drill, `byTapDrill`) is closest to `diameter` (mm),
/// within 3 %; fine and UNF rows count 0.5 % further away, so a coarse size wins a tie.
std::optional<ThreadSize> nearestThreadSize(double diameter, bool byTapDrill);

}  // namespace cad::geometry
