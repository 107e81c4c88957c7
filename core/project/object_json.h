// The keys and byte entries of each object kind in the document JSON, after the keys all objects
// share: bodies, components and their linked bodies, instances, connections, planes, sections,
// pattern sets, canvases, scans, fitted primitives, deviation analyses, CAM setups and operations,
// the features (holes and threads among them) and the parametric features.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/base/json.h"
#include "core/document/document_object.h"

namespace cad {

class NameMemoryReader;
class NameMemoryWriter;
class ZipReader;

/// Byte entries of an archive by entry name, sorted by name.
using ProjectBlobs = std::map<std::string, std::string>;

/// Entry names made from object names: every byte other than an ASCII letter, digit, "-" or "_"
/// becomes "_", and a name already given (ignoring case) gets "_2", "_3"... so that no two
/// objects share an entry and no entry leaves its folder when the archive is unpacked.
class EntryNames {
public:
    /// folder + the cleaned stem (made distinct) + extension.
    std::string claim(std::string_view folder, std::string_view stem, std::string_view extension);

private:
    std::unordered_set<std::string> taken_;
};

/// The name with every byte outside ASCII letters, digits, "-" and "_" replaced by "_".
std::string cleanEntryStem(std::string_view name);
/// "shapes/" + the cleaned body name + ".brep".
std::string shapeEntryName(std::string_view bodyName);

/// Appends the kind's keys to `element` (whose common keys are written) and its byte entries to
/// `blobs`. An object of a kind with no keys of its own gets nothing. Throws a JsonWriteError for
/// a number that is not finite. A feature's name memories go through `memories`, which writes the
/// file's features in document order.
void writeObjectJson(const DocumentObject& object, Json& element, ProjectBlobs& blobs, EntryNames& names,
                     NameMemoryWriter& memories);

/// A new object of `type` named `name` from its element, with byte entries read from `archive`.
/// Throws a JsonReadError with the kind's context at the first fault, among them "unknown object
/// type \"<type>\" (<name>)". A feature's name memories are read through `memories`, which reads
/// the file's features in document order.
std::unique_ptr<DocumentObject> readObjectJson(const Json& element, const std::string& name,
                                               const std::string& type, ZipReader& archive,
                                               NameMemoryReader& memories);

}  // namespace cad
