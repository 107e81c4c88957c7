// The program's per-user data folder, from the environment: the window's settings and recovery
// files and the footprint, tool, machine and post libraries all live below it.
#pragma once

#include <string>
#include <string_view>

namespace cad {

/// UTF-8 path text of the data folder: `KESTRAVACAD_DATA_DIR` when set and not empty; else
/// `XDG_DATA_HOME` (only when absolute) followed by "KestravaCAD"; else `HOME` (when set and not
/// empty), or failing that the account's home folder from the user database, followed by
/// ".local", "share" and "KestravaCAD"; else empty. Read anew on each call; nothing is created.
std::string userDataFolder();

/// The rules of userDataFolder over given values (each empty when unset): `dataDir` for
/// `KESTRAVACAD_DATA_DIR`, `xdgDataHome`, `home` for `HOME` and `accountHome` for the user
/// database's home folder.
std::string chooseDataFolder(std::string_view dataDir, std::string_view xdgDataHome, std::string_view home,
                             std::string_view accountHome);

/// The folder `name` inside the data folder as UTF-8 path text; just `name` (relative to the
/// working folder) when the data folder is empty.
std::string userDataSubfolder(std::string_view name);

}  // namespace cad
