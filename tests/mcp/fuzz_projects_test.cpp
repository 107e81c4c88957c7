// The fuzzer of project files, beside the fuzzer of request lines (fuzz_test.cpp): a saved project
// with every kind of entry (document, shapes, a frozen shape in the document, a canvas picture, a
// linked part's cached bodies, a moved scan's mesh and regions with a fit and a deviation) is damaged at
// random, at the byte level, in its entries (zeros, cut short, declared larger than they are, bombs of
// repeated text, huge counts) and in its document (references to nothing, wrong types, huge numbers), and
// opened through open_project. Each opens or is refused; none crashes, takes over 5 s of processor time or
// 512 MB; and a damaged file that opens is saved and opened again.
//
// KCAD_FUZZ_ARCHIVES sets the number of files (default kDefaultArchives) and KCAD_FUZZ_SEED the
// seed; a failure names the seed and the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <BRepPrimAPI_MakeCylinder.hxx>

#include "core/features/brep_text.h"
#include "core/project/zip_archive.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/scan/fit_fixtures.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kDefaultArchives = 40;
constexpr bool kMeasured = false;  // the sanitizer's shadow memory and slowness say nothing of ours
#else
constexpr std::uint64_t kDefaultArchives = 150;
constexpr bool kMeasured = true;
#endif
constexpr double kMostSeconds = 5.0;
constexpr std::uint64_t kMostBytes = std::uint64_t{512} << 20;

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text == nullptr || *text == '\0' ? fallback : std::strtoull(text, nullptr, 10);
}

/// The peak resident size since the last reset, bytes; the reset lets each file be measured alone.
std::uint64_t peakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
    }
    return 0;
}

void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double processorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Sends one tool call through the handler; the reply's result (a refusal included).
Json callTool(mcp::RequestHandler& handler, const std::string& tool, Json arguments)
{
    const Json message = {{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "tools/call"},
                          {"params", {{"name", tool}, {"arguments", arguments}}}};
    const Json reply = parseReplyLine(handler.handleLine(mcp::Line{message.dump()}));
    EXPECT_TRUE(reply.contains("result")) << tool << ": " << reply.dump().substr(0, 300);
    return reply.value("result", Json::object());
}

/// The entries of a project with every kind of entry, written by the program itself.
std::vector<std::pair<std::string, std::string>> richProject(const ScratchFolder& folder)
{
    TestMcpHost host;
    mcp::RequestHandler handler(host, "fuzz");
    const std::string picture = folder.write("picture.png", encodedPicture(64, 32, "PNG"));
    const scan::Mesh box = boxMesh({0.0, 0.0, 0.0}, {40.0, 30.0, 10.0}, 4);
    std::vector<Facet> facets;
    for (const scan::Triangle& t : box.triangles) {
        facets.push_back(Facet{box.vertices[t[0]], box.vertices[t[1]], box.vertices[t[2]]});
    }
    const std::string scanFile = folder.write("scan.stl", binaryStl(facets));
    const std::vector<std::pair<std::string, Json>> calls = {
        {"create_sketch", {{"plane", "XY"}}},
        {"add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 30}}},
        {"extrude", {{"sketch", "Sketch1"}, {"distance", 10}}},
        {"create_sketch", {{"on", "Body1/Extrude1.end"}}},
        {"add_point", {{"sketch", "Sketch2"}, {"x", 10}, {"y", 10}}},
        {"hole", {{"sketch", "Sketch2"}, {"size", "M6"}, {"depth", 6}}},
        {"pattern_rectangular", {{"features", "Hole1"}, {"direction", "X"}, {"count", 3}, {"spacing", 8}}},
        {"create_box", {{"width", 10}, {"depth", 10}, {"height", 10}, {"x", 100}}},
        {"combine", {{"target", "Body1"}, {"tools", "Box1"}, {"operation", "cut"}, {"keep", true}}},
        {"frozen_body",
         {{"brep", geometry::writeBrepText(
                       BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 80, 0), gp_Dir(0, 0, 1)), 4, 9).Shape())}}},
        {"insert_canvas", {{"path", picture}, {"plane", "XZ"}}},
        {"create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", -50}}},
        {"make_component", {{"bodies", "Box2"}}},
        {"link_to_file", {{"component", "Component1"}, {"path", (folder.path() / "part.ksd").string()}}},
        {"add_instance", {{"component", "Component1"}, {"x", 20}, {"angle", 30}}},
        {"pattern_bodies", {{"bodies", "Body2"}, {"pattern", "circular"}, {"axis", "Z"}, {"count", 3}}},
        {"import_scan", {{"path", scanFile}}},
        {"move_scan", {{"scan", "Scan1"}, {"rotate_z", 20}, {"x", 0.5}}},
        {"scan_regions", {{"scan", "Scan1"}}},
        {"extract_scan", {{"scan", "Scan1"}, {"kind", "plane"}, {"region", 0}}},
        {"add_deviation", {{"scan", "Scan1"}, {"body", "Body1"}}},
        {"save_project", {{"path", (folder.path() / "rich.ksd").string()}}},
    };
    for (const auto& [tool, arguments] : calls) {
        const Json result = callTool(handler, tool, arguments);
        EXPECT_FALSE(result.value("isError", true)) << tool << ": " << result.dump().substr(0, 300);
    }
    ZipReader::Opened opened = ZipReader::open(folder.path() / "rich.ksd");
    EXPECT_NE(opened.reader, nullptr);
    std::vector<std::pair<std::string, std::string>> entries;
    if (opened.reader == nullptr) return entries;
    for (const std::string& name : opened.reader->names())
        entries.emplace_back(name, opened.reader->read(name).value());
    return entries;
}

class ArchiveDamage {
public:
    ArchiveDamage(std::uint64_t seed, std::vector<std::pair<std::string, std::string>> entries)
        : random_(seed), entries_(std::move(entries))
    {
    }

    /// One damaged archive's bytes, and what was done to it.
    std::pair<std::string, std::string> next()
    {
        std::vector<std::pair<std::string, std::string>> entries = entries_;
        auto& [name, bytes] = entries[below(entries.size())];
        std::string what = name + ": ";
        switch (below(9)) {
            case 0:
                return bytesDamaged(zip(entries));
            case 1:
                what += "zeros";
                bytes.assign(below(4u << 20), '\0');
                break;
            case 2:
                what += "cut short";
                bytes.resize(below(bytes.size() + 1));
                break;
            case 3:
                return {declaredLarger(zip(entries), name), name + ": declared larger than it is"};
            case 4: {
                static const std::vector<std::string> units = {
                    " ", "0,", "[", "\"", "0", "1 0 0 0 1 0 0\n", std::string(1, '\0')};
                const std::string& unit = units[below(units.size())];
                const std::size_t size = below(8) == 0 ? (std::size_t{257} << 20) : below(64u << 20);
                what += "a bomb of " + std::to_string(size) + " bytes";
                bytes = (unit == "0," ? "[" : "") + repeated(unit, size);
                break;
            }
            case 5:
                what += "a huge count";
                hugeCount(bytes);
                break;
            default:
                if (!name.ends_with("document.json")) return bytesDamaged(zip(entries));
                what += "a document value changed";
                damageDocument(bytes);
                break;
        }
        return {zip(entries), what};
    }

private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

    /// `unit` repeated up to `size` bytes.
    static std::string repeated(const std::string& unit, std::size_t size)
    {
        std::string out = unit;
        out.reserve(size + unit.size());
        while (out.size() < size) out.append(out, 0, std::min(out.size(), size - out.size()));
        return out;
    }

    static std::string zip(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        ZipWriter writer;
        for (const auto& [name, bytes] : entries) writer.add(name, bytes, 1);
        return writer.finish().value_or(std::string());
    }

    std::pair<std::string, std::string> bytesDamaged(std::string archive)
    {
        if (archive.empty()) return {archive, "empty"};
        if (below(2) == 0) {
            archive.resize(below(archive.size()));
            return {archive, "the archive cut short"};
        }
        const std::size_t count = 1 + below(8);
        for (std::size_t i = 0; i < count; ++i)
            archive[below(archive.size())] = static_cast<char>(below(256));
        return {archive, "bytes of the archive changed"};
    }

    /// The entry's uncompressed size in its local and central headers set far past its content.
    std::string declaredLarger(std::string archive, const std::string& name)
    {
        const std::uint32_t size = below(2) == 0 ? 0xFFFFFFF0u : static_cast<std::uint32_t>(1u << 30);
        for (const auto& [signature, sizeAt, nameAt] :
             {std::tuple<std::string, std::size_t, std::size_t>{"PK\x03\x04", 22, 30},
              std::tuple<std::string, std::size_t, std::size_t>{"PK\x01\x02", 24, 46}}) {
            for (std::size_t at = archive.find(signature); at != std::string::npos;
                 at = archive.find(signature, at + 4)) {
                if (archive.compare(at + nameAt, name.size(), name) != 0) continue;
                for (int i = 0; i < 4; ++i)
                    archive[at + sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
            }
        }
        return archive;
    }

    void hugeCount(std::string& bytes)
    {
        static const std::vector<std::string> words = {
            "Locations ", "Curve2ds ",       "Curves ",  "Polygon3D ",  "PolygonOnTriangulations ",
            "Surfaces ",  "Triangulations ", "TShapes ", "\"count\": ", "\"count2\": "};
        const std::string& word = words[below(words.size())];
        const std::size_t at = bytes.find(word);
        if (at == std::string::npos) {
            bytes = "[" + repeated("0,", 10'000'000) + "0]";  // five million values
            return;
        }
        static const std::vector<std::string> counts = {"2000000000", "99999999999999999999", "-1", "1e308",
                                                        "4000000"};
        const std::size_t end = bytes.find_first_of(",\n", at + word.size());
        bytes.replace(at + word.size(), end - at - word.size(), counts[below(counts.size())]);
    }

    void damageDocument(std::string& bytes)
    {
        Json document = Json::parse(bytes, nullptr, false);
        if (document.is_discarded()) return;
        std::vector<Json*> values;
        const std::function<void(Json&)> collect = [&](Json& value) {
            values.push_back(&value);
            if (value.is_structured()) {
                for (Json& item : value) collect(item);
            }
        };
        static const std::vector<Json> replacements = {
            "Nothing",  "Body1",       "Sketch1/Line9", "",   nullptr, -1, 1e308,
            2000000000, Json::array(), Json::object(),  true, "0,0,0"};
        const std::size_t count = 1 + below(4);
        for (std::size_t i = 0; i < count; ++i) {
            // A replaced value frees what it held: pick each target from the document as it is now.
            values.clear();
            collect(document);
            Json* target = values[below(values.size())];
            if (target != &document) *target = replacements[below(replacements.size())];
        }
        bytes = document.dump();
    }

    std::mt19937_64 random_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

TEST(ProjectFileFuzz, DamagedProjectsOpenOrAreRefusedWithinTimeAndMemory)
{
    const std::uint64_t files = environmentNumber("KCAD_FUZZ_ARCHIVES", kDefaultArchives);
    const std::uint64_t seed = environmentNumber("KCAD_FUZZ_SEED", 20240615);
    const ScratchFolder folder;
    const std::vector<std::pair<std::string, std::string>> entries = richProject(folder);
    ASSERT_GE(entries.size(), 5u);
    for (const char* kind : {"shapes/", "linked/", "canvases/", "scans/"}) {
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [&](const auto& e) { return e.first.starts_with(kind); }))
            << "the project has no " << kind << " entry";
    }
    ArchiveDamage damage(seed, entries);
    const std::string file = (folder.path() / "damaged.ksd").string();
    std::uint64_t opened = 0;
    double slowest = 0.0;
    std::uint64_t largest = 0;
    for (std::uint64_t n = 0; n < files; ++n) {
        auto [bytes, what] = damage.next();
        SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + std::to_string(n) + ": " + what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        bytes.clear();
        bytes.shrink_to_fit();
        TestMcpHost host;
        mcp::RequestHandler handler(host, "fuzz");
        resetPeakResident();
        const double start = processorSeconds();
        const Json result = callTool(handler, "open_project", {{"path", file}});
        const double seconds = processorSeconds() - start;
        const std::uint64_t peak = peakResidentBytes();
        slowest = std::max(slowest, seconds);
        largest = std::max(largest, peak);
        if (kMeasured) {
            EXPECT_LE(seconds, kMostSeconds);
            EXPECT_LE(peak, kMostBytes);
        }
        if (!result.value("isError", true)) {
            ++opened;
            const Json saved =
                callTool(handler, "save_project", {{"path", (folder.path() / "again.ksd").string()}});
            ASSERT_FALSE(saved.value("isError", true)) << saved.dump().substr(0, 300);
            TestMcpHost fresh;
            mcp::RequestHandler reopen(fresh, "fuzz");
            const Json again =
                callTool(reopen, "open_project", {{"path", (folder.path() / "again.ksd").string()}});
            EXPECT_FALSE(again.value("isError", true)) << again.dump().substr(0, 300);
        }
    }
    EXPECT_GT(opened, 0u) << "some damage is harmless: a changed value the file still holds";
    std::printf(
        "opened %llu of %llu damaged projects (seed %llu); slowest %.2f s of processor time, largest peak "
        "%llu MB\n",
        static_cast<unsigned long long>(opened), static_cast<unsigned long long>(files),
        static_cast<unsigned long long>(seed), slowest, static_cast<unsigned long long>(largest >> 20));
}

}  // namespace
}  // namespace cad::test
