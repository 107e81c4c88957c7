// glibc's malloc_trim behind a portable name, and the heap's policy for what it frees: kept for
// the next command rather than handed back to the system after every one.
#include "core/document/release_memory.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cad {

namespace {

#if defined(__GLIBC__)
/// Commands free and make again toolpaths, meshes and shapes of a few hundred kilobytes to tens
/// of megabytes. By default the heap hands every freed stretch above 128 KB at its top back to the
/// system and serves blocks above 128 KB from fresh mappings, so each command pays for faulting
/// the same memory in again. Blocks up to 32 MB (the most glibc's own adjustment would reach)
/// come from the heap and up to 64 MB of free space stays at its top; returnFreedMemory still
/// hands everything back after large releases.
[[maybe_unused]] const bool kHeapKeepsFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
}();
#endif

}  // namespace

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace cad
