// What the CAM library tests share: an environment variable set for one test, whole files read
// and written as bytes, and Debian's Python as an independent reader of the JSON we write.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace cad::test {

/// Sets (or, given null, unsets) an environment variable and puts the old value back on leaving.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment()
    {
        if (old_) {
            ::setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

inline std::string readBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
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
