// What the CAM library tests share: an environment variable set for one test, whole files read
// as bytes, and Debian's Python as an independent reader of the JSON we write.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scoped_environment.h"

namespace cad::test {

inline std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// What Python's json module answers for the file: "same" when
/// json.dumps(json.loads(b), indent=1, sort_keys=True, ensure_ascii=False) rebuilds its bytes
/// exactly, "differs" when not, or the interpreter's complaint.
inline std::string pythonRebuild(const std::filesystem::path& file)
{
    const std::string command =
        "/usr/bin/python3 -c \"import json,sys; b=open(sys.argv[1],'rb').read(); "
        "t=json.dumps(json.loads(b), indent=1, sort_keys=True, ensure_ascii=False).encode('utf-8'); "
        "print('same' if t==b else 'differs')\" '" +
        file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "python3 could not be started";
    }
    std::string answer;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        answer += buffer;
    }
    ::pclose(pipe);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) {
        answer.pop_back();
    }
    return answer;
}

}  // namespace cad::test
