// LinuxCNC's rs274 (Debian linuxcnc-uspace) as an independent reader of the programs we post: it
// runs a program the way the controller's interpreter does and reports its canonical moves.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/toolpath.h"
#include "tests/cam/cam_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::cam::test {

inline const std::filesystem::path kInterpreter = "/usr/bin/rs274";

/// Whether the interpreter is installed (scripts/setup.sh installs it).
inline bool haveInterpreter()
{
    return std::filesystem::exists(kInterpreter);
}

/// One motion the interpreter reports: its end point and, for arcs, the centre and the turn count
/// (positive anticlockwise, negative clockwise), in program units.
struct Motion {
    bool arc = false;
    Point3 end;
    double cx = 0.0;
    double cy = 0.0;
    int rotation = 0;
    bool rapid = false;  ///< a traverse (G0)
};

/// The numbers in a text, in order ("-" and digits start one).
inline std::vector<double> numbersIn(std::string_view text)
{
    std::vector<double> numbers;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] != '-' && !(text[at] >= '0' && text[at] <= '9')) {
            ++at;
        }
        double value = 0.0;
        const auto parsed = std::from_chars(text.data() + at, text.data() + text.size(), value);
        if (parsed.ec != std::errc()) {
            ++at;
            continue;
        }
        numbers.push_back(value);
        at = static_cast<std::size_t>(parsed.ptr - text.data());
    }
    return numbers;
}

/// What one run of the interpreter gave: its exit status, its messages and its motions.
struct Interpretation {
    int status = -1;
    std::string log;
    std::vector<Motion> motions;
};

/// Runs the interpreter on `program` with a tool table of tools 1 to 20, each `toolDiameter` mm
/// across.
inline Interpretation runInterpreter(const cad::test::ScratchFolder& folder, const std::string& program,
                                     double toolDiameter = 6.0)
{
    // The interpreter reads its tool table in inches, whatever units the program uses.
    std::array<char, 32> inches{};
    const auto written = std::to_chars(inches.data(), inches.data() + inches.size(), toolDiameter / 25.4,
                                       std::chars_format::fixed, 6);
    const std::string diameter(inches.data(), written.ptr);
    std::string table;
    for (int tool = 1; tool <= 20; ++tool) {
        table += "T" + std::to_string(tool) + " P" + std::to_string(tool) + " D" + diameter + " Z0 ;\n";
    }
    folder.write("tool.tbl", table);
    const std::string in = folder.write("in.ngc", program);
    const std::filesystem::path out = folder.path() / "out.txt";
    std::filesystem::remove(out);
    // The interpreter shares its tool table through a file in the home folder: a home of its own.
    const std::string command = "cd '" + folder.path().string() + "' && HOME='" + folder.path().string() +
                                "' LC_ALL=C timeout 120 " + kInterpreter.string() + " -t tool.tbl -g '" + in +
                                "' '" + out.string() + "' < /dev/null > log.txt 2>&1";
    Interpretation run;
    run.status = std::system(command.c_str());
    run.log = cad::test::readBytes(folder.path() / "log.txt");
    std::ifstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        for (const char* call : {"STRAIGHT_TRAVERSE(", "STRAIGHT_FEED(", "ARC_FEED("}) {
            const std::size_t at = line.find(call);
            if (at == std::string::npos) {
                continue;
            }
            const std::vector<double> n = numbersIn(std::string_view(line).substr(at + std::strlen(call)));
            Motion motion;
            motion.arc = call[0] == 'A';
            motion.rapid = call[9] == 'T';
            if (motion.arc && n.size() >= 6) {
                motion.end = {n[0], n[1], n[5]};
                motion.cx = n[2];
                motion.cy = n[3];
                motion.rotation = static_cast<int>(n[4]);
            } else if (n.size() >= 3) {
                motion.end = {n[0], n[1], n[2]};
            }
            run.motions.push_back(motion);
        }
    }
    return run;
}

/// The motions of a program the interpreter must accept (the test fails when it doesn't finish
/// with status 0).
inline std::vector<Motion> interpret(const cad::test::ScratchFolder& folder, const std::string& program)
{
    Interpretation run = runInterpreter(folder, program);
    EXPECT_EQ(run.status, 0) << run.log << "\n" << program;
    return std::move(run.motions);
}

/// The interpreter's canonical calls of its last run in `folder`, each as "NAME(arguments)".
inline std::vector<std::string> canonicalCalls(const cad::test::ScratchFolder& folder)
{
    std::vector<std::string> calls;
    std::ifstream lines(folder.path() / "out.txt");
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find("N..... ");
        if (at != std::string::npos) {
            calls.push_back(line.substr(at + 7));
        }
    }
    return calls;
}

/// The box of what the motions sweep after the first one (whose start the interpreter doesn't
/// tell): straight moves by their ends, arcs walked in steps of a tenth of a degree.
struct SweptBox {
    Point3 low{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
               std::numeric_limits<double>::infinity()};
    Point3 high{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity()};

    void take(const Point3& p)
    {
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
};

inline SweptBox sweptBox(const std::vector<Motion>& motions)
{
    SweptBox box;
    for (std::size_t i = 1; i < motions.size(); ++i) {
        const Point3& from = motions[i - 1].end;
        const Motion& motion = motions[i];
        box.take(motion.end);
        if (!motion.arc || motion.rotation == 0) {
            continue;
        }
        const double radius = std::hypot(from.x - motion.cx, from.y - motion.cy);
        const double a0 = std::atan2(from.y - motion.cy, from.x - motion.cx);
        double a1 = std::atan2(motion.end.y - motion.cy, motion.end.x - motion.cx);
        constexpr double kTurn = 2.0 * std::numbers::pi;
        // The interpreter's turn count: one means up to a whole turn, each more adds one.
        if (motion.rotation > 0) {
            while (a1 <= a0) a1 += kTurn;
            a1 += (motion.rotation - 1) * kTurn;
        } else {
            while (a1 >= a0) a1 -= kTurn;
            a1 -= (-motion.rotation - 1) * kTurn;
        }
        const int steps = std::max(1, static_cast<int>(std::ceil(std::abs(a1 - a0) / (kTurn / 3600.0))));
        for (int k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            const double a = a0 + t * (a1 - a0);
            box.take({motion.cx + radius * std::cos(a), motion.cy + radius * std::sin(a),
                      from.z + t * (motion.end.z - from.z)});
        }
    }
    return box;
}

}  // namespace cad::cam::test
