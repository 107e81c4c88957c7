// Tool input schemas from parameter specifications.
#include "core/mcp/param_specs_to_schema.h"

#include <string_view>

namespace cad::mcp {
namespace {

constexpr std::string_view kLengthHint =
    "Millimetres as a number, or a text with units and parameter names such as \"1 in\" or \"width/2\".";
constexpr std::string_view kAngleHint = "Degrees.";
constexpr std::string_view kSketchReferenceHint =
    "A sketch entity or one of its points, such as \"Line1\", \"Line1.end\", \"Circle1.center\", "
    "\"Origin\", \"XAxis\" or \"YAxis\".";
constexpr std::string_view kModelReferenceHint =
    "A plane, an axis, or a face, edge or point of a body, such as \"XY\", \"Z\", \"Plane1\" or "
    "\"Body1/Extrude1.end\"; on a placed component, after its name: \"Component1:1/Body1/Extrude1.end\".";

Json typeOf(ParamKind kind)
{
    switch (kind) {
        case ParamKind::Length:
            return Json::array({"number", "string"});
        case ParamKind::Number:
        case ParamKind::Angle:
            return "number";
        case ParamKind::Integer:
            return "integer";
        case ParamKind::Boolean:
            return "boolean";
        case ParamKind::Text:
        case ParamKind::SketchReference:
        case ParamKind::Points:
            return "string";
    }
    return "string";
}

std::string_view hintOf(const ParamSpec& spec)
{
    if (spec.modelReference) return kModelReferenceHint;
    switch (spec.kind) {
        case ParamKind::Length:
            return kLengthHint;
        case ParamKind::Angle:
            return kAngleHint;
        case ParamKind::SketchReference:
            return kSketchReferenceHint;
        default:
            return {};
    }
}

}  // namespace

Json paramSpecsToSchema(const std::vector<ParamSpec>& params)
{
    Json properties = Json::object();
    Json required = Json::array();
    for (const ParamSpec& spec : params) {
        Json property = Json::object();
        property["type"] = typeOf(spec.kind);
        if (!spec.allowed.empty()) {
            property["enum"] = spec.allowed;
        }
        std::string description = spec.description;
        const std::string_view hint = hintOf(spec);
        // A description that already says what the hint says keeps it once ("Degrees.").
        if (!hint.empty() && description.find(hint) == std::string::npos) {
            if (!description.empty()) {
                description += ' ';
            }
            description += hint;
        }
        if (!description.empty()) {
            property["description"] = std::move(description);
        }
        properties[spec.name] = std::move(property);
        if (spec.required) {
            required.push_back(spec.name);
        }
    }
    Json schema = Json::object();
    schema["type"] = "object";
    schema["properties"] = std::move(properties);
    schema["required"] = std::move(required);
    return schema;
}

}  // namespace cad::mcp
