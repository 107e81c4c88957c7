// Test-only commands that the test host registers until the product's modelling commands
// exist: a box body, and a command that runs several of them through the command stack.
#pragma once

#include "core/commands/command_registry.h"

namespace cad::mcp {
class McpHost;
}

namespace cad::test {

/// Appends to the registry:
/// - test_add_box(size_x, size_y, size_z, name): a body whose base shape is a box at the origin
///   (sizes in millimetres, default 10); the name defaults to the next free "BoxN".
/// - test_add_boxes(count, size): runs test_add_box `count` times (1 to 20) through the host's
///   command stack, so that one call runs several recorded sub-commands.
void registerTestBoxCommands(CommandRegistry& registry, mcp::McpHost& host);

}  // namespace cad::test
