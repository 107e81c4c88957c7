// The catalogue entries of the constraint, drag, construction and entity-deleting commands.
#include "core/commands/constraint_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/commands/core_commands.h"
#include "core/sketch/constraint.h"

namespace cad {
namespace {

TEST(ConstraintCatalogue, TypeNamesAreTheRelationsThenTheDimensions)
{
    const std::vector<std::string> names = constraintTypeNames();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "coincident");
    EXPECT_EQ(names[11], "fix");
    EXPECT_EQ(names.back(), "angle");
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const std::optional<sketch::ConstraintKind> kind = sketch::parseConstraintKind(names[i]);
        ASSERT_TRUE(kind);
        EXPECT_EQ(sketch::constraintHasValue(*kind), i >= 13);
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), "equal_offset"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "inline"), 0);
}

TEST(ConstraintCatalogue, EntriesStandTogetherWithTheirParameters)
{
    const CommandRegistry registry = registerCoreCommands();
    const auto params = [&registry](const char* name) {
        const CommandRegistry::Entry* entry = registry.find(name);
        EXPECT_NE(entry, nullptr) << name;
        return entry != nullptr ? entry->params : std::vector<ParamSpec>{};
    };

    const std::vector<ParamSpec> add = params("add_constraint");
    ASSERT_EQ(add.size(), 8u);
    EXPECT_EQ(add[0], sketchParam());
    EXPECT_EQ(add[1].allowed, constraintTypeNames());
    EXPECT_TRUE(add[1].required);
    EXPECT_EQ(add[2], sketchRefParam("a", true, "First reference."));
    EXPECT_EQ(add[4], sketchRefParam("c", false, "Third (symmetric: the mirror line)."));
    EXPECT_EQ(add[5].kind, ParamKind::Length);
    EXPECT_FALSE(add[5].required);
    EXPECT_EQ(add[7], lengthParam("label_y", false, ""));

    EXPECT_EQ(params("edit_constraint").back(),
              lengthParam("value", true, "A length (mm or with units), or degrees for an angle."));
    EXPECT_EQ(params("delete_constraint").size(), 2u);
    EXPECT_EQ(params("move_dimension").back(), lengthParam("y", true, ""));
    EXPECT_EQ(params("move_sketch_point")[1], sketchRefParam("point", true, "e.g. \"Line2.start\"."));
    const std::vector<ParamSpec> construction = params("set_construction");
    ASSERT_EQ(construction.size(), 3u);
    EXPECT_EQ(construction[2], boolParam("construction", true, ""));
    EXPECT_NE(construction[2], constructionParam());
    EXPECT_EQ(params("delete_sketch_entity")[1], textParam("entity", true, "e.g. \"Line3\".", {}));

    // add_constraint ... delete_constraint, then (after the corner commands) move_dimension ...
    // delete_sketch_entity, each group in catalogue order.
    const auto position = [&registry](const char* name) {
        return std::find_if(registry.entries.begin(), registry.entries.end(),
                            [name](const CommandRegistry::Entry& entry) { return entry.name == name; }) -
               registry.entries.begin();
    };
    EXPECT_EQ(position("edit_constraint"), position("add_constraint") + 1);
    EXPECT_EQ(position("delete_constraint"), position("add_constraint") + 2);
    EXPECT_EQ(position("move_sketch_point"), position("move_dimension") + 1);
    EXPECT_EQ(position("set_construction"), position("move_dimension") + 2);
    EXPECT_EQ(position("delete_sketch_entity"), position("move_dimension") + 3);
}

}  // namespace
}  // namespace cad
