// The describers of the object kinds the snapshot knows from the start.
#pragma once

#include <vector>

#include "tests/support/document_snapshot.h"

namespace cad::test {

/// One describer per object class, base classes first. A new object kind adds its describer
/// to this list.
std::vector<ObjectDescriber> builtInDescribers();

}  // namespace cad::test
