// Keeping face names with their faces across the builds of one naming step: groups met before
// get their names back, new groups follow the faces' earlier names, and new faces take suffixes
// never held before.
#include <algorithm>

#include "core/document/named_shape.h"
#include "core/document/result.h"

namespace cad::geometry {
namespace {

/// Entries kept from earlier runs: this many per entry of the last run, plus a fixed spare.
constexpr std::size_t kEarlierPerCurrent = 4;
constexpr std::size_t kSpareEntries = 1024;

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t mixIn(std::uint64_t hash, std::uint64_t value)
{
    for (int byte = 0; byte < 8; ++byte) {
        hash ^= (value >> (8 * byte)) & 0xffu;
        hash *= kFnvPrime;
    }
    return hash;
}

/// base, base[2], base[3]...
std::string suffixed(const std::string& base, int n)
{
    return n == 1 ? base : base + "[" + std::to_string(n) + "]";
}

}  // namespace

std::uint64_t NameMemory::identityKey(std::string_view identity)
{
    std::uint64_t hash = kFnvOffset;
    for (const char c : identity) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kFnvPrime;
    }
    return hash;
}

std::vector<std::string> NameMemory::assign(const std::vector<std::string>& bases,
                                            const std::vector<std::uint64_t>& identities,
                                            const std::vector<int>& order)
{
    CAD_ASSERT(identities.size() == bases.size() && order.size() == bases.size());
    const std::uint64_t previous = runs_;
    const std::uint64_t run = ++runs_;
    std::vector<std::string> names(bases.size());

    // A name is usable when no face of this run has it yet and it is no other face's base text.
    const std::unordered_set<std::string_view> texts(bases.begin(), bases.end());
    std::unordered_set<std::string> given;
    const auto usable = [&](const std::string& name, const std::string& base) {
        return !name.empty() && !given.contains(name) && (name == base || !texts.contains(name));
    };
    const auto give = [&](int face, const std::string& name) {
        given.insert(name);
        names[static_cast<std::size_t>(face)] = name;
    };

    std::size_t touched = 0;
    for (std::size_t begin = 0; begin < order.size();) {
        const std::string& base = bases[static_cast<std::size_t>(order[begin])];
        std::size_t end = begin + 1;
        while (end < order.size() && bases[static_cast<std::size_t>(order[end])] == base) ++end;
        const std::vector<int> ranked(order.begin() + static_cast<std::ptrdiff_t>(begin),
                                      order.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;

        // The group by identity (faces of one identity in tie-break order), and its key.
        std::vector<int> canonical = ranked;
        std::stable_sort(canonical.begin(), canonical.end(), [&](int a, int b) {
            return identities[static_cast<std::size_t>(a)] < identities[static_cast<std::size_t>(b)];
        });
        std::uint64_t groupKey = mixIn(kFnvOffset, canonical.size());
        for (const int f : canonical) groupKey = mixIn(groupKey, identities[static_cast<std::size_t>(f)]);

        const auto known = bases_.find(base);
        const Base* memory = known == bases_.end() ? nullptr : &known->second;
        const auto faceMemory = [&](int f) -> const Face* {
            if (memory == nullptr) return nullptr;
            const auto it = memory->faces.find(identities[static_cast<std::size_t>(f)]);
            return it == memory->faces.end() ? nullptr : &it->second;
        };

        // The same group as before: its names again, when all of them are free.
        bool named = false;
        if (memory != nullptr) {
            const auto seen = memory->groups.find(groupKey);
            if (seen != memory->groups.end() && seen->second.names.size() == canonical.size()) {
                const std::vector<std::string>& earlier = seen->second.names;
                const std::unordered_set<std::string> distinct(earlier.begin(), earlier.end());
                named = distinct.size() == earlier.size() &&
                        std::all_of(earlier.begin(), earlier.end(),
                                    [&](const std::string& name) { return usable(name, base); });
                if (named) {
                    for (std::size_t k = 0; k < canonical.size(); ++k) give(canonical[k], earlier[k]);
                }
            }
        }

        if (!named) {
            const bool inLastRun = memory != nullptr && previous > 0 && memory->lastRun == previous;
            const std::int32_t lastCount = inLastRun ? memory->lastCount : 0;
            std::unordered_set<std::string> lastNames;
            if (inLastRun) {
                for (const auto& [identity, face] : memory->faces) {
                    if (face.lastRun == previous) lastNames.insert(face.name);
                }
            }
            const auto unnamed = [&](int f) { return names[static_cast<std::size_t>(f)].empty(); };
            // Faces of the last run keep their names.
            for (const int f : ranked) {
                const Face* face = faceMemory(f);
                if (face != nullptr && face->lastRun == previous && usable(face->name, base)) give(f, face->name);
            }
            // Faces of earlier runs take theirs back, unless the last run gave it to another face.
            for (const int f : ranked) {
                const Face* face = faceMemory(f);
                if (unnamed(f) && face != nullptr && !lastNames.contains(face->name) && usable(face->name, base)) {
                    give(f, face->name);
                }
            }
            // The one face that replaces the one face of the last run.
            if (ranked.size() == 1 && unnamed(ranked.front()) && lastCount == 1 && lastNames.size() == 1 &&
                usable(*lastNames.begin(), base)) {
                give(ranked.front(), *lastNames.begin());
            }
            // Every other face: the next free suffix, never one the base name had before.
            int next = 1;
            for (const int f : ranked) {
                if (!unnamed(f)) continue;
                for (;;) {
                    std::string candidate = suffixed(base, next++);
                    if (usable(candidate, base) && !(lastCount > 0 && memory->held.contains(candidate))) {
                        give(f, candidate);
                        break;
                    }
                }
            }
        }

        // Record the run.
        Base& record = bases_[base];
        for (const int f : canonical) {
            const auto [it, added] = record.faces.try_emplace(identities[static_cast<std::size_t>(f)]);
            if (added) {
                ++size_;
                ++touched;
            } else if (it->second.lastRun != run) {
                ++touched;
            }
            it->second.name = names[static_cast<std::size_t>(f)];
            it->second.lastRun = run;
            record.held.insert(it->second.name);
        }
        const auto [group, added] = record.groups.try_emplace(groupKey);
        size_ += added ? 1 : 0;
        ++touched;
        group->second.names.clear();
        for (const int f : canonical) group->second.names.push_back(names[static_cast<std::size_t>(f)]);
        group->second.lastRun = run;
        record.lastRun = run;
        record.lastCount = static_cast<std::int32_t>(ranked.size());
    }

    const std::size_t limit = touched + kEarlierPerCurrent * touched + kSpareEntries;
    if (size_ > limit) forgetOlderThan(limit);
    return names;
}

void NameMemory::forgetOlderThan(std::size_t limit)
{
    // Keep whole runs, newest first, while they fit.
    std::vector<std::uint64_t> lastRuns;
    lastRuns.reserve(size_);
    for (const auto& [name, base] : bases_) {
        for (const auto& [key, face] : base.faces) lastRuns.push_back(face.lastRun);
        for (const auto& [key, group] : base.groups) lastRuns.push_back(group.lastRun);
    }
    std::sort(lastRuns.begin(), lastRuns.end(), std::greater<>());
    std::uint64_t oldestKept = lastRuns.front();
    for (std::size_t i = 0; i < lastRuns.size();) {
        std::size_t j = i;
        while (j < lastRuns.size() && lastRuns[j] == lastRuns[i]) ++j;
        if (j > limit && i > 0) break;
        oldestKept = lastRuns[i];
        i = j;
    }

    size_ = 0;
    for (auto it = bases_.begin(); it != bases_.end();) {
        Base& base = it->second;
        std::erase_if(base.faces, [&](const auto& entry) { return entry.second.lastRun < oldestKept; });
        std::erase_if(base.groups, [&](const auto& entry) { return entry.second.lastRun < oldestKept; });
        if (base.faces.empty() && base.groups.empty()) {
            it = bases_.erase(it);
            continue;
        }
        base.held.clear();
        for (const auto& [key, face] : base.faces) base.held.insert(face.name);
        for (const auto& [key, group] : base.groups) base.held.insert(group.names.begin(), group.names.end());
        size_ += base.faces.size() + base.groups.size();
        ++it;
    }
}

}  // namespace cad::geometry
