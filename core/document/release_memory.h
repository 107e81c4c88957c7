// Handing freed heap memory back to the operating system after a large release (a new document,
// a cleared history), so that the process's resident size drops with what it holds.
#pragma once

namespace cad {

/// Returns the free pages at the top of the heap and inside its arenas to the system (glibc's
/// malloc_trim); does nothing with other C libraries.
void returnFreedMemory();

}  // namespace cad
