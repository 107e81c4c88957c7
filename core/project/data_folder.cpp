// The data folder from KESTRAVACAD_DATA_DIR, XDG_DATA_HOME or HOME.
#include "core/project/data_folder.h"

#include <cstdlib>
#include <filesystem>

#include "core/project/utf8_path.h"

namespace cad {
namespace {

std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

std::string userDataFolder()
{
    if (const std::string_view given = environment("KESTRAVACAD_DATA_DIR"); !given.empty()) {
        return std::string(given);
    }
    // A relative XDG_DATA_HOME is not valid and is passed over, as the XDG rules ask.
    if (const std::string_view data = environment("XDG_DATA_HOME"); !data.empty() && data.front() == '/') {
        return pathToUtf8(utf8ToPath(data) / "KestravaCAD");
    }
    if (const std::string_view home = environment("HOME"); !home.empty()) {
        return pathToUtf8(utf8ToPath(home) / ".local" / "share" / "KestravaCAD");
    }
    return {};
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
