// tests/services/scripts/report_server.py (plain or self-signed TLS) on a folder of its own, and a
// test program main that gives the transport the Qt application it needs.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QProcess>
#include <QString>
#include <nlohmann/json.hpp>

#include "tests/support/program_folder.h"
#include "tests/support/temporary_folder.h"

namespace cad::test {

class ReportServer {
public:
    explicit ReportServer(bool tls = false)
    {
        process_.setProgram("/usr/bin/python3");
        QStringList arguments{
            QString::fromStdString(besideProgram(KCAD_SERVICES_TEST_SCRIPTS "/report_server.py")),
            QString::fromStdString(folder_.path().string())};
        if (tls) {
            arguments << QStringLiteral("--tls");
        }
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000) || !process_.waitForReadyRead(20000)) {
            ADD_FAILURE() << "the report server did not start";
            return;
        }
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        EXPECT_TRUE(line.startsWith("port ")) << line.toStdString();
        port_ = line.mid(5).toStdString();
    }
    ~ReportServer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    std::string port() const { return port_; }
    /// "<scheme>://127.0.0.1:<port>/<mode>", the base address that picks the server's answer.
    std::string base(const std::string& mode, const std::string& scheme = "http") const
    {
        return scheme + "://127.0.0.1:" + port_ + "/" + mode;
    }
    /// What "sNNN" answers as its body.
    void answer(int status, const std::string& body) const
    {
        std::ofstream(folder_.path() / ("answer-" + std::to_string(status) + ".json"), std::ios::binary)
            << body;
    }
    std::vector<nlohmann::json> requests() const
    {
        std::vector<nlohmann::json> lines;
        std::ifstream in(folder_.path() / "requests.jsonl");
        for (std::string line; std::getline(in, line);) {
            lines.push_back(nlohmann::json::parse(line, nullptr, false));
        }
        return lines;
    }

private:
    TemporaryFolder folder_{"kcad-report-server"};
    QProcess process_;
    std::string port_;
};

}  // namespace cad::test
