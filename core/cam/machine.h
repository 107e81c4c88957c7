// CNC machines that setups are programmed for: the record with its axes and spindle ranges, the
// five built-in machines, the JSON form (a machine file, and the machine copy in a setup), the
// machines folder and the library of built-ins and the user's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/json_members.h"
#include "core/base/result.h"
#include "core/cam/tool.h"

namespace cad::cam {

enum class MachineKind : std::int32_t { Mill = 0, Lathe = 1 };

/// One axis of a machine.
struct MachineAxis {
    char letter = 'X';     ///< the axis word: 'X', 'Y', 'Z', 'A' ...
    double min = 0.0;      ///< travel limit, mm (degrees for a rotary axis)
    double max = 0.0;      ///< travel limit, mm (degrees for a rotary axis)
    double maxFeed = 0.0;  ///< highest feed, mm/min (degrees/min for a rotary axis)
    double rapid = 0.0;    ///< rapid rate, in the unit of maxFeed
    bool rotary = false;
    bool continuous = false;  ///< a rotary axis that turns without limits
    char about = 'X';         ///< the linear axis a rotary axis turns about
    bool onTable = true;      ///< a rotary axis mounted on the table

    bool operator==(const MachineAxis&) const = default;
};

/// A speed range of the spindle (a belt, a gear).
struct SpindleRange {
    std::string name;
    double minRpm = 0.0;  ///< revolutions per minute
    double maxRpm = 0.0;  ///< revolutions per minute

    bool operator==(const SpindleRange&) const = default;
};

/// A machine definition.
struct Machine {
    std::string id;  ///< names the machine's file and is its key in the library
    std::string name;
    std::string vendor;
    MachineKind kind = MachineKind::Mill;
    std::vector<MachineAxis> axes;
    std::vector<SpindleRange> spindleRanges;
    bool manualRangeChange = true;  ///< the program stops for a change of range
    double spindlePower = 0.0;      ///< kilowatts; 0 when not given
    std::int32_t toolPockets = 0;   ///< pockets of the tool changer; 0 when none
    bool toolSetter = false;
    std::vector<Coolant> coolants;
    std::string post = "pathpilot-mill";  ///< id of the post that writes its programs
    std::string programUnit = "in";       ///< "in" (G20) or "mm" (G21)
    double pathTolerance = 0.0127;        ///< path-blending tolerance, mm
    std::string notes;

    bool operator==(const Machine&) const = default;
};

/// The five built-in machines, made afresh on each call.
std::vector<Machine> builtInMachines();

/// The machines folder (UTF-8 path text): "machines" in the data folder. Not created.
std::string machineLibraryFolder();
/// The machines of the regular ".json" files directly in `folder`, in the order the file system
/// lists them. A file that cannot be read or is refused is passed over; a failing walk ends the
/// list with what it found.
std::vector<Machine> loadMachineFiles(const std::string& folder);
/// The built-ins, each replaced in place by a file machine of its id, then the other file
/// machines in folder order (of two files with one id the later wins).
std::vector<Machine> machineLibrary();
/// The first machine of `machines` whose id equals `id` byte for byte; points into the list.
const Machine* findMachine(const std::vector<Machine>& machines, std::string_view id);

/// Reads a machine object. Fails with "Not an KestravaCAD machine." (not an object, or "format"
/// is not "kestravacad-machine"), "A machine needs an id.", or the fault of `reader` (a member of
/// the wrong JSON type or out of range, or an axis letter that is not ASCII).
Result<Machine> machineFromJson(const Json& value, MemberReader& reader);
/// As above with a reader of its own: a fault's text is the error.
Result<Machine> machineFromJson(const Json& value);
/// All seventeen members of the machine file, in byte order of their keys.
Json machineToJson(const Machine& machine);

/// Writes the machine to "<folder>/<id>.json", creating the folder, replacing an old file only
/// once the new one is whole. Refuses, writing nothing, an id that cannot be a file name (empty,
/// starting with ".", holding "/", "\" or control characters); fails with "Couldn't write <path>."
/// keeping any old file.
Result<void> saveMachine(const Machine& machine, const std::string& folder);

/// The first axis with that letter, or none; points into `machine`.
const MachineAxis* findAxis(const Machine& machine, char letter);
/// The largest maxRpm of the spindle ranges, from 0.
double maxSpindleRpm(const Machine& machine);
/// The smallest minRpm of the spindle ranges; 0 when there are none.
double minSpindleRpm(const Machine& machine);

}  // namespace cad::cam
