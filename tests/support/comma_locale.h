// The process under a comma-decimal locale as a Qt program runs it: LC_ALL set to de_DE.UTF-8 and
// a QCoreApplication made, which applies the environment's locale to the C library.
#pragma once

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace cad::test {

/// Lives as long as the QCoreApplication it makes; the locale stays in force after it.
class CommaDecimalLocale {
public:
    /// `program`: the name the application is given.
    explicit CommaDecimalLocale(std::string program) : name_(std::move(program))
    {
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        argv_[0] = name_.data();
        app_.emplace(argc_, argv_);
    }

    /// Whether the locale is really in force: the C library writes a decimal comma. It is not
    /// when de_DE.UTF-8 is not installed (scripts/setup.sh makes it).
    static bool inForce()
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", 1.5);
        return std::string(buffer) == "1,5";
    }

private:
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::optional<QCoreApplication> app_;
};

}  // namespace cad::test
