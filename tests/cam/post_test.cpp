// Posts: the built-ins, reading a post file, and the library of built-ins and the user's files.
#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "core/base/utf8_path.h"
#include "core/cam/post.h"
#include "tests/cam/cam_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::cam {
namespace {

std::vector<std::string> idsOf(const std::vector<Post>& posts)
{
    std::vector<std::string> ids;
    for (const Post& post : posts) {
        ids.push_back(post.id);
    }
    return ids;
}

class PostFolder : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(data.path() / "posts");
        data.write("posts/" + name, bytes);
    }

    cad::test::ScratchFolder data;
    cad::test::ScopedEnvironment environment{"KESTRAVACAD_DATA_DIR", data.path().c_str()};
};

TEST(BuiltInPosts, TheThreeInOrder)
{
    const std::vector<Post> posts = builtInPosts();
    EXPECT_EQ(idsOf(posts), (std::vector<std::string>{"pathpilot-mill", "linuxcnc-mill", "grbl"}));
    EXPECT_TRUE(posts[0].percentLines);
    EXPECT_EQ(posts[0].toolChange, (std::vector<std::string>{"G53 G0 Z0", "T{tool} M6 G43 H{lengthOffset}"}));
    EXPECT_EQ(posts[0].cycles.size(), 7u);
    EXPECT_FALSE(posts[1].percentLines);
    EXPECT_EQ(posts[1].header, posts[0].header);
    EXPECT_EQ(posts[1].toolChange.size(), 3u);
    EXPECT_EQ(posts[1].end, (std::vector<std::string>{"G53 G0 Z0", "M2"}));
    EXPECT_EQ(std::count(posts[1].cycles.begin(), posts[1].cycles.end(), "tap"), 0);
    EXPECT_EQ(posts[2].fileExtension, "gcode");
    EXPECT_FALSE(posts[2].cutterCompensation);
    EXPECT_TRUE(posts[2].cycles.empty());
    EXPECT_EQ(posts[2].coolant.at("air"), "M8");
    EXPECT_EQ(findPost(posts, "grbl"), &posts[2]);
    EXPECT_EQ(findPost(posts, "GRBL"), nullptr);
}

TEST(PostJson, ReadingDefaultsAndWholeFields)
{
    const Result<Post> bare = postFromJson(Json::parse(R"({"format":"kestravacad-post","id":"p"})"));
    ASSERT_TRUE(bare.ok()) << bare.error();
    Post expected;
    expected.id = "p";
    expected.name = "p";
    EXPECT_EQ(*bare, expected);

    const Result<Post> flood = postFromJson(
        Json::parse(R"({"format":"kestravacad-post","id":"p","coolant":{"flood":"M8"},"header":["A","B"]})"));
    ASSERT_TRUE(flood.ok()) << flood.error();
    EXPECT_EQ(flood->coolant, (std::map<std::string, std::string>{{"flood", "M8"}}));
    EXPECT_EQ(flood->header, (std::vector<std::string>{"A", "B"}));

    for (const Post& post : builtInPosts()) {
        EXPECT_EQ(*postFromJson(postToJson(post)), post) << post.id;
    }
}

TEST(PostJson, Refusals)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"([1])", "A post is a JSON object."},
        {R"({"id":"p"})", "Not an KestravaCAD post."},
        {R"({"format":"kestravacad-post ","id":"p"})", "Not an KestravaCAD post."},
        {R"({"format":"kestravacad-post"})", "A post needs an id."},
        {R"({"format":"kestravacad-post","id":"p","decimalsIn":"4"})",
         "The post has a field of the wrong type: \"/decimalsIn\" must be a number, not a string"},
        {R"({"format":"kestravacad-post","id":"p","header":["a",2]})",
         "The post has a field of the wrong type: \"/header/1\" must be a string, not a number"},
        {R"({"format":"kestravacad-post","id":"p","coolant":{"mist":7}})",
         "The post has a field of the wrong type: \"/coolant/mist\" must be a string, not a number"},
        {R"({"format":"kestravacad-post","id":4})",
         "The post has a field of the wrong type: \"/id\" must be a string, not a number"},
        {R"({"format":true})",
         "The post has a field of the wrong type: \"/format\" must be a string, not a boolean"},
        {R"({"format":"kestravacad-post","id":"p","lineNumberStep":1e12})",
         "The post has a field out of range: \"/lineNumberStep\": 1000000000000.0 is not a whole number from "
         "-2147483648 to 2147483647"},
    };
    for (const auto& [text, message] : cases) {
        const Result<Post> post = postFromJson(Json::parse(text));
        ASSERT_FALSE(post.ok()) << text;
        EXPECT_EQ(post.error(), message);
    }
}

TEST_F(PostFolder, NoFolderGivesTheBuiltIns)
{
    EXPECT_EQ(idsOf(postLibrary()), (std::vector<std::string>{"pathpilot-mill", "linuxcnc-mill", "grbl"}));
    EXPECT_EQ(postLibraryFolder(), pathToUtf8(data.path() / "posts"));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "posts"));
}

TEST_F(PostFolder, AFileReplacesItsBuiltInWithDefaultsAndOthersFollow)
{
    write("mine.json", R"({"format":"kestravacad-post","id":"grbl","name":"My GRBL"})");
    write("extra.json", R"({"format":"kestravacad-post","id":"haas"})");
    write("upper.JSON", R"({"format":"kestravacad-post","id":"upper"})");
    write("other.json.bak", R"({"format":"kestravacad-post","id":"bak"})");
    write("wrong.json", R"({"format":"kestravacad-post","id":"wrong","decimalsIn":"4"})");
    write("deep.json", std::string(10'000, '[') + std::string(10'000, ']'));
    std::filesystem::create_directory(data.path() / "posts" / "dir.json");
    ASSERT_EQ(::mkfifo((data.path() / "posts" / "fifo.json").c_str(), 0600), 0);

    const std::vector<Post> posts = postLibrary();
    EXPECT_EQ(idsOf(posts), (std::vector<std::string>{"pathpilot-mill", "linuxcnc-mill", "grbl", "haas"}));
    const Post& mine = posts[2];
    EXPECT_EQ(mine.name, "My GRBL");
    EXPECT_EQ(mine.fileExtension, "nc");
    EXPECT_TRUE(mine.header.empty());
    EXPECT_TRUE(mine.toolChange.empty());
    EXPECT_TRUE(mine.cutterCompensation);
    EXPECT_TRUE(mine.cycles.empty());
    Post defaults;
    defaults.id = "grbl";
    defaults.name = "My GRBL";
    EXPECT_EQ(mine, defaults);
    EXPECT_EQ(posts[3].name, "haas");
}

}  // namespace
}  // namespace cad::cam
