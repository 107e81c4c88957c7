// Helpers of the project archive tests: a fresh folder per test, and archives with hand-made
// entries written straight to disk.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/project/zip_archive.h"

namespace cad::test {

/// A new empty folder under the system's temporary folder, removed at the end of the test.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kcad-project-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// The whole file as bytes.
std::string readFileBytes(const std::filesystem::path& file);
/// Writes the bytes, replacing the file.
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);
/// A zip of the entries (name, bytes) in order, written to `file`.
void writeZip(const std::filesystem::path& file, const std::vector<std::pair<std::string, std::string>>& entries);
/// The manifest text of a project file of format version `version`.
std::string manifestText(int version = 1);

}  // namespace cad::test
