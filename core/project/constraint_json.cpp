// Sketch constraints as JSON: kind name, references as texts, and for dimensions the value with
// its label position and expression; the reader checks the references against the entities.
#include <cmath>
#include <string>

#include "core/project/json_values.h"
#include "core/project/sketch_json.h"

namespace cad {
namespace {

using sketch::Constraint;

[[noreturn]] void fail(std::string_view context, std::string_view what)
{
    std::string message;
    message.append(context).append(": ").append(what);
    throwReadError(std::move(message));
}

}  // namespace

Json constraintToJson(const Constraint& constraint, std::string_view context)
{
    const auto checked = [&](double value, std::string_view key) {
        if (!std::isfinite(value)) {
            const std::string where = context.empty() ? "constraint " + constraint.id
                                                      : std::string(context) + " constraint " + constraint.id;
            throwNotFinite(where, key);
        }
        return cleanNumber(value);
    };
    Json out = Json::object();
    out["id"] = constraint.id;
    out["type"] = sketch::constraintKindName(constraint.kind);
    Json refs = Json::array();
    for (const sketch::Reference& ref : constraint.refs) {
        refs.push_back(sketch::referenceName(ref));
    }
    out["refs"] = std::move(refs);
    if (sketch::constraintHasValue(constraint.kind)) {
        out["value"] = checked(constraint.value, "value");
        if (constraint.label) {
            out["label"] = Json::array(
                {checked(constraint.label->X(), "label"), checked(constraint.label->Y(), "label")});
        }
        if (constraint.expression) {
            out["expression"] = expressionToJson(*constraint.expression);
        }
    }
    if (!constraint.data.empty()) {
        Json data = Json::array();
        for (double d : constraint.data) {
            data.push_back(checked(d, "data"));
        }
        out["data"] = std::move(data);
    }
    return out;
}

Constraint constraintFromJson(const Json& json, std::string_view context,
                              const std::vector<sketch::Entity>& entities, const sketch::EntityNames& names)
{
    Constraint constraint;
    constraint.id = readString(json, "id", std::string(context) + " constraint");
    const std::string constraintContext = std::string(context) + " constraint " + constraint.id;

    const std::string type = readString(json, "type", constraintContext);
    const std::optional<sketch::ConstraintKind> kind = sketch::parseConstraintKind(type);
    if (!kind) {
        fail(constraintContext, "unknown constraint type \"" + type + "\"");
    }
    constraint.kind = *kind;

    // Iterated as the JSON library iterates: a lone value counts as one reference, null as none.
    for (const Json& element : requireKey(json, "refs", constraintContext)) {
        std::optional<sketch::Reference> ref;
        if (element.is_string()) {
            ref = sketch::splitReference(element.get_ref<const std::string&>());
        }
        if (!ref) {
            fail(constraintContext, "references must be strings like \"Line1.end\"");
        }
        constraint.refs.push_back(std::move(*ref));
    }

    if (sketch::constraintHasValue(constraint.kind)) {
        constraint.value = readNumber(json, "value", constraintContext);
        if (json.contains("label")) {
            const std::vector<double> label = readNumbers(json, "label", 2, constraintContext);
            constraint.label = gp_Pnt2d(label[0], label[1]);
        }
        if (const auto expression = json.find("expression"); expression != json.end()) {
            constraint.expression = expressionFromJson(*expression);
        }
    }

    if (const auto data = json.find("data"); data != json.end()) {
        for (const Json& element : *data) {
            if (!element.is_number()) {
                fail(constraintContext, "\"data\" must be numbers");
            }
            constraint.data.push_back(element.get<double>());
        }
    }

    if (Result<void> arity = sketch::checkArity(constraint, entities, names); !arity.ok()) {
        fail(constraintContext, arity.error());
    }
    return constraint;
}

Constraint constraintFromJson(const Json& json, std::string_view context,
                              const std::vector<sketch::Entity>& entities)
{
    return constraintFromJson(json, context, entities, sketch::EntityNames(entities));
}

}  // namespace cad
