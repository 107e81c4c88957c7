// What the tool library and machine dialogs share about numbers in their tables: the trimmed
// fixed-point text of a value and the reading of a typed cell, both free of the process locale.
#pragma once

#include <optional>

#include <QString>

namespace cad::ui {

/// `value` fixed-point with `decimals`; with a decimal point, trailing zeros and then a trailing
/// point removed; "-0" shown as "0".
QString trimmedNumber(double value, int decimals);

/// The whole text (trimmed) read as a finite number with "." as its decimal point; none for an
/// empty text, any other character, or a value beyond ±1e12.
std::optional<double> readCellNumber(const QString& text);

/// The whole text (trimmed) read as a decimal whole number within ±1e9; none otherwise.
std::optional<int> readCellWholeNumber(const QString& text);

}  // namespace cad::ui
