// The shared check of labels clients give objects, and the trimming that comes before it.
#include <gtest/gtest.h>

#include "core/commands/object_names.h"

namespace cad {
namespace {

TEST(Labels, RefuseSlashesAndLineBreaksInside)
{
    for (const char* label : {"Bracket", "Left bracket 2", "Ø 10 → M6", ""}) {
        EXPECT_TRUE(checkLabel(label).ok()) << label;
    }
    for (const char* label : {"a/b", "/", "two\nlines", "car\rriage", "tab\tbed"}) {
        const Result<void> refused = checkLabel(label);
        ASSERT_FALSE(refused.ok()) << label;
        EXPECT_EQ(refused.error(), "Names can't contain '/' or line breaks.");
    }
    // Breaks at either end are trimmed away before the check.
    EXPECT_EQ(trimWhitespace("\n\t Bracket 2 \r\n"), "Bracket 2");
    EXPECT_EQ(trimWhitespace(" \v\f "), "");
    EXPECT_TRUE(checkLabel(trimWhitespace("\nBracket\n")).ok());
}

}  // namespace
}  // namespace cad
