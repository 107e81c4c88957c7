// The bodies' built results a project file keeps beside its history ("built/"), so that an open
// takes a body's result instead of running its features again when nothing it was built from has
// changed. The results are only a shortcut: anything amiss with them means the body is rebuilt.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/project/object_json.h"

namespace cad {

class ZipReader;

/// The entry that lists the kept results.
inline constexpr std::string_view kBuiltBodiesEntry = "built/bodies.json";

/// The folder of the bodies' base shapes, which their builds read beside "document.json".
inline constexpr std::string_view kBaseShapesFolder = "shapes/";

/// Built results by body name.
using BuiltBodies = std::map<std::string, BuiltBody, std::less<>>;

/// The key of a "document.json" text: its SHA-256 in lower-case hex.
std::string documentTextKey(std::string_view documentText);
/// The key of everything in a file that its bodies are built from: the SHA-256 of `documentKey`
/// and of the name, size and bytes of each base shape's entry of `entries` (by name).
std::string inputsKey(std::string_view documentKey, const ProjectBlobs& entries);

/// Adds "built/bodies.json" and one "built/<body>.brep" per body that qualifies, keyed by the
/// inputsKey of `documentText` (the text of "document.json" as written) and the base shapes in
/// `blobs`, by the kernel's version, this build's identity (kBuildIdentity: a hash of the feature
/// code's sources, made at build time) and the format of the entries. A body is
/// kept when its state has a shape named part by part in the kernel's order, and when everything
/// it is built from lies in the file: its features, the bodies, sketches without texts (their
/// letters come from the fonts installed), planes and features they read, and nothing else.
/// Adds nothing for a body that does not qualify, and never fails.
void addBuiltBodies(const Document& document, std::string_view documentText, ProjectBlobs& blobs);

/// The kept results whose key is the inputsKey of `documentKey` (documentTextKey of the
/// "document.json" read) and the archive's base shapes, with this kernel's version, this build's
/// identity and this format; a body whose entries are missing, damaged, too large, for another
/// body or unreadable is left out, so it is rebuilt. Reads leave `keepBytes` of the archive's read
/// allowance for the reads that come after. Never throws.
BuiltBodies readBuiltBodies(ZipReader& archive, std::string_view documentKey, std::uint64_t keepBytes);

}  // namespace cad
