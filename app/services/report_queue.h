// The queue of bug reports: uploads a report through the service transport, keeps it in the
// pending folder when the service can't be reached or is busy, and sends the kept ones at a later
// start. Every operation runs on a worker thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace cad {

class ServiceServer;

/// The outcome of one upload or submission; at most one flag is true. All false: the service
/// couldn't be reached and the report couldn't be kept either (`message` tells why).
struct ReportResult {
    bool sent = false;           ///< accepted (HTTP 200 or 201)
    bool savedForLater = false;  ///< not reachable or busy, and kept in the pending folder
    bool rejected = false;       ///< refused by the service, or no transport; not kept
    std::string reference;       ///< the service's reference of a sent report; may be empty
    std::string message;         ///< why it was refused or not sent; empty when sent
};

/// The refusal when there is no transport.
inline constexpr char kNoReportServer[] = "This build can't reach the KestravaCAD server.";
/// A kept report larger than this is deleted unread, bytes (64 MiB).
inline constexpr std::uintmax_t kLongestKeptReport = std::uintmax_t{64} << 20;

/// The data folder's "pending-reports"; empty when there is no data folder. Creates nothing.
std::filesystem::path pendingReportsFolder();

/// The answer's "message" when it is an object whose "message" is a text; empty otherwise.
std::string serviceErrorMessage(const nlohmann::json& answer);

/// Posts the report to "/api/report". HTTP 200/201: sent; 408, 429 and 5xx (busy or down) and
/// transport failures: neither flag; any other status: rejected. Never `savedForLater`.
ReportResult uploadReport(const ServiceServer* server, const nlohmann::json& report);

/// Uploads the report; when it was neither sent nor refused, keeps it as
/// "report-<ms>[-<n>].json" (written as ".tmp", created exclusively, then renamed without
/// replacing anything).
ReportResult submitReport(const ServiceServer* server, const nlohmann::json& report);

/// Sends the kept reports ("*.json", regular files; oldest first by name) one by one: sent or refused ones
/// are deleted, unreadable ones and ones over 64 MiB are deleted unread, and the walk stops at the first one
/// the service can't take now. Without a transport nothing is touched. Returns how many were sent.
int sendPendingReports(const ServiceServer* server);

/// Keeps `report` in `folder` (made with its parents when missing); returns the file or an empty
/// path when it could not be written.
std::filesystem::path keepReport(const std::filesystem::path& folder, const nlohmann::json& report);

}  // namespace cad
