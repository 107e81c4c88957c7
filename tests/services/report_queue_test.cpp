// The report queue against a local stand-in service: upload outcomes, reports kept when the
// service is down or busy, and the walk of kept reports at a later start.
#include "app/services/report_queue.h"

#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "app/services/service_transport.h"
#include "tests/services/report_server_fixture.h"
#include "tests/support/scoped_environment.h"

namespace cad {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

std::set<std::string> names(const fs::path& folder)
{
    std::set<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        found.insert(entry.path().filename().string());
    }
    return found;
}

class ReportQueue : public testing::Test {
protected:
    test::TemporaryFolder data_{"kcad-report-data"};
    test::ScopedEnvironment dataDir_{"KESTRAVACAD_DATA_DIR", data_.path().c_str()};
    fs::path pending() const { return data_.path() / "pending-reports"; }
};

TEST_F(ReportQueue, UploadOutcomesFollowTheStatus)
{
    test::ReportServer server;
    server.answer(422, R"({"message":"Bad title"})");
    server.answer(400, R"({"message":""})");
    server.answer(409, "<html>no</html>");
    server.answer(404, R"({"message":42})");
    struct Case {
        std::string mode;
        bool sent, rejected;
        std::string reference, message;
    };
    const std::vector<Case> cases{
        {"ok", true, false, "R-1", ""},
        {"empty", true, false, "", ""},
        {"s422", false, true, "", "Bad title"},
        {"s400", false, true, "", "The report wasn't accepted (HTTP 400)."},
        {"s409", false, true, "", "The report wasn't accepted (HTTP 409)."},
        {"s404", false, true, "", "The report wasn't accepted (HTTP 404)."},
        // Busy or down for now: neither sent nor refused, so it is kept for later.
        {"s503", false, false, "", "the server is busy or unavailable (HTTP 503)"},
        {"s429", false, false, "", "the server is busy or unavailable (HTTP 429)"},
        {"s408", false, false, "", "the server is busy or unavailable (HTTP 408)"},
        {"html500", false, false, "", "the server is busy or unavailable (HTTP 500)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto transport = makeServiceServer(server.base(c.mode), "KestravaCAD/0.9.4");
        const ReportResult result = uploadReport(transport.get(), Json{{"title", "t"}});
        EXPECT_EQ(result.sent, c.sent);
        EXPECT_EQ(result.rejected, c.rejected);
        EXPECT_FALSE(result.savedForLater);
        EXPECT_EQ(result.reference, c.reference);
        EXPECT_EQ(result.message, c.message);
    }
    const ReportResult none = uploadReport(nullptr, Json::object());
    EXPECT_TRUE(none.rejected);
    EXPECT_EQ(none.message, "This build can't reach the KestravaCAD server.");
}

TEST_F(ReportQueue, ReportsTheServiceCannotTakeAreKeptWhole)
{
    test::ReportServer server;
    const Json report{
        {"title", "Crash on fillet"}, {"description", "Zürich"}, {"attachments", Json::array()}};
    for (const char* mode : {"s503", "silent"}) {
        SCOPED_TRACE(mode);
        fs::remove_all(pending());
        const auto transport = makeServiceServer(server.base(mode), "KestravaCAD/0.9.4", {3000, 500});
        const ReportResult result = submitReport(transport.get(), report);
        EXPECT_TRUE(result.savedForLater);
        EXPECT_FALSE(result.sent || result.rejected);
        const auto kept = names(pending());
        ASSERT_EQ(kept.size(), 1u);
        const std::string name = *kept.begin();
        EXPECT_TRUE(name.starts_with("report-") && name.ends_with(".json")) << name;
        EXPECT_EQ(name.find_first_not_of("0123456789", 7), name.size() - 5) << name;
        EXPECT_EQ(readText(pending() / name), report.dump());
    }
    // Refused or sent reports are not kept.
    fs::remove_all(pending());
    server.answer(422, R"({"message":"Bad title"})");
    for (const char* mode : {"ok", "s422"}) {
        const auto transport = makeServiceServer(server.base(mode), "KestravaCAD/0.9.4");
        submitReport(transport.get(), report);
    }
    EXPECT_FALSE(fs::exists(pending()));
}

TEST_F(ReportQueue, ReportsKeptAtOnceNeverOverwriteEachOther)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([this, i] {
            for (int j = 0; j < 10; ++j) {
                keepReport(pending(), Json{{"i", i}, {"j", j}});
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::string> bodies;
    for (const std::string& name : names(pending())) {
        EXPECT_TRUE(name.ends_with(".json")) << name;
        bodies.insert(readText(pending() / name));
    }
    EXPECT_EQ(bodies.size(), 80u);
}

TEST_F(ReportQueue, NoDataFolderKeepsNothing)
{
    // Without a data folder the pending folder is empty, and nothing is kept in the working folder.
    const fs::path here = fs::current_path();
    fs::current_path(data_.path());
    EXPECT_TRUE(keepReport({}, Json::object()).empty());
    EXPECT_TRUE(keepReport("pending-reports", Json::object()).empty());
    EXPECT_TRUE(fs::is_empty(data_.path()));
    fs::current_path(here);
}

TEST_F(ReportQueue, TheWalkSendsKeptReportsAndStopsWhileTheServiceIsBusy)
{
    test::ReportServer server;
    server.answer(422, R"({"message":"Bad title"})");
    auto fill = [this] {
        fs::remove_all(pending());
        fs::create_directories(pending());
        writeText(pending() / "report-1.json", R"({"title":"one"})");
        writeText(pending() / "report-2.json", R"({"title":"two"})");
        writeText(pending() / "report-3.json", R"({"title":)");
        writeText(pending() / "x.JSON", R"({"title":"caps"})");
        writeText(pending() / "x.txt", R"({"title":"text"})");
        writeText(pending() / "report-4.tmp", R"({"title":"still being wr)");
    };
    const std::set<std::string> untouched{"x.JSON", "x.txt", "report-4.tmp"};

    fill();
    auto ok = makeServiceServer(server.base("ok"), "KestravaCAD/0.9.4");
    EXPECT_EQ(sendPendingReports(ok.get()), 2);
    EXPECT_EQ(names(pending()), untouched);
    std::set<std::string> titles;
    for (const Json& request : server.requests()) {
        titles.insert(Json::parse(request["body"].get<std::string>())["title"].get<std::string>());
    }
    EXPECT_EQ(titles, (std::set<std::string>{"one", "two"}));

    for (const char* busy : {"s503", "s429", "s408"}) {
        SCOPED_TRACE(busy);
        fill();
        fs::remove(pending() / "report-3.json");
        auto transport = makeServiceServer(server.base(busy), "KestravaCAD/0.9.4");
        EXPECT_EQ(sendPendingReports(transport.get()), 0);
        EXPECT_EQ(names(pending()).size(), 5u) << "nothing is deleted while the service is busy";
        const Json last = Json::parse(server.requests().back()["body"].get<std::string>());
        EXPECT_EQ(last["title"], "one") << "the oldest report goes first";
    }

    fill();
    auto refusing = makeServiceServer(server.base("s422"), "KestravaCAD/0.9.4");
    EXPECT_EQ(sendPendingReports(refusing.get()), 0);
    EXPECT_EQ(names(pending()), untouched);

    fill();
    EXPECT_EQ(sendPendingReports(nullptr), 0);
    EXPECT_EQ(names(pending()).size(), 6u) << "without a transport nothing is touched";
}

TEST_F(ReportQueue, AnOversizedKeptReportIsDeletedUnread)
{
    test::ReportServer server;
    fs::create_directories(pending());
    const fs::path huge = pending() / "report-9.json";
    {
        std::ofstream(huge, std::ios::binary) << "{}";
    }
    fs::resize_file(huge, kLongestKeptReport + 1);
    auto ok = makeServiceServer(server.base("ok"), "KestravaCAD/0.9.4");
    EXPECT_EQ(sendPendingReports(ok.get()), 0);
    EXPECT_FALSE(fs::exists(huge));
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ReportQueue, NoPendingFolderCreatesNothing)
{
    test::ReportServer server;
    auto ok = makeServiceServer(server.base("ok"), "KestravaCAD/0.9.4");
    EXPECT_EQ(sendPendingReports(ok.get()), 0);
    EXPECT_FALSE(fs::exists(pending()));
}

}  // namespace
}  // namespace cad
