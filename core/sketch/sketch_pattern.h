// The record of a sketch pattern as a sketch keeps it: which command made the copies, with what
// arguments, and which entities it made, so the pattern can be edited and run again.
#pragma once

#include <string>
#include <vector>

#include "core/document/command_value.h"

namespace cad::sketch {

/// One stored sketch pattern.
struct Pattern {
    /// "Pattern<n>", unique among the sketch's patterns.
    std::string id{};
    /// The command that made it: "sketch_pattern_rectangular", "sketch_pattern_circular" or
    /// "sketch_pattern_path".
    std::string command{};
    /// That command's arguments as last given, without "sketch", in their order.
    std::vector<CommandArgument> arguments{};
    /// Names of the entities the last run created, in creation order.
    std::vector<std::string> copies{};

    bool operator==(const Pattern&) const = default;
};

}  // namespace cad::sketch
