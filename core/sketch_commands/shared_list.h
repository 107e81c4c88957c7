// An immutable list kept in reference-counted chunks, so that copies of a list taken at different
// moments hold each unchanged run of items once. Chunk ends depend on the items' keys alone (a
// key whose hash has its low bits clear ends a chunk), so inserting or removing an item disturbs
// only the chunk around it and the chunks after it still line up with the older copy's.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cad {

template <class T>
class SharedList {
public:
    using Chunk = std::vector<T>;

    SharedList() = default;

    /// A copy of `items`. Each chunk whose items are all exactly equal (`same`) to a chunk of
    /// `older` that starts with the same key is taken over from `older` instead of copied.
    /// `keyOf` gives an item's key (a std::string_view into the item).
    template <class KeyOf, class Same>
    static SharedList make(const std::vector<T>& items, const SharedList* older, KeyOf keyOf, Same same)
    {
        std::unordered_map<std::string_view, const std::shared_ptr<const Chunk>*> byFirstKey;
        if (older != nullptr) {
            byFirstKey.reserve(older->chunks_.size());
            for (const std::shared_ptr<const Chunk>& chunk : older->chunks_) {
                byFirstKey.try_emplace(keyOf(chunk->front()), &chunk);
            }
        }
        SharedList list;
        list.size_ = items.size();
        std::size_t begin = 0;
        while (begin < items.size()) {
            std::size_t end = begin + 1;
            while (end < items.size() && end - begin < kMaxChunk && !endsChunk(keyOf(items[end - 1]))) {
                ++end;
            }
            list.chunks_.push_back(takeOrCopy(items, begin, end, byFirstKey, keyOf, same));
            begin = end;
        }
        return list;
    }

    /// Number of items.
    std::size_t size() const { return size_; }
    /// The items as one vector.
    std::vector<T> toVector() const
    {
        std::vector<T> items;
        items.reserve(size_);
        for (const std::shared_ptr<const Chunk>& chunk : chunks_) {
            items.insert(items.end(), chunk->begin(), chunk->end());
        }
        return items;
    }
    /// True when both lists hold the very same chunks (not merely equal items).
    bool sharesAllChunksWith(const SharedList& other) const
    {
        if (chunks_.size() != other.chunks_.size()) {
            return false;
        }
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            if (chunks_[i] != other.chunks_[i]) {
                return false;
            }
        }
        return true;
    }

private:
    static constexpr std::size_t kMaxChunk = 64;
    static constexpr std::size_t kEndMask = 15;  // about one key in 16 ends a chunk

    static bool endsChunk(std::string_view key) { return (std::hash<std::string_view>{}(key)&kEndMask) == 0; }

    template <class KeyOf, class Same>
    static std::shared_ptr<const Chunk> takeOrCopy(
        const std::vector<T>& items, std::size_t begin, std::size_t end,
        const std::unordered_map<std::string_view, const std::shared_ptr<const Chunk>*>& byFirstKey,
        KeyOf& keyOf, Same& same)
    {
        const auto found = byFirstKey.find(keyOf(items[begin]));
        if (found != byFirstKey.end()) {
            const Chunk& candidate = **found->second;
            bool equal = candidate.size() == end - begin;
            for (std::size_t i = 0; equal && i < candidate.size(); ++i) {
                equal = same(candidate[i], items[begin + i]);
            }
            if (equal) {
                return *found->second;
            }
        }
        return std::make_shared<const Chunk>(items.begin() + static_cast<std::ptrdiff_t>(begin),
                                             items.begin() + static_cast<std::ptrdiff_t>(end));
    }

    std::vector<std::shared_ptr<const Chunk>> chunks_;
    std::size_t size_ = 0;
};

}  // namespace cad
