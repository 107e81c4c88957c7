// The parts and programs the gouge checker reads: documents built and posted through the MCP tools
// as a client builds them (plates with pockets, islands, floors and holes, and their setups), each
// written out as its posted program, the part's STL file, the stock box and the tools it used.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/mcp/request_handler.h"
#include "tests/mcp/host/test_host.h"

namespace cad::test::gouge {

/// A tool of the checks' library and its shape as the checker is told it.
struct CheckTool {
    int number = 0;
    const char* type = "flat end mill";
    double diameter = 0.0;  ///< mm
    double tipAngle = 0.0;  ///< degrees; 0 for a flat end
    const char* shape = "flat";
};

/// The library: flat end mills of 3 to 12 mm (numbers 3 to 12 by their diameter), drills of 3 to 8
/// mm (numbers 23 to 28, 118 degrees), a 10 mm 90-degree chamfer mill (number 40).
const std::vector<CheckTool>& checkTools();

/// One program for the checker: where its files are, its stock and tools, and what made it.
struct CheckCase {
    std::string name;
    std::filesystem::path program;  ///< the posted G-code
    std::filesystem::path part;     ///< the bodies' STL file
    std::array<double, 6> stock{};  ///< the stock box in work coordinates (= model coordinates), mm
    std::vector<int> tools;         ///< the tools' numbers
    Json layout;                    ///< what the case was made of, seed included
    std::string problem;            ///< why no program came out; empty when one did
};

/// A document of its own behind the MCP request handler, with the calls a client makes.
class Workbench {
public:
    Workbench();
    /// The reply's text; records the first failed call in `problem`.
    std::string call(std::string_view tool, Json arguments);
    /// The first call that failed, with its reply; empty while none has.
    const std::string& problem() const { return problem_; }

private:
    TestMcpHost host_;
    mcp::RequestHandler handler_{host_, "1.0"};
    std::string problem_;
};

/// Where a case's files go and the tool library it machines with.
struct Shop {
    std::filesystem::path folder;
    std::string library;  ///< the library file's path
};

/// Writes the checks' tool library into `folder`.
Shop openShop(const std::filesystem::path& folder);

/// A plate `size` (x, y, z from the origin up) with rectangular pockets and islands and holes
/// drilled from floors, modelled with sketches on explicit planes so that every coordinate is the
/// model's own.
struct Plate {
    std::array<double, 3> size{};
    struct Pocket {
        std::array<double, 4> box{};  ///< x0, y0, x1, y1
        double depth = 0.0;
        std::vector<std::array<double, 3>> circles;  ///< islands: x, y, radius
        std::vector<std::array<double, 4>> boxes;    ///< islands: x0, y0, x1, y1
    };
    std::vector<Pocket> pockets;
    struct Holes {
        double floor = 0.0;  ///< the height they start at
        double depth = 0.0;
        double diameter = 0.0;
        std::vector<std::array<double, 2>> centres;
    };
    std::vector<Holes> holes;
    double chamfer = 0.0;  ///< the top outer edges' chamfer, mm; 0 for none
    Json json() const;
};

/// Models `plate` in the workbench: Body1 from Extrude1, pocket i cut by Extrude(2 + i) (its floor
/// "Body1/Extrude<2 + i>.end"), then the holes of each group by the next extrusions.
void modelPlate(Workbench& bench, const Plate& plate);

/// The floor of pocket `index` and the walls of hole group `index` as references.
std::string pocketFloor(std::size_t index);
std::string holeWalls(const Plate& plate, std::size_t group);

/// Adds Setup1 over Body1 on `machine`, its work zero at the model's lowest front left corner and
/// the given stock beyond the model; answers the stock box in work coordinates.
std::array<double, 6> addSetup(Workbench& bench, const Plate& plate, const char* machine, double side,
                               double top, double bottom);

/// Posts Setup1 and exports Body1, finishing `out` (its program, part and problem).
void postAndExport(Workbench& bench, const Shop& shop, CheckCase& out);

/// The checker (tests/cam/scripts/gouge_check.py) running beside the test: each case handed to it
/// is checked while the next ones are made.
class Checker {
public:
    /// Starts the checker; its answers go to a file in `folder`.
    explicit Checker(const std::filesystem::path& folder);
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    /// Hands the case over when it has a program.
    void add(const CheckCase& one);
    /// Waits for the checker to finish; its answers by case name: "ok ..." or the failure with its
    /// following lines.
    std::map<std::string, std::string> finish();

private:
    FILE* pipe_ = nullptr;
    std::filesystem::path answers_;
};

}  // namespace cad::test::gouge
