// Writing and reading name memories: steps, runs and the remembered faces with hex identities,
// whole or as the changes from the same step's memory of the feature written before.
#include "core/project/name_memory_json.h"

#include <charconv>
#include <set>
#include <string>
#include <utility>

#include "core/project/json_values.h"

namespace cad {
namespace {

using Remembered = geometry::NameMemory::Remembered;

std::string hex16(std::uint64_t value)
{
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, 16);
    (void)error;  // 16 hex digits hold any 64-bit value
    std::string text(16 - static_cast<std::size_t>(end - digits), '0');
    return text.append(digits, end);
}

std::uint64_t readCount(const Json& object, std::string_view key, const std::string& context)
{
    const Json& value = requireKey(object, key, context);
    const bool whole =
        value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
    if (!whole) {
        throwReadError(context + ": \"" + std::string(key) + "\" must be a whole number of 0 or more");
    }
    return value.get<std::uint64_t>();
}

std::uint64_t readIdentity(const Json& object, const std::string& context)
{
    const std::string text = readString(object, "identity", context);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != 16 || error != std::errc() || end != text.data() + text.size()) {
        throwReadError(context + ": \"identity\" must be 16 hex digits");
    }
    return value;
}

/// The order remembered() sorts in: base name, then identity.
bool sortsBefore(const Remembered& a, const Remembered& b)
{
    return a.base != b.base ? a.base < b.base : a.identity < b.identity;
}

Json faceJson(const Remembered& face)
{
    return {{"base", face.base}, {"identity", hex16(face.identity)}, {"names", face.names}, {"last_run", face.lastRun}};
}

Json wholeStep(std::uint64_t runs, const std::vector<Remembered>& faces)
{
    Json list = Json::array();
    for (const Remembered& face : faces) list.push_back(faceJson(face));
    return {{"runs", runs}, {"faces", std::move(list)}};
}

/// Runs since an entry was last named.
std::int64_t age(std::uint64_t runs, const Remembered& face)
{
    return static_cast<std::int64_t>(runs) - static_cast<std::int64_t>(face.lastRun);
}

/// `faces` (sorted) as the changes from `before` (sorted), or null when that is not shorter.
Json changesFrom(const std::string& like, std::uint64_t beforeRuns, const std::vector<Remembered>& before,
                 std::uint64_t runs, const std::vector<Remembered>& faces)
{
    if (faces.empty()) return Json();
    Json changed = Json::array();
    Json dropped = Json::array();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < before.size() || j < faces.size()) {
        if (j == faces.size() || (i < before.size() && sortsBefore(before[i], faces[j]))) {
            dropped.push_back({{"base", before[i].base}, {"identity", hex16(before[i].identity)}});
            ++i;
        } else if (i == before.size() || sortsBefore(faces[j], before[i])) {
            changed.push_back(faceJson(faces[j]));
            ++j;
        } else {
            if (before[i].names != faces[j].names || age(beforeRuns, before[i]) != age(runs, faces[j])) {
                changed.push_back(faceJson(faces[j]));
            }
            ++i;
            ++j;
        }
        if (changed.size() + dropped.size() >= faces.size()) return Json();
    }
    return {{"runs", runs}, {"like", like}, {"faces", std::move(changed)}, {"dropped", std::move(dropped)}};
}

std::vector<Remembered> readFaces(const Json& memory, const std::string& context)
{
    const Json& faces = requireKey(memory, "faces", context);
    if (!faces.is_array()) {
        throwReadError(context + ": \"faces\" must be a list");
    }
    if (faces.size() > kMaxRememberedFaces) {
        throwReadError(context + ": more than " + std::to_string(kMaxRememberedFaces) + " faces");
    }
    std::vector<Remembered> remembered;
    remembered.reserve(faces.size());
    for (const Json& face : faces) {
        Remembered entry;
        entry.base = readString(face, "base", context);
        entry.identity = readIdentity(face, context);
        const Json& names = requireKey(face, "names", context);
        if (names.is_array() && names.size() > kMaxRememberedNames) {
            throwReadError(context + ": more than " + std::to_string(kMaxRememberedNames) + " names");
        }
        entry.names = readNames(face, "names", context);
        entry.lastRun = readCount(face, "last_run", context);
        remembered.push_back(std::move(entry));
    }
    return remembered;
}

/// The (base, identity) pairs of "dropped"; none when absent.
std::set<std::pair<std::string, std::uint64_t>> readDropped(const Json& memory, const std::string& context)
{
    std::set<std::pair<std::string, std::uint64_t>> out;
    const auto dropped = memory.find("dropped");
    if (dropped == memory.end()) return out;
    if (!dropped->is_array()) {
        throwReadError(context + ": \"dropped\" must be a list");
    }
    if (dropped->size() > kMaxRememberedFaces) {
        throwReadError(context + ": more than " + std::to_string(kMaxRememberedFaces) + " dropped faces");
    }
    for (const Json& face : *dropped) out.emplace(readString(face, "base", context), readIdentity(face, context));
    return out;
}

}  // namespace

Json nameMemoriesToJson(const NameMemories& memories)
{
    Json out = Json::object();
    for (const auto& [step, memory] : memories) out[step] = wholeStep(memory.runs(), memory.remembered());
    return out;
}

NameMemories nameMemoriesFromJson(const Json& value, std::string_view context)
{
    NameMemoryReader reader;
    return reader.read({}, value, context);
}

Json NameMemoryWriter::write(const std::string& feature, const NameMemories& memories)
{
    Json out = Json::object();
    for (const auto& [step, memory] : memories) {
        std::vector<Remembered> faces = memory.remembered();
        const auto last = last_.find(step);
        Json written = last == last_.end()
                           ? Json()
                           : changesFrom(last->second.feature, last->second.runs, last->second.faces,
                                         memory.runs(), faces);
        out[step] = written.is_null() ? wholeStep(memory.runs(), faces) : std::move(written);
        last_[step] = Written{feature, memory.runs(), std::move(faces)};
    }
    return out;
}

NameMemories NameMemoryReader::read(const std::string& feature, const Json& value, std::string_view context)
{
    const std::string where(context);
    if (!value.is_object()) {
        throwReadError(where + ": the name memories must be an object");
    }
    if (value.size() > kMaxNamingSteps) {
        throwReadError(where + ": more than " + std::to_string(kMaxNamingSteps) + " naming steps");
    }
    NameMemories memories;
    for (const auto& [step, memory] : value.items()) {
        const std::string stepContext = where + " naming step " + step;
        if (!memory.is_object()) {
            throwReadError(stepContext + ": must be an object");
        }
        const std::uint64_t runs = readCount(memory, "runs", stepContext);
        std::vector<Remembered> faces = readFaces(memory, stepContext);
        if (memory.contains("like")) {
            const std::string like = readString(memory, "like", stepContext);
            const auto last = last_.find(step);
            if (like.empty() || last == last_.end() || last->second.feature != like) {
                throwReadError(stepContext + ": \"like\" must name the feature whose memory of this step comes just before");
            }
            std::set<std::pair<std::string, std::uint64_t>> replaced = readDropped(memory, stepContext);
            for (const Remembered& face : faces) replaced.emplace(face.base, face.identity);
            for (const Remembered& face : last->second.faces) {
                if (replaced.contains({face.base, face.identity})) continue;
                const std::int64_t runsAgo = age(last->second.runs, face);
                if (runsAgo < 0 || runsAgo >= static_cast<std::int64_t>(runs)) {
                    throwReadError(stepContext + ": a face taken from " + like + " is older than this step's runs");
                }
                Remembered kept = face;
                kept.lastRun = runs - static_cast<std::uint64_t>(runsAgo);
                faces.push_back(std::move(kept));
            }
            if (faces.size() > kMaxRememberedFaces) {
                throwReadError(stepContext + ": more than " + std::to_string(kMaxRememberedFaces) + " faces");
            }
        }
        total_ += faces.size();
        if (total_ > kMaxRememberedFacesPerFile) {
            throwReadError(where + ": more than " + std::to_string(kMaxRememberedFacesPerFile) +
                           " remembered faces in the file");
        }
        geometry::NameMemory read = geometry::NameMemory::fromRemembered(runs, faces);
        last_[step] = Read{feature, runs, read.remembered()};
        memories.emplace(step, std::move(read));
    }
    return memories;
}

}  // namespace cad
