// Parameter specifications and their makers.
#include "core/commands/param_spec.h"

#include <utility>

namespace cad {

ParamSpec::ParamSpec(std::string name_, ParamKind kind_, bool required_, std::string description_,
                     std::vector<std::string> allowed_, std::string objectType_)
    : name(std::move(name_)),
      kind(kind_),
      required(required_),
      description(std::move(description_)),
      allowed(std::move(allowed_)),
      objectType(std::move(objectType_))
{
}

ParamSpec lengthParam(std::string name, bool required, std::string description)
{
    return {std::move(name), ParamKind::Length, required, std::move(description)};
}

ParamSpec numberParam(std::string name, bool required, std::string description)
{
    return {std::move(name), ParamKind::Number, required, std::move(description)};
}

ParamSpec angleParam(std::string name, bool required, std::string description)
{
    return {std::move(name), ParamKind::Angle, required, std::move(description)};
}

ParamSpec boolParam(std::string name, bool required, std::string description)
{
    return {std::move(name), ParamKind::Boolean, required, std::move(description)};
}

ParamSpec sketchRefParam(std::string name, bool required, std::string description)
{
    return {std::move(name), ParamKind::SketchReference, required, std::move(description)};
}

ParamSpec modelRefParam(std::string name, bool required, std::string description)
{
    ParamSpec spec = sketchRefParam(std::move(name), required, std::move(description));
    spec.modelReference = true;
    return spec;
}

ParamSpec textParam(std::string name, bool required, std::string description,
                    std::vector<std::string> allowed)
{
    return {std::move(name), ParamKind::Text, required, std::move(description), std::move(allowed)};
}

ParamSpec objectParam(std::string name, bool required, std::string description, std::string objectType)
{
    return {std::move(name), ParamKind::Text, required, std::move(description), {}, std::move(objectType)};
}

}  // namespace cad
