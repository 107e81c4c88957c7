// The fuzzer of the readers of outside files: seeds, mutations, and each input read through the
// client's tool with the document checked after it, or through the reader alone.
#include "tests/mcp/reader_fuzz.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <stdexcept>
#include <string_view>

#include <time.h>

#include "core/base/json_reader.h"
#include "core/base/json_text.h"
#include "core/base/text_utils.h"
#include "core/cam/gcode_reader.h"
#include "core/cam/machine.h"
#include "core/cam/post.h"
#include "core/mcp/line_framing.h"
#include "core/mcp/request_handler.h"
#include "core/project/footprint_library.h"
#include "core/project/zip_archive.h"
#include "tests/exchange/drawing_fixtures.h"
#include "tests/exchange/pdf_fixtures.h"
#include "tests/mcp/host/test_host.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_pictures.h"

namespace cad::test {

/// The folder of the tree's CAM samples (an absolute path, in a small generated file of its own).
extern const char* const kFuzzCamData;

namespace {

/// The processor time of the whole program (all its threads) so far, seconds.
double programProcessorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

namespace fs = std::filesystem;

/// No input grows past this: the time a run takes stays a matter of the count.
constexpr std::size_t kMostInputBytes = std::size_t{1} << 20;
constexpr std::size_t kMostFaults = 20;

std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The bytes of an input, printable: for a fault's description.
std::string shown(std::string_view bytes)
{
    std::string out;
    for (const char c : bytes.substr(0, 160)) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            out += c;
        } else {
            static const char* digits = "0123456789abcdef";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        }
    }
    return bytes.size() > 160 ? out + "... (" + std::to_string(bytes.size()) + " bytes)" : out;
}

/// Mutations that find faults in readers of text and binary files alike.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    std::string next(const std::vector<std::string>& seeds)
    {
        std::string out = seeds[below(seeds.size())];
        const std::size_t steps = 1 + below(4);
        for (std::size_t i = 0; i < steps; ++i) mutate(out, seeds);
        if (out.size() > kMostInputBytes) out.resize(kMostInputBytes);
        return out;
    }

private:
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

    void mutate(std::string& s, const std::vector<std::string>& seeds)
    {
        static const std::vector<std::string> numbers = {"1e400",
                                                         "-1E+400",
                                                         "nan",
                                                         "NaN",
                                                         "inf",
                                                         "-inf",
                                                         "1.#INF",
                                                         "-1e308",
                                                         "1e308",
                                                         "4.9e-324",
                                                         "0",
                                                         "-0",
                                                         "99999999999999999999",
                                                         "2147483648",
                                                         "-2147483649",
                                                         "4294967295",
                                                         "-1",
                                                         "1e20",
                                                         "-1e20",
                                                         "1e-20",
                                                         "."};
        static const std::vector<std::string> tokens = {std::string(1, '\0'),
                                                        "\xff\xfe",
                                                        "\"",
                                                        "{",
                                                        "}",
                                                        "[",
                                                        "]",
                                                        "(",
                                                        ")",
                                                        "<",
                                                        ">",
                                                        "/",
                                                        "\\",
                                                        "\n",
                                                        "\r\n",
                                                        "<<",
                                                        ">>",
                                                        "endobj",
                                                        "stream\n",
                                                        "0\nSECTION\n",
                                                        "0\nEOF\n",
                                                        "M",
                                                        "Z",
                                                        "facet normal 0 0 1\n",
                                                        "element vertex 4294967295\n",
                                                        "end_header\n",
                                                        "f 1 2 3\n",
                                                        "v 1 2 3\n",
                                                        "%%EOF",
                                                        "G2 X1 Y1 I1e300\n"};
        switch (below(11)) {
            case 0:  // a bit flipped
                if (!s.empty()) s[below(s.size())] ^= static_cast<char>(1u << below(8));
                break;
            case 1:  // a byte replaced by any byte
                if (!s.empty()) s[below(s.size())] = static_cast<char>(below(256));
                break;
            case 2:
            case 3: {  // a number replaced by an extreme one
                if (s.empty()) break;
                std::size_t at = s.find_first_of("0123456789", below(s.size()));
                if (at == std::string::npos) at = s.find_first_of("0123456789");
                if (at == std::string::npos) break;
                const std::size_t end = std::min(s.find_first_not_of("0123456789.eE+-", at), s.size());
                s.replace(at, end - at, numbers[below(numbers.size())]);
                break;
            }
            case 4: {  // a range removed
                if (s.empty()) break;
                const std::size_t at = below(s.size());
                s.erase(at, 1 + below(std::min<std::size_t>(s.size() - at, below(2) == 0 ? 16 : 4096)));
                break;
            }
            case 5: {  // a range copied elsewhere
                if (s.empty()) break;
                const std::size_t from = below(s.size());
                const std::string piece = s.substr(from, 1 + below(512));
                s.insert(below(s.size() + 1), piece);
                break;
            }
            case 6: {  // a line repeated many times
                if (s.empty()) break;
                const std::size_t start = s.rfind('\n', below(s.size()));
                const std::size_t from = start == std::string::npos ? 0 : start + 1;
                const std::size_t end = std::min(s.find('\n', from), s.size());
                const std::string line = s.substr(from, end - from + 1);
                const std::size_t times = 1 + below(below(2) == 0 ? 100 : 20'000);
                std::string repeated;
                repeated.reserve(std::min(line.size() * times, kMostInputBytes));
                for (std::size_t i = 0; i < times && repeated.size() < kMostInputBytes; ++i) repeated += line;
                s.insert(from, repeated);
                break;
            }
            case 7:  // cut short
                s.resize(below(s.size() + 1));
                break;
            case 8: {  // the tail of another seed from another place
                const std::string& other = seeds[below(seeds.size())];
                s.resize(below(s.size() + 1));
                s += other.substr(below(other.size() + 1));
                break;
            }
            case 9:  // a token that means something to some reader
                s.insert(below(s.size() + 1), tokens[below(tokens.size())]);
                break;
            default: {  // a four-byte count or size made extreme (binary files)
                if (s.size() < 4) break;
                static const std::uint32_t counts[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x01000000u,
                                                       0u};
                const std::uint32_t value = counts[below(std::size(counts))];
                const std::size_t at = below(s.size() - 3);
                for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
                break;
            }
        }
    }

    std::mt19937_64 random_;
};

/// What one tool call answered: its text and whether it is a refusal; a fault when the reply
/// was no tool result at all.
struct Answer {
    std::string text;
    bool refused = true;
    std::optional<std::string> fault;
};

/// A test host's document, history and handler, with the document every input starts from.
class Session {
public:
    Session()
        : host_(std::make_unique<TestMcpHost>()),
          handler_(std::make_unique<mcp::RequestHandler>(*host_, "fuzz"))
    {
    }

    Answer call(const std::string& tool, const Json& arguments)
    {
        const Json message = {{"jsonrpc", "2.0"},
                              {"id", 1},
                              {"method", "tools/call"},
                              {"params", {{"name", tool}, {"arguments", arguments}}}};
        const std::string line = handler_->handleLine(mcp::Line{message.dump()});
        const JsonReadResult reply = readJson(line);
        Answer answer;
        if (!reply.ok() || !reply.value.is_object()) {
            answer.fault = tool + " answered no JSON: " + shown(line);
            return answer;
        }
        const auto result = reply.value.find("result");
        if (result == reply.value.end()) {
            answer.fault = tool + " answered with an error instead of a result: " + shown(reply.value.dump());
            return answer;
        }
        const Json& content = result->value("content", Json::array());
        if (!content.empty() && content[0].is_object()) answer.text = content[0].value("text", std::string());
        answer.refused = result->value("isError", true);
        return answer;
    }

    /// The document every input starts from: a sketch with a line, and a box.
    void buildStart()
    {
        for (const auto& [tool, arguments] : std::vector<std::pair<std::string, Json>>{
                 {"create_sketch", {{"plane", "XY"}}},
                 {"add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 20}, {"y2", 10}}},
                 {"create_box", {{"width", 10}, {"depth", 10}, {"height", 10}}}}) {
            const Answer answer = call(tool, arguments);
            if (answer.refused)
                throw std::runtime_error("the starting document failed at " + tool + ": " + answer.text);
        }
        start_ = takeSnapshot(host_->document());
    }

    /// Empties the document and the history (after an open_project that replaced them).
    void restart()
    {
        handler_.reset();
        host_ = std::make_unique<TestMcpHost>();
        handler_ = std::make_unique<mcp::RequestHandler>(*host_, "fuzz");
        start_ = takeSnapshot(host_->document());
    }

    /// Empty when the document is the very one the inputs start from; what differs otherwise.
    std::string untouchedSinceStart() const
    {
        const ::testing::AssertionResult same = untouched(start_, takeSnapshot(host_->document()));
        return same ? std::string() : std::string(same.message());
    }
    std::string sameAsStart() const
    {
        const ::testing::AssertionResult same = sameState(start_, takeSnapshot(host_->document()));
        return same ? std::string() : std::string(same.message());
    }

private:
    std::unique_ptr<TestMcpHost> host_;
    std::unique_ptr<mcp::RequestHandler> handler_;
    DocumentSnapshot start_;
};

/// How the inputs of one format are read.
enum class Route {
    DocumentTool,  ///< a tool that adds to the document: refusals leave it untouched, the rest are undone
    LibraryTool,   ///< a tool that writes only to the data folder: the document stays untouched
    OpenProject,   ///< open_project into an empty document
    Reader,        ///< the reader itself
};

/// One format: its seeds, its file name and how it is read.
struct Format {
    std::vector<std::string> seeds;
    std::string fileName;
    Route route = Route::Reader;
    std::string tool;
    Json arguments = Json::object();  ///< besides the path
    /// For Route::Reader: the reader's refusal, or nothing when it read the input.
    std::function<std::optional<std::string>(const std::string& bytes, const fs::path& file)> read;
};

/// A format read through `tool`.
Format toolFormat(std::vector<std::string> seeds, std::string fileName, Route route, std::string tool,
                  Json arguments = Json::object())
{
    Format format;
    format.seeds = std::move(seeds);
    format.fileName = std::move(fileName);
    format.route = route;
    format.tool = std::move(tool);
    format.arguments = std::move(arguments);
    return format;
}

std::string asciiStl()
{
    return "solid t\n"
           "facet normal 0 0 -1\n outer loop\n  vertex 0 0 0\n  vertex 0 10 0\n  vertex 10 0 0\n "
           "endloop\nendfacet\n"
           "facet normal 0 -1 0\n outer loop\n  vertex 0 0 0\n  vertex 10 0 0\n  vertex 0 0 10\n "
           "endloop\nendfacet\n"
           "facet normal -1 0 0\n outer loop\n  vertex 0 0 0\n  vertex 0 0 10\n  vertex 0 10 0\n "
           "endloop\nendfacet\n"
           "facet normal 1 1 1\n outer loop\n  vertex 10 0 0\n  vertex 0 10 0\n  vertex 0 0 10\n "
           "endloop\nendfacet\n"
           "endsolid t\n";
}

std::vector<Facet> tetrahedron()
{
    return {Facet{{{0, 0, 0}, {0, 10, 0}, {10, 0, 0}}}, Facet{{{0, 0, 0}, {10, 0, 0}, {0, 0, 10}}},
            Facet{{{0, 0, 0}, {0, 0, 10}, {0, 10, 0}}}, Facet{{{10, 0, 0}, {0, 10, 0}, {0, 0, 10}}}};
}

std::string cubeObj()
{
    return "# a cube\nmtllib none.mtl\no cube\n"
           "v 0 0 0\nv 10 0 0\nv 10 10 0\nv 0 10 0\nv 0 0 10\nv 10 0 10\nv 10 10 10\nv 0 10 10\n"
           "vt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 -1\nvn 0 0 1\n"
           "f 1/1/1 3/3/1 2/2/1\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1//1 2//1 6//1\nf 1 6 5\n"
           "f 2 3 7 6\nf 3 4 8\nf 3 8 7\nf -8 -4 -1 -5\n";
}

std::vector<std::string> plySeeds()
{
    const std::string header =
        "ply\nformat ascii 1.0\ncomment fuzz\nelement vertex 4\nproperty float x\n"
        "property float y\nproperty float z\nelement face 4\n"
        "property list uchar int vertex_indices\nend_header\n";
    std::string ascii = header + "0 0 0\n10 0 0\n0 10 0\n0 0 10\n3 0 2 1\n3 0 1 3\n3 0 3 2\n3 1 2 3\n";
    std::string binary =
        "ply\nformat binary_little_endian 1.0\nelement vertex 4\nproperty float x\nproperty float y\n"
        "property float z\nelement face 4\nproperty list uchar int vertex_indices\nend_header\n";
    const float corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
    for (const auto& corner : corners) {
        for (const float c : corner) binary += rawBytes(c);
    }
    const std::int32_t faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (const auto& face : faces) {
        binary += '\3';
        for (const std::int32_t i : face) binary += rawBytes(i);
    }
    return {ascii, binary};
}

std::string dxfSeed()
{
    return dxfWithEntities(
        "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
        "0\nCIRCLE\n8\n0\n10\n5\n20\n5\n30\n0\n40\n2\n"
        "0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n3\n50\n0\n51\n90\n"
        "0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n10\n4\n20\n0\n42\n0.5\n10\n4\n20\n4\n"
        "0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n8\n73\n4\n40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n1\n40\n1\n40\n1"
        "\n"
        "10\n0\n20\n0\n30\n0\n10\n1\n20\n2\n30\n0\n10\n3\n20\n2\n30\n0\n10\n4\n20\n0\n30\n0\n"
        "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n40\n0.5\n41\n0\n42\n6.283185307\n");
}

std::string svgSeed()
{
    return R"svg(<?xml version="1.0"?>
<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">
<g transform="translate(5,5) rotate(10) scale(1.5)">
<path d="M 0 0 L 10 0 C 15 0 20 5 20 10 Q 25 15 30 10 T 40 10 S 50 0 60 10 A 5 5 0 0 1 70 10 Z m 5 5 h 10 v 10 z"/>
<circle cx="50" cy="25" r="10"/>
<rect x="1" y="1" width="20" height="10" rx="2"/>
<ellipse cx="70" cy="30" rx="8" ry="4" transform="matrix(1 0 0.2 1 0 0)"/>
<line x1="0" y1="40" x2="90" y2="45"/>
<polyline points="0,0 10,10 20,0"/>
<polygon points="30,30 40,40 50,30"/>
</g>
</svg>
)svg";
}

std::string pdfSeed()
{
    return pagePdf(
        "q 1 0 0 1 10 10 cm 0 0 m 72 0 l 72 36 l 10 10 20 20 30 30 c 40 40 50 50 v 60 60 70 70 y h S "
        "10 10 50 20 re f Q");
}

/// The seeds and the way of reading of each format; `session` holds the starting document and
/// `folder` the scratch files.
Format formatOf(const std::string& name, Session& session, const ScratchFolder& folder)
{
    Format format;
    const auto exported = [&](const std::string& file) {
        const fs::path path = folder.path() / file;
        const Answer answer = session.call("export_model", {{"path", path.string()}});
        if (answer.refused) throw std::runtime_error("export_model failed: " + answer.text);
        std::string bytes = fileBytes(path);
        // A STEP file carries the time it was written: one fixed time keeps a seed's inputs the
        // same from run to run.
        static const std::regex kStamp("'\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}'");
        return std::regex_replace(bytes, kStamp, "'2026-01-01T00:00:00'",
                                  std::regex_constants::format_first_only);
    };
    if (name == "STEP") {
        format = toolFormat({exported("seed.step")}, "input.step", Route::DocumentTool, "import_model");
    } else if (name == "STL") {
        format = toolFormat({exported("seed.stl"), asciiStl(), binaryStl(tetrahedron())}, "input.stl",
                            Route::DocumentTool, "import_model");
    } else if (name == "scan STL") {
        format = toolFormat({asciiStl(), binaryStl(tetrahedron())}, "input.stl", Route::DocumentTool,
                            "import_scan");
    } else if (name == "OBJ") {
        format = toolFormat({cubeObj()}, "input.obj", Route::DocumentTool, "import_scan");
    } else if (name == "PLY") {
        format = toolFormat(plySeeds(), "input.ply", Route::DocumentTool, "import_scan");
    } else if (name == "DXF" || name == "SVG" || name == "PDF" || name == "AI") {
        const std::map<std::string, std::pair<std::vector<std::string>, std::string>> drawings = {
            {"DXF", {{dxfSeed()}, "input.dxf"}},
            {"SVG", {{svgSeed()}, "input.svg"}},
            {"PDF", {{pdfSeed()}, "input.pdf"}},
            {"AI",
             {{pdfSeed(), postScriptFile("0 0 m 72 0 l 72 72 l f 10 10 m 20 20 30 30 40 10 c S")},
              "input.ai"}},
        };
        const auto& [seeds, file] = drawings.at(name);
        format = toolFormat(seeds, file, Route::DocumentTool, "import_drawing", {{"sketch", "Sketch1"}});
    } else if (name == "tool library") {
        const std::string fusion = fileBytes(std::string(kFuzzCamData) + "/fusion_export.json");
        if (fusion.empty()) throw std::runtime_error("the Fusion export sample is missing");
        const fs::path exportFile = folder.path() / "export.json";
        std::ofstream(exportFile, std::ios::binary) << fusion;
        const Answer imported = session.call("import_tool_library", {{"path", exportFile.string()}});
        if (imported.refused) throw std::runtime_error("import_tool_library failed: " + imported.text);
        std::vector<std::string> seeds = {fusion};
        for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "data")) {
            if (entry.is_regular_file() && entry.path().extension() == ".json")
                seeds.push_back(fileBytes(entry.path()));
        }
        format =
            toolFormat(seeds, "input.json", Route::LibraryTool, "import_tool_library", {{"replace", true}});
    } else if (name == "machine") {
        std::vector<std::string> seeds;
        for (const cam::Machine& machine : cam::builtInMachines())
            seeds.push_back(cam::machineToJson(machine).dump(1));
        format = toolFormat(seeds, "", Route::LibraryTool, "save_machine");
    } else if (name == "post") {
        std::vector<std::string> seeds;
        for (const cam::Post& post : cam::builtInPosts()) seeds.push_back(cam::postToJson(post).dump(1));
        format.seeds = seeds;
        format.read = [](const std::string& bytes, const fs::path&) -> std::optional<std::string> {
            const Result<Json> value = parseJsonText(bytes);
            if (!value.ok()) return value.error();
            const Result<cam::Post> post = cam::postFromJson(value.value());
            if (!post.ok()) return post.error();
            return std::nullopt;
        };
    } else if (name == "footprint") {
        const Answer saved = session.call("save_footprint", {{"sketch", "Sketch1"}, {"name", "Fuzz"}});
        if (saved.refused) throw std::runtime_error("save_footprint failed: " + saved.text);
        for (const auto& entry : fs::recursive_directory_iterator(folder.path() / "data")) {
            if (entry.is_regular_file()) {
                format.seeds.push_back(fileBytes(entry.path()));
                format.fileName = "input" + entry.path().extension().string();
            }
        }
        if (format.seeds.empty()) throw std::runtime_error("save_footprint wrote no file");
        format.read = [](const std::string&, const fs::path& file) -> std::optional<std::string> {
            const Result<sketch::Footprint> read = readFootprintFile(file);
            if (!read.ok()) return read.error();
            return std::nullopt;
        };
    } else if (name == "project") {
        const fs::path path = folder.path() / "seed.ksd";
        const Answer saved = session.call("save_project", {{"path", path.string()}});
        if (saved.refused) throw std::runtime_error("save_project failed: " + saved.text);
        format = toolFormat({fileBytes(path)}, "input.ksd", Route::OpenProject, "open_project");
    } else if (name == "G-code") {
        format.seeds = {
            "%\n(fuzz)\nG21 G90 G17\nT1 M6\nS12000 M3\nG0 X0 Y0 Z5\nG1 Z-1 F300\nG1 X10 Y0\n"
            "G2 X20 Y10 I10 J0\nG3 X10 Y20 R10\nG81 X5 Y5 Z-3 R2 F100\nX8 Y8\nG80\nG91 G1 X1\nM5\nM30\n%\n",
            "G20\nT2 M6 S800 M4 M8\nG0 X1.5 Y-.25\nG1 Z-.1 F10.\nG2 X2 Y0 I.25 J.25 Z-.2\nG83 Z-1 R.1 Q.2\n"};
        format.read = [](const std::string& bytes, const fs::path&) -> std::optional<std::string> {
            (void)cam::readGcode(bytes);
            return std::nullopt;
        };
    } else {
        throw std::runtime_error("no such format: " + name);
    }
    return format;
}

/// For a project: the archive's document changed as text and packed again, or the archive's own
/// bytes changed (which its checksums mostly catch).
class ProjectInputs {
public:
    explicit ProjectInputs(const std::string& archive, const fs::path& scratch)
    {
        const fs::path file = scratch / "unpacked.ksd";
        std::ofstream(file, std::ios::binary) << archive;
        ZipReader::Opened opened = ZipReader::open(file);
        if (opened.reader == nullptr)
            throw std::runtime_error("the saved project does not open as an archive");
        for (const std::string& name : opened.reader->names())
            entries_.emplace_back(name, opened.reader->read(name).value());
    }

    std::string next(Mutator& mutator, const std::vector<std::string>& archives, std::uint64_t n)
    {
        if (n % 2 == 0) return mutator.next(archives);
        ZipWriter writer;
        std::vector<std::string> kept;
        kept.reserve(entries_.size());
        for (const auto& [name, bytes] : entries_) {
            kept.push_back(name == "document.json" || n % 6 == 1 ? mutator.next({bytes}) : bytes);
            writer.add(name, kept.back(), 1);
        }
        return writer.finish().value_or(std::string());
    }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

/// Why a reply's text shows what a client must never see, or empty.
std::string textFault(const std::string& text)
{
    if (text.find("json.exception") != std::string::npos) return "the JSON library's own text";
    if (text.starts_with("Internal error")) return "a bare internal error";
    return {};
}

}  // namespace

std::vector<std::string> fuzzedFormats()
{
    return {"STEP", "STL",          "scan STL", "OBJ",  "PLY",       "DXF",     "SVG",   "PDF",
            "AI",   "tool library", "machine",  "post", "footprint", "project", "G-code"};
}

FuzzTally fuzzFormat(const std::string& formatName, std::uint64_t count, std::uint64_t seed,
                     const FuzzLimits& limits)
{
    const ScratchFolder folder;
    const fs::path data = folder.path() / "data";
    fs::create_directories(data);
    const ScopedEnvironment dataFolder("KESTRAVACAD_DATA_DIR", data.c_str());

    Session session;
    session.buildStart();
    const Format format = formatOf(formatName, session, folder);
    if (format.route == Route::OpenProject) session.restart();
    std::optional<ProjectInputs> project;
    if (format.route == Route::OpenProject) project.emplace(format.seeds.front(), folder.path());

    FuzzTally tally;
    Mutator mutator(seed);
    const fs::path input = folder.path() / (format.fileName.empty() ? "input" : format.fileName);
    for (std::uint64_t n = 0; n < count; ++n) {
        std::string bytes = project ? project->next(mutator, format.seeds, n) : mutator.next(format.seeds);
        std::vector<std::string> faults;
        if (!format.fileName.empty()) std::ofstream(input, std::ios::binary | std::ios::trunc) << bytes;
        if (const char* keep = std::getenv("KCAD_FUZZ_KEEP"); keep != nullptr && *keep != '\0') {
            // Every input in order, to replay a fault that depends on what was read before it.
            std::ofstream(fs::path(keep) / (std::to_string(n) + "-" + input.filename().string()),
                          std::ios::binary)
                << bytes;
        }

        resetPeakResident();
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = programProcessorSeconds();
        std::optional<std::string> refusal;
        Answer answer;
        switch (format.route) {
            case Route::Reader:
                refusal = format.read(bytes, input);
                break;
            case Route::DocumentTool:
            case Route::LibraryTool:
            case Route::OpenProject: {
                Json arguments = format.arguments;
                if (format.tool == "save_machine") {
                    arguments["machine"] = text::toValidUtf8(bytes);
                } else {
                    arguments["path"] = input.string();
                }
                answer = session.call(format.tool, arguments);
                if (answer.fault) faults.push_back(*answer.fault);
                if (answer.refused) refusal = answer.text;
                break;
            }
        }
        // What the input cost: its wall-clock time, or the program's processor time where that is
        // less (on a machine busy with other work the wall clock counts their time too; work spread
        // over threads takes more processor time than wall-clock time).
        const double seconds =
            std::min(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                     programProcessorSeconds() - processorStart);
        const auto peak = static_cast<std::uint64_t>(peakResidentMegabytes() * 1024.0 * 1024.0);
        tally.slowestSeconds = std::max(tally.slowestSeconds, seconds);
        tally.largestPeakBytes = std::max(tally.largestPeakBytes, peak);
        if (limits.measured && seconds > limits.mostSeconds) {
            faults.push_back("took " + std::to_string(seconds) + " s");
        }
        if (limits.measured && peak > limits.mostBytes) {
            faults.push_back("peaked at " + std::to_string(peak >> 20) + " MB");
        }
        const std::string said = refusal ? *refusal : answer.text;
        if (const std::string fault = textFault(said); !fault.empty())
            faults.push_back(fault + ": " + shown(said));

        ++(refusal ? tally.refused : tally.accepted);
        if (format.route != Route::Reader) {
            if (refusal || format.route == Route::LibraryTool) {
                if (const std::string changed = session.untouchedSinceStart(); !changed.empty()) {
                    faults.push_back("the document changed: " + changed.substr(0, 400));
                }
            } else if (format.route == Route::OpenProject) {
                session.restart();
            } else {
                const Answer undone = session.call("undo", Json::object());
                if (undone.refused) faults.push_back("undo failed: " + undone.text);
                if (const std::string changed = session.sameAsStart(); !changed.empty()) {
                    faults.push_back("undo did not give back the document: " + changed.substr(0, 400));
                }
            }
        }
        ++tally.inputs;
        for (const std::string& fault : faults) {
            if (tally.faults.size() < kMostFaults) {
                tally.faults.push_back("input " + std::to_string(n) + " (seed " + std::to_string(seed) +
                                       "): " + fault + "; input: " + shown(bytes));
            }
        }
    }
    return tally;
}

}  // namespace cad::test
