// Writing and reading name memories: steps, runs and the remembered faces with hex identities,
// whole or as the changes from the same step's memory of the feature written before.
#include "core/project/name_memory_json.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/base/result.h"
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

using geometry::NameMemoryLink;
using geometry::RememberedTable;

/// The order remembered() sorts in: base name, then identity.
bool sortsBefore(const Remembered& a, const RememberedTable::Key& b)
{
    return a.base != b.first ? a.base < b.first : a.identity < b.second;
}

bool sortsBefore(const RememberedTable::Key& a, const Remembered& b)
{
    return a.first != b.base ? a.first < b.base : a.second < b.identity;
}

Json faceJson(const Remembered& face)
{
    return {{"base", face.base},
            {"identity", hex16(face.identity)},
            {"names", face.names},
            {"last_run", face.lastRun}};
}

Json faceJson(const RememberedTable::Key& key, const RememberedTable::Entry& entry, std::uint64_t runs)
{
    return faceJson({key.first, key.second, entry.names, runs - entry.age});
}

Json droppedJson(const RememberedTable::Key& key)
{
    return {{"base", key.first}, {"identity", hex16(key.second)}};
}

Json wholeStep(std::uint64_t runs, const std::vector<Remembered>& faces)
{
    Json list = Json::array();
    for (const Remembered& face : faces) list.push_back(faceJson(face));
    return {{"runs", runs}, {"faces", std::move(list)}};
}

/// Runs since an entry was last named.
std::uint64_t age(std::uint64_t runs, const Remembered& face)
{
    return runs - face.lastRun;
}

/// `faces` (sorted) as the changes from `before`, or null when that is not shorter.
Json changesFrom(const std::string& like, const RememberedTable& before, std::uint64_t runs,
                 const std::vector<Remembered>& faces)
{
    if (faces.empty()) return Json();
    Json changed = Json::array();
    Json dropped = Json::array();
    auto i = before.entries().begin();
    const auto iEnd = before.entries().end();
    std::size_t j = 0;
    while (i != iEnd || j < faces.size()) {
        if (j == faces.size() || (i != iEnd && sortsBefore(i->first, faces[j]))) {
            dropped.push_back(droppedJson(i->first));
            ++i;
        } else if (i == iEnd || sortsBefore(faces[j], i->first)) {
            changed.push_back(faceJson(faces[j]));
            ++j;
        } else {
            if (i->second.names != faces[j].names || i->second.age != age(runs, faces[j])) {
                changed.push_back(faceJson(faces[j]));
            }
            ++i;
            ++j;
        }
        if (changed.size() + dropped.size() >= faces.size()) return Json();
    }
    return {{"runs", runs}, {"like", like}, {"faces", std::move(changed)}, {"dropped", std::move(dropped)}};
}

/// The table of `faces` (sorted, each named no later than `runs`).
RememberedTable tableOf(std::uint64_t runs, const std::vector<Remembered>& faces)
{
    RememberedTable table;
    for (const Remembered& face : faces)
        (void)table.add({face.base, face.identity}, {face.names, age(runs, face)});
    return table;
}

/// Whether a memory made by NameMemory::fromRemembered keeps `face`.
bool kept(std::uint64_t runs, const Remembered& face)
{
    return !face.base.empty() && !face.names.empty() && face.lastRun != 0 && face.lastRun <= runs;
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
std::set<geometry::RememberedTable::Key> readDropped(const Json& memory, const std::string& context)
{
    std::set<geometry::RememberedTable::Key> out;
    const auto dropped = memory.find("dropped");
    if (dropped == memory.end()) return out;
    if (!dropped->is_array()) {
        throwReadError(context + ": \"dropped\" must be a list");
    }
    if (dropped->size() > kMaxRememberedFaces) {
        throwReadError(context + ": more than " + std::to_string(kMaxRememberedFaces) + " dropped faces");
    }
    for (const Json& face : *dropped)
        out.emplace(readString(face, "base", context), readIdentity(face, context));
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
        const auto last = last_.find(step);
        const std::shared_ptr<const NameMemoryLink>& link = memory.link();
        if (last != last_.end() && link != nullptr && link->before != nullptr &&
            link->before == last->second.link) {
            out[step] = writeLink(last->second, feature, memory);
            continue;
        }
        RememberedTable table = link != nullptr ? link->table() : RememberedTable();
        const std::vector<Remembered> faces =
            link != nullptr ? table.remembered(memory.runs()) : memory.remembered();
        Json written = last == last_.end()
                           ? Json()
                           : changesFrom(last->second.feature, last->second.table, memory.runs(), faces);
        out[step] = written.is_null() ? wholeStep(memory.runs(), faces) : std::move(written);
        if (link == nullptr) table = tableOf(memory.runs(), faces);
        last_[step] = Written{feature, memory.runs(), std::move(table), link};
    }
    return out;
}

Json NameMemoryWriter::writeLink(Written& last, const std::string& feature,
                                 const geometry::NameMemory& memory)
{
    const NameMemoryLink& link = *memory.link();
    // What the link takes out, then which of those it puts back as they were.
    std::map<RememberedTable::Key, RememberedTable::Entry> gone;
    for (const RememberedTable::Key& key : link.removed) {
        if (std::optional<RememberedTable::Entry> entry = last.table.remove(key))
            gone.emplace(key, std::move(*entry));
    }
    std::vector<const std::pair<RememberedTable::Key, RememberedTable::Entry>*> changed;
    for (const auto& added : link.added) {
        const bool fresh = last.table.add(added.first, added.second);
        CAD_ASSERT(fresh);
        const auto was = gone.find(added.first);
        if (was == gone.end() || was->second != added.second) changed.push_back(&added);
        if (was != gone.end()) gone.erase(was);
    }
    CAD_ASSERT(last.table.size() == link.size);
    last.link = memory.link();
    const std::string like = std::exchange(last.feature, feature);
    last.runs = memory.runs();
    if (last.table.empty() || changed.size() + gone.size() >= last.table.size()) {
        return wholeStep(last.runs, last.table.remembered(last.runs));
    }
    std::sort(changed.begin(), changed.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    Json faces = Json::array();
    for (const auto* entry : changed) faces.push_back(faceJson(entry->first, entry->second, last.runs));
    Json dropped = Json::array();
    for (const auto& [key, entry] : gone) dropped.push_back(droppedJson(key));
    return {
        {"runs", last.runs}, {"like", like}, {"faces", std::move(faces)}, {"dropped", std::move(dropped)}};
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
        auto link = std::make_shared<NameMemoryLink>();
        link->runs = runs;
        RememberedTable table;
        std::size_t counted = faces.size();
        if (memory.contains("like")) {
            const std::string like = readString(memory, "like", stepContext);
            const auto last = last_.find(step);
            if (like.empty() || last == last_.end() || last->second.feature != like) {
                throwReadError(
                    stepContext +
                    ": \"like\" must name the feature whose memory of this step comes just before");
            }
            std::set<RememberedTable::Key> replaced = readDropped(memory, stepContext);
            for (const Remembered& face : faces) replaced.emplace(face.base, face.identity);
            table = std::move(last->second.table);
            for (const RememberedTable::Key& key : replaced) {
                if (table.remove(key)) link->removed.push_back(key);
            }
            // Every entry kept is as many runs old as it was there, fewer than this memory's runs.
            const bool runsTooMany =
                runs > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            if (!table.empty() && (table.oldest() >= runs || runsTooMany)) {
                throwReadError(stepContext + ": a face taken from " + like +
                               " is older than this step's runs");
            }
            counted += table.size();
            if (counted > kMaxRememberedFaces) {
                throwReadError(stepContext + ": more than " + std::to_string(kMaxRememberedFaces) + " faces");
            }
            link->before = last->second.link;
        }
        total_ += counted;
        if (total_ > kMaxRememberedFacesPerFile) {
            throwReadError(where + ": more than " + std::to_string(kMaxRememberedFacesPerFile) +
                           " remembered faces in the file");
        }
        // What NameMemory::fromRemembered would keep: the first of each base name and identity.
        for (Remembered& face : faces) {
            if (!kept(runs, face)) continue;
            RememberedTable::Key key{std::move(face.base), face.identity};
            RememberedTable::Entry entry{std::move(face.names), age(runs, face)};
            if (table.add(key, entry)) link->added.emplace_back(std::move(key), std::move(entry));
        }
        link->size = table.size();
        memories.emplace(step, geometry::NameMemory::fromLink(link));
        last_[step] = Read{feature, std::move(table), std::move(link)};
    }
    return memories;
}

}  // namespace cad
