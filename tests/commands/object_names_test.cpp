// The one check of names that clients give new objects (what references, project-file paths and
// displayed lists cannot carry is refused, with the command and argument named first), and the
// check of labels with the trimming that comes before it.
#include <gtest/gtest.h>

#include <string>

#include "core/commands/object_names.h"

namespace cad {
namespace {

const std::string kSeparators =
    "create_box: 'name' can't contain '/', '@', ';' or control characters: references use the name.";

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

TEST(NewObjectNames, RefusesWhatReferencesPathsAndListsCannotCarry)
{
    struct Case {
        const char* label;
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"a slash", "a/b", kSeparators},
        {"a path upwards", "../../etc/passwd", kSeparators},
        {"an element reference", "Box1/Box1.top", kSeparators},
        {"a list separator", "a;b", kSeparators},
        {"an at sign", "Body1@Extrude1", kSeparators},
        {"NUL", std::string("a\0b", 3), kSeparators},
        {"a line feed", "two\nlines", kSeparators},
        {"a carriage return", "two\rlines", kSeparators},
        {"an escape sequence", "\x1b[31mred", kSeparators},
        {"DEL", "a\x7f", kSeparators},
        {"a C1 control", "a\xC2\x85", kSeparators},
        {"the line separator", "a\xE2\x80\xA8", kSeparators},
        {"a right-to-left override", "abc\xE2\x80\xAEgpj.exe", kSeparators},
        {"a left-to-right isolate", "\xE2\x81\xA6x", kSeparators},
        {"the Arabic letter mark", "\xD8\x9Cx", kSeparators},
        {"a byte that is not UTF-8", "caf\xE9", "create_box: 'name' must be UTF-8 text."},
        {"a cut UTF-8 sequence", "ab\xE2\x82", "create_box: 'name' must be UTF-8 text."},
        {"a leading blank", " Box", "create_box: 'name' can't begin or end with a blank."},
        {"a trailing blank", "Box ", "create_box: 'name' can't begin or end with a blank."},
        {"the parent folder", "..",
         "create_box: 'name' can't be made of dots only: project files use the name in paths."},
        {"the current folder", ".",
         "create_box: 'name' can't be made of dots only: project files use the name in paths."},
        {"dots only", "....",
         "create_box: 'name' can't be made of dots only: project files use the name in paths."},
        {"a datum", "Origin", "create_box: 'Origin' is the name of a datum; pick another name."},
        {"a datum in other case", "xy", "create_box: 'xy' is the name of a datum; pick another name."},
        {"one byte too long", std::string(256, 'a'),
         "create_box: 'name' is too long: a name takes at most 255 bytes."},
        {"10 KB", std::string(10240, 'n'), "create_box: 'name' is too long: a name takes at most 255 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<void> checked = checkNewObjectName("create_box", "name", c.name);
        ASSERT_FALSE(checked.ok());
        EXPECT_EQ(checked.error(), c.message);
    }
}

TEST(NewObjectNames, AcceptsOrdinaryNamesInAnyScript)
{
    const std::string longest = std::string(253, 'x') + "\xC3\xA9";  // 255 bytes
    for (const std::string& name : {std::string(), std::string("Box1"), std::string("Lid (v2) - final"),
                                    std::string("Gr\xC3\xB6\xC3\x9F"
                                                "e"),
                                    std::string("\xE6\x9D\xBF"), std::string("v1.2"), std::string(".hidden"),
                                    std::string("a\\b"), std::string("XY plate"), longest}) {
        SCOPED_TRACE(name);
        const Result<void> checked = checkNewObjectName("create_box", "name", name);
        EXPECT_TRUE(checked.ok()) << checked.error();
    }
}

}  // namespace
}  // namespace cad
