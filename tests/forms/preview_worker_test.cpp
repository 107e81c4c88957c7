// The preview's worker thread on its own: a newer work supersedes the one computing, which stops at
// its next look at the clock and never delivers; one work runs at a time; abandoning and destroying
// stop it; a kernel failure inside the work is its outcome's error.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <Standard_Failure.hxx>

#include "app/forms/preview_worker.h"
#include "core/features/deadline.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

using namespace std::chrono_literals;

class PreviewWorkerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "forms_tests";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
    }
    static void TearDownTestSuite() { application.reset(); }

    /// A work that keeps looking at the clock until it is told to stop, noting how many works run
    /// at once; it answers `note`.
    PreviewWork looping(const QString& note)
    {
        return [this, note] {
            const int now = ++running;
            highest = std::max(highest.load(), now);
            const opencascade::handle<geometry::Deadline> clock =
                new geometry::Deadline(std::chrono::minutes(5));
            while (!clock->passed()) {
                std::this_thread::sleep_for(1ms);
            }
            ++stopped;
            --running;
            return PreviewOutcome{{}, note, false};
        };
    }
    /// Turns the event loop until `done` (or, as a guard, the shared limit has passed).
    template <class Done>
    static void turnUntil(Done done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < cad::test::kStateWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            std::this_thread::sleep_for(1ms);
        }
    }

    static std::unique_ptr<QCoreApplication> application;
    std::vector<QString> delivered;
    std::atomic<int> running{0};
    std::atomic<int> highest{0};
    std::atomic<int> stopped{0};
};

std::unique_ptr<QCoreApplication> PreviewWorkerTest::application;

TEST_F(PreviewWorkerTest, ANewerWorkSupersedesTheOneComputingAndOnlyTheLastDelivers)
{
    PreviewWorker worker([&](std::uint64_t, PreviewOutcome outcome) { delivered.push_back(outcome.note); });
    worker.start(looping("first"));
    turnUntil([&] { return running == 1; });
    worker.start(looping("second"));
    const std::uint64_t last = worker.start([] { return PreviewOutcome{{}, "third", false}; });
    EXPECT_GT(last, 0u);
    EXPECT_TRUE(worker.busy());
    turnUntil([&] { return !worker.busy(); });
    EXPECT_FALSE(worker.busy());
    EXPECT_EQ(delivered, std::vector<QString>{"third"});
    // The first stopped at its look at the clock; the second, superseded while it waited, never ran.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(highest, 1) << "two works ran at once";
}

TEST_F(PreviewWorkerTest, AbandonedOrDestroyedWhileComputingNothingIsDelivered)
{
    {
        PreviewWorker worker(
            [&](std::uint64_t, PreviewOutcome outcome) { delivered.push_back(outcome.note); });
        worker.start(looping("abandoned"));
        turnUntil([&] { return running == 1; });
        worker.abandon();
        EXPECT_FALSE(worker.busy());
        turnUntil([&] { return stopped == 1; });
        QCoreApplication::processEvents();
        EXPECT_EQ(stopped, 1);

        // Destroyed while a work computes: the destructor stops it and waits for its thread.
        worker.start(looping("destroyed"));
        turnUntil([&] { return running == 1; });
    }
    EXPECT_EQ(stopped, 2);
    EXPECT_EQ(running, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(PreviewWorkerTest, AKernelFailureInTheWorkIsTheOutcomesError)
{
    PreviewWorker worker([&](std::uint64_t, PreviewOutcome outcome) {
        delivered.push_back(outcome.note);
        EXPECT_TRUE(outcome.error);
        EXPECT_TRUE(outcome.shape.IsNull());
    });
    worker.start([]() -> PreviewOutcome { throw Standard_Failure("the curve has no points"); });
    turnUntil([&] { return !worker.busy(); });
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_NE(delivered[0].indexOf("the curve has no points"), -1) << delivered[0].toStdString();
}

}  // namespace
}  // namespace cad::ui
