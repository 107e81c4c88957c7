// The kernel guard: a signal raised inside it (a memory fault in the kernel) becomes the step's
// message and the program goes on, again and again and from nested guards; outside every guard a
// fault still ends the process. The kernel's messages go to the log, not to standard output.
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include <Message.hxx>
#include <Standard_ConstructionError.hxx>

#include <QLoggingCategory>
#include <QString>

#include "core/base/kernel_error.h"
#include "core/features/kernel_log.h"

namespace cad::geometry {
namespace {

std::string failureOf(int signal)
{
    return withKernelGuard(
        [signal] {
            std::raise(signal);
            return std::string("went on");
        },
        [](const std::string& text) { return text; });
}

TEST(KernelGuard, SignalsInsideTheGuardBecomeItsMessageAndTheProgramGoesOn)
{
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(failureOf(SIGSEGV), "the geometry kernel crashed inside (SIGSEGV)");
        EXPECT_EQ(failureOf(SIGBUS), "the geometry kernel crashed inside (SIGBUS)");
        EXPECT_EQ(failureOf(SIGILL), "the geometry kernel crashed inside (SIGILL)");
        EXPECT_FALSE(failureOf(SIGFPE).empty());
        EXPECT_NE(failureOf(SIGFPE), "went on");
    }
    EXPECT_FALSE(insideKernelGuard());

    // The innermost guard answers; the outer one goes on with its own work.
    const Result<int> outer = guardKernel<int>("outer: ", [] {
        const Result<int> inner = guardKernel<int>("inner: ", []() -> Result<int> {
            EXPECT_TRUE(insideKernelGuard());
            std::raise(SIGSEGV);
            return 0;
        });
        EXPECT_EQ(inner.error(), "inner: the geometry kernel crashed inside (SIGSEGV)");
        return Result<int>(7);
    });
    EXPECT_EQ(outer.value(), 7);

    const Result<int> thrown = guardKernel<int>(
        "The step failed: ", []() -> Result<int> { throw Standard_ConstructionError("bad frame"); });
    EXPECT_EQ(thrown.error(), "The step failed: bad frame");
}

TEST(KernelGuardDeathTest, AFaultOutsideEveryGuardStillEndsTheProcess)
{
    installKernelSignals();
    EXPECT_DEATH(std::raise(SIGSEGV), "");
}

std::vector<std::string>& loggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}

void keepLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category != nullptr && std::string(context.category) == "kestravacad.kernel") {
        loggedLines().push_back(message.toStdString());
    }
}

TEST(KernelLog, TheKernelsMessagesGoToTheLogNotToStandardOutput)
{
    QLoggingCategory::setFilterRules("kestravacad.*.debug=true");
    const QtMessageHandler previous = qInstallMessageHandler(keepLine);
    std::streambuf* const standardOutput = std::cout.rdbuf();
    routeStandardOutputToLog();
    EXPECT_NE(std::cout.rdbuf(), standardOutput);
    std::cout << "Not a location table " << std::endl;
    Message::SendAlarm("an alarm of the kernel");
    Message::SendInfo("progress of a translator");
    qInstallMessageHandler(previous);
    std::cout.rdbuf(standardOutput);
    EXPECT_EQ(loggedLines(), (std::vector<std::string>{"Not a location table ", "an alarm of the kernel",
                                                       "progress of a translator"}));
}

}  // namespace
}  // namespace cad::geometry
