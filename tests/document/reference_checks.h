// Table checks shared by the reference tests: texts whose resolution must fail with an exact
// message.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cad::test {

struct MessageCase {
    std::string text;
    std::string message;
};

/// Runs `resolve` on each case's text and expects it to fail with exactly the case's message.
template <class Resolve>
void expectMessages(const std::vector<MessageCase>& cases, Resolve&& resolve)
{
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto result = resolve(c.text);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error(), c.message);
    }
}

}  // namespace cad::test
