// Pattern arguments and copies of bodies and instances, shared by pattern_bodies,
// pattern_instances and edit_pattern.
#include "core/modelling_commands/pattern_copies.h"

#include "core/base/kernel_error.h"
#include "core/commands/argument_readers.h"
#include "core/commands/reference_lists.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/expression.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/features/pattern_params.h"

namespace cad {
namespace {

std::string textArgument(const CommandRecord& record, std::string_view key)
{
    return record.string(key).value_or(std::string());
}

std::string argumentMessage(const CommandRecord& record, std::string_view key, const std::string& why)
{
    return record.name + ": '" + std::string(key) + "'" + why;
}

}  // namespace

Result<Json> parsePatternArguments(const Document& document, const CommandRecord& record)
{
    Json params = Json::object();
    if (record.find("pattern") != nullptr) {
        const std::string kind = textArgument(record, "pattern");
        if (kind != "rectangular" && kind != "circular" && kind != "path") {
            return Error{argumentMessage(record, "pattern", " must be rectangular, circular or path.")};
        }
        params["pattern"] = kind;
    }
    for (const std::string_view key : {"direction", "direction2", "axis"}) {
        if (record.find(key) != nullptr) {
            params[std::string(key)] = normalizeReference(document, textArgument(record, key));
        }
    }
    if (record.find("path") != nullptr) {
        std::vector<std::string> items = splitReferences(textArgument(record, "path"));
        if (Result<void> size = checkReferenceListSize(record.name, "path", items); !size) {
            return Error{size.error()};
        }
        for (std::string& item : items) item = normalizeReference(document, item);
        foldRepeats(items);
        params["path"] = std::move(items);
    }
    for (const std::string_view key : {"count", "count2"}) {
        if (record.find(key) == nullptr) continue;
        const std::optional<double> count = record.number(key);
        if (!count) return Error{argumentMessage(record, key, " must be a number.")};
        params[std::string(key)] = *count;
    }
    for (const std::string_view key : {"spacing", "spacing2"}) {
        const std::optional<Result<double>> spacing = record.length(key, document.lengthUnit());
        if (!spacing) continue;
        if (!*spacing) return Error{argumentMessage(record, key, ": ") + spacing->error()};
        params[std::string(key)] = **spacing;
        setObjectExpression(params, std::string(key), record.expression(key, true));
    }
    if (const std::optional<Result<double>> angle = record.requireNumber("angle")) {
        if (!*angle) return Error{argumentMessage(record, "angle", ": ") + angle->error()};
        if (Result<void> inRange = checkAngle(record.name, "angle", **angle); !inRange) {
            return Error{inRange.error()};
        }
        params["angle"] = **angle;
        setObjectExpression(params, "angle", record.expression("angle", false));
    }
    if (record.find("follow") != nullptr) {
        const std::optional<bool> follow = record.boolean("follow");
        if (!follow) return Error{argumentMessage(record, "follow", " must be true or false.")};
        params["follow"] = *follow;
    }
    return params;
}

void dropUnusedPatternReferences(Json& params, CommandRecord& record)
{
    const auto kind = params.find("pattern");
    const std::string word =
        kind != params.end() && kind->is_string() ? kind->get<std::string>() : std::string();
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kReaders = {
        {{"direction", "rectangular"},
         {"direction2", "rectangular"},
         {"axis", "circular"},
         {"path", "path"}}};
    for (const auto& [key, reader] : kReaders) {
        if (word != reader) {
            params.erase(std::string(key));
            record.erase(key);
        }
    }
}

void writePatternReferences(CommandRecord& record, const Json& params)
{
    for (const std::string_view key : {"direction", "direction2", "axis"}) {
        const auto found = params.find(key);
        if (found != params.end() && found->is_string())
            record.set(std::string(key), found->get<std::string>());
    }
    const auto path = params.find("path");
    if (path != params.end() && path->is_array()) {
        std::vector<std::string> items;
        for (const Json& item : *path) {
            if (item.is_string()) items.push_back(item.get<std::string>());
        }
        record.set("path", joinReferences(items));
    }
}

std::vector<std::string> patternReferenceTexts(const Json& params)
{
    std::vector<std::string> texts;
    for (const std::string_view key : {"direction", "direction2", "axis"}) {
        const auto found = params.find(key);
        if (found != params.end() && found->is_string()) texts.push_back(found->get<std::string>());
    }
    const auto path = params.find("path");
    if (path != params.end() && path->is_array()) {
        for (const Json& item : *path) {
            if (item.is_string()) texts.push_back(item.get<std::string>());
        }
    }
    return texts;
}

Json patternParameters(const Json& definition)
{
    Json picked = Json::object();
    if (!definition.is_object()) return picked;
    for (const std::string_view key : kPatternParameterKeys) {
        const auto found = definition.find(key);
        if (found != definition.end()) picked[std::string(key)] = *found;
    }
    if (const auto found = definition.find("expressions"); found != definition.end()) {
        picked["expressions"] = *found;
    }
    return picked;
}

Result<Json> addPatternBodyCopy(Document& document, const GeometryObject& source, const Json& params,
                                std::int32_t index, const std::string& setName, const EntityPins& pins,
                                std::vector<std::string>& added)
{
    Json featureParams = params;
    featureParams["source"] = source.name();
    featureParams["index"] = index;
    featureParams["set"] = setName;
    const std::string featureName = document.uniqueName("Pattern");
    auto made = std::make_unique<ParamFeature>(featureName, "PatternBody", std::move(featureParams));
    made->setEntityPins(pins);
    DocumentObject* feature = document.addObject(std::move(made));
    const ObjectId featureId = feature->id();

    auto body = std::make_unique<GeometryObject>(document.uniqueName("Body"));
    body->setFeatures({featureName});
    body->setLabel(source.displayName() + " (" + std::to_string(index) + ")");
    body->setMaterial(source.material());
    body->setAppearance(source.appearance());
    if (Result<void> rebuilt = body->rebuild(document); !rebuilt) {
        document.takeObject(featureId);
        return Error{rebuilt.error()};
    }
    const std::string bodyName = body->name();
    added.push_back(featureName);
    document.addObject(std::move(body));
    added.push_back(bodyName);
    Json entry = Json::object();
    entry["source"] = source.name();
    entry["index"] = index;
    entry["feature"] = featureName;
    entry["body"] = bodyName;
    return entry;
}

Json addPatternInstanceCopy(Document& document, const InstanceObject& source, const gp_Trsf& placement,
                            std::int32_t index, std::vector<std::string>& added)
{
    const std::string name = document.uniqueName(source.componentId + ":");
    auto copy = std::make_unique<InstanceObject>(name, source.componentId, placement);
    copy->update(document);
    document.addObject(std::move(copy));
    added.push_back(name);
    Json entry = Json::object();
    entry["source"] = source.name();
    entry["index"] = index;
    entry["instance"] = name;
    return entry;
}

}  // namespace cad
