// CAM outputs written as JSON for the tests.
#include "tests/support/cam_description.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

namespace cad::test {
namespace {

double round6(double value)
{
    return std::round(value * 1e6) / 1e6;
}

Json point(const cam::Point3& p)
{
    return Json::array({round6(p.x), round6(p.y), round6(p.z)});
}

}  // namespace

Json describeSetupOutput(const cam::SetupOutput& output)
{
    return {{"machine", output.machine.id},
            {"post", output.post},
            {"stockMin", point(output.stockMin)},
            {"stockMax", point(output.stockMax)},
            {"modelMin", point(output.modelMin)},
            {"modelMax", point(output.modelMax)},
            {"workZero", point(output.workZero)},
            {"cylinder", output.cylinder},
            {"cylinderRadius", round6(output.cylinderRadius)}};
}

Json toolpathSteps(const cam::Toolpath& toolpath)
{
    Json steps = Json::array();
    for (const cam::ToolpathStep& step : toolpath) {
        if (const auto* move = std::get_if<cam::Move>(&step)) {
            steps.push_back({static_cast<int>(move->kind), round6(move->x), round6(move->y), round6(move->z),
                             round6(move->cx), round6(move->cy), round6(move->feed)});
        } else {
            const auto& cycle = std::get<cam::DrillCycle>(step);
            Json holes = Json::array();
            for (const cam::Point3& hole : cycle.holes) {
                holes.push_back(point(hole));
            }
            steps.push_back({{"cycle", static_cast<int>(cycle.kind)},
                             {"holes", holes},
                             {"bottom", round6(cycle.bottom)},
                             {"retract", round6(cycle.retract)}});
        }
    }
    return steps;
}

Json toolpathBounds(const cam::Toolpath& toolpath)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    cam::Point3 lo{inf, inf, inf};
    cam::Point3 hi{-inf, -inf, -inf};
    const auto add = [&](double x, double y, double z) {
        lo = {std::min(lo.x, x), std::min(lo.y, y), std::min(lo.z, z)};
        hi = {std::max(hi.x, x), std::max(hi.y, y), std::max(hi.z, z)};
    };
    for (const cam::ToolpathStep& step : toolpath) {
        if (const auto* move = std::get_if<cam::Move>(&step)) {
            if (move->kind != cam::MoveKind::Rapid) {
                add(move->x, move->y, move->z);
            }
        } else {
            const auto& cycle = std::get<cam::DrillCycle>(step);
            for (const cam::Point3& hole : cycle.holes) {
                add(hole.x, hole.y, hole.z);
                add(hole.x, hole.y, cycle.bottom);
            }
        }
    }
    Json out = {{"steps", toolpath.size()}};
    if (lo.x <= hi.x) {
        out["cutMin"] = point(lo);
        out["cutMax"] = point(hi);
        out["lowestZ"] = round6(lo.z);
    }
    return out;
}

}  // namespace cad::test
