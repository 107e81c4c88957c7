// The guard around the kernel's translators: its exceptions become the step's message, and the
// time-limit texts.
#include <gtest/gtest.h>

#include <new>

#include <Standard_ConstructionError.hxx>

#include "core/exchange/kernel_calls.h"

namespace cad {
namespace {

TEST(KernelCalls, ExceptionsBecomeTheStepsMessage)
{
    const Result<int> kernel = callTranslator<int>("Couldn't read x.step as STEP.", []() -> Result<int> {
        throw Standard_ConstructionError("gp_Dir() - input vector has zero norm");
    });
    ASSERT_FALSE(kernel.ok());
    EXPECT_EQ(kernel.error(), "Couldn't read x.step as STEP.");
    const Result<int> memory = callTranslator<int>("The shapes couldn't be meshed.",
                                                   []() -> Result<int> { throw std::bad_alloc(); });
    EXPECT_EQ(memory.error(), "The shapes couldn't be meshed.");
    const Result<int> fine = callTranslator<int>("unused", []() -> Result<int> { return 7; });
    ASSERT_TRUE(fine.ok());
    EXPECT_EQ(*fine, 7);
}

TEST(KernelCalls, LimitTexts)
{
    EXPECT_EQ(limitText(std::chrono::seconds(30)), "(more than 30 s)");
    EXPECT_EQ(limitText(std::chrono::milliseconds(29500)), "(more than 30 s)");
    EXPECT_EQ(limitText(std::chrono::nanoseconds(0)), "(more than 0 s)");
}

}  // namespace
}  // namespace cad
