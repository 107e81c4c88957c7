// Posting setups as an AI client does it: post_setup answers the program or writes it to a file,
// with its notes, and leaves the document as it was; setups a project file damaged are refused.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/cam/cam_objects.h"
#include "core/cam/gcode_reader.h"
#include "tests/cam/cam_test_support.h"
#include "tests/mcp/cam_fixture.h"
#include "tests/mcp/project_edits.h"
#include "tests/support/comma_locale.h"

namespace cad::test {
namespace {

class CamPosting : public CamFixture {
protected:
    /// The reply of a post_setup call, which must leave the document and its history as they were.
    Json post(Json arguments, bool clean = true)
    {
        const DocumentSnapshot before = takeSnapshot(host.document());
        const std::size_t steps = host.commandStack().undoSteps().size();
        const Json result = call("post_setup", std::move(arguments));
        EXPECT_EQ(isError(result), !clean) << text(result);
        EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
        EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
        return Json::parse(text(result));
    }

    /// Opens a copy of the project saved as "plate", edited.
    void openEdited(const std::string& stem, const std::function<void(Json&)>& edit)
    {
        rewriteProjectDocument(savePath("plate"), savePath(stem), edit);
        ok("open_project", {{"path", savePath(stem)}});
    }
};

TEST_F(CamPosting, ASetupIsPostedCleanAndWrittenToAFile)
{
    addSetupAndPocket();
    const Json report = post({{"setup", "setup1"}});
    EXPECT_EQ(report["setup"], "Setup1");
    EXPECT_EQ(report["clean"], true);
    EXPECT_EQ(report["notes"], Json::array());
    const std::string program = report["program"].get<std::string>();
    EXPECT_EQ(program.rfind("(Setup1)\n(Machine: Generic 3-axis mill [LinuxCNC])\n(Units: millimeters)\n", 0),
              0u);
    for (const char* line :
         {"\nG54\n", "\n(Pocket1)\nG53 G0 Z0\nT5 M6\nG43 H1\n(T5 D=6 6 mm flat end mill)\nS8000 M3\n",
          "\nM5\nG53 G0 Z0\nM2\n"}) {
        EXPECT_NE(program.find(line), std::string::npos) << line;
    }
    const cam::GcodeReading reading = cam::readGcode(program);
    EXPECT_TRUE(reading.notes.empty());
    ASSERT_EQ(reading.blocks.size(), 1u);
    EXPECT_EQ(reading.blocks[0].tool.number, 5);
    EXPECT_EQ(reading.blocks[0].rpm, 8000);
    const auto& pocket = dynamic_cast<const CamOperation&>(*host.document().objectNamed("Pocket1"));
    EXPECT_GE(reading.blocks[0].toolpath.size(), pocket.output.toolpath.size());

    // To a file: replaced whole, its size answered; a folder or a pipe is refused. A file that
    // isn't a program of ours is replaced only when asked.
    const std::filesystem::path file = data.path() / "Setup1.nc";
    data.write("Setup1.nc", std::string(program.size() * 2, 'x'));
    refused("post_setup", {{"setup", "Setup1"}, {"path", file.string()}},
            "post_setup: " + file.string() +
                " isn't a program posted by KestravaCAD: pass 'replace' true to replace it.");
    EXPECT_EQ(readBytes(file), std::string(program.size() * 2, 'x'));
    const Json written = post({{"setup", "Setup1"}, {"path", file.string()}, {"replace", true}});
    EXPECT_EQ(written["path"], file.string());
    EXPECT_EQ(written["written"], true);
    EXPECT_EQ(written["bytes"], program.size());
    EXPECT_FALSE(written.contains("program"));
    EXPECT_EQ(readBytes(file), program);
    // A program of ours is replaced as it is, and no temporary file is left beside it.
    EXPECT_EQ(post({{"setup", "Setup1"}, {"path", file.string()}})["written"], true);
    EXPECT_EQ(readBytes(file), program);
    for (const auto& entry : std::filesystem::directory_iterator(data.path())) {
        EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();
    }
    // Only a program's extension: those the window's Save... offers, in any letter case.
    for (const char* name : {"Setup1.txt", "Setup1", "Setup1.nc.bak", "Setup1.", "Setup1.ngc.json"}) {
        refused("post_setup", {{"setup", "Setup1"}, {"path", (data.path() / name).string()}},
                "post_setup: 'path' must end in a program's extension: .nc, .ngc, .tap, .gcode or .cnc.");
        EXPECT_FALSE(std::filesystem::exists(data.path() / name));
    }
    for (const char* name :
         {"Upper.NC", "Setup1.ngc", "Setup1.tap", "Setup1.gcode", "Setup1.cnc", "O1001.NGC"}) {
        EXPECT_EQ(post({{"setup", "Setup1"}, {"path", (data.path() / name).string()}})["written"], true)
            << name;
        EXPECT_EQ(readBytes(data.path() / name), program) << name;
    }
    // A post of the user's with an extension of its own takes that one too.
    std::filesystem::create_directories(data.path() / "posts");
    data.write("posts/eia.json", R"({"format": "kestravacad-post", "id": "linuxcnc-mill", "name": "Shop EIA",
                                     "fileExtension": "EIA"})");
    refused(
        "post_setup", {{"setup", "Setup1"}, {"path", (data.path() / "Setup1.txt").string()}},
        "post_setup: 'path' must end in a program's extension: .nc, .ngc, .tap, .gcode, .cnc or .eia (the "
        "Shop EIA post's).");
    EXPECT_EQ(post({{"setup", "Setup1"}, {"path", (data.path() / "Setup1.eia").string()}})["written"], true);
    std::filesystem::remove(data.path() / "posts" / "eia.json");
    refused("post_setup", {{"setup", "Setup1"}, {"path", data.path().string()}},
            "post_setup: 'path' must name a regular file.");
    refused("post_setup", {{"setup", "Setup1"}, {"path", "/dev/null"}},
            "post_setup: 'path' must name a regular file.");
    refused("post_setup", {{"setup", "Setup1"}, {"path", "a\nb.nc"}},
            "post_setup: 'path' can't contain control characters.");

    // A user's post file in place of the built-in one asking for two billion decimals: twelve.
    std::filesystem::create_directories(data.path() / "posts");
    data.write("posts/mine.json",
               R"({"format": "kestravacad-post", "id": "linuxcnc-mill", "decimalsMm": 2000000000,
                                      "header": ["G64 P{pathTolerance}"]})");
    const std::string precise = post({{"setup", "Setup1"}})["program"].get<std::string>();
    EXPECT_NE(precise.find("\nG64 P0.0127\n"), std::string::npos) << precise;
    EXPECT_TRUE(cam::readGcode(precise).notes.empty());
    std::filesystem::remove(data.path() / "posts" / "mine.json");

    // The same bytes under a comma-decimal locale (given back to the tests after).
    {
        const CommaDecimalLocale locale("cam_posting_test");
        EXPECT_TRUE(CommaDecimalLocale::inForce());
        EXPECT_EQ(post({{"setup", "Setup1"}})["program"], program);
    }
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}

TEST_F(CamPosting, AnEmptyPostGivesTheSetupItsMachinesPostAgain)
{
    addSetupAndPocket();
    const auto& setup = dynamic_cast<const CamSetup&>(*host.document().objectNamed("Setup1"));
    const std::string machines = post({{"setup", "Setup1"}})["program"].get<std::string>();
    EXPECT_EQ(setup.output.post, "linuxcnc-mill");

    ok("edit_setup", {{"setup", "Setup1"}, {"post", "grbl"}});
    EXPECT_EQ(setup.params()["post"], "grbl");
    EXPECT_EQ(setup.output.post, "grbl");
    EXPECT_NE(post({{"setup", "Setup1"}})["program"], machines);
    const DocumentSnapshot overridden = takeSnapshot(host.document());

    // "" takes the setup's own post away: one undo step, the machine's program again.
    ok("edit_setup", {{"setup", "Setup1"}, {"post", ""}});
    EXPECT_FALSE(setup.params().contains("post")) << setup.params().dump();
    EXPECT_EQ(setup.output.post, "linuxcnc-mill");
    EXPECT_EQ(post({{"setup", "Setup1"}})["program"], machines);
    ASSERT_TRUE(host.commandStack().undo());
    EXPECT_TRUE(sameState(overridden, takeSnapshot(host.document())));
    EXPECT_EQ(setup.params()["post"], "grbl");

    // A new setup given "" stores no post; an unknown one is still refused.
    ok("add_setup", {{"machine", "generic-grbl-router"}, {"bodies", "Body1"}, {"post", ""}});
    const auto& second = dynamic_cast<const CamSetup&>(*host.document().objectNamed("Setup2"));
    EXPECT_FALSE(second.params().contains("post"));
    EXPECT_EQ(second.output.post, "grbl");
    refused("edit_setup", {{"setup", "Setup2"}, {"post", "nowhere"}}, "edit_setup: no post 'nowhere'.");
}

TEST_F(CamPosting, AProgramWithRapidsThroughTheStockIsWrittenOnlyWhenAsked)
{
    // 5 mm of stock above the plate; a pocket measured from the plate's top whose retract, 2 mm
    // above it, is 3 mm inside the stock: unfaced, its rapids between cuts run through it.
    ok("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body1"}, {"stock_top", 5}});
    Json pocket = pocketArguments();
    pocket.update({{"top_from", "model_top"}, {"retract", 2}});
    ok("add_operation", pocket);
    const Json answered = post({{"setup", "Setup1"}}, false);
    EXPECT_EQ(answered["clean"], false);
    ASSERT_EQ(answered["notes"].size(), 1u) << answered["notes"].dump();
    EXPECT_EQ(answered["notes"][0]["where"], "Pocket1");
    EXPECT_EQ(
        answered["notes"][0]["text"].get<std::string>().rfind("A rapid move goes through the stock at ", 0),
        0u);

    const std::filesystem::path file = data.path() / "Setup1.nc";
    const Json kept = post({{"setup", "Setup1"}, {"path", file.string()}}, false);
    EXPECT_EQ(kept["written"], false);
    EXPECT_EQ(kept["message"],
              "The program has errors (see the notes): no file was written. Pass "
              "'write_with_errors' true to write it all the same.");
    EXPECT_EQ(kept["notes"], answered["notes"]);
    EXPECT_FALSE(kept.contains("bytes"));
    EXPECT_FALSE(std::filesystem::exists(file));

    const Json forced =
        post({{"setup", "Setup1"}, {"path", file.string()}, {"write_with_errors", true}}, false);
    EXPECT_EQ(forced["written"], true);
    EXPECT_EQ(forced["message"],
              "Written with its errors, as 'write_with_errors' asked: read the notes before running it.");
    EXPECT_EQ(readBytes(file), answered["program"].get<std::string>());
    EXPECT_EQ(forced["bytes"], answered["program"].get<std::string>().size());

    // Faced down to the plate's top first, the same pocket's rapids are clear and it is written.
    ok("undo", Json::object());
    ok("add_operation", {{"strategy", "facing"}, {"library", "Shop"}, {"tool", 5}});
    ok("add_operation", pocket);
    const Json faced = post({{"setup", "Setup1"}, {"path", file.string()}});
    EXPECT_EQ(faced["clean"], true);
    EXPECT_EQ(faced["notes"], Json::array());
    EXPECT_EQ(faced["written"], true);
    EXPECT_NE(readBytes(file).find("(Facing1)"), std::string::npos);
}

TEST_F(CamPosting, FailedOperationsAndSetupsThatCantBePosted)
{
    refused("post_setup", {{"setup", "Setup1"}}, "No setup named 'Setup1'.");
    ok("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "body1"}});
    refused("post_setup", {{"setup", "Setup1"}}, "Setup1 has no operations.");
    refused("post_setup", Json::object(), "post_setup: give the setup to post ('setup').");
    ok("add_operation", pocketArguments());
    ok("add_operation", pocketArguments());
    ok("save_project", {{"path", savePath("plate")}});

    // A second operation that a project file broke: the program holds the first, the note leads.
    openEdited("broken", [](Json& document) {
        documentObject(document, "Pocket2")["params"]["top_from"] = "Stock_top";
    });
    const Json report = post({{"setup", "Setup1"}}, false);
    EXPECT_EQ(report["clean"], false);
    ASSERT_FALSE(report["notes"].empty());
    EXPECT_EQ(report["notes"][0],
              (Json{{"level", 0}, {"where", "Pocket2"}, {"text", "Top: unknown height 'Stock_top'."}}));
    EXPECT_NE(report["program"].get<std::string>().find("(Pocket1)"), std::string::npos);
    EXPECT_EQ(report["program"].get<std::string>().find("(Pocket2)"), std::string::npos);

    // Every operation broken: the first one's message.
    openEdited("all broken", [](Json& document) {
        documentObject(document, "Pocket1")["params"]["top_from"] = "Nowhere";
        documentObject(document, "Pocket2")["params"]["top_from"] = "Stock_top";
    });
    refused("post_setup", {{"setup", "Setup1"}}, "Pocket1: Top: unknown height 'Nowhere'.");
    openEdited("machine", [](Json& document) {
        documentObject(document, "Setup1")["params"]["machine"]["spindleRanges"] = "fast";
    });
    EXPECT_EQ(text(call("post_setup", {{"setup", "Setup1"}}))
                  .rfind("Setup1: The setup's machine can't be read: ", 0),
              0u);

    // A post that is gone, and work offsets a project file may hold.
    const auto setupEdited = [&](const std::string& stem, const char* key, Json value) {
        openEdited(stem, [&](Json& document) { documentObject(document, "Setup1")["params"][key] = value; });
    };
    setupEdited("no post", "post", "x");
    refused("post_setup", {{"setup", "Setup1"}}, "No post named 'x'.");
    for (const Json& offset : {Json("G54\nM3"), Json("G92"), Json(55)}) {
        SCOPED_TRACE(offset.dump());
        setupEdited("offset", "work_offset", offset);
        refused("post_setup", {{"setup", "Setup1"}},
                "'work_offset' must be one of G54, G55, G56, G57, G58, G59.");
    }
}

}  // namespace
}  // namespace cad::test
