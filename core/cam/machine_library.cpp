// The machines folder: reading the user's machine files, merging them with the built-ins, and
// saving a machine as its file.
#include <filesystem>

#include "core/base/utf8_path.h"
#include "core/cam/library_files.h"
#include "core/cam/machine.h"

namespace cad::cam {

std::string machineLibraryFolder()
{
    return camLibraryFolder("machines");
}

std::vector<Machine> loadMachineFiles(const std::string& folder)
{
    return readLibraryFolder<Machine>(folder, [](const Json& value) { return machineFromJson(value); });
}

std::vector<Machine> machineLibrary()
{
    std::vector<Machine> machines = builtInMachines();
    mergeById(machines, loadMachineFiles(machineLibraryFolder()));
    return machines;
}

Result<void> saveMachine(const Machine& machine, const std::string& folder)
{
    if (const Result<void> name = checkLibraryFileName(machine.id, "machine id"); !name.ok()) {
        return name;
    }
    return writeLibraryFile(pathToUtf8(utf8ToPath(folder) / utf8ToPath(machine.id + ".json")),
                            machineToJson(machine));
}

}  // namespace cad::cam
