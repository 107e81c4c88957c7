// The thread table's rows (metric coarse and fine, UNC, UNF), the standard clearance and
// counterbore sizes they take their holes from, and the lookups.
#include "core/features/thread_table.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "core/base/text_utils.h"

namespace cad::geometry {
namespace {

constexpr double kMillimetresPerInch = 25.4;

struct CoarseRow {
    const char* designation;
    double diameter;
    double pitch;
    double tapDrill;
};

constexpr CoarseRow kCoarse[] = {
    {"M1", 1, 0.25, 0.75}, {"M1.2", 1.2, 0.25, 0.95}, {"M1.4", 1.4, 0.3, 1.1}, {"M1.6", 1.6, 0.35, 1.25},
    {"M2", 2, 0.4, 1.6},   {"M2.5", 2.5, 0.45, 2.05}, {"M3", 3, 0.5, 2.5},     {"M3.5", 3.5, 0.6, 2.9},
    {"M4", 4, 0.7, 3.3},   {"M5", 5, 0.8, 4.2},       {"M6", 6, 1, 5},         {"M7", 7, 1, 6},
    {"M8", 8, 1.25, 6.8},  {"M10", 10, 1.5, 8.5},     {"M12", 12, 1.75, 10.2}, {"M14", 14, 2, 12},
    {"M16", 16, 2, 14},    {"M18", 18, 2.5, 15.5},    {"M20", 20, 2.5, 17.5},  {"M22", 22, 2.5, 19.5},
    {"M24", 24, 3, 21},    {"M27", 27, 3, 24},        {"M30", 30, 3.5, 26.5},  {"M33", 33, 3.5, 29.5},
    {"M36", 36, 4, 32},    {"M39", 39, 4, 35},        {"M42", 42, 4.5, 37.5},  {"M45", 45, 4.5, 40.5},
    {"M48", 48, 5, 43},    {"M52", 52, 5, 47},        {"M56", 56, 5.5, 50.5},  {"M60", 60, 5.5, 54.5},
    {"M64", 64, 6, 58},
};

struct FineRow {
    double diameter;
    double pitch;
};

constexpr FineRow kFine[] = {
    {2.5, 0.35}, {3, 0.35}, {4, 0.5},   {5, 0.5}, {6, 0.75}, {8, 1},     {8, 0.75}, {10, 1.25}, {10, 1},
    {10, 0.75},  {12, 1.5}, {12, 1.25}, {12, 1},  {14, 1.5}, {14, 1.25}, {16, 1.5}, {16, 1},    {18, 1.5},
    {18, 2},     {20, 1.5}, {20, 2},    {20, 1},  {22, 1.5}, {22, 2},    {24, 2},   {24, 1.5},  {27, 2},
    {30, 2},     {30, 1.5}, {33, 2},    {36, 3},  {36, 2},   {42, 3},    {48, 3},   {56, 4},    {64, 4},
};

struct UnifiedRow {
    const char* size;
    double threadsPerInch;
};

constexpr UnifiedRow kUnc[] = {
    {"#1", 64},   {"#2", 56},   {"#3", 48},   {"#4", 40},   {"#5", 40},  {"#6", 32},   {"#8", 32},
    {"#10", 24},  {"#12", 24},  {"1/4", 20},  {"5/16", 18}, {"3/8", 16}, {"7/16", 14}, {"1/2", 13},
    {"9/16", 12}, {"5/8", 11},  {"3/4", 10},  {"7/8", 9},   {"1", 8},    {"1-1/8", 7}, {"1-1/4", 7},
    {"1-3/8", 6}, {"1-1/2", 6}, {"1-3/4", 5}, {"2", 4.5},
};

constexpr UnifiedRow kUnf[] = {
    {"#0", 80},  {"#1", 72},   {"#2", 64},    {"#3", 56},    {"#4", 48},    {"#5", 44},
    {"#6", 40},  {"#8", 36},   {"#10", 32},   {"#12", 28},   {"1/4", 28},   {"5/16", 24},
    {"3/8", 24}, {"7/16", 20}, {"1/2", 20},   {"9/16", 18},  {"5/8", 18},   {"3/4", 16},
    {"7/8", 14}, {"1", 12},    {"1-1/8", 12}, {"1-1/4", 12}, {"1-3/8", 12}, {"1-1/2", 12},
};

/// Major diameters of the numbered sizes, inches.
struct NumberedSize {
    const char* size;
    double inches;
};

constexpr NumberedSize kNumbered[] = {
    {"#0", 0.06},  {"#1", 0.073}, {"#2", 0.086}, {"#3", 0.099}, {"#4", 0.112},
    {"#5", 0.125}, {"#6", 0.138}, {"#8", 0.164}, {"#10", 0.19}, {"#12", 0.216},
};

/// Metric clearance holes by nominal diameter: close, normal, loose.
struct ClearanceRow {
    double diameter;
    double close;
    double normal;
    double loose;
};

constexpr ClearanceRow kClearances[] = {
    {1, 1.1, 1.2, 1.3},   {1.2, 1.3, 1.4, 1.5}, {1.4, 1.5, 1.6, 1.8}, {1.6, 1.7, 1.8, 2},
    {2, 2.2, 2.4, 2.6},   {2.5, 2.7, 2.9, 3.1}, {3, 3.2, 3.4, 3.6},   {3.5, 3.7, 3.9, 4.2},
    {4, 4.3, 4.5, 4.8},   {5, 5.3, 5.5, 5.8},   {6, 6.4, 6.6, 7},     {7, 7.4, 7.6, 8},
    {8, 8.4, 9, 10},      {10, 10.5, 11, 12},   {12, 13, 13.5, 14.5}, {14, 15, 15.5, 16.5},
    {16, 17, 17.5, 18.5}, {18, 19, 20, 21},     {20, 21, 22, 24},     {22, 23, 24, 26},
    {24, 25, 26, 28},     {27, 28, 30, 32},     {30, 31, 33, 35},     {33, 34, 36, 38},
    {36, 37, 39, 42},     {39, 40, 42, 45},     {42, 43, 45, 48},     {45, 46, 48, 52},
    {48, 50, 52, 56},     {52, 54, 56, 62},     {56, 58, 62, 66},     {60, 62, 66, 70},
    {64, 66, 70, 74},
};

/// Metric counterbores for socket-head screws by nominal diameter: diameter, depth.
struct CounterboreRow {
    double diameter;
    double counterbore;
    double depth;
};

constexpr CounterboreRow kCounterbores[] = {
    {1.6, 3.5, 1.8}, {2, 4.4, 2.3},  {2.5, 5.5, 2.8}, {3, 6.5, 3.4},  {4, 8, 4.4},    {5, 10, 5.4},
    {6, 11, 6.4},    {8, 15, 8.6},   {10, 18, 10.6},  {12, 20, 12.6}, {14, 24, 14.6}, {16, 26, 16.6},
    {18, 30, 18.6},  {20, 33, 20.6}, {22, 36, 22.6},  {24, 40, 24.6}, {27, 43, 27.6}, {30, 48, 30.6},
    {33, 54, 33.6},  {36, 58, 36.6}, {42, 69, 42.6},  {48, 78, 48.6}, {56, 90, 56.6}, {64, 102, 64.6},
};

/// A number in C syntax at `pos` (no sign, no blanks); advances `pos` past it.
std::optional<double> readNumber(std::string_view text, std::size_t& pos)
{
    double value = 0.0;
    const char* first = text.data() + pos;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    pos += static_cast<std::size_t>(end - first);
    return value;
}

bool readChar(std::string_view text, std::size_t& pos, char wanted)
{
    if (pos >= text.size() || text[pos] != wanted) return false;
    ++pos;
    return true;
}

/// The major diameter in inches of a Unified size name: a numbered size, whole-numerator/
/// denominator ("1-1/8"), numerator/denominator ("5/16") or a plain number ("2").
double unifiedInches(std::string_view size)
{
    for (const NumberedSize& numbered : kNumbered) {
        if (size == numbered.size) return numbered.inches;
    }
    std::size_t pos = 0;
    const std::optional<double> first = readNumber(size, pos);
    if (!first) return 0.0;
    std::size_t mixed = pos;
    if (readChar(size, mixed, '-')) {
        const std::optional<double> numerator = readNumber(size, mixed);
        if (numerator && readChar(size, mixed, '/')) {
            if (const std::optional<double> denominator = readNumber(size, mixed)) {
                return *first + *numerator / *denominator;
            }
        }
    }
    std::size_t fraction = pos;
    if (readChar(size, fraction, '/')) {
        if (const std::optional<double> denominator = readNumber(size, fraction)) {
            return *first / *denominator;
        }
    }
    return *first;
}

double roundTo(double value, double steps)
{
    return std::round(value * steps) / steps;
}

}  // namespace

ThreadSize metricThreadSize(std::string designation, double diameter, double pitch, double tapDrill)
{
    ThreadSize row;
    row.designation = std::move(designation);
    row.family = "ISO metric";
    row.diameter = diameter;
    row.pitch = pitch;
    row.tapDrill = tapDrill > 0.0 ? tapDrill : roundTo(diameter - pitch, 20.0);

    row.closeClearance = 1.06 * diameter;
    row.normalClearance = 1.1 * diameter;
    row.looseClearance = 1.2 * diameter;
    for (const ClearanceRow& clearance : kClearances) {
        if (clearance.diameter == diameter) {
            row.closeClearance = clearance.close;
            row.normalClearance = clearance.normal;
            row.looseClearance = clearance.loose;
            break;
        }
    }

    row.counterboreDiameter = roundTo(2.0 * diameter + 0.5, 2.0);
    row.counterboreDepth = diameter + 0.6;
    for (const CounterboreRow& counterbore : kCounterbores) {
        if (counterbore.diameter == diameter) {
            row.counterboreDiameter = counterbore.counterbore;
            row.counterboreDepth = counterbore.depth;
            break;
        }
    }

    const double k = diameter <= 12.0 ? 2.24 : diameter <= 16.0 ? 2.1 : 2.016;
    row.countersinkDiameter = roundTo(k * diameter, 100.0);
    row.countersinkAngle = 90.0;
    return row;
}

ThreadSize unifiedThreadSize(std::string_view sizeName, double threadsPerInch, std::string family)
{
    const double inches = unifiedInches(sizeName);
    ThreadSize row;
    row.designation = std::string(sizeName) + "-" + text::formatGeneral(threadsPerInch) + " " + family;
    row.family = std::move(family);
    row.diameter = kMillimetresPerInch * inches;
    row.pitch = kMillimetresPerInch / threadsPerInch;
    row.tapDrill = kMillimetresPerInch * (inches - 0.9743 / threadsPerInch);
    row.closeClearance = kMillimetresPerInch * 1.03 * inches;
    row.normalClearance = kMillimetresPerInch * 1.06 * inches;
    row.looseClearance = kMillimetresPerInch * 1.1 * inches;
    row.counterboreDiameter = kMillimetresPerInch * (1.5 * inches + 0.0625);
    row.counterboreDepth = kMillimetresPerInch * (inches + 0.015625);
    row.countersinkDiameter = kMillimetresPerInch * 2.03 * inches;
    row.countersinkAngle = 82.0;
    return row;
}

std::vector<ThreadSize> buildThreadTable()
{
    std::vector<ThreadSize> table;
    table.reserve(std::size(kCoarse) + std::size(kFine) + std::size(kUnc) + std::size(kUnf));
    for (const CoarseRow& row : kCoarse) {
        table.push_back(metricThreadSize(row.designation, row.diameter, row.pitch, row.tapDrill));
    }
    for (const FineRow& row : kFine) {
        table.push_back(
            metricThreadSize("M" + text::formatGeneral(row.diameter) + "x" + text::formatGeneral(row.pitch),
                             row.diameter, row.pitch, 0.0));
    }
    for (const UnifiedRow& row : kUnc)
        table.push_back(unifiedThreadSize(row.size, row.threadsPerInch, "UNC"));
    for (const UnifiedRow& row : kUnf)
        table.push_back(unifiedThreadSize(row.size, row.threadsPerInch, "UNF"));
    return table;
}

const std::vector<ThreadSize>& threadTable()
{
    static const std::vector<ThreadSize> table = buildThreadTable();
    return table;
}

std::string normalizeThreadDesignation(std::string_view text)
{
    std::string normalized;
    normalized.reserve(text.size());
    for (const char c : text) {
        if (text::isSpace(c)) continue;
        normalized += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return normalized;
}

std::optional<ThreadSize> findThreadSize(std::string_view text)
{
    const std::string key = normalizeThreadDesignation(text);
    if (key.empty()) return std::nullopt;
    for (const ThreadSize& row : threadTable()) {
        const std::string name = normalizeThreadDesignation(row.designation);
        std::string shortName = name;
        if (name.size() >= 2) {
            if (const std::size_t un = name.find("UN"); un != std::string::npos)
                shortName = name.substr(0, un);
        }
        const bool withPitch = row.family == "ISO metric" && name.find('X') == std::string::npos &&
                               key == name + "X" + text::formatGeneral(row.pitch);
        if (key == name || key == shortName || withPitch) return row;
    }
    return std::nullopt;
}

std::optional<ThreadSize> nearestThreadSize(double diameter, bool byTapDrill)
{
    double best = 0.03;
    const ThreadSize* choice = nullptr;
    for (const ThreadSize& row : threadTable()) {
        const double reference = byTapDrill ? row.tapDrill : row.diameter;
        double score = std::abs(diameter - reference) / reference;
        if (row.designation.find('x') != std::string::npos || row.family == "UNF") score += 0.005;
        if (score < best) {
            best = score;
            choice = &row;
        }
    }
    if (choice == nullptr) return std::nullopt;
    return *choice;
}

}  // namespace cad::geometry
