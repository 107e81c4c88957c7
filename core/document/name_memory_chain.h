// Name memories kept as the changes from the memory before them, as a project file stores them,
// and made whole only when a build needs them: opening a long history costs what its text costs.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/document/named_shape.h"

namespace cad::geometry {

/// What one memory remembers, by base name and identity: the names of each identity's faces and
/// how many runs before the memory's last it was last named. An entry kept from one memory into
/// the next keeps its age whatever the two memories' runs.
class RememberedTable {
public:
    using Key = std::pair<std::string, std::uint64_t>;
    struct Entry {
        std::vector<std::string> names;
        std::uint64_t age = 0;  ///< runs before the last one (0: named in the last run)

        bool operator==(const Entry&) const = default;
    };

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    /// Entries in the order NameMemory::remembered sorts them (base name, then identity).
    const std::map<Key, Entry>& entries() const { return entries_; }
    /// Adds the entry unless its key is there already; answers whether it did.
    bool add(Key key, Entry entry);
    /// Takes out the entry of `key` and answers it; nothing when there is none.
    std::optional<Entry> remove(const Key& key);
    /// The largest age of an entry; 0 when empty.
    std::uint64_t oldest() const { return ages_.empty() ? 0 : ages_.rbegin()->first; }
    /// Everything, as a memory after `runs` runs remembers it (every age below `runs`).
    std::vector<NameMemory::Remembered> remembered(std::uint64_t runs) const;

private:
    std::map<Key, Entry> entries_;
    /// How many entries have each age.
    std::map<std::uint64_t, std::size_t> ages_;
};

/// One memory of a chain: its whole table (no `before`), or what changed from the table of the
/// memory `before`. Never changed once made, so memories and their copies share it.
struct NameMemoryLink {
    /// Mutable only so that a long chain is released link by link rather than by recursion.
    mutable std::shared_ptr<const NameMemoryLink> before;
    std::uint64_t runs = 0;
    /// Entries of the whole table.
    std::size_t size = 0;
    /// Keys of `before`'s entries this memory does not keep as they were, sorted.
    std::vector<RememberedTable::Key> removed;
    /// Entries this memory has besides those it kept, each key once, none kept from `before`.
    std::vector<std::pair<RememberedTable::Key, RememberedTable::Entry>> added;

    NameMemoryLink() = default;
    NameMemoryLink(const NameMemoryLink&) = delete;
    NameMemoryLink& operator=(const NameMemoryLink&) = delete;
    ~NameMemoryLink();

    /// The whole table of this memory: the links after the nearest one made whole before
    /// replayed on its table. Kept, so that making a history's memories whole in turn costs
    /// their tables, not the chain again for each.
    RememberedTable table() const;

private:
    mutable std::mutex madeMutex_;
    mutable std::shared_ptr<const RememberedTable> made_;
};

}  // namespace cad::geometry
