// The numbers in use after one base word among a sketch's entity names ("Line3" uses 3 of "Line"),
// kept as a set of runs so the lowest free number is found without looking at every name.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace cad::sketch {

/// A name split into its base word and its number: "Line12" is ("Line", 12). Only names that end
/// in digits without a leading zero, after a base that does not end in a digit, have a number;
/// "Line012", "Line" and "12" have none.
std::optional<std::pair<std::string_view, std::uint64_t>> numberedName(std::string_view name);

/// A multiset of positive numbers answering the lowest number from 1 that it does not hold.
class UsedNumbers {
public:
    void add(std::uint64_t number);
    /// Takes one occurrence out; nothing when the number is not held.
    void remove(std::uint64_t number);
    /// The lowest number from 1 not held.
    std::uint64_t lowestFree() const;
    bool empty() const { return counts_.empty(); }

private:
    std::unordered_map<std::uint64_t, int> counts_;
    std::map<std::uint64_t, std::uint64_t> runs_;  ///< first -> last of each run of held numbers
};

/// The used numbers of every base word among a list of names, a name counted as often as it
/// occurs.
class NameNumbers {
public:
    void add(std::string_view name);
    void remove(std::string_view name);
    void clear() { bases_.clear(); }
    /// The lowest number from 1 that no name of `base` uses; `base` must not end in a digit.
    std::uint64_t lowestFree(std::string_view base) const;

private:
    std::map<std::string, UsedNumbers, std::less<>> bases_;
};

}  // namespace cad::sketch
