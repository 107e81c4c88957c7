// Sheet-metal rules: the thickness, bend radius and K-factor a body is bent with, the shop's bend
// table and its text form, where a body's rules come from, and the material factors they use.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"

namespace cad {

class Document;
class GeometryObject;

/// What the values of a bend table are.
enum class BendTableKind : int { Allowance = 0, Deduction = 1 };

/// One row of a bend table.
struct BendTableRow {
    /// Bend angle, degrees.
    double angle = 0.0;
    /// Inside radius, mm; unused when `anyRadius`.
    double radius = 0.0;
    /// Allowance or deduction, mm.
    double value = 0.0;
    /// The row was given as "angle, value": it holds for every radius.
    bool anyRadius = false;
};

/// The shop's bend figures: rows and what their values are.
struct BendTable {
    std::vector<BendTableRow> rows;
    BendTableKind kind = BendTableKind::Deduction;
};

/// The most rows a bend table may hold.
inline constexpr std::size_t kMaxBendTableRows = 1000;

/// The sheet-metal rules of a body.
struct SheetRules {
    /// Sheet thickness, mm; 0: measured from the part.
    double thickness = 0.0;
    /// Inside bend radius, mm; 0: the thickness.
    double bendRadius = 0.0;
    /// Where the neutral layer lies, as a share of the thickness from the inside.
    double kFactor = 0.44;
    BendTable bendTable;
};

/// Reads a bend table's text: rows "angle, inside radius, value" or "angle, value" (degrees, mm)
/// on lines or between semicolons; '#' starts a comment to the end of its line. Fails on a row
/// that isn't two or three numbers, on negative or non-finite figures, on angles outside
/// (0, 180], and past kMaxBendTableRows rows.
Result<std::vector<BendTableRow>> readBendTable(std::string_view text);

/// The bend table of a feature's parameters ("bend_table", "bend_table_kind").
Result<BendTable> bendTableOfParams(const Json& params);

/// The rules of a SheetFlange or SheetRules feature's parameters for `body` (its material gives
/// the K-factor when "k_factor" is absent). Fails on sizes that aren't finite or are negative, a
/// K-factor outside 0..1 and a bad bend table.
Result<SheetRules> sheetRulesOfParams(const Document& document, const GeometryObject* body,
                                      std::string_view kind, const Json& params);

/// The rules in force for the body: those of its last active SheetFlange or SheetRules feature,
/// before the feature `upTo` when it is given; empty when there is none (not sheet metal) or its
/// parameters can't be read.
std::optional<SheetRules> sheetRulesOfBody(const Document& document, const GeometryObject& body,
                                           std::string_view upTo = {});

/// The K-factor of the body's material; 0.44 without one.
double materialKFactor(const Document& document, const GeometryObject& body);

/// The relief size of the body's material as a multiple of the thickness; 1 without one.
double materialReliefFactor(const Document& document, const GeometryObject& body);

/// The flat length the bend table gives one bend, mm (its allowance, or the allowance its
/// deduction gives); none when no row covers the bend. Angle in degrees, radius and thickness in
/// mm; between two rows' angles the table is interpolated.
std::optional<double> bendTableAllowance(double angle, double radius, double thickness,
                                         const BendTable& table);

/// The flat length of one bend, mm: the table's allowance (or the allowance its deduction gives)
/// when a row covers the bend, else angle x (radius + K x thickness). Angle in degrees, radius
/// and thickness in mm. Between two rows' angles the table is interpolated.
double bendAllowance(double angle, double radius, double thickness, double kFactor, const BendTable& table);

}  // namespace cad
