// Writing the document JSON and building a document back from it.
#include "core/project/document_json.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <set>

#include "core/base/deferred_checks.h"
#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/assembly_objects.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/project/built_bodies.h"
#include "core/project/json_values.h"
#include "core/project/name_memory_json.h"
#include "core/project/zip_archive.h"

namespace cad {
namespace {

void writeCommonKeys(const Document& document, const DocumentObject& object, Json& element)
{
    element["type"] = std::string(object.typeName());
    element["name"] = object.name();
    if (!object.label().empty()) element["label"] = object.label();
    if (!object.visible()) element["visible"] = false;
    if (const auto* feature = dynamic_cast<const FeatureObject*>(&object);
        feature != nullptr && feature->suppressed()) {
        element["suppressed"] = true;
    }
    if (!object.component().empty()) element["component"] = object.component();
    if (!object.material().empty()) element["material"] = object.material();
    if (!object.appearance().empty()) element["appearance"] = object.appearance();
    if (!object.faceAppearances().empty()) {
        Json looks = Json::object();
        for (const auto& [face, look] : object.faceAppearances()) looks[face] = look;
        element["face_appearances"] = std::move(looks);
    }
    // Pairs rather than keys, so that renaming the objects of a file reaches the names too.
    if (!object.entityPins().empty()) {
        Json pins = Json::array();
        for (const auto& [entity, identity] : object.entityPins())
            pins.push_back(Json::array({entity, identity}));
        element["entityPins"] = std::move(pins);
    }
    (void)document;
}

void readSettings(Document& document, const Json& top)
{
    static const Json kNone = Json::object();
    const auto settingsJson = top.find("settings");
    const Json& settings = settingsJson != top.end() ? *settingsJson : kNone;
    const std::string unitText = readStringOr(settings, "lengthUnit", "mm", "settings");
    const std::optional<units::Length> unit = units::parseUnit(unitText);
    if (!unit) throwReadError("unknown length unit \"" + unitText + "\"");
    document.setLengthUnit(*unit);
    document.setDefaultMaterial(readStringOr(settings, "defaultMaterial", std::string(), "settings"));

    const auto parameters = top.find("parameters");
    if (parameters != top.end() && parameters->is_array()) {
        std::vector<Parameter> list;
        for (const Json& element : *parameters) {
            std::optional<Expression> expression = expressionFromJson(element);
            if (!expression || !element.is_object() || !element.contains("name")) {
                throwReadError("a parameter needs a name and an expression");
            }
            const std::string name = readString(element, "name", "a parameter");
            list.push_back(Parameter{name, std::move(*expression),
                                     readStringOr(element, "comment", std::string(), "parameter " + name)});
        }
        document.setParameters(std::move(list));
    }

    if (const auto counters = settings.find("idCounters"); counters != settings.end()) {
        if (!counters->is_object()) throwReadError("settings: \"idCounters\" must be an object");
        std::map<std::string, std::int32_t> merged;
        for (const auto& [key, value] : counters->items()) {
            const bool whole =
                value.is_number_integer() &&
                (value.is_number_unsigned()
                     ? value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int32_t>::max()}
                     : value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                           value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
            if (!whole) throwReadError("settings: idCounters." + key + " must be a whole number");
            merged[key] = static_cast<std::int32_t>(value.get<std::int64_t>());
        }
        document.mergeNameCounters(std::move(merged));
    }
}

void applyCommonKeys(DocumentObject& object, const Json& element)
{
    const std::string& name = object.name();
    if (const auto visible = element.find("visible"); visible != element.end()) {
        if (!visible->is_boolean()) throwReadError(name + ": \"visible\" must be true or false");
        object.setVisible(visible->get<bool>());
    }
    if (element.contains("component")) object.setComponent(readString(element, "component", name));
    if (readFlagOr(element, "suppressed", false, name)) {
        if (auto* feature = dynamic_cast<FeatureObject*>(&object)) feature->setSuppressed(true);
    }
    if (element.contains("label")) object.setLabel(readString(element, "label", name));
    if (element.contains("material")) object.setMaterial(readString(element, "material", name));
    if (element.contains("appearance")) object.setAppearance(readString(element, "appearance", name));
    if (const auto looks = element.find("face_appearances"); looks != element.end()) {
        if (!looks->is_object()) throwReadError(name + ": \"face_appearances\" must be an object");
        std::map<std::string, std::string> map;
        for (const auto& [face, look] : looks->items()) {
            if (!look.is_string()) throwReadError(name + ": face appearances must be strings");
            map[face] = look.get<std::string>();
        }
        object.setFaceAppearances(std::move(map));
    }
    if (const auto pins = element.find("entityPins"); pins != element.end()) {
        const std::string message = name + ": \"entityPins\" must be a list of [entity, identity] pairs";
        if (!pins->is_array()) throwReadError(message);
        EntityPins map;
        for (const Json& pin : *pins) {
            if (!pin.is_array() || pin.size() != 2 || !pin[0].is_string() || !pin[1].is_number_unsigned()) {
                throwReadError(message);
            }
            map[pin[0].get<std::string>()] = pin[1].get<std::uint64_t>();
        }
        object.setEntityPins(std::move(map));
    }
}

}  // namespace

ProjectContent makeProjectContent(const Document& document)
{
    ProjectContent content;
    Json top = Json::object();
    Json settings = Json::object();
    settings["lengthUnit"] = std::string(units::unitSuffix(document.lengthUnit()));
    if (!document.defaultMaterial().empty()) settings["defaultMaterial"] = document.defaultMaterial();
    if (!document.rollback().empty()) settings["rollback"] = document.rollback();
    if (!document.nameCounters().empty()) {
        Json counters = Json::object();
        for (const auto& [base, count] : document.nameCounters()) counters[base] = count;
        settings["idCounters"] = std::move(counters);
    }
    top["settings"] = std::move(settings);
    if (!document.parameters().empty()) {
        Json parameters = Json::array();
        for (const Parameter& parameter : document.parameters()) {
            Json element = expressionToJson(parameter.expression, false);
            element["name"] = parameter.name;
            if (!parameter.comment.empty()) element["comment"] = parameter.comment;
            parameters.push_back(std::move(element));
        }
        top["parameters"] = std::move(parameters);
    }
    Json objects = Json::array();
    EntryNames names;
    NameMemoryWriter memories;
    for (const auto& object : document.objects()) {
        Json element = Json::object();
        writeCommonKeys(document, *object, element);
        writeObjectJson(*object, element, content.blobs, names, memories);
        objects.push_back(std::move(element));
    }
    top["objects"] = std::move(objects);
    content.document = std::move(top);
    return content;
}

namespace {

/// Recomputes the document with the checks of boolean results deferred (DeferredChecks that
/// redo everything: the whole document is built again); false when one of them failed. A fault of the kernel
/// during the recompute jumps to the nearest kernel guard, past any scope in between: the guard here keeps
/// the jump inside the deferral, and the fault, like any exception, goes on to the caller once the deferral
/// is over.
bool recomputeDeferringChecks(Document& document)
{
    std::exception_ptr thrown;
    std::optional<std::string> fault;
    bool passed = true;
    {
        DeferredChecks deferred(DeferredChecks::Redo::Everything);
        geometry::withKernelGuard(
            [&] {
                try {
                    document.recomputeAll();
                } catch (...) {
                    thrown = std::current_exception();
                }
                return true;
            },
            [&](const std::string& text) {
                fault = text;
                return false;
            });
        passed = deferred.finish();
    }
    if (thrown) std::rethrow_exception(thrown);
    if (fault) throw Standard_Failure(fault->c_str());
    return passed;
}

/// The built results an open may take, read once after the objects' own entries.
struct OfferedBodies {
    std::string documentKey;
    std::optional<BuiltBodies> bodies;
};

/// The document the JSON describes, recomputed; null when `deferChecks` is set and a check of a
/// boolean result, deferred to a worker beside the recompute, failed.
std::unique_ptr<Document> buildDocument(const Json& top, ZipReader& archive, bool deferChecks,
                                        OfferedBodies& offered)
{
    const std::uint64_t leftBeforeObjects = archive.bytesLeft();
    auto document = std::make_unique<Document>();
    static const Json kNoSettings = Json::object();
    readSettings(*document, top.is_object() ? top : kNoSettings);  // both lvalues: no copy of the text

    const Json& objects = requireKey(top, "objects", "document");
    std::vector<std::pair<const FeatureObject*, std::shared_ptr<NameMemories>>> memories;
    NameMemoryReader memoryReader;
    for (const Json& element : objects) {
        const std::string type = readString(element, "type", "object");
        const std::string name = readString(element, "name", "object");
        if (name.empty() || document->isNameTaken(name)) {
            throwReadError("duplicate or empty object name \"" + name + "\"");
        }
        DocumentObject* added =
            document->addObject(readObjectJson(element, name, type, archive, memoryReader));
        applyCommonKeys(*added, element);
        if (const auto* feature = dynamic_cast<const FeatureObject*>(added);
            feature != nullptr && feature->sharedNameMemories()) {
            memories.emplace_back(feature, feature->sharedNameMemories());
        }
    }

    // Feature ownership, bodies in ascending name order.
    std::vector<const GeometryObject*> bodies;
    for (const auto& object : document->objects()) {
        if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) bodies.push_back(body);
    }
    std::sort(bodies.begin(), bodies.end(),
              [](const auto* a, const auto* b) { return a->name() < b->name(); });
    std::set<std::string> owned;
    for (const GeometryObject* body : bodies) {
        for (const std::string& feature : body->features()) {
            if (dynamic_cast<const FeatureObject*>(document->objectNamed(feature)) == nullptr) {
                throwReadError("body " + body->name() + ": no feature named \"" + feature + "\"");
            }
            if (!owned.insert(feature).second) {
                throwReadError("feature \"" + feature + "\" belongs to more than one body");
            }
        }
    }
    // A feature whose reference names no object is opened, and fails its build with the lookup's
    // message: the rest of the file is not lost over one reference.

    const auto settings = top.find("settings");
    if (settings != top.end() && settings->is_object()) {
        document->setRollback(settings->value("rollback", std::string()), false);
    }
    // The kept results are read after the objects' entries, and leave the read allowance those
    // need, so that a second build of the file can read them again.
    if (!offered.bodies) {
        offered.bodies =
            readBuiltBodies(archive, offered.documentKey, leftBeforeObjects - archive.bytesLeft());
    }
    document->offerBuiltBodies(*offered.bodies);
    bool built = true;
    if (!deferChecks) {
        document->recomputeAll();
    } else {
        built = recomputeDeferringChecks(*document);
    }
    document->offerBuiltBodies({});
    if (!built) return nullptr;
    // The recompute named every face through the memories read; the memories go back to what was
    // saved, so the opened document names its next builds exactly as the saved one would have.
    for (const auto& [feature, memory] : memories) feature->restoreNameMemories(memory);
    // Chains of connections longer than the recompute's settling passes are placed here.
    settleAssembly(*document);
    return document;
}

}  // namespace

std::unique_ptr<Document> documentFromJson(Json top, ZipReader& archive, const NameTakenTest& isNameTaken,
                                           std::string_view documentKey)
{
    OfferedBodies offered{std::string(documentKey), std::nullopt};
    if (isNameTaken && top.is_object() && top.contains("objects") && top.at("objects").is_array()) {
        const std::map<std::string, std::string> renames = clashRenames(top.at("objects"), isNameTaken);
        if (!renames.empty()) {
            renameInJson(top.at("objects"), renames);
            offered.documentKey.clear();  // the results were built under the names in the file
        }
    }
    // A file's whole history is built in one go, so the kernel's check of each boolean result runs
    // on a worker beside the build instead of holding it up. A result that fails its check would
    // have been retried or would have failed its feature: then the file is built again with every
    // check in place, and opens exactly as a feature-by-feature build makes it.
    if (std::unique_ptr<Document> document = buildDocument(top, archive, true, offered)) return document;
    return buildDocument(top, archive, false, offered);
}

std::map<std::string, std::string> clashRenames(const Json& objects, const NameTakenTest& isNameTaken)
{
    std::set<std::string> names;
    std::set<std::string> inFile;
    for (const Json& element : objects) {
        const auto found = element.is_object() ? element.find("name") : element.end();
        const std::string name =
            found != element.end() && found->is_string() ? found->get<std::string>() : std::string();
        names.insert(name);
        inFile.insert(text::toLower(name));
    }
    std::map<std::string, std::string> renames;
    std::set<std::string> chosen;
    for (const std::string& name : names) {
        if (name.empty() || !isNameTaken(name)) continue;
        std::size_t end = name.size();
        while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
        const std::string base = name.substr(0, end);
        for (std::int64_t n = 1;; ++n) {
            std::string candidate = base + std::to_string(n);
            const std::string lower = text::toLower(candidate);
            if (isNameTaken(candidate) || inFile.contains(lower) || chosen.contains(lower)) continue;
            chosen.insert(lower);
            renames[name] = std::move(candidate);
            break;
        }
    }
    return renames;
}

namespace {

bool keptAsWritten(std::string_view key)
{
    static const std::set<std::string_view> kept = {
        "baseShape", "shape", "mesh",      "image",  "of",   "label",    "text",
        "identity",  "type",  "operation", "extent", "kind", "material", "appearance"};
    return kept.contains(key);
}

void renameValue(Json& value, const std::map<std::string, std::string>& renames)
{
    if (value.is_string()) {
        value = renameIdentifiers(value.get_ref<const std::string&>(), renames);
    } else if (value.is_array()) {
        for (Json& element : value) renameValue(element, renames);
    } else if (value.is_object()) {
        for (auto& [key, member] : value.items()) {
            if (key == "face_appearances" && member.is_object()) {
                Json renamed = Json::object();
                for (auto& [face, look] : member.items()) renamed[renameIdentifiers(face, renames)] = look;
                member = std::move(renamed);
            } else if (!keptAsWritten(key)) {
                renameValue(member, renames);
            }
        }
    }
}

}  // namespace

void renameInJson(Json& objects, const std::map<std::string, std::string>& renames)
{
    renameValue(objects, renames);
}

std::string renameIdentifiers(std::string_view text, const std::map<std::string, std::string>& renames)
{
    const auto isToken = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == ':';
    };
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isToken(text[i])) {
            out.push_back(text[i++]);
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isToken(text[end])) ++end;
        const std::string token(text.substr(i, end - i));
        const auto found = renames.find(token);
        out.append(found != renames.end() ? found->second : token);
        i = end;
    }
    return out;
}

}  // namespace cad
