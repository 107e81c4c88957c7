// Tests of the main window's action helpers: the rich tooltip, undo labels, shortcut lists without
// repeats, and where the Box action puts its box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/action_helpers.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

TEST(RichToolTip, TitleShortcutAndDescription)
{
    const std::vector<std::vector<QString>> cases{
        {"Delete", "Del", "", "<b>Delete</b>&nbsp;&nbsp;<span style='color:#8b97a5'>Del</span>"},
        {"Box", "", "", "<b>Box</b>"},
        {"Fillet", "", "Round edges of a body",
         "<b>Fillet</b><br><span style='color:#8b97a5'>Round edges of a body</span>"},
        {"Undo", "Ctrl+Z", "Nothing to undo",
         "<b>Undo</b>&nbsp;&nbsp;<span style='color:#8b97a5'>Ctrl+Z</span><br><span "
         "style='color:#8b97a5'>Nothing to undo</span>"},
        // Texts are placed as they are, one argument never read as another's placeholder.
        {"%2", "%1", "a<b",
         "<b>%2</b>&nbsp;&nbsp;<span style='color:#8b97a5'>%1</span><br><span "
         "style='color:#8b97a5'>a<b</span>"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(richToolTip(row[0], row[1], row[2]), row[3]) << row[0].toStdString();
    }
}

TEST(CommandLabel, UnderscoresBecomeBlanksAndTheFirstLetterCapital)
{
    const std::vector<std::pair<std::string, QString>> cases{
        {"add_line", "Add line"},   {"set_construction", "Set construction"},
        {"extrude", "Extrude"},     {"", ""},
        {"_hidden", " hidden"},     {"edit_sketch_entity", "Edit sketch entity"},
        {"set_UNITS", "Set UNITS"},
    };
    for (const auto& [name, label] : cases) {
        EXPECT_EQ(commandLabel(name), label) << name;
    }
}

TEST(WithoutRepeats, KeepsTheFirstOfEachSequenceInOrder)
{
    const QList<QKeySequence> given{QKeySequence("Ctrl+Shift+Z"), QKeySequence(), QKeySequence("Ctrl+Y"),
                                    QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")};
    EXPECT_EQ(withoutRepeats(given),
              (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    EXPECT_TRUE(withoutRepeats({}).isEmpty());
}

class PlanBox : public ::testing::Test {
protected:
    void run(const CommandRecord& record) { ASSERT_TRUE(stack_.run(record).ok) << record.toText(); }

    Document document_;
    CommandRegistry registry_ = registerCoreCommands();
    CommandStack stack_{document_, registry_};
};

TEST_F(PlanBox, AtTheOriginAndFittedWithoutBodiesThatHaveAShape)
{
    const CommandRecord expected =
        CommandRecord("create_box").set("width", 100.0).set("depth", 50.0).set("height", 25.0);
    BoxPlan plan = planBox(document_);
    EXPECT_EQ(plan.record, expected) << plan.record.toText();
    EXPECT_TRUE(plan.fitView);

    // A body without a shape and a sketch count as nothing.
    document_.addObject(std::make_unique<GeometryObject>("Empty"));
    run(CommandRecord("create_sketch").set("plane", std::string("XY")));
    plan = planBox(document_);
    EXPECT_EQ(plan.record, expected) << plan.record.toText();
    EXPECT_TRUE(plan.fitView);
}

TEST_F(PlanBox, TwentyMillimetresBeyondTheFarthestBody)
{
    run(CommandRecord("create_box")
            .set("width", 40.0)
            .set("depth", 10.0)
            .set("height", 10.0)
            .set("x", -10.0));
    BoxPlan plan = planBox(document_);
    EXPECT_EQ(plan.record, CommandRecord("create_box")
                               .set("width", 100.0)
                               .set("depth", 50.0)
                               .set("height", 25.0)
                               .set("x", 50.0)
                               .set("y", 0.0)
                               .set("z", 0.0))
        << plan.record.toText();
    EXPECT_FALSE(plan.fitView);

    // The largest candidate wins, wherever its body stands in the document; a body far in -X
    // alone still places the box beside it.
    run(CommandRecord("create_box").set("width", 5.0).set("depth", 5.0).set("height", 5.0).set("x", 200.0));
    run(CommandRecord("create_box").set("width", 5.0).set("depth", 5.0).set("height", 5.0).set("x", -500.0));
    plan = planBox(document_);
    EXPECT_DOUBLE_EQ(*plan.record.number("x"), 225.0);

    Document far;
    CommandStack farStack(far, registry_);
    ASSERT_TRUE(farStack
                    .run(CommandRecord("create_box")
                             .set("width", 5.0)
                             .set("depth", 5.0)
                             .set("height", 5.0)
                             .set("x", -500.0))
                    .ok);
    plan = planBox(far);
    ASSERT_TRUE(plan.record.number("x").has_value());
    EXPECT_DOUBLE_EQ(*plan.record.number("x"), -475.0);
}

}  // namespace
}  // namespace cad::ui
