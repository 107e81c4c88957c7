// Writing and reading sketch objects and footprint sketch pieces.
#include "core/project/sketch_object_json.h"

#include <exception>
#include <unordered_set>

#include <Standard_Failure.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>

#include "core/base/json_text.h"
#include "core/project/json_format.h"
#include "core/project/json_values.h"
#include "core/project/sketch_json.h"

namespace cad {
namespace {

Json patternToJson(const sketch::Pattern& pattern)
{
    Json out = Json::object();
    out["id"] = pattern.id;
    out["command"] = pattern.command;
    Json arguments = Json::object();
    for (const auto& [key, value] : pattern.arguments) {
        if (const auto* flag = std::get_if<bool>(&value)) {
            arguments[key] = *flag;
        } else if (const auto* whole = std::get_if<std::int64_t>(&value)) {
            arguments[key] = *whole;
        } else if (const auto* number = std::get_if<double>(&value)) {
            arguments[key] = *number;
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            arguments[key] = *text;
        }
    }
    out["arguments"] = std::move(arguments);
    out["copies"] = pattern.copies;
    return out;
}

sketch::Pattern patternFromJson(const Json& json)
{
    sketch::Pattern pattern;
    pattern.id = readStringOr(json, "id", std::string(), "a sketch pattern");
    pattern.command = readStringOr(json, "command", std::string(), "sketch pattern " + pattern.id);
    const auto arguments = json.find("arguments");
    if (arguments != json.end() && arguments->is_object()) {
        for (const auto& [key, value] : arguments->items()) {
            if (value.is_boolean()) {
                pattern.arguments.emplace_back(key, value.get<bool>());
            } else if (value.is_number_integer()) {
                // An unsigned value above the signed range is kept as a number.
                if (value.is_number_unsigned() &&
                    value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
                    pattern.arguments.emplace_back(key, value.get<double>());
                } else {
                    pattern.arguments.emplace_back(key, value.get<std::int64_t>());
                }
            } else if (value.is_number_float()) {
                pattern.arguments.emplace_back(key, value.get<double>());
            } else if (value.is_string()) {
                pattern.arguments.emplace_back(key, value.get<std::string>());
            }
        }
    }
    if (json.contains("copies")) {
        pattern.copies = json.at("copies").get<std::vector<std::string>>();
    }
    return pattern;
}

/// The elements of a list key as the JSON library iterates them (null counts as none).
template <class F>
void forEachElement(const Json& list, F&& take)
{
    if (list.is_array() || list.is_object()) {
        for (const Json& element : list) take(element);
    } else if (!list.is_null()) {
        take(list);
    }
}

/// An optional identity key: a whole number above 0; 0 when absent.
std::uint64_t readIdentity(const Json& object, const char* key, const std::string& context)
{
    const auto found = object.find(key);
    if (found == object.end()) return 0;
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() == 0) {
        throwReadError(context + ": \"" + key + "\" must be a whole number above 0");
    }
    return found->get<std::uint64_t>();
}

}  // namespace

void writeSketchJson(const SketchObject& sketch, Json& object)
{
    const std::string context = "sketch " + sketch.name();
    object["plane"] = writablePlaneFrame(sketch.frame(), context);
    if (!sketch.support().empty()) object["support"] = sketch.support();
    Json entities = Json::array();
    for (const sketch::Entity& entity : sketch.entities()) {
        Json element = entityToJson(entity, context);
        if (entity.identity != 0) element["identity"] = entity.identity;
        entities.push_back(std::move(element));
    }
    object["entities"] = std::move(entities);
    if (sketch.lastIdentity() != 0) object["lastIdentity"] = sketch.lastIdentity();
    if (!sketch.constraints().empty()) {
        Json constraints = Json::array();
        for (const sketch::Constraint& constraint : sketch.constraints()) {
            constraints.push_back(constraintToJson(constraint, context));
        }
        object["constraints"] = std::move(constraints);
    }
    if (!sketch.patterns().empty()) {
        Json patterns = Json::array();
        for (const sketch::Pattern& pattern : sketch.patterns()) {
            patterns.push_back(patternToJson(pattern));
        }
        object["patterns"] = std::move(patterns);
    }
}

std::unique_ptr<SketchObject> sketchFromJson(const Json& object, const std::string& name)
{
    const std::string context = "sketch " + name;
    const gp_Ax3 frame = readPlaneFrame(object, "plane", context);
    std::string support;
    if (object.contains("support")) support = readString(object, "support", context);
    auto sketch = std::make_unique<SketchObject>(name, frame, std::move(support));

    std::vector<sketch::Entity> entities;
    std::unordered_set<std::string> ids;
    forEachElement(requireKey(object, "entities", context), [&](const Json& element) {
        sketch::Entity entity = entityFromJson(element, context);
        if (!ids.insert(entity.name).second) {
            throwReadError(context + ": duplicate entity \"" + entity.name + "\"");
        }
        // Files from before identities were kept have none: the sketch gives new ones.
        entity.identity = readIdentity(element, "identity", context + " entity " + entity.name);
        entities.push_back(std::move(entity));
    });
    if (object.contains("lastIdentity"))
        sketch->raiseLastIdentity(readIdentity(object, "lastIdentity", context));
    if (object.contains("constraints")) {
        const sketch::EntityNames names(entities);
        std::vector<sketch::Constraint> constraints;
        std::unordered_set<std::string> constraintIds;
        forEachElement(object.at("constraints"), [&](const Json& element) {
            sketch::Constraint constraint = constraintFromJson(element, context, entities, names);
            if (!constraintIds.insert(constraint.id).second) {
                throwReadError(context + ": duplicate constraint \"" + constraint.id + "\"");
            }
            constraints.push_back(std::move(constraint));
        });
        sketch->setConstraints(std::move(constraints));
    }
    sketch->setEntities(std::move(entities));
    if (object.contains("patterns")) {
        std::vector<sketch::Pattern> patterns;
        forEachElement(object.at("patterns"), [&](const Json& element) {
            sketch::Pattern pattern = patternFromJson(element);
            if (!pattern.id.empty()) patterns.push_back(std::move(pattern));
        });
        sketch->setPatterns(std::move(patterns));
    }
    return sketch;
}

std::string footprintSketchText(std::string_view header, const std::vector<sketch::Entity>& entities,
                                const std::vector<sketch::Constraint>& constraints)
{
    Json document = header.empty() ? Json::object() : Json::parse(header);
    Json entityList = Json::array();
    for (const sketch::Entity& entity : entities) entityList.push_back(entityToJson(entity, "footprint"));
    Json constraintList = Json::array();
    for (const sketch::Constraint& constraint : constraints) {
        constraintList.push_back(constraintToJson(constraint, "footprint"));
    }
    document["entities"] = std::move(entityList);
    document["constraints"] = std::move(constraintList);
    return formatJsonText(document);
}

Result<FootprintContent> parseFootprintText(std::string_view text)
{
    Result<Json> parsed = parseJsonText(text);
    if (!parsed.ok()) return Error{parsed.error()};
    const Json& json = parsed.value();
    try {
        FootprintContent content;
        std::unordered_set<std::string> ids;
        forEachElement(requireKey(json, "entities", "footprint"), [&](const Json& element) {
            sketch::Entity entity = entityFromJson(element, "footprint");
            if (!ids.insert(entity.name).second) {
                throwReadError("footprint: duplicate entity \"" + entity.name + "\"");
            }
            content.entities.push_back(std::move(entity));
        });
        if (json.contains("constraints")) {
            const sketch::EntityNames names(content.entities);
            forEachElement(json.at("constraints"), [&](const Json& element) {
                content.constraints.push_back(
                    constraintFromJson(element, "footprint", content.entities, names));
            });
        }
        for (const char* key : {"name", "description", "format"}) {
            const auto found = json.find(key);
            if (found != json.end() && found->is_string()) content.fields[key] = found->get<std::string>();
        }
        return content;
    } catch (const std::exception& error) {
        return Error{error.what()};
    }
}

}  // namespace cad
