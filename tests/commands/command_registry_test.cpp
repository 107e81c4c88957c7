// The command registry: lookup, creation through factories, and the shared argument-name check.
#include <gtest/gtest.h>

#include "core/commands/command_registry.h"

namespace cad {
namespace {

// A command that records what it was made from; these tests never run it.
class NamedCommand : public Command {
public:
    explicit NamedCommand(CommandRecord record) : record_(std::move(record)) {}
    CommandRecord record() const override { return record_; }
    CommandResult execute(Document&) override { return CommandResult::success(); }
    void undo(Document&) override {}

private:
    CommandRecord record_;
};

TEST(CommandRegistry, CreateReachesTheFirstEntryOfTheExactName)
{
    CommandRegistry registry;
    int calls = 0;
    registry.add("make", "Makes.",
                 [&](const CommandRecord& record) -> Result<std::unique_ptr<Command>> {
                     ++calls;
                     return std::unique_ptr<Command>(std::make_unique<NamedCommand>(record));
                 },
                 {numberParam("size", true, "")});
    registry.add("make", "Hidden.",
                 [](const CommandRecord&) -> Result<std::unique_ptr<Command>> { return Error{"never"}; }, {});
    registry.add("refuse", "Refuses.",
                 [](const CommandRecord&) -> Result<std::unique_ptr<Command>> {
                     return Error{"refuse: 'size' must be a number."};
                 },
                 {});

    ASSERT_EQ(registry.entries.size(), 3u);
    EXPECT_EQ(registry.find("make"), &registry.entries[0]);
    EXPECT_EQ(registry.find("Make"), nullptr);

    CommandRecord record("make");
    record.set("size", 3.0);
    auto made = registry.create(record);
    ASSERT_TRUE(made.ok());
    EXPECT_EQ((*made)->record(), record);
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(registry.create(CommandRecord("refuse")).error(), "refuse: 'size' must be a number.");

    const auto unknown = registry.create(CommandRecord("no_such_tool"));
    EXPECT_EQ(unknown.error(), "Unknown command 'no_such_tool'.");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(registry.create(CommandRecord("bad\xff")).error(), "Unknown command 'bad\xEF\xBF\xBD'.");
}

TEST(CommandRegistry, CheckArgumentNamesReportsTheFirstUnknownKey)
{
    struct Case {
        const char* label;
        std::vector<std::string> keys;
        const char* message;  // empty: accepted
    };
    const Case cases[] = {
        {"no arguments", {}, ""},
        {"all known, one twice", {"sketch", "corner", "sketch"}, ""},
        {"one unknown",
         {"sketch", "dist"},
         "sketch_chamfer: unknown argument 'dist'. Expected one of: sketch, corner, distance, distance2."},
        {"two unknown",
         {"radius", "sketch", "dist"},
         "sketch_chamfer: unknown argument 'radius'. Expected one of: sketch, corner, distance, distance2."},
        {"case matters",
         {"Sketch"},
         "sketch_chamfer: unknown argument 'Sketch'. Expected one of: sketch, corner, distance, distance2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CommandRecord record("sketch_chamfer");
        for (const std::string& key : c.keys) {
            record.arguments.emplace_back(key, 1.0);
        }
        const Result<void> checked =
            checkArgumentNames(record, {"sketch", "corner", "distance", "distance2"});
        EXPECT_EQ(checked.ok(), std::string(c.message).empty());
        EXPECT_EQ(checked.error(), c.message);
    }
}

}  // namespace
}  // namespace cad
