// Deferred checks: held until an overlap runs them on the worker, or the scope finishes them on
// the calling thread; failures, exceptions, nesting and suspension.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <Standard_Failure.hxx>

#include "core/base/deferred_checks.h"

namespace cad {
namespace {

TEST(DeferredChecks, HeldChecksRunOnTheWorkerDuringAnOverlapThatWaitsForThem)
{
    DeferredChecks scope;
    ASSERT_EQ(DeferredChecks::innermost(), &scope);
    std::vector<std::thread::id> ranOn;
    std::atomic<int> runs{0};
    const auto check = [&] {
        ranOn.push_back(std::this_thread::get_id());
        ++runs;
        return true;
    };
    scope.hold(check);
    scope.hold(check);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(scope.heldSoFar(), 2U);
    EXPECT_EQ(scope.passedSoFar(), 0U);
    {
        const DeferredChecks::Overlap overlap;
    }
    // Both ran, one after the other, on a thread other than this one.
    ASSERT_EQ(runs, 2);
    EXPECT_NE(ranOn[0], std::this_thread::get_id());
    EXPECT_EQ(ranOn[0], ranOn[1]);
    EXPECT_FALSE(scope.failed());
    EXPECT_EQ(scope.passedSoFar(), 2U);

    // What is still held when the scope finishes runs here.
    scope.hold(check);
    EXPECT_TRUE(scope.finish());
    ASSERT_EQ(runs, 3);
    EXPECT_EQ(ranOn[2], std::this_thread::get_id());
    EXPECT_EQ(scope.heldSoFar(), 3U);
    EXPECT_EQ(scope.passedSoFar(), 3U);
}

TEST(DeferredChecks, WaitingForRunningChecksWaitsInTheMiddleOfAnOverlap)
{
    DeferredChecks scope;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> done{false};
    scope.hold([&] {
        started = true;
        while (!release) std::this_thread::yield();
        done = true;
        return true;
    });
    const DeferredChecks::Overlap overlap;
    while (!started) std::this_thread::yield();
    release = true;
    {
        // A suspended scope's checks are waited for too.
        const DeferredChecks::Suspend suspended;
        DeferredChecks::waitForRunningChecks();
    }
    EXPECT_TRUE(done);
}

TEST(DeferredChecks, AFailureOrAnExceptionFailsTheScopeAndDropsLaterChecks)
{
    enum class Fails { False, StandardException, KernelException };
    struct Case {
        const char* label;
        Fails fails;
        bool inOverlap;
    };
    for (const Case& c : {Case{"false on the worker", Fails::False, true},
                          Case{"standard exception on the worker", Fails::StandardException, true},
                          Case{"kernel exception on the worker", Fails::KernelException, true},
                          Case{"false at finish", Fails::False, false},
                          Case{"standard exception at finish", Fails::StandardException, false},
                          Case{"kernel exception at finish", Fails::KernelException, false}}) {
        SCOPED_TRACE(c.label);
        DeferredChecks scope;
        int later = 0;
        scope.hold([] { return true; });
        scope.hold([&c]() -> bool {
            if (c.fails == Fails::StandardException) throw std::runtime_error("fault");
            if (c.fails == Fails::KernelException) throw Standard_Failure("fault");
            return false;
        });
        scope.hold([&later] { return ++later > 0; });
        if (c.inOverlap) {
            const DeferredChecks::Overlap overlap;
        }
        scope.hold([&later] { return ++later > 0; });
        EXPECT_FALSE(scope.finish());
        EXPECT_TRUE(scope.failed());
        EXPECT_EQ(later, 0);
        // Only the first check passed; the dropped ones count as held.
        EXPECT_EQ(scope.passedSoFar(), 1U);
        EXPECT_EQ(scope.heldSoFar(), 4U);
    }
}

TEST(DeferredChecks, ScopesNestAndSuspendShowsNone)
{
    EXPECT_EQ(DeferredChecks::innermost(), nullptr);
    {
        // Without a scope an overlap does nothing.
        const DeferredChecks::Overlap overlap;
    }
    DeferredChecks outer;
    {
        DeferredChecks inner;
        EXPECT_EQ(DeferredChecks::innermost(), &inner);
        inner.hold([] { return false; });
        {
            const DeferredChecks::Suspend suspend;
            EXPECT_EQ(DeferredChecks::innermost(), nullptr);
            const DeferredChecks::Overlap overlap;  // runs nothing of the suspended scope
        }
        EXPECT_EQ(DeferredChecks::innermost(), &inner);
        EXPECT_FALSE(inner.failed());
        EXPECT_FALSE(inner.finish());
    }
    EXPECT_EQ(DeferredChecks::innermost(), &outer);
    EXPECT_TRUE(outer.finish());

    // A scope that redoes everything stays in place under a Suspend, past the scopes in it.
    DeferredChecks everything(DeferredChecks::Redo::Everything);
    DeferredChecks ownRun;
    {
        const DeferredChecks::Suspend suspend;
        EXPECT_EQ(DeferredChecks::innermost(), &everything);
    }
    EXPECT_EQ(DeferredChecks::innermost(), &ownRun);
}

}  // namespace
}  // namespace cad
