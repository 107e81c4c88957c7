// Hints that bring a listed triangle's data into the cache a few steps before a loop over a
// triangle list reads it: lists in growing order jump about the mesh, and each read would wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/scan/mesh.h"

namespace cad::scan {

/// How many list entries ahead a loop asks for a triangle's corner indices; its corners follow
/// at half that distance, once the indices are at hand.
inline constexpr std::size_t kPrefetchAhead = 16;

inline void prefetch(const void* address)
{
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

/// The corners of triangle `t`, whose corner indices should be at hand already.
inline void prefetchCorners(const Mesh& mesh, std::uint32_t t)
{
    const Triangle& tri = mesh.triangles[t];
    prefetch(&mesh.vertices[tri[0]]);
    prefetch(&mesh.vertices[tri[1]]);
    prefetch(&mesh.vertices[tri[2]]);
}

/// Before reading entry i of `list`: the corner indices of the entry kPrefetchAhead on and the
/// corners of the entry half as far on.
inline void prefetchListed(const Mesh& mesh, const std::vector<std::uint32_t>& list, std::size_t i)
{
    if (i + kPrefetchAhead < list.size()) prefetch(&mesh.triangles[list[i + kPrefetchAhead]]);
    if (i + kPrefetchAhead / 2 < list.size()) prefetchCorners(mesh, list[i + kPrefetchAhead / 2]);
}

}  // namespace cad::scan
