// Tables of remembered faces and the chains of changes that stand for them until a build needs
// a memory whole.
#include "core/document/name_memory_chain.h"

#include "core/base/result.h"

namespace cad::geometry {

bool RememberedTable::add(Key key, Entry entry)
{
    const std::uint64_t age = entry.age;
    const bool added = entries_.try_emplace(std::move(key), std::move(entry)).second;
    if (added) ++ages_[age];
    return added;
}

std::optional<RememberedTable::Entry> RememberedTable::remove(const Key& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    Entry entry = std::move(found->second);
    entries_.erase(found);
    const auto count = ages_.find(entry.age);
    CAD_ASSERT(count != ages_.end());
    if (--count->second == 0) ages_.erase(count);
    return entry;
}

std::vector<NameMemory::Remembered> RememberedTable::remembered(std::uint64_t runs) const
{
    std::vector<NameMemory::Remembered> out;
    out.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) {
        CAD_ASSERT(entry.age < runs);
        out.push_back({key.first, key.second, entry.names, runs - entry.age});
    }
    return out;
}

NameMemoryLink::~NameMemoryLink()
{
    std::shared_ptr<const NameMemoryLink> next = std::move(before);
    while (next != nullptr && next.use_count() == 1) next = std::move(next->before);
}

RememberedTable NameMemoryLink::table() const
{
    std::vector<const NameMemoryLink*> chain;
    for (const NameMemoryLink* link = this; link != nullptr; link = link->before.get()) chain.push_back(link);
    RememberedTable table;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const RememberedTable::Key& key : (*it)->removed) (void)table.remove(key);
        for (const auto& [key, entry] : (*it)->added) {
            const bool added = table.add(key, entry);
            CAD_ASSERT(added);
        }
    }
    CAD_ASSERT(table.size() == size);
    return table;
}

}  // namespace cad::geometry
