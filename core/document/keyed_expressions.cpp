// Keyed expressions of plain settings records: set, renamed, searched, re-evaluated into the
// record's numbers, and written to and read from project files.
#include "core/document/keyed_expressions.h"

#include <algorithm>
#include <cmath>

#include "core/base/text_utils.h"
#include "core/base/units.h"

namespace cad {
namespace {

/// A re-evaluated value closer than this to the stored one leaves it as it is.
constexpr double kSameValue = 1e-12;

}  // namespace

std::optional<std::string> notNegative(double value)
{
    if (value < 0.0) {
        return "can't be negative.";
    }
    return std::nullopt;
}

void setKeyedExpression(KeyedExpressions& expressions, std::string_view key,
                        const std::optional<Expression>& expression)
{
    if (expression) {
        expressions.insert_or_assign(std::string(key), *expression);
    } else if (const auto found = expressions.find(key); found != expressions.end()) {
        expressions.erase(found);
    }
}

void renameInKeyed(KeyedExpressions& expressions, std::string_view from, std::string_view to)
{
    for (auto& [key, expression] : expressions) {
        expression.text = units::renameInText(expression.text, from, to);
    }
}

bool keyedUse(const KeyedExpressions& expressions, std::string_view name)
{
    return std::any_of(expressions.begin(), expressions.end(), [name](const auto& entry) {
        const std::vector<std::string> names = units::parameterNames(entry.second.text);
        return std::find(names.begin(), names.end(), name) != names.end();
    });
}

bool refreshKeyed(const KeyedExpressions& expressions, std::span<const DrivenNumber> numbers,
                  const std::string& objectName, std::vector<std::string>& warnings)
{
    bool changed = false;
    for (const DrivenNumber& number : numbers) {
        const auto found = expressions.find(number.key);
        if (found == expressions.end()) {
            continue;
        }
        const std::string label = objectName + "." + std::string(number.key);
        const std::optional<double> value = evaluateLabelled(warnings, label, found->second);
        if (!value) {
            continue;
        }
        if (!std::isfinite(*value)) {
            warnings.push_back(label + ": The value is not a finite number.");
            continue;
        }
        if (number.check != nullptr) {
            if (const std::optional<std::string> refusal = number.check(*value)) {
                warnings.push_back(label + ": " + text::formatNumber(*value) + " " + *refusal);
                continue;
            }
        }
        if (std::abs(*value - *number.value) > kSameValue) {
            *number.value = *value;
            changed = true;
        }
    }
    return changed;
}

Json keyedToJson(const KeyedExpressions& expressions)
{
    Json out = Json::object();
    for (const auto& [key, expression] : expressions) {
        out[key] = expressionToJson(expression);
    }
    return out;
}

KeyedExpressions keyedFromJson(const Json& object, std::span<const std::string_view> keys)
{
    KeyedExpressions expressions;
    if (!object.is_object()) {
        return expressions;
    }
    const auto member = object.find("expressions");
    if (member == object.end() || !member->is_object()) {
        return expressions;
    }
    for (const std::string_view key : keys) {
        const auto entry = member->find(std::string(key));
        if (entry == member->end()) {
            continue;
        }
        if (std::optional<Expression> expression = expressionFromJson(*entry)) {
            expressions.insert_or_assign(std::string(key), std::move(*expression));
        }
    }
    return expressions;
}

}  // namespace cad
