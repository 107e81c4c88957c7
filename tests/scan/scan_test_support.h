// What the scan tests share: binary STL and PLY records made in memory, the sample files Debian's
// occt-misc installs, and running the outside tools (Debian's python3 with open3d, admesh) that
// read what the writers wrote.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace cad::test {

/// The STL samples of Debian's occt-misc package.
inline const std::filesystem::path kOcctStlFolder = "/usr/share/opencascade/data/stl";

/// Debian's Python, which has python3-open3d (not another Python on the PATH).
inline const char* const kDebianPython = "/usr/bin/python3";

/// A triangle's three corners, each (x, y, z).
using Facet = std::array<std::array<float, 3>, 3>;

/// `value`'s bytes in memory order (little-endian here).
template <class T>
std::string rawBytes(const T& value)
{
    std::string out(sizeof value, '\0');
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

/// A binary STL of the facets: 80 header bytes, the count, 50 bytes a facet with a zero normal.
inline std::string binaryStl(const std::vector<Facet>& facets)
{
    std::string out(80, ' ');
    out += rawBytes(static_cast<std::uint32_t>(facets.size()));
    for (const Facet& facet : facets) {
        out += rawBytes(std::array<float, 3>{0.0f, 0.0f, 0.0f});
        for (const auto& corner : facet) out += rawBytes(corner);
        out += std::string(2, '\0');
    }
    return out;
}

/// Two triangles on the unit square in z = 0 sharing the edge from (1, 0, 0) to (0, 1, 0).
inline std::vector<Facet> twoFacets()
{
    return {Facet{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, Facet{{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}};
}

/// What an outside program printed (standard output and error together) and its exit status.
struct ToolRun {
    int status = -1;
    std::string output;
};

/// Runs `command` through the shell and gathers what it prints.
ToolRun runTool(const std::string& command);

/// Runs Debian's python3 on `script`, written to a file in `folder`, with `arguments` (each
/// quoted for the shell).
ToolRun runPython(const std::filesystem::path& folder, const std::string& script,
                  const std::vector<std::string>& arguments);

}  // namespace cad::test
