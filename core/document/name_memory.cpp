// Keeping face names with their faces across the builds of one naming step: faces keep the names
// they had, and new faces take suffixes never held before.
#include <algorithm>

#include "core/base/result.h"
#include "core/document/name_memory_chain.h"
#include "core/document/named_shape.h"

namespace cad::geometry {
namespace {

/// Entries kept from earlier runs: this many per entry of the last run, plus a fixed spare.
constexpr std::size_t kEarlierPerCurrent = 4;
constexpr std::size_t kSpareEntries = 1024;

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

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
    if (link_ != nullptr) makeWhole();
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

        const auto known = bases_.find(base);
        const Base* memory = known == bases_.end() ? nullptr : &known->second;
        const bool inLastRun = memory != nullptr && previous > 0 && memory->lastRun == previous;
        const std::int32_t lastCount = inLastRun ? memory->lastCount : 0;
        std::unordered_set<std::string> lastNames;
        if (inLastRun) {
            for (const auto& [identity, face] : memory->faces) {
                if (face.lastRun == previous) lastNames.insert(face.names.begin(), face.names.end());
            }
        }
        // The faces of each identity, in tie-break order, with what the memory knows of it.
        struct Same {
            std::vector<int> faces;
            const Face* memory = nullptr;
        };
        std::vector<Same> byIdentity;
        std::unordered_map<std::uint64_t, std::size_t> slot;
        for (const int f : ranked) {
            const std::uint64_t identity = identities[static_cast<std::size_t>(f)];
            const auto [it, added] = slot.try_emplace(identity, byIdentity.size());
            if (added) {
                Same same;
                if (memory != nullptr) {
                    const auto found = memory->faces.find(identity);
                    same.memory = found == memory->faces.end() ? nullptr : &found->second;
                }
                byIdentity.push_back(std::move(same));
            }
            byIdentity[it->second].faces.push_back(f);
        }
        const auto unnamed = [&](int f) { return names[static_cast<std::size_t>(f)].empty(); };
        // Names of one identity go to its faces in order, as far as both go.
        const auto giveBack = [&](const Same& same, bool skipLastRun) {
            const std::vector<std::string>& earlier = same.memory->names;
            for (std::size_t k = 0; k < same.faces.size() && k < earlier.size(); ++k) {
                const bool takenLastRun = skipLastRun && lastNames.contains(earlier[k]);
                if (unnamed(same.faces[k]) && !takenLastRun && usable(earlier[k], base)) {
                    give(same.faces[k], earlier[k]);
                }
            }
        };

        // Faces of the last run keep their names.
        for (const Same& same : byIdentity) {
            if (same.memory != nullptr && same.memory->lastRun == previous) giveBack(same, false);
        }
        // Faces of earlier runs take theirs back, unless the last run gave them to other faces.
        for (const Same& same : byIdentity) {
            if (same.memory != nullptr && same.memory->lastRun != previous) giveBack(same, true);
        }
        // The one face that replaces the one face of the last run.
        if (ranked.size() == 1 && unnamed(ranked.front()) && lastCount == 1 && lastNames.size() == 1 &&
            usable(*lastNames.begin(), base)) {
            give(ranked.front(), *lastNames.begin());
        }
        // Every other face: the next free suffix, never one the base name had before (unless
        // the base name was absent from the last run).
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

        // Record the run.
        Base& record = bases_[base];
        for (const Same& same : byIdentity) {
            const auto [it, added] =
                record.faces.try_emplace(identities[static_cast<std::size_t>(same.faces[0])]);
            size_ += added ? 1 : 0;
            ++touched;
            it->second.names.clear();
            for (const int f : same.faces) {
                it->second.names.push_back(names[static_cast<std::size_t>(f)]);
                record.held.insert(names[static_cast<std::size_t>(f)]);
            }
            it->second.lastRun = run;
        }
        record.lastRun = run;
        record.lastCount = static_cast<std::int32_t>(ranked.size());
    }

    const std::size_t limit = touched + kEarlierPerCurrent * touched + kSpareEntries;
    if (size_ > limit) forgetOlderThan(limit);
    return names;
}

std::vector<NameMemory::Remembered> NameMemory::remembered() const
{
    if (link_ != nullptr) return link_->table().remembered(runs_);
    std::vector<Remembered> out;
    out.reserve(size_);
    for (const auto& [name, base] : bases_) {
        for (const auto& [identity, face] : base.faces)
            out.push_back({name, identity, face.names, face.lastRun});
    }
    std::sort(out.begin(), out.end(), [](const Remembered& a, const Remembered& b) {
        return a.base != b.base ? a.base < b.base : a.identity < b.identity;
    });
    return out;
}

NameMemory NameMemory::fromRemembered(std::uint64_t runs, const std::vector<Remembered>& remembered)
{
    NameMemory memory;
    memory.runs_ = runs;
    for (const Remembered& entry : remembered) {
        if (entry.base.empty() || entry.names.empty() || entry.lastRun == 0 || entry.lastRun > runs) continue;
        Base& base = memory.bases_[entry.base];
        const auto [it, added] = base.faces.try_emplace(entry.identity, Face{entry.names, entry.lastRun});
        if (!added) continue;
        ++memory.size_;
        base.held.insert(entry.names.begin(), entry.names.end());
    }
    // A base's last run is its newest face's, and it named every name of the faces of that run.
    for (auto& [name, base] : memory.bases_) {
        for (const auto& [identity, face] : base.faces) base.lastRun = std::max(base.lastRun, face.lastRun);
        for (const auto& [identity, face] : base.faces) {
            if (face.lastRun == base.lastRun) base.lastCount += static_cast<std::int32_t>(face.names.size());
        }
    }
    return memory;
}

NameMemory NameMemory::fromLink(std::shared_ptr<const NameMemoryLink> link)
{
    CAD_ASSERT(link != nullptr);
    NameMemory memory;
    memory.runs_ = link->runs;
    memory.size_ = link->size;
    memory.link_ = std::move(link);
    return memory;
}

void NameMemory::makeWhole()
{
    // The table holds no entry fromRemembered would leave out: names, a base name and an age
    // below the runs each.
    const std::vector<Remembered> all = link_->table().remembered(runs_);
    NameMemory whole = fromRemembered(runs_, all);
    CAD_ASSERT(whole.size_ == size_);
    *this = std::move(whole);
}

void NameMemory::forgetOlderThan(std::size_t limit)
{
    // Keep whole runs, newest first, while they fit.
    std::vector<std::uint64_t> lastRuns;
    lastRuns.reserve(size_);
    for (const auto& [name, base] : bases_) {
        for (const auto& [key, face] : base.faces) lastRuns.push_back(face.lastRun);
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
        if (base.faces.empty()) {
            it = bases_.erase(it);
            continue;
        }
        base.held.clear();
        for (const auto& [key, face] : base.faces) base.held.insert(face.names.begin(), face.names.end());
        size_ += base.faces.size();
        ++it;
    }
}

}  // namespace cad::geometry
