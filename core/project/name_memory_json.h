// A feature's name memories as project JSON, so that a document read back names its faces as it
// did when it was saved. A file's features are written in turn, each step's memory as the changes
// from the same step's memory written before it, so that a long history's text grows with it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/document/feature_object.h"
#include "core/document/name_memory_chain.h"

namespace cad {

/// Most naming steps, remembered identities per step and names per identity a reader accepts.
inline constexpr std::size_t kMaxNamingSteps = 64;
inline constexpr std::size_t kMaxRememberedFaces = 1'000'000;
inline constexpr std::size_t kMaxRememberedNames = 4096;
/// Most remembered identities a reader builds for all the features of one file together.
inline constexpr std::size_t kMaxRememberedFacesPerFile = 4'000'000;

/// One member per naming step, in step order: {"runs": <count>, "faces": [{"base": <text>,
/// "identity": <16 hex digits>, "names": [<text>...], "last_run": <run>}...]}, faces sorted by
/// base name and identity.
Json nameMemoriesToJson(const NameMemories& memories);

/// The memories read back. Throws a JsonReadError "<context>: ..." at the first fault: not an
/// object, a step that is not one, a count that is not a whole number of 0 or more, an identity
/// that is not 16 hex digits, more steps, faces or names than the limits above, a step written as
/// changes ("like").
NameMemories nameMemoriesFromJson(const Json& value, std::string_view context);

/// The memories of one file's features, written in document order. A step whose memory differs
/// little from the memory of the same step written last (the previous feature of a body names
/// nearly the same faces) is written as {"runs": <count>, "like": <that feature>, "faces":
/// [entries added or changed], "dropped": [{"base", "identity"}...]}: the entries of "like" not
/// dropped nor written again are this memory's too, each as old in runs as it was there.
///
/// A memory still kept as the link a NameMemoryReader made, whose link before it is the one
/// written last, is written from the link's changes alone: the same text as from the memory made
/// whole, at the cost of the changes.
class NameMemoryWriter {
public:
    /// The "nameMemories" value of `feature`.
    Json write(const std::string& feature, const NameMemories& memories);

private:
    struct Written {
        std::string feature;
        std::uint64_t runs = 0;
        geometry::RememberedTable table;
        /// The link `table` was read as, or null.
        std::shared_ptr<const geometry::NameMemoryLink> link;
    };
    /// `memory`'s step as the changes from `last`, which holds its link's `before`; advances `last`.
    static Json writeLink(Written& last, const std::string& feature, const geometry::NameMemory& memory);
    std::map<std::string, Written, std::less<>> last_;
};

/// Reads what a NameMemoryWriter wrote, feature by feature in the same order (and files that hold
/// every step whole). Besides nameMemoriesFromJson's faults: "like" naming another feature than
/// the one whose memory of that step was read last, an entry taken from it that would be older
/// than this memory's runs, and more than kMaxRememberedFacesPerFile identities in the file.
/// Every fault is found here; the memories answered are kept as links (see NameMemoryLink), so
/// reading costs the changes written, not the whole memories.
class NameMemoryReader {
public:
    NameMemories read(const std::string& feature, const Json& value, std::string_view context);

private:
    struct Read {
        std::string feature;
        geometry::RememberedTable table;
        std::shared_ptr<const geometry::NameMemoryLink> link;
    };
    /// The last memory read of each step.
    std::map<std::string, Read, std::less<>> last_;
    std::size_t total_ = 0;
};

}  // namespace cad
