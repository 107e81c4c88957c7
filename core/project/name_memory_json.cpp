// Writing and reading name memories: steps, runs and the remembered faces with hex identities.
#include "core/project/name_memory_json.h"

#include <charconv>
#include <string>

#include "core/project/json_values.h"

namespace cad {
namespace {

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

}  // namespace

Json nameMemoriesToJson(const NameMemories& memories)
{
    Json out = Json::object();
    for (const auto& [step, memory] : memories) {
        Json faces = Json::array();
        for (const geometry::NameMemory::Remembered& face : memory.remembered()) {
            faces.push_back({{"base", face.base},
                             {"identity", hex16(face.identity)},
                             {"names", face.names},
                             {"last_run", face.lastRun}});
        }
        out[step] = {{"runs", memory.runs()}, {"faces", std::move(faces)}};
    }
    return out;
}

NameMemories nameMemoriesFromJson(const Json& value, std::string_view context)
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
        const Json& faces = requireKey(memory, "faces", stepContext);
        if (!faces.is_array()) {
            throwReadError(stepContext + ": \"faces\" must be a list");
        }
        if (faces.size() > kMaxRememberedFaces) {
            throwReadError(stepContext + ": more than " + std::to_string(kMaxRememberedFaces) + " faces");
        }
        std::vector<geometry::NameMemory::Remembered> remembered;
        remembered.reserve(faces.size());
        for (const Json& face : faces) {
            geometry::NameMemory::Remembered entry;
            entry.base = readString(face, "base", stepContext);
            entry.identity = readIdentity(face, stepContext);
            const Json& names = requireKey(face, "names", stepContext);
            if (names.is_array() && names.size() > kMaxRememberedNames) {
                throwReadError(stepContext + ": more than " + std::to_string(kMaxRememberedNames) + " names");
            }
            entry.names = readNames(face, "names", stepContext);
            entry.lastRun = readCount(face, "last_run", stepContext);
            remembered.push_back(std::move(entry));
        }
        memories.emplace(step, geometry::NameMemory::fromRemembered(runs, remembered));
    }
    return memories;
}

}  // namespace cad
