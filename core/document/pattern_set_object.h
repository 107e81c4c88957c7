// A pattern set: the document object that groups the copies a pattern of whole bodies or placed
// instances made, with the pattern's parameters, its sources and its copies in one definition.
#pragma once

#include "core/document/definition_object.h"

namespace cad {

/// A pattern of bodies or instances. Its definition holds the pattern keys ("pattern",
/// "direction", "count"...), "what" ("bodies" or "instances"), "sources" (names) and "copies"
/// (one object per copy: "source", "index", then "feature" and "body", or "instance").
class PatternSetObject : public DefinitionObject {
public:
    PatternSetObject(std::string name, Json definition)
        : DefinitionObject(std::move(name), std::move(definition))
    {
    }
    ~PatternSetObject() override = default;

    std::string_view typeName() const override { return "PatternSet"; }

    /// Whether the set repeats placed instances ("what" is "instances"); otherwise bodies.
    bool patternsInstances() const
    {
        const auto what = params().find("what");
        return what != params().end() && what->is_string() &&
               what->get_ref<const std::string&>() == "instances";
    }
};

/// Whether the set's copies are instances of placed components rather than bodies.
inline bool patternTargetsInstances(const PatternSetObject& set)
{
    return set.patternsInstances();
}

}  // namespace cad
