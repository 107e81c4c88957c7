// Reading the update service's release record.
#include "app/services/update_release.h"

#include <limits>

#include "app/services/version.h"

namespace cad::ui {
namespace {

std::string stringMember(const Json& body, const char* key)
{
    const auto found = body.find(key);
    if (found == body.end() || !found->is_string()) {
        return {};
    }
    return found->get<std::string>();
}

std::int64_t sizeMember(const Json& body)
{
    const auto found = body.find("size");
    if (found == body.end()) {
        return 0;
    }
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? static_cast<std::int64_t>(value)
                   : 0;
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        return value > 0 ? value : 0;
    }
    return 0;
}

}  // namespace

std::optional<UpdateRelease> parseRelease(const Json& body)
{
    if (!body.is_object()) {
        return std::nullopt;
    }
    UpdateRelease release;
    release.version = stringMember(body, "version");
    release.label = stringMember(body, "label");
    release.date = stringMember(body, "date");
    release.notes = stringMember(body, "notes");
    release.url = stringMember(body, "url");
    release.sha256 = stringMember(body, "sha256");
    release.signature = stringMember(body, "signature");
    for (char& c : release.sha256) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    release.size = sizeMember(body);
    if (release.version.empty() || release.date.empty() || release.url.empty()) {
        return std::nullopt;
    }
    if (!parseVersion(release.version).inRange) {
        return std::nullopt;
    }
    if (release.label.empty()) {
        release.label = release.version;
    }
    return release;
}

}  // namespace cad::ui
