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
    std::shared_ptr<const RememberedTable> start;
    for (const NameMemoryLink* link = this; link != nullptr && start == nullptr; link = link->before.get()) {
        {
            const std::lock_guard<std::mutex> lock(link->madeMutex_);
            start = link->made_;
        }
        if (start == nullptr) chain.push_back(link);
    }
    RememberedTable table = start != nullptr ? *start : RememberedTable();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (const RememberedTable::Key& key : (*it)->removed) (void)table.remove(key);
        for (const auto& [key, entry] : (*it)->added) {
            const bool added = table.add(key, entry);
            CAD_ASSERT(added);
        }
    }
    CAD_ASSERT(table.size() == size);
    if (!chain.empty()) {
        auto made = std::make_shared<const RememberedTable>(table);
        const std::lock_guard<std::mutex> lock(madeMutex_);
        made_ = std::move(made);
    }
    return table;
}

}  // namespace cad::geometry
