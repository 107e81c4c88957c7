// Machines: the built-ins, the JSON form, the machines folder, the library and saving.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/base/json_members.h"
#include "core/base/utf8_path.h"
#include "core/cam/machine.h"
#include "tests/cam/cam_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::cam {
namespace {

std::vector<std::string> idsOf(const std::vector<Machine>& machines)
{
    std::vector<std::string> ids;
    for (const Machine& machine : machines) {
        ids.push_back(machine.id);
    }
    return ids;
}

const std::vector<std::string> kBuiltInIds = {"tormach-pcnc770", "tormach-pcnc770-4th", "tormach-8l",
                                              "generic-linuxcnc-mill", "generic-grbl-router"};

Machine read(const std::string& text)
{
    const Result<Machine> machine = machineFromJson(Json::parse(text));
    EXPECT_TRUE(machine.ok()) << text << ": " << machine.error();
    return machine.ok() ? *machine : Machine();
}

/// A data folder of its own for one test.
class MachineFolder : public ::testing::Test {
protected:
    std::string machines() const { return pathToUtf8(data.path() / "machines"); }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories(data.path() / "machines");
        return data.write("machines/" + name, bytes);
    }

    cad::test::ScratchFolder data;
    cad::test::ScopedEnvironment environment{"KESTRAVACAD_DATA_DIR", data.path().c_str()};
};

TEST(BuiltInMachines, TheFiveInOrder)
{
    const std::vector<Machine> machines = builtInMachines();
    EXPECT_EQ(idsOf(machines), kBuiltInIds);
    const Machine& tormach = machines[0];
    EXPECT_EQ(tormach.axes.size(), 3u);
    EXPECT_EQ(tormach.axes[2].min, -336.55);
    EXPECT_EQ(tormach.axes[2].rapid, 2794.0);
    EXPECT_EQ(tormach.coolants, (std::vector<Coolant>{Coolant::Flood, Coolant::Mist}));
    EXPECT_EQ(minSpindleRpm(tormach), 175.0);
    EXPECT_EQ(maxSpindleRpm(tormach), 10000.0);
    EXPECT_EQ(tormach.pathTolerance, 0.0127);

    const Machine& fourth = machines[1];
    ASSERT_EQ(fourth.axes.size(), 4u);
    EXPECT_TRUE(fourth.axes[3].rotary && fourth.axes[3].continuous);
    EXPECT_EQ(fourth.axes[3].rapid, 21600.0);
    EXPECT_EQ(fourth.notes, tormach.notes + " Custom 4th axis (A, about X): set its limits and speed here.");
    EXPECT_EQ(findAxis(fourth, 'A'), &fourth.axes[3]);
    EXPECT_EQ(findAxis(machines[2], 'Y'), nullptr);
    EXPECT_EQ(machines[2].kind, MachineKind::Lathe);
    EXPECT_TRUE(machines[2].manualRangeChange);
    EXPECT_EQ(machines[4].coolants, (std::vector<Coolant>{Coolant::Air}));
    EXPECT_EQ(machines[4].post, "grbl");
    EXPECT_EQ(maxSpindleRpm(Machine()), 0.0);
    EXPECT_EQ(minSpindleRpm(Machine()), 0.0);
    EXPECT_EQ(findMachine(machines, "tormach-8l"), &machines[2]);
    EXPECT_EQ(findMachine(machines, "Tormach-8l"), nullptr);
}

TEST(MachineJson, EveryBuiltInWritesAndReadsBackEqual)
{
    for (const Machine& machine : builtInMachines()) {
        const Json written = machineToJson(machine);
        EXPECT_EQ(written.size(), 17u);
        EXPECT_EQ(written.dump(), nlohmann::json(written).dump()) << "members in key order";
        EXPECT_EQ(*machineFromJson(written), machine) << machine.id;
    }
}

TEST(MachineJson, ReadingDefaults)
{
    const Machine bare = read(R"({"format":"kestravacad-machine","id":"m","axes":[{"maxFeed":900}]})");
    EXPECT_EQ(bare.name, "m");
    EXPECT_EQ(bare.programUnit, "mm");
    EXPECT_EQ(bare.pathTolerance, 0.01);
    EXPECT_EQ(bare.post, "pathpilot-mill");
    EXPECT_TRUE(bare.manualRangeChange);
    ASSERT_EQ(bare.axes.size(), 1u);
    EXPECT_EQ(bare.axes[0].letter, 'X');
    EXPECT_EQ(bare.axes[0].rapid, 900.0);
    EXPECT_TRUE(bare.axes[0].onTable);
    EXPECT_EQ(Machine().programUnit, "in");
    EXPECT_EQ(Machine().pathTolerance, 0.0127);

    EXPECT_EQ(read(R"({"format":"kestravacad-machine","id":"m","kind":"Lathe"})").kind, MachineKind::Mill);
    EXPECT_EQ(read(R"({"format":"kestravacad-machine","id":"m","kind":"lathe"})").kind, MachineKind::Lathe);
    EXPECT_EQ(read(R"({"format":"kestravacad-machine","id":"m","coolants":["flood",3,"air"]})").coolants,
              (std::vector<Coolant>{Coolant::Flood, Coolant::Air}));

    // A linear axis keeps letter, limits and speeds and reads onTable as true whatever it was.
    Machine machine = bare;
    machine.axes = {{'Y', -5, 250, 3000, 4000, false, true, 'Z', false}};
    const Machine back = *machineFromJson(machineToJson(machine));
    EXPECT_EQ(back.axes[0].letter, 'Y');
    EXPECT_EQ(back.axes[0].min, -5.0);
    EXPECT_EQ(back.axes[0].max, 250.0);
    EXPECT_EQ(back.axes[0].maxFeed, 3000.0);
    EXPECT_EQ(back.axes[0].rapid, 4000.0);
    EXPECT_TRUE(back.axes[0].onTable);
    EXPECT_FALSE(back.axes[0].continuous);
    EXPECT_EQ(machineToJson(machine)["coolants"], Json::array());
}

TEST(MachineJson, Refusals)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"([1])", "Not an KestravaCAD machine."},
        {R"({"id":"m"})", "Not an KestravaCAD machine."},
        {R"({"format":"kestravacad-machine "})", "Not an KestravaCAD machine."},
        {R"({"format":"kestravacad-machine"})", "A machine needs an id."},
        {R"({"format":"kestravacad-machine","id":""})", "A machine needs an id."},
        {R"({"format":3,"id":"m"})", "\"/format\" must be a string, not a number"},
        {R"({"format":"kestravacad-machine","id":"m","axes":[{"min":"0"}]})",
         "\"/axes/0/min\" must be a number, not a string"},
        {R"({"format":"kestravacad-machine","id":"m","spindleRanges":[1]})",
         "\"/spindleRanges/0\" must be an object, not a number"},
        {R"({"format":"kestravacad-machine","id":"m","coolants":"flood"})",
         "\"/coolants\" must be an array, not a string"},
        {R"({"format":"kestravacad-machine","id":"m","toolPockets":1e12})",
         "\"/toolPockets\": 1000000000000.0 is not a whole number from -2147483648 to 2147483647"},
        {R"({"format":"kestravacad-machine","id":"m","axes":[{"letter":"Ä"}]})",
         "\"/axes/0/letter\": an axis letter must be an ASCII character, not \"Ä\""},
    };
    for (const auto& [text, message] : cases) {
        const Result<Machine> machine = machineFromJson(Json::parse(text));
        ASSERT_FALSE(machine.ok()) << text;
        EXPECT_EQ(machine.error(), message);
    }
}

TEST_F(MachineFolder, AnEmptyOrMissingFolderGivesTheBuiltIns)
{
    EXPECT_EQ(idsOf(machineLibrary()), kBuiltInIds);
    std::filesystem::create_directories(machines());
    EXPECT_EQ(idsOf(machineLibrary()), kBuiltInIds);
    EXPECT_EQ(machineLibraryFolder(), machines());
}

TEST_F(MachineFolder, FilesReplaceBuiltInsInPlaceAndOthersFollow)
{
    write("lathe.json", R"({"format":"kestravacad-machine","id":"tormach-8l","name":"My 8L"})");
    write("router.json", R"({"format":"kestravacad-machine","id":"router","name":"Router"})");
    write("notes.txt", R"({"format":"kestravacad-machine","id":"ignored"})");
    write("UPPER.JSON", R"({"format":"kestravacad-machine","id":"ignored-too"})");
    write("broken.json", R"({"format":"kestravacad-machine","id":"broken","axes":[1]})");
    write("syntax.json", R"({"format":)");
    write("big.json", std::string(std::size_t{33} << 20, ' '));
    std::filesystem::create_directory(std::filesystem::path(machines()) / "dir.json");
    ASSERT_EQ(::mkfifo((std::filesystem::path(machines()) / "fifo.json").c_str(), 0600), 0);

    const std::vector<Machine> library = machineLibrary();
    std::vector<std::string> expected = kBuiltInIds;
    expected.push_back("router");
    EXPECT_EQ(idsOf(library), expected);
    EXPECT_EQ(library[2].name, "My 8L");
    EXPECT_EQ(library[2].kind, MachineKind::Mill);
    EXPECT_EQ(loadMachineFiles(machines()).size(), 2u);
}

TEST_F(MachineFolder, OfTwoFilesWithOneIdTheLaterInFolderOrderWins)
{
    write("one.json", R"({"format":"kestravacad-machine","id":"tormach-8l","name":"one"})");
    write("two.json", R"({"format":"kestravacad-machine","id":"tormach-8l","name":"two"})");
    const std::vector<Machine> files = loadMachineFiles(machines());
    ASSERT_EQ(files.size(), 2u);
    const std::vector<Machine> library = machineLibrary();
    EXPECT_EQ(idsOf(library), kBuiltInIds);
    EXPECT_EQ(library[2].name, files[1].name);
}

TEST_F(MachineFolder, SavingWritesTheFileByteForByteAndReplacesIt)
{
    Machine machine = builtInMachines()[1];
    machine.id = "my-770";
    machine.name = "Meine Fräse «770»";
    ASSERT_TRUE(saveMachine(machine, machines()).ok());
    const std::string file = machines() + "/my-770.json";
    const std::string bytes = cad::test::readBytes(file);
    EXPECT_EQ(bytes.rfind("{\n \"axes\": [\n  {\n   \"letter\": \"X\",", 0), 0u);
    EXPECT_NE(bytes.find("Meine Fräse «770»"), std::string::npos);
    EXPECT_EQ(cad::test::pythonRebuild(file), "same");

    const std::vector<Machine> files = loadMachineFiles(machines());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], machine);
    ASSERT_TRUE(saveMachine(files[0], machines()).ok());
    EXPECT_EQ(cad::test::readBytes(file), bytes);

    machine.notes = "changed";
    ASSERT_TRUE(saveMachine(machine, machines()).ok());
    EXPECT_EQ(loadMachineFiles(machines())[0].notes, "changed");
}

TEST_F(MachineFolder, SavingRefusesIdsThatAreNotFileNamesAndReportsWriteFailures)
{
    for (const char* id : {"../x", "a/b", "a\\b", ".hidden", "line\nbreak", ""}) {
        Machine machine;
        machine.id = id;
        const Result<void> saved = saveMachine(machine, machines());
        EXPECT_FALSE(saved.ok()) << id;
        EXPECT_EQ(saved.error().rfind("The machine id \"", 0), 0u) << saved.error();
    }
    EXPECT_FALSE(std::filesystem::exists(machines()));
    EXPECT_FALSE(std::filesystem::exists(data.path() / "x.json"));

    // A folder that cannot be made: a file stands where it should be.
    data.write("machines", "not a folder");
    Machine machine;
    machine.id = "m";
    EXPECT_EQ(saveMachine(machine, machines()).error(), "Couldn't write " + machines() + "/m.json.");
}

}  // namespace
}  // namespace cad::cam
