// Expressions kept beside the numbers of a plain settings record (holes, threads, canvases), each
// under the key of the number it drives, and what the parameter walks and project files do with them.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/document/expression.h"

namespace cad {

/// The expressions that drive some numbers of one record, by the number's key ("diameter").
using KeyedExpressions = std::map<std::string, Expression, std::less<>>;

/// Sets the entry for `key`, or removes it when there is no expression (a number given anew).
void setKeyedExpression(KeyedExpressions& expressions, std::string_view key,
                        const std::optional<Expression>& expression);

/// Rewrites every expression text, replacing each whole word `from` by `to`.
void renameInKeyed(KeyedExpressions& expressions, std::string_view from, std::string_view to);

/// Whether any of the expressions mentions the parameter `name`.
bool keyedUse(const KeyedExpressions& expressions, std::string_view name);

/// Why a value cannot be taken ("can't be negative."), or nothing when it can.
using ValueCheck = std::optional<std::string> (*)(double value);

/// One number an entry can drive, and the check its values pass (none when null).
struct DrivenNumber {
    std::string_view key;
    double* value;
    ValueCheck check = nullptr;
};

/// The check of numbers that may be 0 but not below.
std::optional<std::string> notNegative(double value);

/// Evaluates the entry of each driven number with the current parameter lookup and writes the
/// value when it differs by more than 1e-12; true when any changed. A failed evaluation or a value
/// its check refuses appends "<objectName>.<key>: <why>" to `warnings` and keeps that number.
bool refreshKeyed(const KeyedExpressions& expressions, std::span<const DrivenNumber> numbers,
                  const std::string& objectName, std::vector<std::string>& warnings);

/// The project file's form: an object of the expressions' JSON forms by key, in key order.
Json keyedToJson(const KeyedExpressions& expressions);

/// The entries of `object["expressions"]` under the given keys that read as expressions; other
/// keys, entries that are no expression and a member that is not an object are left out.
KeyedExpressions keyedFromJson(const Json& object, std::span<const std::string_view> keys);

}  // namespace cad
