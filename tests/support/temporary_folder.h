// A fresh folder for one test's files.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace cad::test {

/// A new empty folder under the system's temporary folder, named "<prefix>-XXXXXX", removed with
/// everything in it at the end. Throws when no folder can be made, which fails the test.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& prefix = "kcad-test")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("Could not make a temporary folder: " +
                                     std::string(std::strerror(errno)));
        }
        path_ = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace cad::test
