// The text of a geometry-kernel exception, for the messages the feature builders give when the
// kernel throws, and the failure test of the kernel's algorithms.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include <Standard_Failure.hxx>

#include "core/document/result.h"

class BRepAlgoAPI_Algo;

namespace cad::geometry {

/// The exception's own message as valid UTF-8; its type name when the message is empty.
std::string kernelText(const Standard_Failure& failure);
/// what() as valid UTF-8; "unknown error" when it is empty.
std::string kernelText(const std::exception& failure);

/// Whether a kernel algorithm did not finish or reported an alert of the Fail gravity (warnings
/// do not count).
bool algorithmFailed(const BRepAlgoAPI_Algo& algorithm);

/// The result of `build()`, or `leadIn` followed by the text of a kernel or standard exception it
/// threw: the guard every builder puts around its kernel calls.
template <class T, class Build>
Result<T> guardKernel(const char* leadIn, Build&& build)
{
    try {
        return std::forward<Build>(build)();
    } catch (const Standard_Failure& failure) {
        return Error{leadIn + kernelText(failure)};
    } catch (const std::exception& failure) {
        return Error{leadIn + kernelText(failure)};
    }
}

}  // namespace cad::geometry
