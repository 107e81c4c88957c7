// The project archive: the JSON text form, the zip adapter's checks, the content hash, and the
// messages of loads and saves that fail, each leaving the caller's file and document alone.
// libstdc++ 12's <regex> trips a false maybe-uninitialized warning at -O1 (the sanitizer build);
// the regular expression here is only the reference the scanner is compared with.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <sys/stat.h>

#include <cmath>
#include <regex>

#include <gtest/gtest.h>

#include "core/cam/cam_objects.h"
#include "core/document/file_hash.h"
#include "core/document/geometry_object.h"
#include "core/document/pattern_set_object.h"
#include "core/document/sketch_object.h"
#include "core/project/json_format.h"
#include "core/project/project_archive.h"
#include "core/project/sketch_object_json.h"
#include "core/project/zip_archive.h"
#include "tests/project/archive_test_support.h"

namespace cad {
namespace {

using test::TemporaryFolder;

// The regular-expression form of the number-list rule, as a reference on small inputs.
std::string formatWithRegex(const Json& value)
{
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::strict);
    static const std::regex list(R"(\[\s*(-?[0-9][0-9.eE+-]*(?:,\s*-?[0-9][0-9.eE+-]*)*)\s*\])");
    static const std::regex gap(R"(,\s+)");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), list);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out.append(text, last, static_cast<std::size_t>(it->position()) - last);
        const std::string whole = it->str();
        out += whole.find('\n') == std::string::npos
                   ? whole
                   : "[" + std::regex_replace((*it)[1].str(), gap, ", ") + "]";
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + text.substr(last);
}

TEST(FormatJsonText, NumberListsOnOneLineLikeTheRegularExpressionForm)
{
    const Json cases[] = {
        Json::parse(R"({"a": [1, 2.5, -3], "b": [[1, 2], [3, 4]], "c": [], "d": ["x", 1]})"),
        Json::parse(R"({"s": "[1,\n 2]", "t": ["[3, 4]"], "e": [1e-7, -2E+30, 0.5]})"),
        Json::parse(R"([{"plane": {"origin": [0.0, 0.0, 1.0]}}, [[[-1]]], [true, 1]])"),
    };
    for (const Json& value : cases) {
        EXPECT_EQ(formatJsonText(value), formatWithRegex(value)) << value.dump();
    }
    EXPECT_EQ(formatJsonText(Json::parse("[1, 2.5, -3]")), "[1, 2.5, -3]");
    EXPECT_EQ(formatJsonText(Json::parse("[[1, 2], [3, 4]]")), "[\n  [1, 2],\n  [3, 4]\n]");
    EXPECT_EQ(formatJsonText(Json::array()), "[]");
}

TEST(FormatJsonText, LongListsAndInvalidText)
{
    Json numbers = Json::array();
    for (int i = 0; i < 100000; ++i) numbers.push_back(i * 0.5);
    const std::string text = formatJsonText(Json{{"n", numbers}});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_THROW(formatJsonText(Json("\xff")), Json::type_error);
}

TEST(FileContentHash, KnownValuesAndWhatCountsAsMissing)
{
    TemporaryFolder folder;
    const std::pair<std::string, std::string> cases[] = {
        {"", "cbf29ce484222325"}, {"a", "af63dc4c8601ec8c"}, {"aa", "89c4307b54596b7"}};
    for (const auto& [bytes, hash] : cases) {
        test::writeFileBytes(folder / "f", bytes);
        EXPECT_EQ(fileContentHash((folder / "f").string()), hash) << bytes;
        EXPECT_EQ(contentHash(bytes), hash);
    }
    std::string big(200000, 'x');
    test::writeFileBytes(folder / "big", big);
    EXPECT_EQ(fileContentHash((folder / "big").string()), contentHash(big));
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(fileContentHash((folder / "fifo").string()), "");
    EXPECT_EQ(fileContentHash(folder.path().string()), "");
    EXPECT_EQ(fileContentHash((folder / "none").string()), "");
}

TEST(ZipReader, RefusesUnsafeNamesAndReadsWithinItsLimits)
{
    TemporaryFolder folder;
    for (const std::string name : {"../x", "/x", "a\\x", "a/../../x", "a//x", "C:x"}) {
        test::writeZip(folder / "bad.zip", {{"manifest.json", "{}"}, {name, "x"}});
        const ZipReader::Opened opened = ZipReader::open(folder / "bad.zip");
        EXPECT_EQ(opened.reader, nullptr) << name;
        EXPECT_EQ(opened.error, ZipOpenError::Unsafe) << name;
    }
    test::writeZip(folder / "twice.zip", {{"a.txt", "1"}, {"A.TXT", "2"}});
    EXPECT_EQ(ZipReader::open(folder / "twice.zip").error, ZipOpenError::Unsafe);

    const std::string zeros(3 << 20, '\0');
    test::writeZip(folder / "ok.zip", {{"small", "abc"}, {"zeros", zeros}, {"dir/ok.bin", "1"}});
    ZipLimits limits;
    limits.maxEntryBytes = 1 << 20;
    ZipReader::Opened opened = ZipReader::open(folder / "ok.zip", limits);
    ASSERT_NE(opened.reader, nullptr);
    EXPECT_EQ(opened.reader->read("SMALL").value(), "abc");
    EXPECT_EQ(opened.reader->read("zeros").error(), "zeros is too large or unreadable");
    EXPECT_EQ(opened.reader->read("nothing").error(), "missing nothing");

    // Zeros compress beyond anything deflate makes of real data only past the ratio limit.
    limits = {};
    limits.maxRatio = 10;
    opened = ZipReader::open(folder / "ok.zip", limits);
    const std::string refused = opened.reader->read("zeros").error();
    EXPECT_EQ(refused.rfind("zeros would unpack to 3145728 bytes from ", 0), 0u) << refused;
    EXPECT_TRUE(refused.ends_with(", more than 10 times its packed size")) << refused;
    limits = {};
    limits.maxTotalBytes = 4 << 20;
    opened = ZipReader::open(folder / "ok.zip", limits);
    EXPECT_TRUE(opened.reader->read("zeros").ok());
    EXPECT_EQ(opened.reader->read("zeros").error(), "zeros is too large or unreadable");
}

TEST(ZipReader, LargeEntriesThatPackTighterThanRealDataAreRefusedBeforeInflating)
{
    TemporaryFolder folder;
    // Bytes that barely compress (a linear congruential sequence) beside zeros of the same size.
    std::string noise(3 << 20, '\0');
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    test::writeZip(folder / "mixed.zip", {{"noise", noise}, {"zeros", std::string(3 << 20, '\0')}});
    ZipLimits limits;
    limits.largeEntryBytes = 2 << 20;
    ZipReader::Opened opened = ZipReader::open(folder / "mixed.zip", limits);
    ASSERT_NE(opened.reader, nullptr);
    EXPECT_EQ(opened.reader->read("noise").value(), noise);
    const std::string refused = opened.reader->read("zeros").error();
    EXPECT_EQ(refused.rfind("zeros would unpack to 3145728 bytes from ", 0), 0u) << refused;
    EXPECT_TRUE(refused.ends_with(", more than 100 times its packed size")) << refused;
    EXPECT_EQ(opened.reader->bytesLeft(), limits.maxTotalBytes - noise.size());  // nothing inflated for it
}

TEST(ProjectArchive, ABombIsRefusedFromItsDeclaredSizes)
{
    // A document of 40 MB that packs into some 40 KB: refused by its sizes, never inflated or parsed.
    TemporaryFolder folder;
    const std::filesystem::path file = folder / "bomb.ksd";
    const std::string document = R"({"objects": [], "padding": ")" + std::string(40 << 20, ' ') + "\"}";
    test::writeZip(file, {{"manifest.json", test::manifestText()}, {"document.json", document}});
    ASSERT_LT(std::filesystem::file_size(file), std::uintmax_t{1} << 20);
    const Result<std::unique_ptr<Document>> loaded = loadProject(file);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().rfind("bomb.ksd: document.json would unpack to 41943070 bytes from ", 0), 0u)
        << loaded.error();
}

TEST(ZipReader, ChecksumMismatchIsDamagedAndOnlyRegularFilesOpen)
{
    TemporaryFolder folder;
    const std::string payload(5000, 'q');
    test::writeZip(folder / "a.zip", {{"entry", payload}});
    std::string bytes = test::readFileBytes(folder / "a.zip");
    // The stored CRC sits 14 bytes into the local header and again in the central directory.
    bytes[14] = static_cast<char>(bytes[14] ^ 0x5a);
    const std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    bytes[central + 16] = static_cast<char>(bytes[central + 16] ^ 0x5a);
    test::writeFileBytes(folder / "a.zip", bytes);
    ZipReader::Opened opened = ZipReader::open(folder / "a.zip");
    ASSERT_NE(opened.reader, nullptr);
    EXPECT_EQ(opened.reader->read("entry").error(), "entry is damaged");

    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(ZipReader::open(folder / "fifo").error, ZipOpenError::CannotOpen);
    EXPECT_EQ(ZipReader::open(folder.path()).error, ZipOpenError::CannotOpen);
}

TEST(ProjectArchive, EmptyDocumentHasTwoEntriesAndTheExactTexts)
{
    TemporaryFolder folder;
    Document document;
    ASSERT_TRUE(saveProject(document, folder / "e.ksd", "KestravaCAD MCP").ok());
    ZipReader::Opened opened = ZipReader::open(folder / "e.ksd");
    ASSERT_NE(opened.reader, nullptr);
    EXPECT_EQ(opened.reader->names(), (std::vector<std::string>{"manifest.json", "document.json"}));
    EXPECT_EQ(opened.reader->read("manifest.json").value(),
              "{\n  \"format\": \"kestravacad-project\",\n  \"formatVersion\": 1,\n  \"generator\": "
              "\"KestravaCAD MCP\"\n}\n");
    EXPECT_EQ(opened.reader->read("document.json").value(),
              "{\n  \"settings\": {\n    \"lengthUnit\": \"mm\"\n  },\n  \"objects\": []\n}\n");
    ASSERT_TRUE(saveProject(document, folder / "g.ksd", "").ok());
    EXPECT_EQ(ZipReader::open(folder / "g.ksd").reader->read("manifest.json").value(),
              "{\n  \"format\": \"kestravacad-project\",\n  \"formatVersion\": 1\n}\n");
}

TEST(ProjectArchive, LoadFailuresNameTheFile)
{
    TemporaryFolder folder;
    const std::filesystem::path file = folder / "x.ksd";
    const std::string document = R"({"objects": []})";
    Json deep = Json::array();
    std::string deepText = std::string(1000, '[') + std::string(1000, ']');
    const std::string sketch =
        R"({"type": "Sketch", "name": "S", "plane": {"origin": [0,0,0], "normal": [0,0,1], "xDirection": [1,0,0]}, "entities": []})";
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string message;
    } cases[] = {
        {"no manifest", {{"document.json", document}}, "x.ksd: not a project file (missing manifest.json)"},
        {"other format", {{"manifest.json", "{}"}, {"document.json", document}}, "x.ksd: not a project file"},
        {"newer",
         {{"manifest.json", test::manifestText(2)}, {"document.json", document}},
         "x.ksd: saved by a newer version (format 2); this build reads format 1 and older"},
        {"version 0",
         {{"manifest.json", test::manifestText(0)}, {"document.json", document}},
         "x.ksd: unknown format version"},
        {"no document", {{"manifest.json", test::manifestText()}}, "x.ksd: missing document.json"},
        {"bad json",
         {{"manifest.json", test::manifestText()}, {"document.json", "{"}},
         "x.ksd is damaged: The JSON text could not be read: at line 1, column 2: "},
        {"deep json",
         {{"manifest.json", test::manifestText()}, {"document.json", deepText}},
         "x.ksd is damaged: The JSON text is nested more than 256 levels deep."},
        {"unsafe entry",
         {{"manifest.json", test::manifestText()}, {"document.json", document}, {"../x", ""}},
         "x.ksd is damaged: it holds an unsafe entry name \"../x\""},
        {"garbage shape",
         {{"manifest.json", test::manifestText()},
          {"document.json",
           R"({"objects": [{"type": "Body", "name": "B", "baseShape": "shapes/B.brep", "features": []}]})"},
          {"shapes/B.brep", "not a shape"}},
         "x.ksd: body B: unreadable shape shapes/B.brep"},
        {"duplicate",
         {{"manifest.json", test::manifestText()},
          {"document.json", "{\"objects\": [" + sketch + ", " + sketch + "]}"}},
         "x.ksd: duplicate or empty object name \"S\""},
        {"unknown type",
         {{"manifest.json", test::manifestText()},
          {"document.json", R"({"objects": [{"type": "Gizmo", "name": "G"}]})"}},
         "x.ksd: unknown object type \"Gizmo\" (G)"},
        {"counter range",
         {{"manifest.json", test::manifestText()},
          {"document.json", R"({"settings": {"idCounters": {"Body": 99999999999}}, "objects": []})"}},
         "x.ksd: settings: idCounters.Body must be a whole number"},
        {"mistyped",
         {{"manifest.json", test::manifestText()},
          {"document.json",
           R"({"objects": [{"type": "Body", "name": "B", "features": [], "component": 5}]})"}},
         "x.ksd: B: \"component\" must be a string"},
        // Holes, threads and pattern sets go through their own readers, inside the same trap.
        {"hole settings",
         {{"manifest.json", test::manifestText()},
          {"document.json",
           R"({"objects": [{"type": "Hole", "name": "H", "sketch": "S", "kind": "simple"}]})"}},
         "x.ksd: hole H: Give a hole diameter, or a thread size such as M6."},
        {"hole mistyped",
         {{"manifest.json", test::manifestText()},
          {"document.json", R"({"objects": [{"type": "Hole", "name": "H", "sketch": "S", "kind": "simple",)"
                            R"( "diameter": 4, "through": "yes"}]})"}},
         "x.ksd: hole H: \"through\" must be true or false"},
        {"thread face",
         {{"manifest.json", test::manifestText()},
          {"document.json", R"({"objects": [{"type": "Thread", "name": "T", "face": 3}]})"}},
         "x.ksd: thread T: \"face\" must be a string"},
        {"thread mistyped",
         {{"manifest.json", test::manifestText()},
          {"document.json", R"({"objects": [{"type": "Thread", "name": "T", "face": "F", "modeled": 1}]})"}},
         "x.ksd: thread T: \"modeled\" must be true or false"},
        {"pattern params",
         {{"manifest.json", test::manifestText()},
          {"document.json", R"({"objects": [{"type": "PatternSet", "name": "P", "params": [1, 2]}]})"}},
         "x.ksd: pattern P: \"params\" must be an object"},
        {"setup params",
         {{"manifest.json", test::manifestText()},
          {"document.json", R"({"objects": [{"type": "Setup", "name": "S", "params": "mill"}]})"}},
         "x.ksd: Setup S: \"params\" must be an object"},
    };
    for (const auto& c : cases) {
        test::writeZip(file, c.entries);
        const Result<std::unique_ptr<Document>> loaded = loadProject(file);
        ASSERT_FALSE(loaded.ok()) << c.what;
        EXPECT_EQ(loaded.error().substr(0, c.message.size()), c.message) << c.what << ": " << loaded.error();
        EXPECT_EQ(loaded.error().find("json.exception"), std::string::npos)
            << c.what << ": " << loaded.error();
    }

    test::writeFileBytes(file, "just text\n");
    EXPECT_EQ(loadProject(file).error(), "x.ksd is not a project file (or is damaged).");
    EXPECT_EQ(loadProject(folder / "none.ksd").error(), "Could not open none.ksd.");

    // A good archive cut short anywhere is refused with a message, never half read.
    Document empty;
    ASSERT_TRUE(saveProject(empty, file, "t").ok());
    const std::string whole = test::readFileBytes(file);
    for (std::size_t size : {std::size_t{0}, whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
        test::writeFileBytes(file, whole.substr(0, size));
        EXPECT_FALSE(loadProject(file).ok()) << size;
    }
}

TEST(ProjectArchive, DuplicatesAreNamesNotLabels)
{
    TemporaryFolder folder;
    Document document;
    auto body = std::make_unique<GeometryObject>("Body1");
    document.addObject(std::move(body));
    auto sketch = std::make_unique<SketchObject>("Sketch1", gp_Ax3(), "");
    sketch->setLabel("Body1");
    document.addObject(std::move(sketch));
    ASSERT_TRUE(saveProject(document, folder / "l.ksd", "").ok());
    const Result<std::unique_ptr<Document>> loaded = loadProject(folder / "l.ksd");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded.value()->objectNamed("Sketch1")->label(), "Body1");
}

TEST(ProjectArchive, DefinitionObjectsReopenWithTheirKindAndParameters)
{
    TemporaryFolder folder;
    Document document;
    const Json setup = {{"machine", "mill"}, {"bodies", Json::array()}, {"stock", {{"margin", 2.5}}}};
    const Json operation = {{"setup", "Setup1"}, {"strategy", "pocket"}, {"geometry", Json::array()}};
    const Json set = {
        {"pattern", "rectangular"}, {"count", 3}, {"what", "bodies"}, {"sources", Json::array()}};
    document.addObject(CamSetup::create("Setup1", setup));
    document.addObject(CamOperation::create("Operation1", operation));
    document.addObject(std::make_unique<PatternSetObject>("PatternSet1", set));
    document.addObject(std::make_unique<PatternSetObject>("PatternSet2", Json::object()));
    ASSERT_TRUE(saveProject(document, folder / "d.ksd", "").ok());
    const Result<std::unique_ptr<Document>> loaded = loadProject(folder / "d.ksd");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    const struct {
        const char* name;
        const char* type;
        Json params;
    } expected[] = {{"Setup1", "Setup", setup},
                    {"Operation1", "Operation", operation},
                    {"PatternSet1", "PatternSet", set},
                    {"PatternSet2", "PatternSet", Json::object()}};
    ASSERT_EQ(loaded.value()->objects().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto* object = dynamic_cast<const DefinitionObject*>(loaded.value()->objects()[i].get());
        ASSERT_NE(object, nullptr) << expected[i].name;
        EXPECT_EQ(object->name(), expected[i].name);
        EXPECT_EQ(object->typeName(), expected[i].type);
        EXPECT_EQ(object->params(), expected[i].params) << expected[i].name;
    }
    EXPECT_NE(loaded.value()->findAs<CamOperation>("Operation1"), nullptr);
    EXPECT_EQ(documentToJsonText(*loaded.value()), documentToJsonText(document));
}

TEST(ProjectArchive, SaveFailuresKeepTheOldFileAndLeaveNoTemporaryFile)
{
    TemporaryFolder folder;
    Document document;
    EXPECT_EQ(saveProject(document, folder / "missing" / "x.ksd", "").error(), "Could not write x.ksd.");
    std::filesystem::create_directory(folder / "x.ksd");
    EXPECT_EQ(saveProject(document, folder / "x.ksd", "").error(), "Could not replace x.ksd.");
    EXPECT_FALSE(std::filesystem::exists(folder / "x.ksd.saving"));

    ASSERT_TRUE(saveProject(document, folder / "y.ksd", "").ok());
    const std::string before = test::readFileBytes(folder / "y.ksd");
    auto bad = std::make_unique<GeometryObject>("Body1");
    bad->setLabel("bad \xff label");
    document.addObject(std::move(bad));
    EXPECT_EQ(saveProject(document, folder / "y.ksd", "").error(),
              "Could not save y.ksd: a text in it is not valid UTF-8.");
    EXPECT_EQ(test::readFileBytes(folder / "y.ksd"), before);
    EXPECT_FALSE(std::filesystem::exists(folder / "y.ksd.saving"));

    Document nan;
    sketch::Entity circle{"Circle1", sketch::Circle{gp_Pnt2d(0, 0), std::nan("")}};
    auto sketch = std::make_unique<SketchObject>("Sketch1", gp_Ax3(), "");
    sketch->addEntity(circle);
    nan.addObject(std::move(sketch));
    const Result<void> saved = saveProject(nan, folder / "y.ksd", "");
    EXPECT_EQ(saved.error(),
              "Could not save y.ksd: sketch Sketch1 entity Circle1: \"radius\" must be a finite number.");
    EXPECT_EQ(test::readFileBytes(folder / "y.ksd"), before);
}

TEST(SketchObjectJson, PlaneEntitiesPatternsAndFootprints)
{
    const auto failure = [](const std::string& text) -> std::string {
        try {
            sketchFromJson(Json::parse(text), "S");
        } catch (const std::exception& error) {
            return error.what();
        }
        return "";
    };
    EXPECT_EQ(
        failure(
            R"({"plane": {"origin": [0,0,0], "normal": [0,0,0], "xDirection": [1,0,0]}, "entities": []})"),
        "sketch S: invalid plane");
    EXPECT_EQ(
        failure(
            R"({"plane": {"origin": [0,0,0], "normal": [1,0,0], "xDirection": [1,0,0]}, "entities": []})"),
        "sketch S: invalid plane");
    EXPECT_EQ(failure(R"({"plane": {"origin": [0,0,0], "normal": [0,0,1], "xDirection": [1,0,0]}})"),
              "sketch S: missing \"entities\"");
    const std::string point = R"({"id": "P", "type": "point", "position": [0, 0]})";
    EXPECT_EQ(
        failure(
            R"({"plane": {"origin": [0,0,0], "normal": [0,0,1], "xDirection": [1,0.5,0]}, "entities": [)" +
            point + "," + point + "]}"),
        "sketch S: duplicate entity \"P\"");

    const auto read = sketchFromJson(
        Json::parse(
            R"({"plane": {"origin": [0,0,0], "normal": [0,0,1], "xDirection": [1,0,0.5]}, "entities": [],
            "patterns": [{"command": "x"}, {"id": "Pattern1", "arguments": {"n": 3, "d": 2.5, "f": true, "s": "t",
            "z": null, "a": [1]}, "copies": ["A"]}]})"),
        "S");
    EXPECT_NEAR(read->frame().XDirection().Z(), 0.0, 1e-12);  // straightened
    ASSERT_EQ(read->patterns().size(), 1u);
    EXPECT_EQ(read->patterns()[0].arguments.size(), 4u);
    Json again = Json::object();
    writeSketchJson(*read, again);
    EXPECT_EQ(again["patterns"][0]["arguments"].dump(), R"({"n":3,"d":2.5,"f":true,"s":"t"})");

    EXPECT_FALSE(parseFootprintText("not json").ok());
    const std::string text = footprintSketchText(R"({"format": "kestravacad-footprint", "name": 5})",
                                                 {sketch::Entity{"P", sketch::Point{gp_Pnt2d(1, 2)}}}, {});
    const Result<FootprintContent> content = parseFootprintText(text);
    ASSERT_TRUE(content.ok()) << content.error();
    EXPECT_EQ(content->entities.size(), 1u);
    EXPECT_EQ(content->fields.count("name"), 0u);
    EXPECT_EQ(content->fields.at("format"), "kestravacad-footprint");
    EXPECT_EQ(parseFootprintText(R"({"entities": [)" + point + "," + point + "]}").error(),
              "footprint: duplicate entity \"P\"");
}

}  // namespace
}  // namespace cad
