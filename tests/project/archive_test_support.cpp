// Test folders and hand-made archives.
#include "tests/project/archive_test_support.h"

#include <fstream>
#include <iterator>

namespace cad::test {

std::string readFileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeZip(const std::filesystem::path& file,
              const std::vector<std::pair<std::string, std::string>>& entries)
{
    ZipWriter writer;
    for (const auto& [name, bytes] : entries) {
        EXPECT_TRUE(writer.add(name, bytes, 6)) << name;
    }
    const std::optional<std::string> archive = writer.finish();
    ASSERT_TRUE(archive.has_value());
    writeFileBytes(file, *archive);
}

std::string manifestText(int version)
{
    return "{\"format\": \"kestravacad-project\", \"formatVersion\": " + std::to_string(version) + "}";
}

}  // namespace cad::test
