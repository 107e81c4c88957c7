// What the project JSON tests ask of a reader or writer: the message of the error it raises.
#pragma once

#include <string>

#include "core/project/json_values.h"

namespace cad::test {

/// The message of the JsonReadError that `read` raises; a note saying what happened otherwise.
template <class Read>
std::string readError(Read&& read)
{
    try {
        read();
    } catch (const JsonReadError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("(another error: ") + e.what() + ")";
    }
    return "(no error)";
}

/// The message of the JsonWriteError that `write` raises.
template <class Write>
std::string writeError(Write&& write)
{
    try {
        write();
    } catch (const JsonWriteError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("(another error: ") + e.what() + ")";
    }
    return "(no error)";
}

}  // namespace cad::test
