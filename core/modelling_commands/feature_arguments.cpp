// Reading feature tool arguments into parameter JSON, normalising their references, and finding
// the default target body.
#include "core/modelling_commands/feature_arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <variant>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/expression.h"
#include "core/document/geometry_object.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/features/body_operation_kinds.h"
#include "core/modelling_commands/feature_params.h"

namespace cad {
namespace {

std::string joinedChoices(const std::vector<std::string>& words)
{
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        out += (i == 0 ? "" : ", ") + text::toValidUtf8(words[i]);
    }
    return out;
}

/// "<command>: '<parameter>'", the subject of every argument message.
std::string subject(const CommandRecord& record, const FeatureParam& param)
{
    return text::toValidUtf8(record.name) + ": '" + text::toValidUtf8(param.name) + "'";
}

Result<void> readLength(const CommandRecord& record, const FeatureParam& param, Json& params)
{
    const std::optional<Result<LengthArgument>> length = readLengthArgument(record, param.name);
    if (!length->ok()) {
        return Error{length->error()};
    }
    params[param.name] = (*length)->value;
    setObjectExpression(params, param.name, (*length)->expression);
    return {};
}

Result<void> readNumber(const CommandRecord& record, const FeatureParam& param, Json& params)
{
    // The record's own reading, as every tool reads a number; its message follows the subject.
    const std::optional<Result<double>> read = record.requireNumber(param.name);
    if (!read->ok()) {
        return Error{subject(record, param) + " must be a number: " + read->error()};
    }
    const double number = **read;
    if (param.kind == ParamKind::Angle) {
        if (Result<void> inRange = checkAngle(record.name, param.name, number); !inRange) {
            return inRange;
        }
    }
    params[param.name] = number;
    setObjectExpression(params, param.name, record.expression(param.name, false));
    return {};
}

Result<void> readWholeNumber(const CommandRecord& record, const FeatureParam& param, Json& params)
{
    const std::optional<Result<double>> number = record.requireNumber(param.name);
    const std::string refused = subject(record, param) + " must be a whole number.";
    if (!number->ok()) {
        return Error{refused};
    }
    const std::optional<Expression> expression = record.expression(param.name, false);
    const double rounded = std::round(**number);
    const bool inRange = rounded >= std::numeric_limits<std::int32_t>::min() &&
                         rounded <= std::numeric_limits<std::int32_t>::max();
    if (!inRange || (!expression && rounded != **number)) {
        return Error{refused};
    }
    params[param.name] = static_cast<std::int32_t>(rounded);
    setObjectExpression(params, param.name, expression, true);
    return {};
}

/// A text argument: one of the choices, a reference list, a point or points, or any text.
Result<void> readText(const CommandRecord& record, const FeatureParam& param, Json& params)
{
    const auto* text = std::get_if<std::string>(&*record.find(param.name));
    if (!param.choices.empty()) {
        const std::string word = text != nullptr ? *text : std::string();
        if (std::find(param.choices.begin(), param.choices.end(), word) == param.choices.end()) {
            return Error{subject(record, param) + " must be one of " + joinedChoices(param.choices) + "."};
        }
        params[param.name] = word;
        return {};
    }
    if (param.reference && param.list) {
        std::vector<std::string> items = splitReferences(text != nullptr ? *text : std::string());
        if (Result<void> size = checkReferenceListSize(record.name, param.name, items); !size) {
            return size;
        }
        params[param.name] = std::move(items);
        return {};
    }
    if (text == nullptr) {
        return Error{subject(record, param) + " must be text."};
    }
    if (param.point) {
        // A list holds its points between ";"; one point may separate its numbers by ";" too.
        std::vector<std::string> items{*text};
        if (param.list) items = splitReferences(*text);
        for (const std::string& item : items) {
            if (!pointFromText(item)) {
                return Error{subject(record, param) +
                             (param.list ? " must be points \"x,y,z; x,y,z; ...\": three numbers in mm each."
                                         : " must be a point \"x,y,z\": three numbers in mm.")};
            }
        }
    }
    params[param.name] = *text;
    return {};
}

Result<void> readArgument(const CommandRecord& record, const FeatureParam& param, Json& params)
{
    switch (param.kind) {
        case ParamKind::Length:
            return readLength(record, param, params);
        case ParamKind::Angle:
        case ParamKind::Number:
            return readNumber(record, param, params);
        case ParamKind::Integer:
            return readWholeNumber(record, param, params);
        case ParamKind::Boolean:
            if (const auto* flag = std::get_if<bool>(record.find(param.name))) {
                params[param.name] = *flag;
                return {};
            }
            return Error{subject(record, param) + " must be true or false."};
        case ParamKind::Text:
        case ParamKind::SketchReference:
        case ParamKind::Points:
            return readText(record, param, params);
    }
    return {};  // a kind the table does not know: accepted, not stored
}

/// The object part of a reference when it names a body, or the body the object belongs to.
std::string bodyOfReference(const Document& document, const std::string& reference)
{
    const std::string object = referencedObjectName(reference);
    if (object.empty()) {
        return {};
    }
    if (document.findAs<GeometryObject>(object) != nullptr) {
        return object;
    }
    if (const GeometryObject* body = document.bodyOfFeature(object)) {
        return body->name();
    }
    if (const DocumentObject* found = document.findByName(object)) {
        if (const GeometryObject* body = document.bodyOfFeature(found->name())) {
            return body->name();
        }
    }
    if (const auto* sketch = document.findAs<SketchObject>(object)) {
        if (document.findAs<GeometryObject>(sketch->support()) != nullptr) {
            return sketch->support();
        }
    }
    return {};
}

}  // namespace

Result<Json> featureParamsFromRecord(const CommandRecord& record, const FeatureSpec& spec)
{
    Json params = Json::object();
    for (const FeatureParam& param : featureParamSpecs(spec)) {
        if (record.find(param.name) == nullptr) {
            continue;
        }
        Result<void> read = readArgument(record, param, params);
        if (!read.ok()) {
            return Error{read.error()};
        }
    }
    return params;
}

void normalizeFeatureReferences(const Document& document, const FeatureSpec& spec, Json& params,
                                CommandRecord& record)
{
    for (const FeatureParam& param : spec.params) {
        const auto found = params.find(param.name);
        if (found == params.end()) {
            continue;
        }
        if (param.reference && !param.list && found->is_string()) {
            std::string normalized = normalizeReference(document, found->get<std::string>());
            *found = normalized;
            record.set(param.name, std::move(normalized));
        } else if (param.reference && param.list && found->is_array()) {
            std::vector<std::string> items;
            for (const Json& item : *found) {
                if (item.is_string()) {
                    items.push_back(normalizeReference(document, item.get<std::string>()));
                }
            }
            foldRepeats(items);  // two spellings of one object count once
            *found = items;
            record.set(param.name, joinReferences(items));
        }
    }
}

std::vector<std::string> featureReferenceTexts(const FeatureSpec& spec, const Json& params)
{
    std::vector<std::string> texts;
    for (const FeatureParam& param : spec.params) {
        const auto found = params.find(param.name);
        if (found == params.end()) continue;
        if (param.reference && !param.list && found->is_string()) {
            texts.push_back(found->get<std::string>());
        } else if (param.reference && param.list && found->is_array()) {
            for (const Json& item : *found) {
                if (item.is_string()) texts.push_back(item.get<std::string>());
            }
        }
    }
    return texts;
}

void dropIgnoredReferences(std::string_view type, Json& params, CommandRecord& record)
{
    if (type == "Combine") {
        const auto operation = params.find("operation");
        const bool cut = operation != params.end() && operation->is_string() && *operation == "cut";
        if (!cut) {
            params.erase("axis");
            record.erase("axis");
        }
    }
}

std::string defaultTargetBody(const Document& document, const Json& params)
{
    if (!params.is_object()) {
        return {};
    }
    const auto sketchParam = params.find("sketch");
    if (sketchParam != params.end()) {
        std::string first;
        if (sketchParam->is_string()) {
            first = sketchParam->get<std::string>();
        } else if (sketchParam->is_array() && !sketchParam->empty() && sketchParam->front().is_string()) {
            first = sketchParam->front().get<std::string>();
        }
        const std::string object = referencedObjectName(first);
        const auto* sketch = object.empty() ? nullptr : document.findAs<SketchObject>(object);
        if (sketch != nullptr && document.findAs<GeometryObject>(sketch->support()) != nullptr) {
            return sketch->support();
        }
    }
    for (const auto& [key, value] : params.items()) {
        std::vector<std::string> texts;
        if (value.is_string()) {
            texts.push_back(value.get<std::string>());
        } else if (value.is_array()) {
            for (const Json& item : value) {
                if (item.is_string()) {
                    texts.push_back(item.get<std::string>());
                }
            }
        }
        for (const std::string& text : texts) {
            std::string body = bodyOfReference(document, text);
            if (!body.empty()) {
                return body;
            }
        }
    }
    return {};
}

}  // namespace cad
