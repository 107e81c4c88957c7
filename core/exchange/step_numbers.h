// The look over a STEP file's text before the kernel reads it: a number that is not finite (1.E400,
// NaN, INF) sends the kernel's shape healing into a loop that never polls its deadline, and an
// instance defined twice (or named past what the kernel's reader holds in an int, which wraps onto
// another name) sends its reader into a search over tables it leaves partly unset, which may never
// end. Such files are refused here, where the scan is ours and cheap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cad {

/// A number of a STEP text that is infinite, not a number, or beyond a double's range.
struct NonFiniteStepNumber {
    /// The token as the file writes it, cut short when long.
    std::string text;
    /// Its line, counted from 1.
    std::uint64_t line = 0;
};

/// The first number outside strings and comments that does not read as a finite double (a real
/// beyond the double range, or a word NaN, INF or INFINITY in any letter case and with any sign);
/// nothing when every number is finite. Instance names (#12) and strings ('...', "...") are not
/// numbers.
std::optional<NonFiniteStepNumber> findNonFiniteStepNumber(std::string_view text);

/// The first fault of the instance names, said as the middle of a sentence ("defines #12 twice
/// (lines 40 and 52)", "names an instance past 2147483647 (#9999999999 on line 7)"); nothing when
/// every instance is defined once and every name fits. Names are looked for everywhere, in strings
/// and comments too, so that no reading of where a string ends can hide one from this look.
std::optional<std::string> findStepInstanceFault(std::string_view text);

}  // namespace cad
