// Helpers of the project archive tests: a fresh folder per test (tests/support/temporary_folder.h),
// and archives with hand-made entries written straight to disk.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/project/zip_archive.h"
#include "tests/support/temporary_folder.h"

namespace cad::test {

/// The whole file as bytes.
std::string readFileBytes(const std::filesystem::path& file);
/// Writes the bytes, replacing the file.
void writeFileBytes(const std::filesystem::path& file, const std::string& bytes);
/// A zip of the entries (name, bytes) in order, written to `file`.
void writeZip(const std::filesystem::path& file,
              const std::vector<std::pair<std::string, std::string>>& entries);
/// The manifest text of a project file of format version `version`.
std::string manifestText(int version = 1);

}  // namespace cad::test
