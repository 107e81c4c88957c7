// Project files edited behind the program's back, for tests of what it does with files another
// build or another hand wrote: the document JSON of a saved project changed, every other entry
// kept.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/json.h"
#include "core/project/zip_archive.h"

namespace cad::test {

/// Writes `to`: the project `from` with its "document.json" changed by `edit`.
inline void rewriteProjectDocument(const std::filesystem::path& from, const std::filesystem::path& to,
                                   const std::function<void(Json&)>& edit)
{
    ZipReader::Opened opened = ZipReader::open(from);
    ASSERT_NE(opened.reader, nullptr) << from;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& entry : opened.reader->names()) {
        std::string bytes = opened.reader->read(entry).value();
        if (entry == "document.json") {
            Json document = Json::parse(bytes);
            edit(document);
            bytes = document.dump();
        }
        entries.emplace_back(entry, std::move(bytes));
    }
    ZipWriter writer;  // reads the bytes when it finishes
    for (const auto& [entry, bytes] : entries) ASSERT_TRUE(writer.add(entry, bytes, 6)) << entry;
    const std::optional<std::string> archive = writer.finish();
    ASSERT_TRUE(archive.has_value());
    std::ofstream(to, std::ios::binary | std::ios::trunc) << *archive;
}

/// The object named `name` among the document JSON's objects.
inline Json& documentObject(Json& document, const std::string& name)
{
    for (Json& object : document["objects"]) {
        if (object["name"] == name) return object;
    }
    throw std::runtime_error("the document has no object named " + name);
}

}  // namespace cad::test
