// Checking linked components' files after a project is opened: found, changed or missing.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/file_hash.h"

namespace cad {
namespace {

bool existsAt(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

/// The largest linked file whose content is hashed, and the most bytes one check hashes in all:
/// a part file is far smaller, and a link to anything larger (a file named by a damaged or
/// hostile project) is reported as changed instead of being read for minutes.
constexpr std::uint64_t kMostHashedLinkBytes = std::uint64_t{512} << 20;
constexpr std::uint64_t kMostHashedBytesPerCheck = std::uint64_t{1} << 30;

/// The last part of a stored path, cut at "/" or "\" (a link saved on another system).
std::string lastPart(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

int Document::checkLinks(const std::string& folder)
{
    int count = 0;
    std::uint64_t budget = kMostHashedBytesPerCheck;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        auto* component = dynamic_cast<ComponentObject*>(objects_[i].get());
        if (component == nullptr || !component->link()) continue;
        const ComponentLink stored = *component->link();
        std::filesystem::path candidate(stored.path);
        if (candidate.is_relative() && !folder.empty()) candidate = std::filesystem::path(folder) / candidate;
        bool foundByName = false;
        if (!existsAt(candidate) && !folder.empty()) {
            const std::string name = lastPart(stored.path);
            if (!name.empty() && name != "." && name != "..") {
                const std::filesystem::path beside = std::filesystem::path(folder) / name;
                if (existsAt(beside)) {
                    candidate = beside;
                    foundByName = true;
                }
            }
        }
        const BoundedFileHash found =
            fileContentHashUpTo(candidate.string(), std::min(kMostHashedLinkBytes, budget));
        if (found.exists && !found.tooLarge) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(candidate, error);
            budget -= std::min<std::uint64_t>(budget, error ? 0 : size);
        }
        const std::string state = !found.exists                                  ? "missing"
                                  : !found.tooLarge && found.hash == stored.hash ? ""
                                                                                 : "changed";
        if (!state.empty()) ++count;
        const std::string path = foundByName && found.exists ? candidate.string() : stored.path;
        if (state != stored.state || path != stored.path) {
            component->setLink(ComponentLink{path, stored.hash, state});
            notifyChanged(*component);
        }
    }
    return count;
}

}  // namespace cad
