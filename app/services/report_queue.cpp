// The report queue: upload, keeping a report for later, and the walk of the kept reports.
#include "app/services/report_queue.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "app/services/service_transport.h"
#include "core/base/data_folder.h"
#include "core/base/utf8_path.h"

namespace cad {
namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 1000;
/// The most kept reports one walk looks at.
constexpr std::size_t kLongestWalk = 10000;

bool busyOrDown(int status)
{
    return status == 408 || status == 429 || (status >= 500 && status <= 599);
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

/// Moves `from` to `to` unless `to` exists; false with errno EEXIST when it does.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

std::string readSmallFile(const fs::path& file, bool& ok)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ok = !in.bad() && bytes.size() <= kLongestKeptReport;
    return bytes;
}

}  // namespace

fs::path pendingReportsFolder()
{
    const std::string data = userDataFolder();
    if (data.empty()) {
        return {};
    }
    return utf8ToPath(data) / "pending-reports";
}

std::string serviceErrorMessage(const nlohmann::json& answer)
{
    if (!answer.is_object()) {
        return {};
    }
    const auto found = answer.find("message");
    if (found == answer.end() || !found->is_string()) {
        return {};
    }
    return found->get<std::string>();
}

ReportResult uploadReport(const ServiceServer* server, const nlohmann::json& report)
{
    ReportResult result;
    if (server == nullptr) {
        result.rejected = true;
        result.message = kNoReportServer;
        return result;
    }
    const ServiceReply reply = server->post("/api/report", report);
    if (!reply.error.empty()) {
        result.message = reply.error;
        return result;
    }
    if (reply.status == 200 || reply.status == 201) {
        result.sent = true;
        if (reply.answer.is_object()) {
            const auto found = reply.answer.find("reference");
            if (found != reply.answer.end() && found->is_string()) {
                result.reference = found->get<std::string>();
            }
        }
        return result;
    }
    if (busyOrDown(reply.status)) {
        result.message = "the server is busy or unavailable (HTTP " + std::to_string(reply.status) + ")";
        return result;
    }
    result.rejected = true;
    result.message = serviceErrorMessage(reply.answer);
    if (result.message.empty()) {
        result.message = "The report wasn't accepted (HTTP " + std::to_string(reply.status) + ").";
    }
    return result;
}

fs::path keepReport(const fs::path& folder, const nlohmann::json& report)
{
    if (folder.empty() || !folder.is_absolute()) {
        return {};
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string bytes = report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::string stamp = "report-" + std::to_string(now);
    auto nameAt = [&](int n, const char* extension) {
        return folder / (stamp + (n == 0 ? std::string() : "-" + std::to_string(n)) + extension);
    };

    // The bytes go to a ".tmp" file made exclusively, so neither a report kept in the same
    // millisecond nor the walk of kept reports can touch it until it is whole.
    int n = 0;
    fs::path temporary;
    for (; n < kNameAttempts; ++n) {
        temporary = nameAt(n, ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return {};
        }
        const bool written = writeAll(fd, bytes);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(temporary.c_str());
            return {};
        }
        break;
    }
    if (n == kNameAttempts) {
        return {};
    }
    for (int m = n; m < kNameAttempts; ++m) {
        const fs::path target = nameAt(m, ".json");
        if (renameWithoutReplacing(temporary, target)) {
            return target;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    ::unlink(temporary.c_str());
    return {};
}

ReportResult submitReport(const ServiceServer* server, const nlohmann::json& report)
{
    ReportResult result = uploadReport(server, report);
    if (result.sent || result.rejected) {
        return result;
    }
    if (!keepReport(pendingReportsFolder(), report).empty()) {
        result.savedForLater = true;
    }
    return result;
}

int sendPendingReports(const ServiceServer* server)
{
    const fs::path folder = pendingReportsFolder();
    std::error_code ec;
    if (server == nullptr || folder.empty() || !fs::is_directory(folder, ec)) {
        return 0;
    }
    // Oldest first: the names begin with the time they were kept.
    std::vector<fs::path> files;
    fs::directory_iterator entry(folder, ec);
    for (; !ec && entry != fs::directory_iterator() && files.size() < kLongestWalk; entry.increment(ec)) {
        std::error_code fileError;
        if (entry->path().extension() == ".json" &&
            fs::is_regular_file(fs::symlink_status(entry->path(), fileError))) {
            files.push_back(entry->path());
        }
    }
    std::sort(files.begin(), files.end());
    int sent = 0;
    for (const fs::path& file : files) {
        std::error_code fileError;
        if (!fs::is_regular_file(fs::symlink_status(file, fileError))) {
            continue;
        }
        const std::uintmax_t size = fs::file_size(file, fileError);
        if (fileError || size > kLongestKeptReport) {
            fs::remove(file, fileError);
            continue;
        }
        bool ok = false;
        const std::string bytes = readSmallFile(file, ok);
        nlohmann::json report = ok ? nlohmann::json::parse(bytes, nullptr, false)
                                   : nlohmann::json(nlohmann::json::value_t::discarded);
        if (report.is_discarded()) {
            fs::remove(file, fileError);
            continue;
        }
        const ReportResult result = uploadReport(server, report);
        if (!result.sent && !result.rejected) {
            break;  // the service can't take it now: this one and the rest wait for a later start
        }
        sent += result.sent ? 1 : 0;
        fs::remove(file, fileError);
    }
    return sent;
}

}  // namespace cad
