// Stored expressions and the "expressions" member of parameter JSON.
#include "core/document/expression.h"

namespace cad {

Result<double> evaluateExpression(const Expression& expression)
{
    if (expression.length) {
        return units::parseLength(expression.text, expression.unit);
    }
    return units::parseNumber(expression.text);
}

std::optional<Expression> expressionFromJson(const Json& value)
{
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto text = value.find("text");
    if (text == value.end() || !text->is_string()) {
        return std::nullopt;
    }
    Expression e;
    e.text = text->get<std::string>();
    const auto unit = value.find("unit");
    if (unit != value.end() && unit->is_string()) {
        e.unit = units::parseUnit(unit->get<std::string>()).value_or(units::Length::Millimeters);
    }
    const auto length = value.find("length");
    if (length != value.end() && length->is_boolean()) {
        e.length = length->get<bool>();
    }
    return e;
}

Json expressionToJson(const Expression& expression, bool wholeNumber)
{
    Json out = Json::object();
    out["text"] = expression.text;
    out["unit"] = std::string(units::unitSuffix(expression.unit));
    out["length"] = expression.length;
    if (wholeNumber) {
        out["integer"] = true;
    }
    return out;
}

namespace {

void dropEmptyExpressions(Json& params)
{
    const auto it = params.find("expressions");
    if (it != params.end() && (it->is_null() || it->empty())) {
        params.erase(it);
    }
}

}  // namespace

void setObjectExpression(Json& params, const std::string& key, const std::optional<Expression>& expression,
                         bool wholeNumber)
{
    if (!params.is_object()) {
        params = Json::object();
    }
    if (expression) {
        Json& expressions = params["expressions"];
        if (!expressions.is_object()) {
            expressions = Json::object();
        }
        expressions[key] = expressionToJson(*expression, wholeNumber);
        return;
    }
    const auto it = params.find("expressions");
    if (it != params.end() && it->is_object()) {
        it->erase(key);
    }
    dropEmptyExpressions(params);
}

void setObjectExpressions(Json& params, const Json& update)
{
    if (!update.is_object()) {
        return;
    }
    if (!params.is_object()) {
        params = Json::object();
    }
    const auto newExpressions = update.find("expressions");
    const bool hasNew = newExpressions != update.end() && newExpressions->is_object();
    for (const auto& [key, value] : update.items()) {
        if (key == "expressions") {
            continue;
        }
        params[key] = value;
        if (!hasNew || !newExpressions->contains(key)) {
            const auto old = params.find("expressions");
            if (old != params.end() && old->is_object()) {
                old->erase(key);
            }
        }
    }
    if (hasNew) {
        Json& expressions = params["expressions"];
        if (!expressions.is_object()) {
            expressions = Json::object();
        }
        for (const auto& [key, value] : newExpressions->items()) {
            expressions[key] = value;
        }
    }
    dropEmptyExpressions(params);
}

std::optional<double> evaluateLabelled(std::vector<std::string>& warnings, const std::string& label,
                                       const Expression& expression)
{
    Result<double> value = evaluateExpression(expression);
    if (!value) {
        warnings.push_back(label + ": " + value.error());
        return std::nullopt;
    }
    return *value;
}

}  // namespace cad
