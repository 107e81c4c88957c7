// Numbers of the CAM dialogs' tables.
#include "app/cam_workspace/dialog_numbers.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/base/units.h"

namespace cad::ui {
namespace {

/// Typed values beyond these are refused before any unit arithmetic could overflow them.
constexpr double kMaxCellNumber = 1e12;
constexpr int kMaxCellWholeNumber = 1000000000;

}  // namespace

QString trimmedNumber(double value, int decimals)
{
    return QString::fromStdString(units::formatTrimmed(value, decimals));
}

std::optional<double> readCellNumber(const QString& text)
{
    const std::string bytes = text.trimmed().toStdString();
    if (bytes.empty() || bytes.front() == '+') {
        return std::nullopt;
    }
    // Only digits, one sign, a point and an exponent: from_chars would also take "inf" and "nan".
    for (const char c : bytes) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    double value = 0.0;
    const char* end = bytes.data() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value) || std::abs(value) > kMaxCellNumber) {
        return std::nullopt;
    }
    return value == 0.0 ? 0.0 : value;
}

std::optional<int> readCellWholeNumber(const QString& text)
{
    const std::string bytes = text.trimmed().toStdString();
    if (bytes.empty()) {
        return std::nullopt;
    }
    int value = 0;
    const char* end = bytes.data() + bytes.size();
    const auto [stop, error] = std::from_chars(bytes.data(), end, value);
    if (error != std::errc() || stop != end || value > kMaxCellWholeNumber || value < -kMaxCellWholeNumber) {
        return std::nullopt;
    }
    return value;
}

}  // namespace cad::ui
