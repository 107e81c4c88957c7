// The built-in machines and the small queries on a machine.
#include "core/cam/machine.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace cad::cam {
namespace {

/// A linear axis as the built-ins have them: rapid equal to the highest feed.
MachineAxis linearAxis(char letter, double min, double max, double maxFeed)
{
    MachineAxis axis;
    axis.letter = letter;
    axis.min = min;
    axis.max = max;
    axis.maxFeed = maxFeed;
    axis.rapid = maxFeed;
    return axis;
}

Machine tormach770()
{
    Machine machine;
    machine.id = "tormach-pcnc770";
    machine.name = "Tormach PCNC 770";
    machine.vendor = "Tormach";
    machine.axes = {linearAxis('X', 0, 355.6, 3429), linearAxis('Y', 0, 190.5, 3429),
                    linearAxis('Z', -336.55, 0, 2794)};
    machine.spindleRanges = {{"low belt", 175, 3250}, {"high belt", 525, 10000}};
    machine.manualRangeChange = true;
    machine.spindlePower = 0.75;
    machine.coolants = {Coolant::Flood, Coolant::Mist};
    machine.post = "pathpilot-mill";
    machine.programUnit = "in";
    machine.notes =
        "Series 3. TTS holders; tool lengths in PathPilot's tool table (G43 H#). Belt range changed by hand.";
    return machine;
}

Machine tormach770FourthAxis()
{
    Machine machine = tormach770();
    machine.id = "tormach-pcnc770-4th";
    machine.name = "Tormach PCNC 770 + 4th axis";
    MachineAxis fourth = linearAxis('A', 0, 0, 21600);
    fourth.rotary = true;
    fourth.continuous = true;
    fourth.about = 'X';
    fourth.onTable = true;
    machine.axes.push_back(fourth);
    machine.notes += " Custom 4th axis (A, about X): set its limits and speed here.";
    return machine;
}

Machine tormach8L()
{
    Machine machine;
    machine.id = "tormach-8l";
    machine.name = "Tormach 8L";
    machine.vendor = "Tormach";
    machine.kind = MachineKind::Lathe;
    machine.axes = {linearAxis('X', 0, 114.3, 2540), linearAxis('Z', -254, 0, 2540)};
    machine.spindleRanges = {{"low", 180, 2500}, {"high", 350, 5000}};
    machine.spindlePower = 1.1;
    machine.coolants = {Coolant::Flood};
    machine.post = "pathpilot-lathe";
    machine.programUnit = "in";
    machine.notes = "5C spindle; quick-change tool post, tools changed by hand.";
    return machine;
}

/// A three-axis machine of no vendor with one spindle range, its ranges changed by the program.
Machine genericMachine(std::string id, std::string name, std::vector<MachineAxis> axes, SpindleRange spindle,
                       std::vector<Coolant> coolants, std::string post)
{
    Machine machine;
    machine.id = std::move(id);
    machine.name = std::move(name);
    machine.axes = std::move(axes);
    machine.spindleRanges = {std::move(spindle)};
    machine.manualRangeChange = false;
    machine.coolants = std::move(coolants);
    machine.post = std::move(post);
    machine.programUnit = "mm";
    return machine;
}

Machine linuxCncMill()
{
    return genericMachine(
        "generic-linuxcnc-mill", "Generic 3-axis mill (LinuxCNC)",
        {linearAxis('X', 0, 508, 5080), linearAxis('Y', 0, 304.8, 5080), linearAxis('Z', -304.8, 0, 3810)},
        {"spindle", 100, 10000}, {Coolant::Flood, Coolant::Mist}, "linuxcnc-mill");
}

Machine grblRouter()
{
    return genericMachine(
        "generic-grbl-router", "Generic router (GRBL)",
        {linearAxis('X', 0, 762, 7620), linearAxis('Y', 0, 762, 7620), linearAxis('Z', -101.6, 0, 2540)},
        {"spindle", 5000, 24000}, {Coolant::Air}, "grbl");
}

}  // namespace

std::vector<Machine> builtInMachines()
{
    return {tormach770(), tormach770FourthAxis(), tormach8L(), linuxCncMill(), grblRouter()};
}

const Machine* findMachine(const std::vector<Machine>& machines, std::string_view id)
{
    for (const Machine& machine : machines) {
        if (machine.id == id) {
            return &machine;
        }
    }
    return nullptr;
}

const MachineAxis* findAxis(const Machine& machine, char letter)
{
    for (const MachineAxis& axis : machine.axes) {
        if (axis.letter == letter) {
            return &axis;
        }
    }
    return nullptr;
}

double maxSpindleRpm(const Machine& machine)
{
    double highest = 0.0;
    for (const SpindleRange& range : machine.spindleRanges) {
        highest = std::max(highest, range.maxRpm);
    }
    return highest;
}

double minSpindleRpm(const Machine& machine)
{
    if (machine.spindleRanges.empty()) {
        return 0.0;
    }
    double lowest = machine.spindleRanges.front().minRpm;
    for (const SpindleRange& range : machine.spindleRanges) {
        lowest = std::min(lowest, range.minRpm);
    }
    return lowest;
}

}  // namespace cad::cam
