// The whole "document.json": settings, parameters and every object with the keys all objects
// share, written from a document and built back into a new one; and the renaming of a file's
// objects whose names are taken where they are going.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/json.h"
#include "core/document/document.h"
#include "core/project/object_json.h"

namespace cad {

class ZipReader;

/// What a save writes: the document JSON and the byte entries, sorted by entry name.
struct ProjectContent {
    Json document;
    ProjectBlobs blobs;
};

/// Says whether a name is already used where loaded objects will go (ignoring case).
using NameTakenTest = std::function<bool(std::string_view name)>;

/// The document's JSON and byte entries. Reads the document only. Throws a JsonWriteError for a
/// number that is not finite.
ProjectContent makeProjectContent(const Document& document);

/// A new document built from a parsed "document.json": settings, parameters, name counters, the
/// objects (renamed first where `isNameTaken` reports a clash), the checks of feature ownership and
/// inputs, the rollback marker, name memories, then one recompute and the assembly settled. Throws
/// a JsonReadError at the first fault; the JSON library's and the kernel's errors pass through.
/// With `documentKey` (documentTextKey of the text parsed), the recompute takes the built results
/// the archive keeps for that text (see readBuiltBodies) unless objects were renamed.
std::unique_ptr<Document> documentFromJson(Json document, ZipReader& archive,
                                           const NameTakenTest& isNameTaken,
                                           std::string_view documentKey = {});

/// Old name -> new name for the names of `objects` that `isNameTaken` reports: trailing digits
/// dropped, then 1, 2, ... appended until the name is neither taken, nor a name in the file, nor
/// chosen already (all ignoring case).
std::map<std::string, std::string> clashRenames(const Json& objects, const NameTakenTest& isNameTaken);

/// Rewrites every text value below `objects` with renameIdentifiers, except the values under keys
/// that name archive entries, free texts and fixed words ("baseShape", "shape", "mesh", "image",
/// "of", "label", "text", "identity", "type", "operation", "extent", "kind", "material",
/// "appearance"); the keys of "face_appearances" objects are rewritten too.
void renameInJson(Json& objects, const std::map<std::string, std::string>& renames);

/// The text with every maximal run of ASCII letters, digits, "_" and ":" that equals an old name
/// (exactly) replaced by its new name.
std::string renameIdentifiers(std::string_view text, const std::map<std::string, std::string>& renames);

}  // namespace cad
