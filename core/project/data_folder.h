// The program's per-user data folder, from the environment: the window's settings and recovery
// files and the tool, machine and post libraries all live below it.
#pragma once

#include <string>
#include <string_view>

namespace cad {

/// UTF-8 path text of the data folder: `KESTRAVACAD_DATA_DIR` when set and not empty; else
/// `XDG_DATA_HOME` (only when absolute) followed by "KestravaCAD"; else `HOME` (when set and not
/// empty) followed by ".local", "share" and "KestravaCAD"; else empty. Read anew on each call;
/// nothing is created.
std::string userDataFolder();

/// The folder `name` inside the data folder as UTF-8 path text; just `name` (relative to the
/// working folder) when the data folder is empty.
std::string userDataSubfolder(std::string_view name);

}  // namespace cad
