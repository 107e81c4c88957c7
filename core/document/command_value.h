// The value of one named command argument, kept here so that records the document stores (a
// sketch's patterns) can hold arguments without the command framework.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace cad {

/// One argument value: a boolean, a whole number, a number or a text.
using CommandValue = std::variant<bool, std::int64_t, double, std::string>;

/// A named argument: its key and its value.
using CommandArgument = std::pair<std::string, CommandValue>;

}  // namespace cad
