// Process services that guard the whole program: the crash folder, the crash report written
// when a fatal signal arrives, and the reports of exceptions that escape event handlers.
#pragma once

#include <string>
#include <string_view>

#include <QLoggingCategory>

namespace cad::app {

/// The most report files (crash and exception reports together) one run writes.
inline constexpr int kMaxReportsPerRun = 20;

/// Prepares the crash folder (made with its parents; a failure is ignored) and installs the
/// fatal-signal handler that writes a crash report there and then lets the signal end the process.
void installCrashHandler();
/// The crash folder: "$XDG_DATA_HOME/KestravaCAD/crashes" (or the per-user data location), else
/// "/tmp/KestravaCAD-<uid>/crashes" made 0700 and checked to be ours; empty when none is usable.
std::string crashFolder();
/// The local date and time as "yyyyMMdd-HHmmss".
std::string timeStamp();
/// The "kestravacad.crash" logging category, every level enabled.
const QLoggingCategory& crashLog();

/// Logs an exception that escaped an event handler as critical and, once for each distinct type
/// and message and at most `kMaxReportsPerRun` times a run, writes "exception-<time>-<n>.txt" into
/// the crash folder. Safe from any thread.
void reportEscapedException(std::string_view type, std::string_view message, std::string_view receiver,
                            int eventType);

/// Logs a fault the program caught and went on from (a presentation that failed, a tool call
/// that threw) as critical and, once for each distinct place and message and within the same
/// limit, writes "fault-<time>-<n>.txt" into the crash folder. Safe from any thread; the
/// program installs it as the core's fault reporter (`cad::setFaultReporter`).
void reportCaughtFault(std::string_view place, std::string_view message);

/// Opens the log file at `path` (truncated); on success every Qt message goes there as one line
/// "hh:mm:ss.zzz <category>: <text>" and debug output of the program's categories is on.
bool installLogFile(const std::string& path);

}  // namespace cad::app
