// Reading the bodies of a project file that a component links to.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/document/assembly_objects.h"

namespace cad {

/// What reading a linked file gives.
struct LinkedPart {
    /// The file's bodies with their shapes, in the file's object order.
    std::vector<LinkedBody> bodies;
    /// The file's content hash.
    std::string hash;
};

/// The bodies of the project file at `path` and its hash. Messages: "The linked file <path> isn't
/// there.", the project reader's messages, "<file> is an assembly; a linked part is one part (no
/// components).", "<file> has no bodies.".
Result<LinkedPart> readLinkedPart(const std::string& path);

}  // namespace cad
