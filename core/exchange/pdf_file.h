// A PDF file's objects: an index built by scanning for "N G obj" (then object streams) without
// the cross-reference table, objects loaded with their streams, and FlateDecode inflation with
// bounded output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/exchange/pdf_objects.h"

namespace cad::pdf {

/// The most bytes one stream may inflate to; past it the stream is empty.
inline constexpr std::uint64_t kMaxStreamBytes = std::uint64_t{64} << 20;
/// The most bytes all of one file's streams may inflate to together; past it streams are empty.
inline constexpr std::uint64_t kMaxFileDecodedBytes = std::uint64_t{256} << 20;
/// The most distinct object numbers one file's index holds; objects past it are not indexed.
inline constexpr std::size_t kMaxIndexedObjects = 1'000'000;

/// Where an object's value starts: just after its "obj" keyword in the file, or inside a decoded
/// object stream.
struct ObjectLocation {
    std::size_t offset = 0;
    bool inObjectStream = false;
    std::size_t streamIndex = 0;  ///< which of File::objectStreams
};

/// An object with its decoded stream bytes (empty when it has none or they did not decode).
struct LoadedObject {
    Object object;
    std::string streamData;
    bool hasStream = false;  ///< a "stream" keyword followed the object
};

/// What is left of the bytes a file's streams may still inflate to.
struct DecodeBudget {
    std::uint64_t bytesLeft = kMaxFileDecodedBytes;
};

/// The decoded bytes of a stream: raw without /Filter; FlateDecode (or Fl) filters inflate (with
/// the zlib header, else as raw deflate; neither: empty); any other filter gives empty data. Each
/// inflation may give at most kMaxStreamBytes and spends what it inflates from `budget`; a stream
/// past either limit is empty.
std::string decodeStream(const Object& dictionary, std::string_view raw, DecodeBudget& budget);

/// One reading of one PDF file. Not shared.
struct File {
    /// Takes (a copy of) the whole file.
    explicit File(std::string bytes) : data(std::move(bytes)) {}

    std::string data;
    std::map<std::int32_t, ObjectLocation> index;
    std::vector<std::string> objectStreams;  ///< decoded object streams in the order indexed
    std::map<std::int32_t, LoadedObject> cache;
    DecodeBudget budget;

    /// Fills `index` and `objectStreams`: every "N G obj" in the data (the last definition of a
    /// number wins), then the members of object streams that are not defined directly (the first
    /// stream naming an object wins). Empties the cache.
    void indexObjects();
    /// The indexed object numbers, ascending.
    std::vector<std::int32_t> objectNumbers() const;
    /// The object with its decoded stream, cached; null when `number` is not indexed. The object
    /// stays where it is for the life of the File.
    const LoadedObject* load(std::int32_t number);
    /// Only the value of the object (no stream read or decoded, nothing cached); Null when
    /// `number` is not indexed.
    Object loadValue(std::int32_t number) const;

private:
    Object parseAt(const ObjectLocation& location, std::size_t* end) const;
    std::string readStream(const Object& dictionary, std::size_t afterValue);
};

}  // namespace cad::pdf
