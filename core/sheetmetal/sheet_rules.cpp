// Sheet-metal rules: the bend table's text, the rules a feature's parameters give, where a body's
// rules come from, and the bend allowance they make.
#include "core/sheetmetal/sheet_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/material.h"
#include "core/document/param_feature.h"
#include "core/sheetmetal/sheet_values.h"

namespace cad {
namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && text::isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && text::isSpace(text.back())) text.remove_suffix(1);
    return text;
}

/// The numbers of one row, split at commas; none when an item isn't a plain number.
std::optional<std::vector<double>> rowNumbers(std::string_view row)
{
    std::vector<double> numbers;
    while (true) {
        const std::size_t comma = row.find(',');
        const std::string_view item = trimmed(row.substr(0, comma));
        double value = 0.0;
        const char* end = item.data() + item.size();
        const auto [stop, error] = std::from_chars(item.data(), end, value);
        if (item.empty() || error != std::errc() || stop != end || numbers.size() >= 3) return std::nullopt;
        numbers.push_back(value);
        if (comma == std::string_view::npos) break;
        row.remove_prefix(comma + 1);
    }
    return numbers;
}

bool isSheetFeature(std::string_view kind)
{
    return kind == "SheetFlange" || kind == "SheetRules";
}

/// Linear interpolation of the rows (sorted by angle) at `angle`; none outside their range.
std::optional<double> interpolate(std::vector<BendTableRow> rows, double angle)
{
    if (rows.empty()) return std::nullopt;
    std::sort(rows.begin(), rows.end(),
              [](const BendTableRow& a, const BendTableRow& b) { return a.angle < b.angle; });
    for (const BendTableRow& row : rows) {
        if (std::abs(row.angle - angle) <= 1e-9) return row.value;
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const BendTableRow& low = rows[i - 1];
        const BendTableRow& high = rows[i];
        if (low.angle < angle && angle < high.angle) {
            const double share = (angle - low.angle) / (high.angle - low.angle);
            return low.value + share * (high.value - low.value);
        }
    }
    return std::nullopt;
}

}  // namespace

Result<std::vector<BendTableRow>> readBendTable(std::string_view text)
{
    std::vector<BendTableRow> rows;
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        line = line.substr(0, line.find('#'));
        std::size_t rowStart = 0;
        while (rowStart <= line.size()) {
            std::size_t rowEnd = line.find(';', rowStart);
            if (rowEnd == std::string_view::npos) rowEnd = line.size();
            const std::string_view row = trimmed(line.substr(rowStart, rowEnd - rowStart));
            rowStart = rowEnd + 1;
            if (row.empty()) continue;
            if (rows.size() >= kMaxBendTableRows) {
                return Error{"The bend table has more than " + std::to_string(kMaxBendTableRows) + " rows."};
            }
            const std::optional<std::vector<double>> numbers = rowNumbers(row);
            const std::string quoted = "'" + text::excerpt(row) + "'";
            if (!numbers || numbers->size() < 2) {
                return Error{"The bend table's row " + quoted +
                             " isn't \"angle, inside radius, value\" or \"angle, value\"."};
            }
            BendTableRow entry;
            entry.angle = numbers->front();
            entry.value = numbers->back();
            entry.anyRadius = numbers->size() == 2;
            entry.radius = entry.anyRadius ? 0.0 : (*numbers)[1];
            const bool finite =
                std::all_of(numbers->begin(), numbers->end(), [](double v) { return std::isfinite(v); });
            if (!finite || entry.radius < 0.0 || entry.value < 0.0 ||
                !(entry.angle > 0.0 && entry.angle <= 180.0)) {
                return Error{"The bend table's row " + quoted +
                             " needs an angle above 0 and up to 180 degrees and sizes of 0 or more."};
            }
            rows.push_back(entry);
        }
        lineStart = lineEnd + 1;
    }
    return rows;
}

Result<BendTable> bendTableOfParams(const Json& params)
{
    BendTable table;
    const Result<std::string> kind = sheet::textParam(params, "bend_table_kind");
    if (!kind) return Error{kind.error()};
    if (*kind == "allowance") {
        table.kind = BendTableKind::Allowance;
    } else if (!kind->empty() && *kind != "deduction") {
        return Error{"The bend table gives deductions or allowances, not '" + text::excerpt(*kind) + "'."};
    }
    const Result<std::string> text = sheet::textParam(params, "bend_table");
    if (!text) return Error{text.error()};
    Result<std::vector<BendTableRow>> rows = readBendTable(*text);
    if (!rows) return Error{rows.error()};
    table.rows = std::move(*rows);
    return table;
}

Result<SheetRules> sheetRulesOfParams(const Document& document, const GeometryObject* body,
                                      std::string_view kind, const Json& params)
{
    SheetRules rules;
    const double defaultThickness = kind == "SheetFlange" ? 1.5 : 0.0;
    const Result<double> thickness =
        sheet::sizeParam(params, "thickness", defaultThickness, "The sheet's thickness");
    if (!thickness) return Error{thickness.error()};
    if (kind == "SheetFlange" && !(*thickness > 0.0))
        return Error{"The sheet's thickness must be more than 0 mm."};
    const Result<double> radius = sheet::sizeParam(params, "bend_radius", 0.0, "The bend radius");
    if (!radius) return Error{radius.error()};
    const double materialK = body != nullptr ? materialKFactor(document, *body) : 0.44;
    const Result<double> k = sheet::numberParam(params, "k_factor", materialK, "The K-factor");
    if (!k) return Error{k.error()};
    if (!(*k >= 0.0 && *k <= 1.0)) return Error{"The K-factor must be between 0 and 1."};
    Result<BendTable> table = bendTableOfParams(params);
    if (!table) return Error{table.error()};
    rules.thickness = *thickness;
    rules.bendRadius = *radius;
    rules.kFactor = *k;
    rules.bendTable = std::move(*table);
    return rules;
}

std::optional<SheetRules> sheetRulesOfBody(const Document& document, const GeometryObject& body,
                                           std::string_view upTo)
{
    const ParamFeature* last = nullptr;
    for (const std::string& name : body.features()) {
        if (!upTo.empty() && name == upTo) break;
        const auto* feature = dynamic_cast<const ParamFeature*>(document.objectNamed(name));
        if (feature != nullptr && isSheetFeature(feature->kind()) && document.isFeatureActive(*feature)) {
            last = feature;
        }
    }
    if (last == nullptr) return std::nullopt;
    Result<SheetRules> rules = sheetRulesOfParams(document, &body, last->kind(), last->params());
    if (!rules) return std::nullopt;
    return std::move(*rules);
}

double materialKFactor(const Document& document, const GeometryObject& body)
{
    const Material* material = document.materialOf(body);
    return material != nullptr ? material->kFactor() : 0.44;
}

double materialReliefFactor(const Document& document, const GeometryObject& body)
{
    const Material* material = document.materialOf(body);
    return material != nullptr ? material->reliefFactor() : 1.0;
}

std::optional<double> bendTableAllowance(double angle, double radius, double thickness,
                                         const BendTable& table)
{
    std::vector<BendTableRow> exact;
    std::vector<BendTableRow> any;
    for (const BendTableRow& row : table.rows) {
        if (row.anyRadius) {
            any.push_back(row);
        } else if (std::abs(row.radius - radius) <= 1e-6) {
            exact.push_back(row);
        }
    }
    std::optional<double> value = interpolate(exact, angle);
    if (!value) value = interpolate(any, angle);
    if (!value) return std::nullopt;
    if (table.kind == BendTableKind::Allowance) return *value;
    // A deduction is taken from the two legs measured to the outside mould line.
    const double radians = angle * std::numbers::pi / 180.0;
    const double setback = angle < 180.0 - 1e-9 ? std::tan(radians / 2.0) * (radius + thickness) : 0.0;
    return 2.0 * setback - *value;
}

double bendAllowance(double angle, double radius, double thickness, double kFactor, const BendTable& table)
{
    if (const std::optional<double> tabled = bendTableAllowance(angle, radius, thickness, table))
        return *tabled;
    return angle * std::numbers::pi / 180.0 * (radius + kFactor * thickness);
}

}  // namespace cad
