// List arguments: the items a ";"-separated reference text splits into, and the text a list of
// items joins back into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands/reference_lists.h"

namespace cad {
namespace {

using Items = std::vector<std::string>;

TEST(ReferenceLists, SplitsTrimsAndDropsObjectPrefixes)
{
    const struct {
        const char* text;
        Items items;
    } cases[] = {
        {"", {}},
        {" ;\t; ;", {}},
        {"Edge1", {"Edge1"}},
        {" \tEdge1 ; Edge 2\t;", {"Edge1", "Edge 2"}},
        {"Body1/Extrude1.end", {"Extrude1.end"}},
        {"Body1/", {}},
        {"Body1/ Extrude1.end", {" Extrude1.end"}},
        {"A/B/C", {"B/C"}},
        {"Edge(Extrude1.end, Extrude1.side/Line1)", {"Edge(Extrude1.end, Extrude1.side/Line1)"}},
        {"Body1/Edge(Extrude1.end, Extrude1.side/Line1)", {"Edge(Extrude1.end, Extrude1.side/Line1)"}},
        {"Edge(A;B)", {"Edge(A", "B)"}},
        {"line\nbreak \r", {"line\nbreak \r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitReferenceArgument(c.text), c.items);
    }
}

TEST(ReferenceLists, JoinsWithSemicolonAndBlank)
{
    const struct {
        Items items;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"A"}, "A"},
        {{"A", "B"}, "A; B"},
        {{"", "A", "B"}, "A; B"},
        {{"A", "", "B"}, "A; ; B"},
        {{"A", ""}, "A; "},
        {{"x;y", "z"}, "x;y; z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(joinReferences(c.items), c.text);
    }
    EXPECT_EQ(joinReferences(splitReferenceArgument(" Body1/Face1 ;;Face2\t")), "Face1; Face2");
}

}  // namespace
}  // namespace cad
