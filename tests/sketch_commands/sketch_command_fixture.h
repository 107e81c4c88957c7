// A document with the built-in catalogue and a command stack, for running sketch command records.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"

namespace cad::test {

/// A record named `name` with the arguments in the order given.
inline CommandRecord rec(std::string name, std::vector<CommandRecord::Argument> arguments = {})
{
    CommandRecord record(std::move(name));
    record.arguments = std::move(arguments);
    return record;
}

class SketchCommandTest : public ::testing::Test {
protected:
    /// Runs the record through the stack and answers the message; the run must succeed.
    std::string run(const CommandRecord& record)
    {
        const CommandResult result = stack.run(record);
        EXPECT_TRUE(result.ok) << record.toText() << ": " << result.message;
        return result.message;
    }

    SketchObject* sketch(const std::string& name) { return document.findAs<SketchObject>(name); }

    Document document;
    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
};

}  // namespace cad::test
