// The text of a geometry-kernel exception, for the messages the feature builders give when the
// kernel throws, and the failure test of the kernel's algorithms.
#pragma once

#include <exception>
#include <string>

class BRepAlgoAPI_Algo;
class Standard_Failure;

namespace cad::geometry {

/// The exception's own message as valid UTF-8; its type name when the message is empty.
std::string kernelText(const Standard_Failure& failure);
/// what() as valid UTF-8; "unknown error" when it is empty.
std::string kernelText(const std::exception& failure);

/// Whether a kernel algorithm did not finish or reported an alert of the Fail gravity (warnings
/// do not count).
bool algorithmFailed(const BRepAlgoAPI_Algo& algorithm);

}  // namespace cad::geometry
