// Which sketch entities a reference names, and whether they are still the ones it was made on.
#include "core/document/entity_pins.h"

#include <algorithm>

#include "core/base/text_utils.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/document_caches.h"
#include "core/document/feature_object.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/sketch/constraint.h"

namespace cad {
namespace {

constexpr std::string_view kRegionPrefix = "Region(";
/// What separates a face name from what surrounds it in an element or reference text.
constexpr std::string_view kNameBounds = " ,()+;/@";

void addEntity(const SketchObject& sketch, std::string_view entityName, std::vector<NamedEntity>& out)
{
    if (const sketch::Entity* entity = sketch.findEntity(entityName);
        entity != nullptr && entity->identity != 0) {
        std::string key = sketch.name() + "/" + entity->name;
        const bool listed =
            std::any_of(out.begin(), out.end(), [&](const NamedEntity& named) { return named.key == key; });
        if (!listed) out.push_back({std::move(key), entity->identity});
    }
}

/// The entities of an element of a sketch: a region's curves, else the one entity.
void sketchEntities(const SketchObject& sketch, std::string_view element, std::vector<NamedEntity>& out)
{
    if (element.substr(0, kRegionPrefix.size()) == kRegionPrefix) {
        std::string_view inside = element.substr(kRegionPrefix.size());
        inside = inside.substr(0, inside.find(')'));
        while (!inside.empty()) {
            const std::size_t plus = inside.find('+');
            addEntity(sketch, trimReference(inside.substr(0, plus)), out);
            if (plus == std::string_view::npos) break;
            inside.remove_prefix(plus + 1);
        }
        return;
    }
    if (const std::optional<sketch::Reference> reference = sketch::splitReference(element)) {
        addEntity(sketch, reference->entity, out);
    }
}

/// The curves that "<feature>.side.<curve>" face names in the text stand for, found in the
/// sketches each feature reads.
void sideFaceEntities(const Document& document, std::string_view text, std::vector<NamedEntity>& out)
{
    constexpr std::string_view kSide = ".side.";
    for (std::size_t at = text.find(kSide); at != std::string_view::npos; at = text.find(kSide, at + 1)) {
        std::size_t begin = at;
        while (begin > 0 && kNameBounds.find(text[begin - 1]) == std::string_view::npos) --begin;
        const std::size_t from = at + kSide.size();
        std::size_t end = from;
        while (end < text.size() && kNameBounds.find(text[end]) == std::string_view::npos &&
               text[end] != '.' && text[end] != '[') {
            ++end;
        }
        const auto* feature =
            dynamic_cast<const FeatureObject*>(document.objectNamed(text.substr(begin, at - begin)));
        if (feature == nullptr || end == from) continue;
        for (const std::string& input : featureInputs(*feature)) {
            if (const auto* sketch = dynamic_cast<const SketchObject*>(document.objectNamed(input))) {
                addEntity(*sketch, text.substr(from, end - from), out);
            }
        }
    }
}

}  // namespace

std::vector<NamedEntity> namedEntities(const Document& document, std::string_view text)
{
    std::vector<NamedEntity> out;
    std::string path(trimReference(text));
    while (true) {
        ReferenceParts parts = splitReferenceParts(path);
        const DocumentObject* object = document.objectNamed(parts.object);
        if (const auto* sketch = dynamic_cast<const SketchObject*>(object)) {
            if (!parts.element.empty()) sketchEntities(*sketch, parts.element, out);
            return out;
        }
        // A path through a placed instance names what the rest of it names inside the component.
        if (dynamic_cast<const InstanceObject*>(object) == nullptr || parts.element.empty()) break;
        path = std::string(trimReference(parts.element));
    }
    sideFaceEntities(document, text, out);
    return out;
}

void pinEntities(const Document& document, const std::vector<std::string>& texts, EntityPins& pins)
{
    for (const std::string& text : texts) {
        for (NamedEntity& named : namedEntities(document, text)) pins[std::move(named.key)] = named.identity;
    }
}

std::optional<std::string> entityNamedAnew(const Document& document, const EntityPins& pins,
                                           std::string_view text)
{
    if (pins.empty()) return std::nullopt;
    for (NamedEntity& named : namedEntities(document, text)) {
        const auto pinned = pins.find(named.key);
        if (pinned != pins.end() && pinned->second != named.identity) return std::move(named.key);
    }
    return std::nullopt;
}

bool namesAnotherPinnedEntity(const Document& document, std::string_view text)
{
    const EntityPins* pins = document.pinsInForce();
    return pins != nullptr && entityNamedAnew(document, *pins, text).has_value();
}

PinnedResolution::PinnedResolution(const Document& document, const EntityPins& pins)
    : document_(document), depth_(document.caches_->pinsInForce.size())
{
    document.caches_->pinsInForce.push_back(&pins);
}

PinnedResolution::~PinnedResolution()
{
    // Down to the depth it was opened at: also drops a scope a kernel fault may have jumped past.
    document_.caches_->pinsInForce.resize(depth_);
}

EntityPins repinned(const Document& document, EntityPins pins, const std::vector<std::string>& texts)
{
    pinEntities(document, texts, pins);
    return pins;
}

Result<void> checkPinnedNames(const Document& document, const DocumentObject& object,
                              const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        if (entityNamedAnew(document, object.entityPins(), name)) {
            return Error{text::excerpt(name) + " no longer exists: the geometry it was on has changed."};
        }
    }
    return {};
}

}  // namespace cad
