// Tool libraries: a named list of tools with the holders they sit in, one JSON file each in the
// per-user tools folder; the loader also takes tool-library exports of the outside program whose
// format the import reads (a top-level "data" list).
#pragma once

#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/json_members.h"
#include "core/base/result.h"
#include "core/cam/tool.h"

namespace cad::cam {

/// One section of a holder's outline: a frustum.
struct HolderSegment {
    double height = 0.0;         ///< mm
    double lowerDiameter = 0.0;  ///< diameter at the lower end, mm
    double upperDiameter = 0.0;  ///< diameter at the upper end, mm

    bool operator==(const HolderSegment&) const = default;
};

/// A tool holder, referred to from `Tool::holder` by its id.
struct ToolHolder {
    std::string id;
    std::string description;
    double gaugeLength = 0.0;  ///< mm
    std::vector<HolderSegment> segments;

    bool operator==(const ToolHolder&) const = default;
};

/// A tool library.
struct ToolLibrary {
    /// The "name" of an own file; the file's stem for an imported export.
    std::string name;
    std::vector<Tool> tools;
    std::vector<ToolHolder> holders;
    /// Remarks made while importing; empty for an own file; never written.
    std::vector<std::string> warnings;
};

/// The tools folder (UTF-8 path text): "tools" in the data folder. Not created.
std::string toolLibraryFolder();

/// The full paths (UTF-8) of the regular files directly in `folder` whose extension is exactly
/// ".json", sorted by bytes; nothing when `folder` is not an existing folder. A failing walk ends
/// the list with what it found.
std::vector<std::string> listToolLibraryFiles(const std::string& folder);

/// Reads a library file of our own or an export with a "data" list (named after the file's
/// stem). Messages: those of the bounded file reader ("Couldn't read <path>." ...), "<path>: " +
/// the parser's text or a member's fault, "Not an KestravaCAD tool library.", a tool's own
/// message, or the import's.
Result<ToolLibrary> loadToolLibrary(const std::string& path);

/// Writes the library as a file of our own at `path`, creating its folders; the old file is
/// replaced only once the new one is whole. Fails with "Couldn't write <path>." (with the reason
/// before the full stop for a value that cannot be written), keeping the old file.
Result<void> saveToolLibrary(const ToolLibrary& library, const std::string& path);

/// Reads a parsed library document of our own: "Not an KestravaCAD tool library." unless it is an
/// object whose "format" is "kestravacad-tools"; the first tool that fails ends the read with its
/// message; a member of the wrong type or out of range is the fault of `reader`.
Result<ToolLibrary> toolLibraryFromJson(const Json& value, MemberReader& reader);
/// As above with a reader of its own: a fault's text is the error.
Result<ToolLibrary> toolLibraryFromJson(const Json& value);

/// The document saveToolLibrary writes: "format", "holders", "name", "tools", "version" 1.
Json toolLibraryToJson(const ToolLibrary& library);

}  // namespace cad::cam
