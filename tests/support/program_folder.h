// Files that tests find from the running test program: programs built beside it and the tree's own
// scripts and samples. Their paths are compiled in relative to the program's folder, so the objects
// of two checkouts of the tree are the same and share the compiler cache.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace cad::test {

/// The folder of the running program.
inline std::filesystem::path programFolder()
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

/// The path `relative`, given from the running program's folder.
inline std::string besideProgram(const std::string& relative)
{
    return (programFolder() / relative).lexically_normal().string();
}

}  // namespace cad::test
