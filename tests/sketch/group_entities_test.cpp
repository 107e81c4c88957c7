// Groups: new group names, grouping moves entities out of old groups, ungrouping one member
// takes its whole group apart, and the members of an entity's group.
#include <gtest/gtest.h>

#include "core/sketch/group_entities.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using testing::arc;
using testing::circle;
using testing::line;

using Names = std::vector<std::string>;

/// Line1, Line2, Line3 in Group1, Arc1 in Group3, Circle1 and Line4 ungrouped.
std::vector<Entity> grouped()
{
    std::vector<Entity> s = {line("Line1", 0, 0, 1, 0),  line("Line2", 1, 0, 2, 0),
                             line("Line3", 2, 0, 3, 0),  arc("Arc1", 0, 0, 1, 0, 90),
                             circle("Circle1", 5, 5, 1), line("Line4", 9, 9, 8, 8)};
    for (int i = 0; i < 3; ++i) {
        s[i].group = "Group1";
    }
    s[3].group = "Group3";
    return s;
}

Names groupsOf(const std::vector<Entity>& entities)
{
    Names out;
    for (const Entity& e : entities) {
        out.push_back(e.group);
    }
    return out;
}

TEST(GroupEntities, GroupingTakesTheFirstFreeNameAndMovesEntitiesOutOfOldGroups)
{
    const std::vector<Constraint> ties = {testing::constraint(ConstraintKind::Horizontal, {"Line4"})};
    EXPECT_EQ(newGroupName({}), "Group1");
    EXPECT_EQ(newGroupName(grouped()), "Group2");
    // Entity names do not matter, only groups.
    EXPECT_EQ(newGroupName({line("Group1", 0, 0, 1, 1)}), "Group1");

    const struct {
        Names names;
        const char* message;
        Names groups;
    } cases[] = {
        {{"Line1"}, "Grouped 1 entities as Group2.", {"Group2", "Group1", "Group1", "Group3", "", ""}},
        {{"Circle1", "Line4"},
         "Grouped 2 entities as Group2.",
         {"Group1", "Group1", "Group1", "Group3", "Group2", "Group2"}},
        {{"Arc1", "Line4", "Arc1"},
         "Grouped 3 entities as Group2.",
         {"Group1", "Group1", "Group1", "Group2", "", "Group2"}},
    };
    for (const auto& c : cases) {
        Result<EditResult> r = groupEntities(grouped(), ties, c.names, true);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(groupsOf(r->entities), c.groups) << c.message;
        EXPECT_EQ(r->constraints, ties);
        EXPECT_TRUE(r->added.empty() && r->removed.empty());
    }
}

TEST(GroupEntities, UngroupingOneMemberTakesItsWholeGroupApart)
{
    Result<EditResult> r = groupEntities(grouped(), {}, {"Line2", "Circle1"}, false);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "Ungrouped.");
    EXPECT_EQ(groupsOf(r->entities), (Names{"", "", "", "Group3", "", ""}));
    r = groupEntities(grouped(), {}, {"Arc1", "Line3"}, false);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(groupsOf(r->entities), (Names{"", "", "", "", "", ""}));
}

TEST(GroupEntities, Refusals)
{
    const struct {
        Names names;
        bool group;
        const char* message;
    } cases[] = {
        {{}, true, "Choose what to group."},
        {{}, false, "Choose what to ungroup."},
        {{"Line1", "Line9"}, true, "No entity named 'Line9'."},
        {{"Line1", "line2"}, false, "No entity named 'line2'."},
        {{"Circle1", "Line4"}, false, "Those aren't grouped."},
    };
    for (const auto& c : cases) {
        Result<EditResult> r = groupEntities(grouped(), {}, c.names, c.group);
        ASSERT_FALSE(r.ok()) << c.message;
        EXPECT_EQ(r.error(), c.message);
    }
}

TEST(GroupEntities, GroupMates)
{
    const std::vector<Entity> s = grouped();
    EXPECT_EQ(groupMates(s, "Line2"), (Names{"Line1", "Line2", "Line3"}));
    EXPECT_EQ(groupMates(s, "Arc1"), Names{"Arc1"});
    EXPECT_EQ(groupMates(s, "Line4"), Names{"Line4"});
    EXPECT_EQ(groupMates(s, "Nothing"), Names{"Nothing"});
}

}  // namespace
}  // namespace cad::sketch
