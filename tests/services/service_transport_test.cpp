// The report service's transport against a local stand-in service (plain and self-signed TLS):
// statuses, answers, the five failure sentences, the cut answer and what the server saw.
#include "app/services/service_transport.h"

#include <thread>

#include <gtest/gtest.h>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "tests/services/report_server_fixture.h"

namespace cad {
namespace {

using Json = nlohmann::json;

// Posts from a worker, as the program does.
ServiceReply postFromWorker(const ServiceServer& server, const Json& body)
{
    return QtConcurrent::run([&] { return server.post("/api/report", body); }).result();
}

TEST(ServiceTransport, AnswersAreReadAndTheRequestIsAsTheServiceExpects)
{
    test::ReportServer server;
    struct Case {
        const char* mode;
        int status;
        Json answer;
    };
    const std::vector<Case> cases{
        {"ok", 201, Json{{"reference", "R-1"}}},
        {"html500", 500, nullptr},
        {"empty", 200, nullptr},
        {"big", 200, nullptr},  // 3 MiB: read only just past 1 MiB, so it doesn't parse
    };
    const Json body{{"title", "Zürich ✓"}, {"n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto transport = makeServiceServer(server.base(c.mode), "KestravaCAD/0.9.4");
        const ServiceReply reply = postFromWorker(*transport, body);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.answer, c.answer);
        EXPECT_EQ(reply.error, "");
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), cases.size());
    for (const Json& request : requests) {
        EXPECT_EQ(request["method"], "POST");
        EXPECT_EQ(request["path"], "/api/report");
        EXPECT_EQ(request["headers"]["content-type"], "application/json");
        EXPECT_EQ(request["headers"]["accept"], "application/json");
        EXPECT_EQ(request["headers"]["user-agent"], "KestravaCAD/0.9.4");
        // Compact UTF-8 JSON, keys sorted, nothing escaped.
        EXPECT_EQ(request["body"], "{\"n\":1,\"title\":\"Zürich ✓\"}");
    }
}

TEST(ServiceTransport, FailuresAreToldInPlainWordsWithNoAnswer)
{
    test::ReportServer plain;
    test::ReportServer tls(true);
    // A port that was free a moment ago: nothing listens there.
    std::string closedPort;
    {
        test::ReportServer gone;
        closedPort = gone.port();
    }
    const ServiceTimeouts quick{3000, 1000};
    struct Case {
        std::string base;
        std::string error;
    };
    const std::vector<Case> cases{
        {"http://127.0.0.1:" + closedPort, kServiceCannotConnect},
        {tls.base("ok", "https"), kServiceNotVerified},  // self-signed: never trusted
        {plain.base("silent"), kServiceTimedOut},
        {"https://" + std::string(300, 'a') + ".example", kServiceAddressInvalid},
        {"http://example.org", kServiceAddressInvalid},  // plain http only to this machine
        {"ftp://127.0.0.1:" + plain.port(), kServiceAddressInvalid},
        {"https://user:pw@127.0.0.1", kServiceAddressInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const auto transport = makeServiceServer(c.base, "KestravaCAD/0.9.4", quick);
        const auto start = std::chrono::steady_clock::now();
        const ServiceReply reply = postFromWorker(*transport, Json::object());
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.status, 0);
        EXPECT_TRUE(reply.answer.is_null());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    EXPECT_TRUE(tls.requests().empty()) << "nothing may reach a server whose certificate fails";
}

TEST(ServiceTransport, SeveralThreadsPostThroughOneTransport)
{
    test::ReportServer server;
    const auto transport = makeServiceServer(server.base("ok"), "KestravaCAD/0.9.4");
    std::vector<std::thread> threads;
    std::vector<int> statuses(4, 0);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back([&, i] { statuses[i] = transport->post("/api/report", Json{{"i", i}}).status; });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(statuses, std::vector<int>(4, 201));
    EXPECT_EQ(server.requests().size(), 4u);
}

}  // namespace
}  // namespace cad
