// Version texts of releases read into numbers and compared: "v1.2.10" above "1.2.9", any suffix
// ("-rc2", "+build7") below the same numbers without one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cad::ui {

/// A version text read into pieces.
struct Version {
    /// The dot-separated numbers in order; at least three (missing ones are 0), more stay.
    std::vector<std::int64_t> parts;
    /// 1 when nothing follows the numbers; 0 when a suffix follows, and for a text that can't be read.
    int suffixRank = 0;
    /// The last run of digits in the suffix; 0 without a suffix or when it holds no digit.
    std::int64_t suffixNumber = 0;
    /// False when a run of digits does not fit a signed 64-bit integer; the text then reads as one
    /// that can't be read (0.0.0 with rank 0).
    bool inRange = true;
};

/// Reads a version text: leading white space and then one "v" or "V" are dropped; the numbers run
/// up to the first character that continues neither a number nor a dotted list of them, and the
/// rest is the suffix. A text that doesn't begin with a digit, or whose suffix holds a line break,
/// reads as 0.0.0 with rank 0. Never throws.
Version parseVersion(std::string text);

/// Negative when `a` ranks below `b`, 0 when they rank equal, positive when `a` ranks above: the
/// numbers first (missing ones count as 0), then no suffix above a suffix, then the suffix numbers.
/// Never throws.
int compareVersions(const std::string& a, const std::string& b);

}  // namespace cad::ui
