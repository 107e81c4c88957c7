// File name parts by the one extension rule, and ASCII lower-casing that ignores the locale.
#include <gtest/gtest.h>

#include "core/document/file_names.h"
#include "core/document/text_utils.h"

namespace cad {
namespace {

TEST(FileNames, ExtensionStemAndName)
{
    struct Case {
        const char* path;
        const char* name;
        const char* extension;
        const char* stem;
    };
    const Case cases[] = {
        {"a/b/Scan.STL", "Scan.STL", ".STL", "Scan"},
        {"part.tar.Gz", "part.tar.Gz", ".Gz", "part.tar"},
        {"/x/.stl", ".stl", "", ".stl"},
        {"..stl", "..stl", ".stl", "."},
        {"noext", "noext", "", "noext"},
        {"ends.", "ends.", ".", "ends"},
        {".", ".", "", "."},
        {"a/..", "..", "", ".."},
        {"folder.stl/", "", "", ""},
        {"dir.d/file", "file", "", "file"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e.\xC3\x84Z",
         "Gr\xC3\xBC\xC3\x9F"
         "e.\xC3\x84Z",
         ".\xC3\x84Z",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileName(c.path), c.name) << c.path;
        EXPECT_EQ(fileExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(fileStem(c.path), c.stem) << c.path;
    }
    EXPECT_EQ(fileExtensionLower("a/Scan.PlY"), ".ply");
    // Only ASCII letters change: the bytes of "Ä" stay.
    EXPECT_EQ(fileExtensionLower("x.\xC3\x84Z"), ".\xC3\x84z");
    EXPECT_EQ(toLowerAscii("AbZ.@[`{\x80\xFF"), "abz.@[`{\x80\xFF");
}

}  // namespace
}  // namespace cad
