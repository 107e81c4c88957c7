// Writing and reading the bodies' built results: which bodies qualify, their entries, and the key
// that ties them to the very "document.json" they were built from.
#include "core/project/built_bodies.h"

#include <exception>
#include <set>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArrayView>
#include <QCryptographicHash>
#include <Standard_Failure.hxx>
#include <Standard_Version.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "core/base/json_text.h"
#include "core/base/kernel_error.h"
#include "core/document/feature_object.h"
#include "core/document/sketch_object.h"
#include "core/features/brep_text.h"
#include "core/project/json_format.h"
#include "core/project/zip_archive.h"
#include "kcad/build_identity.h"

namespace cad {
namespace {

/// The format of the entries; a reader of another format rebuilds.
constexpr std::string_view kBuiltFormat = "kestravacad-built-bodies";
constexpr int kBuiltFormatVersion = 1;

constexpr TopAbs_ShapeEnum kNamedKinds[] = {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX};
constexpr const char* kNamedKeys[] = {"faces", "edges", "vertices"};

std::string sha256(std::string_view bytes)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

Json keyJson(std::string_view documentKey)
{
    Json key = Json::object();
    key["format"] = std::string(kBuiltFormat);
    key["formatVersion"] = kBuiltFormatVersion;
    key["kernel"] = std::string(OCC_VERSION_COMPLETE);
    key["build"] = std::string(kBuildIdentity);
    key["document"] = std::string(documentKey);
    return key;
}

bool holdsText(const SketchObject& sketch)
{
    for (const sketch::Entity& entity : sketch.entities()) {
        if (std::holds_alternative<sketch::Text>(entity.geometry)) return true;
    }
    return false;
}

/// Whether each feature of the body read its inputs at its last reading.
bool inputsReadable(const Document& document, const GeometryObject& body)
{
    for (const std::string& name : body.features()) {
        const auto* feature = dynamic_cast<const FeatureObject*>(document.objectNamed(name));
        if (feature == nullptr || feature->error() != feature->buildError()) return false;
    }
    return true;
}

/// Whether everything the body is built from, directly or through others, lies in the file.
bool builtFromTheFileAlone(const Document& document, const GeometryObject& body)
{
    std::set<std::string> seen{body.name()};
    std::vector<std::string> work = document.dependenciesOf(body);
    if (!inputsReadable(document, body)) return false;
    while (!work.empty()) {
        const std::string name = std::move(work.back());
        work.pop_back();
        // A build looks a name up as a person typed it, so the lookup here is the same.
        const DocumentObject* object = document.findByName(name);
        if (object == nullptr || !seen.insert(object->name()).second) continue;
        std::vector<std::string> uses;
        if (const auto* other = dynamic_cast<const GeometryObject*>(object)) {
            if (!inputsReadable(document, *other)) return false;
            uses = document.dependenciesOf(*other);
        } else if (const auto* sketch = dynamic_cast<const SketchObject*>(object)) {
            if (holdsText(*sketch)) return false;
            uses = sketch->dependencies();
        } else if (dynamic_cast<const FeatureObject*>(object) != nullptr || object->typeName() == "Plane") {
            uses = namesUsedBy(*object);
        } else {
            return false;
        }
        work.insert(work.end(), uses.begin(), uses.end());
    }
    return true;
}

/// The names of the state's faces, edges and vertices in the kernel's map order; none when the
/// entries are not exactly those maps.
std::optional<Json> namesInMapOrder(const geometry::NamedShape& state)
{
    if (!state.names.hints.empty()) return std::nullopt;
    Json names = Json::object();
    std::size_t at = 0;
    const std::vector<geometry::ElementName>& entries = state.names.entries;
    for (std::size_t kind = 0; kind < std::size(kNamedKinds); ++kind) {
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(state.shape, kNamedKinds[kind], map);
        Json list = Json::array();
        for (int i = 1; i <= map.Extent(); ++i, ++at) {
            if (at >= entries.size() || !entries[at].shape.IsEqual(map(i))) return std::nullopt;
            list.push_back(entries[at].name);
        }
        names[kNamedKeys[kind]] = std::move(list);
    }
    if (at != entries.size()) return std::nullopt;
    return names;
}

/// The body's record and its B-rep text; none when it does not qualify.
std::optional<std::pair<Json, std::string>> bodyRecord(const Document& document, const GeometryObject& body)
{
    if (body.shape().shape.IsNull() || !builtFromTheFileAlone(document, body)) return std::nullopt;
    std::optional<Json> record = namesInMapOrder(body.shape());
    if (!record) return std::nullopt;
    std::optional<geometry::ExactBrepText> exact = geometry::writeExactBrepText(body.shape().shape);
    if (!exact) return std::nullopt;

    // A rebuild leaves a note only on a feature it ran to success; the others start without one.
    Json features = Json::array();
    bool failed = false;
    for (const std::string& name : body.features()) {
        const auto& feature = dynamic_cast<const FeatureObject&>(*document.objectNamed(name));
        const bool ran = !failed && document.isFeatureActive(feature) && feature.buildError().empty();
        failed = failed || !feature.buildError().empty();
        Json outcome = Json::object();
        outcome["name"] = name;
        outcome["error"] = feature.buildError();
        outcome["note"] = ran ? feature.note() : std::string();
        features.push_back(std::move(outcome));
    }
    (*record)["body"] = body.name();
    (*record)["shapeKey"] = sha256(exact->text);
    (*record)["flags"] = std::move(exact->flags);
    (*record)["features"] = std::move(features);
    return std::make_pair(std::move(*record), std::move(exact->text));
}

}  // namespace

std::string documentTextKey(std::string_view documentText)
{
    return sha256(documentText);
}

std::string inputsKey(std::string_view documentKey, const ProjectBlobs& entries)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](std::string_view bytes) {
        hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    };
    add(documentKey);
    for (const auto& [name, bytes] : entries) {
        if (!name.starts_with(kBaseShapesFolder)) continue;
        // Name and size first, so that no two lists of entries hash the same bytes.
        add("\n" + name + "\n" + std::to_string(bytes.size()) + "\n");
        add(bytes);
    }
    return hash.result().toHex().toStdString();
}

void addBuiltBodies(const Document& document, std::string_view documentText, ProjectBlobs& blobs)
{
    try {
        Json top = keyJson(inputsKey(documentTextKey(documentText), blobs));
        Json bodies = Json::array();
        ProjectBlobs shapes;
        EntryNames names;
        for (const auto& object : document.objects()) {
            const auto* body = dynamic_cast<const GeometryObject*>(object.get());
            if (body == nullptr || body->typeName() != "Body") continue;
            std::optional<std::pair<Json, std::string>> record = geometry::withKernelGuard(
                [&] { return bodyRecord(document, *body); },
                [](const std::string&) -> std::optional<std::pair<Json, std::string>> {
                    return std::nullopt;
                });
            if (!record) continue;
            const std::string entry = names.claim("built/", body->name(), ".brep");
            record->first["shape"] = entry;
            bodies.push_back(std::move(record->first));
            shapes.emplace(entry, std::move(record->second));
        }
        if (bodies.empty()) return;
        top["bodies"] = std::move(bodies);
        std::string listing = formatJsonText(top) + "\n";
        // Entries of the file's own never give way to these.
        if (blobs.contains(std::string(kBuiltBodiesEntry))) return;
        for (auto& [entry, text] : shapes) {
            if (blobs.contains(entry)) return;
        }
        blobs.emplace(std::string(kBuiltBodiesEntry), std::move(listing));
        blobs.merge(shapes);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
}

namespace {

const Json* member(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> textMember(const Json& object, const char* key)
{
    const Json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

/// The body's result from its record; none at the first fault.
std::optional<BuiltBody> readBuiltBody(ZipReader& archive, const Json& record, std::uint64_t keepBytes)
{
    if (!record.is_object()) return std::nullopt;
    const std::optional<std::string> entry = textMember(record, "shape");
    const std::optional<std::string> shapeKey = textMember(record, "shapeKey");
    const std::optional<std::string> flags = textMember(record, "flags");
    const Json* features = member(record, "features");
    if (!entry || !entry->starts_with("built/") || !shapeKey || !flags || features == nullptr ||
        !features->is_array()) {
        return std::nullopt;
    }
    BuiltBody built;
    for (const Json& outcome : *features) {
        if (!outcome.is_object()) return std::nullopt;
        std::optional<std::string> name = textMember(outcome, "name");
        std::optional<std::string> error = textMember(outcome, "error");
        std::optional<std::string> note = textMember(outcome, "note");
        if (!name || !error || !note) return std::nullopt;
        built.features.push_back({std::move(*name), std::move(*error), std::move(*note)});
    }

    const std::uint64_t left = archive.bytesLeft();
    if (left <= keepBytes) return std::nullopt;
    Result<std::string> text =
        archive.read(*entry, std::min<std::uint64_t>(left - keepBytes, geometry::kMaxBrepText));
    if (!text.ok() || sha256(text.value()) != *shapeKey) return std::nullopt;
    Result<TopoDS_Shape> shape = geometry::readExactBrepText(text.value(), *flags);
    if (!shape.ok()) return std::nullopt;
    built.shape.shape = std::move(shape).value();

    const bool named = geometry::withKernelGuard(
        [&] {
            for (std::size_t kind = 0; kind < std::size(kNamedKinds); ++kind) {
                const Json* names = member(record, kNamedKeys[kind]);
                TopTools_IndexedMapOfShape map;
                TopExp::MapShapes(built.shape.shape, kNamedKinds[kind], map);
                if (names == nullptr || !names->is_array() ||
                    names->size() != static_cast<std::size_t>(map.Extent())) {
                    return false;
                }
                for (int i = 1; i <= map.Extent(); ++i) {
                    const Json& name = (*names)[static_cast<std::size_t>(i - 1)];
                    if (!name.is_string()) return false;
                    built.shape.names.entries.push_back({map(i), name.get<std::string>()});
                }
            }
            return true;
        },
        [](const std::string&) { return false; });
    if (!named) return std::nullopt;
    return built;
}

}  // namespace

BuiltBodies readBuiltBodies(ZipReader& archive, std::string_view documentKey, std::uint64_t keepBytes)
{
    BuiltBodies read;
    try {
        const std::uint64_t left = archive.bytesLeft();
        if (documentKey.empty() || left <= keepBytes) return read;
        Result<std::string> listing = archive.read(
            kBuiltBodiesEntry, std::min<std::uint64_t>(left - keepBytes, JsonTextLimits{}.maxBytes));
        if (!listing.ok()) return read;
        Result<Json> parsed = parseJsonText(listing.value());
        listing = Error{"read"};
        if (!parsed.ok() || !parsed.value().is_object()) return read;
        const Json& top = parsed.value();
        const Json* bodies = member(top, "bodies");
        if (bodies == nullptr || !bodies->is_array()) return read;
        // A body without features is built by taking its base shape, which its own entry holds:
        // its kept result is that shape again, not worth reading, hashing and naming a second time.
        std::vector<const Json*> records;
        for (const Json& record : *bodies) {
            const Json* features = record.is_object() ? member(record, "features") : nullptr;
            if (features == nullptr || !features->is_array() || !features->empty())
                records.push_back(&record);
        }
        if (records.empty()) return read;
        ProjectBlobs shapes;
        for (const std::string& name : archive.names()) {
            if (!name.starts_with(kBaseShapesFolder)) continue;
            const std::uint64_t room = archive.bytesLeft();
            if (room <= keepBytes) return read;
            Result<std::string> bytes = archive.read(name, room - keepBytes);
            if (!bytes.ok()) return read;
            shapes.emplace(name, std::move(bytes).value());
        }
        const Json key = keyJson(inputsKey(documentKey, shapes));
        shapes.clear();
        for (const auto& [name, value] : key.items()) {
            const Json* found = member(top, name.c_str());
            if (found == nullptr || *found != value) return read;
        }
        for (const Json* record : records) {
            const std::optional<std::string> body =
                record->is_object() ? textMember(*record, "body") : std::nullopt;
            if (!body || read.contains(*body)) continue;
            if (std::optional<BuiltBody> built = readBuiltBody(archive, *record, keepBytes)) {
                read.emplace(*body, std::move(*built));
            }
        }
    } catch (const Standard_Failure&) {
        read.clear();
    } catch (const std::exception&) {
        read.clear();
    }
    return read;
}

}  // namespace cad
