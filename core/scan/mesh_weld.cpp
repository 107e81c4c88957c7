// Welding coincident vertices through a spatial hash grid whose cells are the tolerance wide:
// each vertex looks at the 27 cells around its own, in a fixed order, for a kept vertex close
// enough to take its place.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/scan/cell_key.h"
#include "core/scan/mesh.h"

namespace cad::scan {
namespace {

CellKey cellOf(const Point3f& p, double cell)
{
    return {cellIndex(p[0], cell), cellIndex(p[1], cell), cellIndex(p[2], cell)};
}

// The key `d` cells away along each axis, in wrapping arithmetic.
CellKey offset(const CellKey& key, int dx, int dy, int dz)
{
    const auto step = [](std::int64_t k, int d) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(k) +
                                         static_cast<std::uint64_t>(std::int64_t{d}));
    };
    return {step(key.x, dx), step(key.y, dy), step(key.z, dz)};
}

// An open-addressing map from a cell key to the kept vertex entered under it. A slot holds the
// kept index + 1 (0 when free) and 32 bits of the hash; keys are not stored but taken again from
// the kept vertex, which lies in the cell of its key.
//
// Beside it, a filter with one bit per cell marks the cells that may have an entry, so that most
// of the 27 cells around a vertex, which are empty, are passed over without a visit to the large
// table. A 64-byte line of the filter holds the bits of an 8 x 8 x 8 block of cells, so the cells
// around a vertex mostly share one line. Blocks that share a line share its bits: a bit may be
// set wrongly, but a cell with an entry always has its bit.
class CellTable {
public:
    /// A table over the kept vertices at the front of `kept`, which stay where they are.
    CellTable(const std::vector<Point3f>& kept, double cell, std::size_t expected) : kept_(kept), cell_(cell)
    {
        std::size_t capacity = 64;
        while (capacity < 2 * expected) capacity *= 2;
        resize(capacity);
    }

    /// The filter line of the block last looked at, so that the cells of one block hash it once.
    /// Valid until the next insertion.
    struct LineCache {
        CellKey block{};
        std::size_t line = kNoLine;
    };

    /// False when none of the 27 cells around `key` has an entry (told from one filter line when
    /// they all lie in one block); true when some may have one.
    bool mayHoldAround(const CellKey& key, LineCache& cache) const
    {
        const auto inner = [](std::int64_t k) { return (k & 7) != 0 && (k & 7) != 7; };
        if (!inner(key.x) || !inner(key.y) || !inner(key.z)) return true;
        const std::uint64_t* words =
            &filter_[lineOf(key, cache) * 8 + static_cast<std::size_t>(key.z & 7) - 1];
        // The 3 x 3 cells around (x, y) in a word: three bits in each of three bytes.
        const int shift = static_cast<int>((key.x & 7) - 1 + 8 * ((key.y & 7) - 1));
        return ((words[0] | words[1] | words[2]) & (std::uint64_t{0x070707} << shift)) != 0;
    }

    /// Whether `key` may have an entry; false means it has none.
    bool mayHold(const CellKey& key, LineCache& cache) const
    {
        const std::uint64_t word = filter_[lineOf(key, cache) * 8 + static_cast<std::size_t>(key.z & 7)];
        return (word >> bitOf(key) & 1u) != 0;
    }

    /// The kept vertex entered under `key`, or -1.
    std::int64_t find(const CellKey& key) const
    {
        const std::uint64_t mixed = mix(cellHash(key));
        const auto tag = static_cast<std::uint32_t>(mixed);
        for (std::size_t i = mixed >> shift_;; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.index == 0) return -1;
            if (slot.tag == tag && cellOf(kept_[slot.index - 1], cell_) == key) return slot.index - 1;
        }
    }

    /// Asks the processor to fetch what looking around `key` will read.
    void prefetch(const CellKey& key) const
    {
        __builtin_prefetch(&filter_[lineOf(blockOf(key)) * 8 + static_cast<std::size_t>(key.z & 7)]);
        __builtin_prefetch(&slots_[mix(cellHash(key)) >> shift_]);
    }

    /// Enters kept vertex `index` under `key`, which must have no entry yet.
    void insert(const CellKey& key, std::uint32_t index)
    {
        if (2 * (size_ + 1) > slots_.size()) resize(slots_.size() * 2);
        place(key, index + 1);
        ++size_;
    }

private:
    static constexpr std::size_t kNoLine = std::numeric_limits<std::size_t>::max();

    struct Slot {
        std::uint32_t index = 0;
        std::uint32_t tag = 0;
    };

    // Spreads the hash over the high bits (Fibonacci hashing), which pick the slot.
    static std::uint64_t mix(std::uint64_t hash) { return hash * 0x9E3779B97F4A7C15ull; }

    // The 8 x 8 x 8 block of cells that `key` lies in, the filter line of a block, and the bit of
    // a cell in the word of its z.
    static CellKey blockOf(const CellKey& key) { return {key.x >> 3, key.y >> 3, key.z >> 3}; }
    std::size_t lineOf(const CellKey& block) const { return mix(cellHash(block)) >> lineShift_; }
    static unsigned bitOf(const CellKey& key)
    {
        return static_cast<unsigned>((key.x & 7) | ((key.y & 7) << 3));
    }

    std::size_t lineOf(const CellKey& key, LineCache& cache) const
    {
        const CellKey block = blockOf(key);
        if (cache.line == kNoLine || !(block == cache.block)) cache = {block, lineOf(block)};
        return cache.line;
    }

    void place(const CellKey& key, std::uint32_t storedIndex)
    {
        const std::uint64_t mixed = mix(cellHash(key));
        std::size_t i = mixed >> shift_;
        while (slots_[i].index != 0) i = (i + 1) & mask_;
        slots_[i] = {storedIndex, static_cast<std::uint32_t>(mixed)};
        filter_[lineOf(blockOf(key)) * 8 + static_cast<std::size_t>(key.z & 7)] |= std::uint64_t{1}
                                                                                   << bitOf(key);
    }

    void resize(std::size_t capacity)
    {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        shift_ = 64 - std::countr_zero(capacity);
        // One filter line for every 16 slots, 8 entries at most: about one bit in 64 is set.
        const std::size_t lines = capacity / 16;
        filter_.assign(8 * lines, 0);
        lineShift_ = 64 - std::countr_zero(lines);
        for (const Slot& slot : old) {
            if (slot.index != 0) place(cellOf(kept_[slot.index - 1], cell_), slot.index);
        }
    }

    const std::vector<Point3f>& kept_;
    double cell_;
    std::vector<Slot> slots_;
    std::vector<std::uint64_t> filter_;
    std::size_t mask_ = 0;
    int shift_ = 64;
    int lineShift_ = 64;
    std::size_t size_ = 0;
};

double squaredDistance(const Point3f& a, const Point3f& b)
{
    const double dx = static_cast<double>(a[0]) - static_cast<double>(b[0]);
    const double dy = static_cast<double>(a[1]) - static_cast<double>(b[1]);
    const double dz = static_cast<double>(a[2]) - static_cast<double>(b[2]);
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

void Mesh::weldVertices(double tolerance)
{
    if (vertices.empty()) return;
    // A negative (or NaN) tolerance merges like 0: identical positions only.
    const double tol = tolerance > 0.0 ? tolerance : 0.0;
    const double cell = tol > 0.0 ? tol : 1e-9;
    const double limit = tol * tol;

    // Kept vertices are gathered at the front of `vertices` itself: a vertex's kept index is never
    // above its own index, and the kept ones before it are final.
    const std::size_t count = vertices.size();
    std::vector<std::uint32_t> newIndex(count);
    std::size_t keptCount = 0;
    {
        CellTable table(vertices, cell, std::max<std::size_t>(count / 8, 1));
        // Vertices this far ahead have their cells found and their table lines fetched while the
        // current one is looked at.
        constexpr std::size_t kAhead = 8;
        std::array<CellKey, kAhead> ahead{};
        for (std::size_t j = 0; j < std::min(count, kAhead); ++j) ahead[j] = cellOf(vertices[j], cell);
        for (std::size_t j = 0; j < count; ++j) {
            // Fresh for every vertex: an insertion may have moved the filter's lines.
            CellTable::LineCache cache;
            const Point3f p = vertices[j];
            const CellKey key = ahead[j % kAhead];
            if (j + kAhead < count) {
                ahead[j % kAhead] = cellOf(vertices[j + kAhead], cell);
                table.prefetch(ahead[j % kAhead]);
            }
            std::int64_t winner = -1;
            bool ownCellTaken = false;
            const bool search = table.mayHoldAround(key, cache);
            for (int dx = -1; dx <= 1 && search && winner < 0; ++dx) {
                for (int dy = -1; dy <= 1 && winner < 0; ++dy) {
                    for (int dz = -1; dz <= 1; ++dz) {
                        const CellKey around = offset(key, dx, dy, dz);
                        if (!table.mayHold(around, cache)) continue;
                        const std::int64_t entry = table.find(around);
                        if (entry < 0) continue;
                        if (dx == 0 && dy == 0 && dz == 0) ownCellTaken = true;
                        if (squaredDistance(vertices[static_cast<std::size_t>(entry)], p) <= limit) {
                            winner = entry;
                            break;
                        }
                    }
                }
            }
            if (winner >= 0) {
                newIndex[j] = static_cast<std::uint32_t>(winner);
                continue;
            }
            const auto index = static_cast<std::uint32_t>(keptCount++);
            vertices[index] = p;
            newIndex[j] = index;
            if (!ownCellTaken) table.insert(key, index);
        }
    }
    vertices.resize(keptCount);
    vertices.shrink_to_fit();
    normals.clear();
    if (triangles.empty()) return;

    std::size_t out = 0;
    for (const Triangle& tri : triangles) {
        const Triangle mapped{newIndex[tri[0]], newIndex[tri[1]], newIndex[tri[2]]};
        if (mapped[0] == mapped[1] || mapped[1] == mapped[2] || mapped[0] == mapped[2]) continue;
        triangles[out++] = mapped;
    }
    triangles.resize(out);
    newIndex = {};
    removeUnreferencedVertices();
}

void Mesh::weldAndComputeNormals()
{
    if (triangles.empty()) return;
    weldVertices(std::max(1e-9 * bounds().diagonal(), 1e-9));
    computeNormals();
}

}  // namespace cad::scan
