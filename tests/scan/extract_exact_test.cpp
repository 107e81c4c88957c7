// extract_scan on fixed noisy scans, its message and every number of the fitted primitive pinned
// bit for bit: a faster extraction must take the same triangles and add them up in the same order.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"
#include "tests/scan/fit_fixtures.h"

namespace cad::test {
namespace {

constexpr int kSheetCuts = 260;
constexpr int kWallRows = 4;

/// A 100 x 100 mm sheet on z = 0.02 x + 0.01 y, 0.003 mm of noise on every corner, its far edge
/// turned up into a 20 mm wall: 137,280 triangles, enough for every step that splits its work
/// over threads.
std::shared_ptr<const scan::Mesh> sheetWithWall()
{
    std::mt19937 random(82);
    std::uniform_real_distribution<double> noise(-0.003, 0.003);
    return std::make_shared<const scan::Mesh>(
        gridMesh(kSheetCuts + kWallRows, kSheetCuts, [&](double u, double v) {
            const double i = u * (kSheetCuts + kWallRows);
            const double y = 100.0 * v;
            if (i <= kSheetCuts + 1e-9) {
                const double x = 100.0 * i / kSheetCuts;
                return scan::Vec3{x, y, 0.02 * x + 0.01 * y + noise(random)};
            }
            return scan::Vec3{100.0, y, 2.0 + 0.01 * y + 20.0 * (i - kSheetCuts) / kWallRows};
        }));
}

/// Half a tube of radius 15 mm about the z axis, 60 mm long, 0.001 mm of noise along the radius:
/// 28,800 triangles.
std::shared_ptr<const scan::Mesh> noisyHalfTube()
{
    std::mt19937 random(83);
    std::uniform_real_distribution<double> noise(-0.001, 0.001);
    const double pi = std::acos(-1.0);
    return std::make_shared<const scan::Mesh>(gridMesh(160, 90, [&](double u, double v) {
        const double r = 15.0 + noise(random);
        return scan::Vec3{r * std::cos(pi * u), r * std::sin(pi * u), 60.0 * v};
    }));
}

/// The message, then every key of the definition with its numbers in hexadecimal floating point.
std::string fingerprint(const std::string& message, const Json& definition)
{
    std::string out = message;
    const auto number = [&out](double value) {
        char buffer[64];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::hex);
        out += ' ';
        out.append(buffer, written.ptr);
    };
    for (const auto& [key, value] : definition.items()) {
        out += "\n" + key + ":";
        if (value.is_array()) {
            for (const Json& item : value) number(item.get<double>());
        } else if (value.is_number()) {
            number(value.get<double>());
        } else {
            out += " " + value.dump();
        }
    }
    return out;
}

struct ExactCase {
    const char* name;
    bool tube;
    std::vector<CommandRecord::Argument> arguments;
    const char* expected;
};

// The figures are those this extraction gave when it was written.
const ExactCase kExactCases[] = {
    {"sheet, automatic tolerance",
     false,
     {{"triangle", std::int64_t{68000}}},
     "Extracted Plane1: Plane, 0.001 mm RMS (135200 triangles).\n"
     "scan: \"Scan1\"\n"
     "kind: \"plane\"\n"
     "origin: 1.8ffffc6fc797p+5 1.8ffffe4d557ep+5 1.7fffa2f26273ap+0\n"
     "axis: -1.4799a7346b366p-6 -1.479ae6267b41cp-7 1.ffdf3e6114a1dp-1\n"
     "extent: -1.e9f4efb9c1e32p+5 1.e9f4efb9c1e32p+5\n"
     "frame: 1.cb2d4e41c224bp-1 1.c469dd37e1933p-2 1.6e434a2f6dde6p-6\n"
     "half: 1.0af2dfd78660cp+6 1.0b1bb95b1c78ep+6\n"
     "rms: 1.04d1b2a2e273bp-10\n"
     "triangles: 1.081p+17"},
    {"sheet, tolerance near the noise",
     false,
     {{"triangle", std::int64_t{68000}}, {"tolerance", 0.0028}},
     "Extracted Plane1: Plane, 0.001 mm RMS (97843 triangles).\n"
     "scan: \"Scan1\"\n"
     "kind: \"plane\"\n"
     "origin: 1.717545caba90ep+5 1.ae736ef41d047p+5 1.7629d3c4342ddp+0\n"
     "axis: -1.477dcf85f262ap-6 -1.47ce73af68ba6p-7 1.ffdf40c540b3cp-1\n"
     "extent: -1.dd02fefcb3c18p+5 1.dd02fefcb3c18p+5\n"
     "frame: 1.695d10fc0f353p-1 1.6a8cd684fcc32p-1 1.5b498422dea1cp-6\n"
     "half: 1.19d1875e2e015p+6 1.048f385376a7cp+6\n"
     "rms: 1.db60a67e66fc8p-11\n"
     "triangles: 1.7e33p+16"},
    {"sheet, two seeds",
     false,
     {{"triangles", std::string("1000;120001")}, {"tolerance", 0.0026}},
     "Extracted Plane1: Plane, 0.001 mm RMS (41812 triangles).\n"
     "scan: \"Scan1\"\n"
     "kind: \"plane\"\n"
     "origin: 1.368533cf3227p+5 1.07f369aa8c11p+6 1.6fa78b07bc313p+0\n"
     "axis: -1.479c447d1823ap-6 -1.47a6145a5744dp-7 1.ffdf3d837ea11p-1\n"
     "extent: -1.cf5882fad8c17p+5 1.cf5882fad8c17p+5\n"
     "frame: 1.a1080a11ace8ep-1 1.28d165deb9755p-1 1.69e814c4b89dbp-6\n"
     "half: 1.155724a1774c8p+6 1.7b3660a7ac8bp+5\n"
     "rms: 1.f5cb3fa52f12bp-11\n"
     "triangles: 1.46a8p+15"},
    {"tube as a cylinder",
     true,
     {{"triangle", std::int64_t{14000}}, {"kind", std::string("cylinder")}},
     "Extracted Cylinder1: Cylinder \xC3\x98 29.999 mm, 0.000 mm RMS (28800 triangles).\n"
     "scan: \"Scan1\"\n"
     "kind: \"cylinder\"\n"
     "origin: -1.32e5c983d08fp-18 -1.b84b634594c9cp-17 1.e00001cf3b61cp+4\n"
     "axis: -1.76b58e5bb78cdp-21 -1.5b4d160261p-21 -1.ffffffffff012p-1\n"
     "radius: 1.dffab4f1cb7b8p+3\n"
     "extent: -1.dc71d3d2f8184p+4 1.dc71d3d2f8182p+4\n"
     "rms: 1.5ee77d10d2303p-12\n"
     "triangles: 1.c2p+14"},
};

TEST(ExtractScanExact, GivesTheSameTrianglesAndTheSameBitsOfEveryFit)
{
    const std::shared_ptr<const scan::Mesh> sheet = sheetWithWall();
    const std::shared_ptr<const scan::Mesh> tube = noisyHalfTube();
    for (const ExactCase& c : kExactCases) {
        SCOPED_TRACE(c.name);
        Document document;
        const CommandRegistry registry = registerCoreCommands();
        CommandStack stack{document, registry};
        document.addObject(std::make_unique<ScanObject>("Scan1", c.tube ? tube : sheet, "scan.stl"));
        CommandRecord record("extract_scan");
        record.set("scan", std::string("Scan1"));
        for (const auto& [key, value] : c.arguments) record.set(key, value);
        const CommandResult result = stack.run(record);
        ASSERT_TRUE(result.ok) << result.message;
        const auto* fit = document.findAs<FitObject>("Extract1");
        ASSERT_NE(fit, nullptr);
        EXPECT_EQ(fingerprint(result.message, fit->params()), c.expected);
    }
}

}  // namespace
}  // namespace cad::test
