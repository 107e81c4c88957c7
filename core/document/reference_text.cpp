// The text side of references: trimming, datum words, cutting into object, feature and element,
// list splitting, the object a text points into, and rewriting object parts to exact names.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/base/text_utils.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"

namespace cad {

namespace {

/// The object a typed name finds: exact name, then the document's wider lookup.
const DocumentObject* findReferencedObject(const Document& document, std::string_view name)
{
    if (const DocumentObject* object = document.objectNamed(name)) {
        return object;
    }
    return document.findByName(name);
}

/// Rewrites the string items of a plane's or section's "references"; true when any changed.
bool normalizeDefinition(const Document& document, DefinitionObject& object)
{
    const Json& params = object.params();
    const auto references = params.is_object() ? params.find("references") : params.end();
    if (!params.is_object() || references == params.end() || !references->is_array()) {
        return false;
    }
    Json rewritten = *references;
    bool changed = false;
    for (Json& item : rewritten) {
        if (!item.is_string()) {
            continue;
        }
        std::string text = normalizeReference(document, item.get<std::string>());
        if (text != item.get<std::string>()) {
            item = std::move(text);
            changed = true;
        }
    }
    if (changed) {
        Json definition = params;
        definition["references"] = std::move(rewritten);
        setObjectDefinition(object, std::move(definition));
    }
    return changed;
}

/// A connection's "first" and "second" texts with exact object names.
bool normalizeConnectionEnds(const Document& document, ConnectionObject& connection)
{
    Json definition = connection.params();
    if (!definition.is_object()) {
        return false;
    }
    bool changed = false;
    for (const char* key : {"first", "second"}) {
        const auto it = definition.find(key);
        if (it == definition.end() || !it->is_string()) {
            continue;
        }
        std::string text = normalizeReference(document, it->get<std::string>());
        if (text != it->get<std::string>()) {
            *it = std::move(text);
            changed = true;
        }
    }
    if (changed) {
        setObjectDefinition(connection, std::move(definition));
    }
    return changed;
}

}  // namespace

std::string_view trimReference(std::string_view text)
{
    while (!text.empty() && text::isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && text::isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool isDatumReference(std::string_view text)
{
    static constexpr std::array<std::string_view, 13> kDatums = {
        "XY", "XZ", "YZ",    "XYPlane", "XZPlane", "YZPlane", "X",
        "Y",  "Z",  "XAxis", "YAxis",   "ZAxis",   "Origin"};
    const std::string_view trimmed = trimReference(text);
    return std::any_of(kDatums.begin(), kDatums.end(), [trimmed](std::string_view datum) {
        return text::equalsIgnoringCase(trimmed, datum);
    });
}

ReferenceParts splitReferenceParts(std::string_view text)
{
    text = trimReference(text);
    ReferenceParts parts;
    const std::size_t slash = text.find('/');
    const std::string_view head = text.substr(0, slash);
    if (slash != std::string_view::npos) {
        parts.element = trimReference(text.substr(slash + 1));
    }
    const std::size_t at = head.find('@');
    parts.object = trimReference(head.substr(0, at));
    if (at != std::string_view::npos) {
        parts.feature = trimReference(head.substr(at + 1));
    }
    return parts;
}

std::vector<std::string_view> splitOutsideParentheses(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    long depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            --depth;
        } else if (text[i] == separator && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::vector<std::string> splitReferences(std::string_view text)
{
    std::vector<std::string> items;
    for (std::string_view item : splitOutsideParentheses(text, ';')) {
        item = trimReference(item);
        if (!item.empty()) {
            items.emplace_back(item);
        }
    }
    foldRepeats(items);
    return items;
}

void foldRepeats(std::vector<std::string>& items)
{
    std::unordered_set<std::string> seen;
    std::vector<std::string> kept;
    kept.reserve(items.size());
    for (std::string& item : items) {
        if (seen.insert(item).second) kept.push_back(std::move(item));
    }
    items = std::move(kept);
}

Result<void> checkReferenceListSize(std::string_view command, std::string_view argument,
                                    const std::vector<std::string>& items)
{
    if (items.size() <= kMaxReferenceListItems) return {};
    return Error{std::string(command) + ": '" + std::string(argument) + "' names more than " +
                 std::to_string(kMaxReferenceListItems) + " references."};
}

std::string referencedObjectName(std::string_view text)
{
    text = trimReference(text);
    if (isDatumReference(text)) {
        return {};
    }
    const std::string_view head = trimReference(text.substr(0, text.find('/')));
    return std::string(trimReference(head.substr(0, head.find('@'))));
}

std::vector<std::string> referencedObjects(const std::vector<std::string>& texts)
{
    std::vector<std::string> names;
    for (const std::string& text : texts) {
        std::string name = referencedObjectName(text);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::string normalizeReference(const Document& document, std::string_view text)
{
    const std::string_view trimmed = trimReference(text);
    const std::string name = referencedObjectName(trimmed);
    if (name.empty()) {
        return std::string(trimmed);
    }
    const DocumentObject* object = findReferencedObject(document, name);
    if (object == nullptr || object->name() == name) {
        return std::string(trimmed);
    }
    const std::size_t slash = trimmed.find('/');
    const std::size_t at = trimmed.find('@');
    std::size_t rest = trimmed.size();
    if (at != std::string_view::npos && (slash == std::string_view::npos || at < slash)) {
        rest = at;
    } else if (slash != std::string_view::npos) {
        rest = slash;
    }
    return object->name() + std::string(trimmed.substr(rest));
}

std::string normalizeReferenceList(const Document& document, std::string_view text)
{
    bool changed = false;
    std::string joined;
    for (const std::string& item : splitReferences(text)) {
        const std::string normalized = normalizeReference(document, item);
        changed = changed || normalized != item;
        joined += joined.empty() ? "" : "; ";
        joined += normalized;
    }
    return changed ? joined : std::string(text);
}

int normalizeStoredReferences(Document& document)
{
    int changed = 0;
    for (const auto& object : document.objects()) {
        if (dynamic_cast<PlaneObject*>(object.get()) || dynamic_cast<SectionObject*>(object.get())) {
            changed += normalizeDefinition(document, static_cast<DefinitionObject&>(*object)) ? 1 : 0;
            continue;
        }
        if (auto* connection = dynamic_cast<ConnectionObject*>(object.get())) {
            changed += normalizeConnectionEnds(document, *connection) ? 1 : 0;
            continue;
        }
        auto* sketch = dynamic_cast<SketchObject*>(object.get());
        if (sketch == nullptr) {
            continue;
        }
        bool touched = false;
        if (!sketch->support().empty()) {
            std::string support = normalizeReference(document, sketch->support());
            if (support != sketch->support()) {
                sketch->setSupport(std::move(support));
                touched = true;
            }
        }
        std::vector<sketch::Entity> entities = sketch->entities();
        bool sourcesChanged = false;
        for (sketch::Entity& entity : entities) {
            if (entity.source.empty()) {
                continue;
            }
            std::string source = normalizeReference(document, entity.source);
            if (source != entity.source) {
                entity.source = std::move(source);
                sourcesChanged = true;
            }
        }
        if (sourcesChanged) {
            sketch->setEntities(std::move(entities));
        }
        changed += touched || sourcesChanged ? 1 : 0;
    }
    return changed;
}

}  // namespace cad
