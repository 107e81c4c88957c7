// Stored expressions: the text that produced a value, kept beside it so the value can follow
// the document's parameters, and its JSON form.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"

#include "core/base/result.h"
#include "core/base/units.h"

namespace cad {

/// An expression kept beside the value it produced.
struct Expression {
    std::string text;
    /// The unit current when the expression was stored: bare numbers are read in it.
    units::Length unit = units::Length::Millimeters;
    /// Evaluated as a length (millimetres) or as a plain number (degrees, counts, factors).
    bool length = true;

    bool operator==(const Expression&) const = default;
};

/// One named parameter of a document.
struct Parameter {
    std::string name;
    Expression expression;
    std::string comment;

    bool operator==(const Parameter&) const = default;
};

/// The expression's value with whatever parameter lookup is current: millimetres for lengths.
Result<double> evaluateExpression(const Expression& expression);

/// Reads the JSON form; nothing unless `json` is an object whose "text" is a string.
std::optional<Expression> expressionFromJson(const Json& json);

/// {"text", "unit", "length"} plus "integer": true when the driven value is a whole number.
Json expressionToJson(const Expression& expression, bool wholeNumber = false);

/// Sets or (with no expression) removes the entry for `key` in `params["expressions"]`.
void setObjectExpression(Json& params, const std::string& key, const std::optional<Expression>& expression,
                         bool wholeNumber = false);

/// Merges an edit's update into an object's parameter JSON; a value given anew without an
/// expression loses its old one.
void setObjectExpressions(Json& params, const Json& update);

/// The expression's value, or nothing after appending "<label>: <error>" to `warnings`.
std::optional<double> evaluateLabelled(std::vector<std::string>& warnings, const std::string& label,
                                       const Expression& expression);

}  // namespace cad
