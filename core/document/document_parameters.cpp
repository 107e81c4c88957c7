// The document's named parameters: lookup for the expression parser and evaluation through one
// another with cycle detection. Within one outermost evaluation each parameter's value is
// worked out once, so parameters used many times by the next evaluate in linear time.
#include <algorithm>

#include "core/base/text_utils.h"
#include "core/document/document.h"

namespace cad {
namespace {

// Each level of a parameter chain nests a whole parse; deeper chains are refused rather than
// risking the stack.
constexpr std::size_t kMaxParameterNesting = 256;

}  // namespace

units::ParameterLookup Document::parameterLookup() const
{
    return [this](std::string_view name) { return evaluateParameter(name); };
}

const Parameter* Document::parameterNamed(std::string_view name) const
{
    const auto it = std::find_if(parameters_.begin(), parameters_.end(),
                                 [name](const Parameter& parameter) { return parameter.name == name; });
    return it == parameters_.end() ? nullptr : &*it;
}

void Document::setParameters(std::vector<Parameter> parameters)
{
    parameters_ = std::move(parameters);
}

Result<units::Quantity> Document::evaluateParameter(std::string_view name) const
{
    const Parameter* parameter = parameterNamed(name);
    if (parameter == nullptr) {
        return Error{"There's no parameter '" + text::excerpt(name) + "'."};
    }
    if (std::find(evaluating_.begin(), evaluating_.end(), name) != evaluating_.end()) {
        return Error{"'" + text::excerpt(parameter->name) +
                     "' depends on itself (through the parameters it uses)."};
    }
    if (evaluating_.size() >= kMaxParameterNesting) {
        return Error{"'" + text::excerpt(parameter->name) + "' is nested too deeply in other parameters."};
    }
    // Only successes are kept: they do not depend on which evaluations are under way, while a
    // failure can (a cycle is reported from where it was entered).
    if (const auto known = evaluated_.find(name); known != evaluated_.end()) {
        return known->second;
    }
    const Expression expression = parameter->expression;
    const std::string parameterName = parameter->name;
    evaluating_.push_back(parameterName);
    Result<units::Quantity> value = [&] {
        const units::ScopedLookup scope(parameterLookup(), units::Length::Millimeters);
        return units::parseQuantity(expression.text, expression.unit);
    }();
    evaluating_.pop_back();
    if (value.ok() && !evaluating_.empty()) {
        evaluated_.insert_or_assign(parameterName, *value);
    }
    if (evaluating_.empty()) {
        evaluated_.clear();
    }
    if (!value.ok()) {
        return Error{text::excerpt(parameterName) + ": " + value.error()};
    }
    return value;
}

}  // namespace cad
