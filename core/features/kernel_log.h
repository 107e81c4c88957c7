// Where the geometry kernel's own messages go: the program's log (category
// "kestravacad.kernel"), never standard output, which an MCP server over standard input and output
// uses for its replies.
#pragma once

namespace cad::geometry {

/// Sends the kernel's messages to the log from now on: its messenger's printers, and what it
/// writes on std::cout (the kernel's readers print complaints there). Once per process; a
/// program calls it at start-up, before any thread of its own starts.
void routeKernelMessagesToLog();

}  // namespace cad::geometry
