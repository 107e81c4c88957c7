// Helpers the feature commands share to fill feature parameter records from their arguments and
// to write the records back: lengths with the expressions that drive them, and the word lists of
// an extrude's thin-wall side and extent.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/commands/command_record.h"
#include "core/document/expression.h"
#include "core/document/keyed_expressions.h"
#include "core/document/result.h"

namespace cad {

/// A length argument in millimetres and, when it was a text naming parameters, its expression.
struct LengthArgument {
    double value = 0.0;
    std::optional<Expression> expression;
};

/// Nothing when the argument is absent; else the length (numbers are millimetres, texts unit
/// expressions with millimetres for bare numbers) and its expression, or the length reader's
/// message ("<command>: '<key>' must be a length.", "<command>: '<key>': <why>").
std::optional<Result<LengthArgument>> readLengthArgument(const CommandRecord& record, std::string_view key);

/// Reads the length argument `argument` (when present) into `field`, and its expression (or, for a
/// number, none) into `expressions` under `key`; the length reader's message when refused.
Result<void> readDrivenLength(const CommandRecord& record, std::string_view argument, std::string_view key,
                              double& field, KeyedExpressions& expressions);

/// What a record holds for a stored length: the expression's text when there is one, else the number.
CommandValue lengthValue(double value, const std::optional<Expression>& expression);

/// The sides a thin wall can lie on, the first being the default.
inline constexpr std::array<std::string_view, 3> kThinSides = {"inside", "outside", "center"};
/// The extents of an extrusion, the first being the default.
inline constexpr std::array<std::string_view, 3> kExtents = {"one_side", "two_sides", "symmetric"};

/// The text of a word argument: a text value as it is; any other value counts as the empty text.
std::string wordArgument(const CommandRecord& record, std::string_view key);

/// Whether `word` is one of `words` (exact comparison).
bool isOneOf(std::string_view word, const std::array<std::string_view, 3>& words);

}  // namespace cad
