// Tests of the process services: escaped-exception and caught-fault reports (one file per
// distinct exception or fault, bounded per run) and the log file's line format.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

#include "app/shell/crash_reports.h"
#include "core/document/fault_reports.h"

namespace fs = std::filesystem;

namespace {

/// The reports in the folder whose names start with `kind` and "-"; with `text`, the last one's content.
int reportFiles(const std::string& folder, const std::string& kind = "exception", std::string* text = nullptr)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(kind + "-", 0) == 0) {
            ++count;
            if (text != nullptr) {
                std::ifstream in(entry.path());
                text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
    }
    return count;
}

}  // namespace

// One process-wide state: the folder and the log are set up once, in this order.
TEST(CrashReports, OneFilePerDistinctExceptionAtMostTwentyAndLogLines)
{
    char pattern[] = "/tmp/kcad-crash-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    const std::string log = root + "/log.txt";
    ASSERT_TRUE(cad::app::installLogFile(log));
    cad::app::installCrashHandler();
    const std::string folder = cad::app::crashFolder();
    ASSERT_EQ(folder, root + "/KestravaCAD/crashes");

    cad::app::reportEscapedException("std::runtime_error", "boom", "QWidget", 12);
    cad::app::reportEscapedException("std::runtime_error", "boom", "QWidget", 12);
    EXPECT_EQ(reportFiles(folder), 1);
    cad::app::reportEscapedException("Standard_Failure", "kernel", "?", -1);
    EXPECT_EQ(reportFiles(folder), 2);
    // A fault the program caught and went on from, through the core's reporter: one file for
    // one place and message.
    cad::setFaultReporter(cad::app::reportCaughtFault);
    cad::reportFault("presenter: objectRemoved of Extract1",
                     "SelectMgr_ToleranceMap::Decrement() - internal error");
    cad::reportFault("presenter: objectRemoved of Extract1",
                     "SelectMgr_ToleranceMap::Decrement() - internal error");
    cad::setFaultReporter({});
    cad::reportFault("presenter: objectRemoved of Extract2", "not reported without a reporter");
    std::string fault;
    EXPECT_EQ(reportFiles(folder, "fault", &fault), 1);
    EXPECT_EQ(fault,
              "KestravaCAD caught a fault and went on.\n"
              "place:    presenter: objectRemoved of Extract1\n"
              "message:  SelectMgr_ToleranceMap::Decrement() - internal error\n");
    for (int i = 0; i < 40; ++i) {
        cad::app::reportEscapedException("std::logic_error", "case " + std::to_string(i), "?", -1);
    }
    EXPECT_EQ(reportFiles(folder) + reportFiles(folder, "fault"), cad::app::kMaxReportsPerRun);

    qDebug("no category");
    qCDebug(cad::app::crashLog(), "debug is on");
    std::ifstream in(log);
    std::string line;
    int critical = 0;
    bool sawDefault = false;
    bool sawDebug = false;
    const QRegularExpression format(R"(^\d{2}:\d{2}:\d{2}\.\d{3} \S+: )");
    while (std::getline(in, line)) {
        EXPECT_TRUE(format.match(QString::fromStdString(line)).hasMatch()) << line;
        critical +=
            line.find("Unhandled std::runtime_error in QWidget (event type 12): boom") != std::string::npos;
        sawDefault |= line.find(" default: no category") != std::string::npos;
        sawDebug |= line.find(" kestravacad.crash: debug is on") != std::string::npos;
    }
    EXPECT_EQ(critical, 2);
    EXPECT_TRUE(sawDefault);
    EXPECT_TRUE(sawDebug);
    fs::remove_all(root);
}
