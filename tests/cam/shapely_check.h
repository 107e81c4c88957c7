// Toolpaths measured by an independent reader (Shapely, through Debian's Python): the cases go to
// tests/cam/scripts/pocket_check.py as JSON and its answers come back by case and name.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/cam/ring.h"
#include "tests/support/program_folder.h"

namespace cad::cam::test {

inline Json pointJson(double x, double y)
{
    return Json::array({x, y});
}

inline Json ringsJson(const RingList& rings)
{
    Json out = Json::array();
    for (const Ring& ring : rings) {
        Json points = Json::array();
        for (const Point2& p : ring) {
            points.push_back(pointJson(p.x, p.y));
        }
        out.push_back(points);
    }
    return out;
}

/// Runs the checker over `cases`; its answers by "case name" (the cover under "case cover").
inline std::map<std::string, std::pair<double, int>> measure(const Json& cases)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("kcad-pocket-check-" + std::to_string(::getpid()) + ".json");
    std::ofstream(file) << Json{{"cases", cases}}.dump();
    const std::string command = "/usr/bin/python3 " + cad::test::besideProgram(KCAD_CAM_TEST_SCRIPTS) +
                                "/pocket_check.py '" + file.string() + "' 2>&1";
    std::map<std::string, std::pair<double, int>> answers;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "python3 could not be started";
        return answers;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words{std::string(line)};
        std::string index;
        std::string name;
        double value = 0;
        int count = 0;
        if (!(words >> index >> name >> value)) {
            ADD_FAILURE() << "checker: " << line;
            continue;
        }
        words >> count;
        answers[index + " " + name] = {value, count};
    }
    ::pclose(pipe);
    if (std::getenv("KCAD_KEEP_CHECK") == nullptr) std::filesystem::remove(file);
    return answers;
}

}  // namespace cad::cam::test
