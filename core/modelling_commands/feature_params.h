// Helpers the feature commands share to fill feature parameter records from their arguments and
// to write the records back: lengths with the expressions that drive them, and word arguments (the
// word lists of an extrude's thin-wall side and extent are in core/features/extrude_words.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/expression.h"
#include "core/document/keyed_expressions.h"
#include "core/features/extrude_words.h"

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

/// The text of a word argument: a text value as it is; any other value counts as the empty text.
std::string wordArgument(const CommandRecord& record, std::string_view key);

}  // namespace cad
