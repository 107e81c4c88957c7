// Where the geometry kernel's own messages go: the program's log (category "kestravacad.kernel"),
// never standard output, which an MCP server over standard input and output uses for its replies.
#pragma once

namespace cad::geometry {

/// Sends what the kernel reports through its messenger to the log from now on: alarms and
/// failures as warnings, the rest (a translator's progress and statistics) as debug lines, which
/// the log shows only when debug logging is on. Once per process; any later call does nothing.
void routeKernelMessagesToLog();

/// Sends what is written on std::cout to the log as debug lines from now on: the kernel's readers
/// print complaints there. For a program whose standard output carries something else (an MCP
/// server's replies) or nothing; it calls this at start-up, before any thread of its own starts.
/// Also routes the messenger (routeKernelMessagesToLog).
void routeStandardOutputToLog();

}  // namespace cad::geometry
