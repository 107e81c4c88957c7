// File names as messages and readers take them: the last component, the extension with its
// letter case kept (the lower-cased rule and stems are tested with the exchange helpers), and
// ASCII lower-casing that leaves every other byte alone.
#include <gtest/gtest.h>

#include "core/base/text_utils.h"
#include "core/document/file_names.h"

namespace cad {
namespace {

TEST(FileNames, NameAndExtensionAsGiven)
{
    const std::pair<const char*, const char*> names[] = {
        {"a/b/Scan.STL", "Scan.STL"}, {"noext", "noext"}, {"folder.stl/", ""},
        {"/x/.stl", ".stl"},          {"a/..", ".."},
    };
    for (const auto& [path, name] : names) EXPECT_EQ(fileName(path), name) << path;

    const std::pair<const char*, const char*> extensions[] = {
        {"a/b/Scan.STL", ".STL"}, {"part.tar.Gz", ".Gz"}, {"/x/.stl", ""},
        {"ends.", "."},           {"dir.D/file", ""},     {"x.\xC3\x84Z", ".\xC3\x84Z"},
    };
    for (const auto& [path, extension] : extensions) EXPECT_EQ(fileExtension(path), extension) << path;
    // Only ASCII letters change: the bytes of the "A" with diaeresis stay.
    EXPECT_EQ(fileExtensionLower("x.\xC3\x84Z"), ".\xC3\x84z");
    EXPECT_EQ(toLowerAscii("AbZ.@[`{\x80\xFF"), "abz.@[`{\x80\xFF");
}

}  // namespace
}  // namespace cad
