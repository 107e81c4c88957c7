// Reading lengths with their expressions and writing them back, for the feature commands.
#include "core/modelling_commands/feature_params.h"

namespace cad {

std::optional<Result<LengthArgument>> readLengthArgument(const CommandRecord& record, std::string_view key)
{
    std::optional<Result<double>> length = record.length(key, units::Length::Millimeters);
    if (!length) {
        return std::nullopt;
    }
    if (!length->ok()) {
        return Result<LengthArgument>(Error{length->error()});
    }
    return Result<LengthArgument>(LengthArgument{**length, record.expression(key, true)});
}

Result<void> readDrivenLength(const CommandRecord& record, std::string_view argument, std::string_view key,
                              double& field, KeyedExpressions& expressions)
{
    std::optional<Result<LengthArgument>> length = readLengthArgument(record, argument);
    if (!length) {
        return {};
    }
    if (!length->ok()) {
        return Error{length->error()};
    }
    field = (*length)->value;
    setKeyedExpression(expressions, key, (*length)->expression);
    return {};
}

CommandValue lengthValue(double value, const std::optional<Expression>& expression)
{
    if (expression) {
        return expression->text;
    }
    return value;
}

std::string wordArgument(const CommandRecord& record, std::string_view key)
{
    return record.string(key).value_or(std::string());
}

}  // namespace cad
