// The data folder from KESTRAVACAD_DATA_DIR, XDG_DATA_HOME, HOME or the account's home folder.
#include "core/base/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/base/utf8_path.h"

namespace cad {
namespace {

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

/// The home folder the user database gives the account the program runs as; empty when it has
/// none (a service account, a container without an entry).
std::string accountHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return {};
    }
    return found->pw_dir;
}

}  // namespace

std::string chooseDataFolder(std::string_view dataDir, std::string_view xdgDataHome, std::string_view home,
                             std::string_view accountHome)
{
    if (!dataDir.empty()) {
        return std::string(dataDir);
    }
    // A relative XDG_DATA_HOME is not valid and is passed over, as the XDG rules ask.
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
        return pathToUtf8(utf8ToPath(xdgDataHome) / "KestravaCAD");
    }
    // Never the working folder: a server started anywhere would scatter its libraries.
    for (const std::string_view base : {home, accountHome}) {
        if (!base.empty()) {
            return pathToUtf8(utf8ToPath(base) / ".local" / "share" / "KestravaCAD");
        }
    }
    return {};
}

std::string userDataFolder()
{
    const std::string_view given = environment("KESTRAVACAD_DATA_DIR");
    const std::string_view data = environment("XDG_DATA_HOME");
    const std::string_view home = environment("HOME");
    const bool settled = !given.empty() || (!data.empty() && data.front() == '/') || !home.empty();
    return chooseDataFolder(given, data, home, settled ? std::string() : accountHome());
}

std::string userDataSubfolder(std::string_view name)
{
    const std::string base = userDataFolder();
    if (base.empty()) {
        return std::string(name);
    }
    return pathToUtf8(utf8ToPath(base) / utf8ToPath(name));
}

}  // namespace cad
