// A request handler over the test host for end-to-end tests that edit the document: calls that
// must succeed, and calls that must be refused and leave the document as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {

class ModellingFixture : public HandlerFixture {
protected:
    /// The reply text of a call that must succeed.
    std::string ok(std::string_view tool, Json arguments)
    {
        const Json result = call(tool, std::move(arguments));
        EXPECT_FALSE(isError(result)) << text(result);
        return text(result);
    }

    /// The reply text of a call that must fail and leave the document as it was.
    std::string refused(std::string_view tool, Json arguments)
    {
        const DocumentSnapshot before = takeSnapshot(host.document());
        const Json result = call(tool, std::move(arguments));
        EXPECT_TRUE(isError(result)) << text(result);
        EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
        return text(result);
    }

    /// Calls the tool, which must fail with `message`, leave the document untouched and add no
    /// undo step.
    void refused(const std::string& tool, const Json& arguments, const std::string& message)
    {
        SCOPED_TRACE(tool + " " + arguments.dump());
        const DocumentSnapshot before = takeSnapshot(host.document());
        const std::size_t steps = host.commandStack().undoSteps().size();
        const Json result = call(tool, arguments);
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(text(result), message);
        EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
        EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
    }
};

}  // namespace cad::test
