// What evaluating a CAM setup or operation computes: the setup's machine, axes, boxes and work
// zero, and the operation's tool, speeds, toolpath and notes. Kept by the objects, never stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gp_Trsf.hxx>

#include "core/cam/machine.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// A setup's computed state. Points are in the setup's axes, millimetres.
struct SetupOutput {
    Machine machine;   ///< read from the definition's copy
    std::string post;  ///< id of the post that writes the setup's programs
    gp_Trsf frame;     ///< model coordinates into the setup's axes
    Point3 workZero;
    Point3 stockMin;
    Point3 stockMax;
    Point3 modelMin;  ///< the bodies' box
    Point3 modelMax;
    bool cylinder = false;        ///< the stock is a cylinder about the setup's Z
    double cylinderRadius = 0.0;  ///< mm
};

/// An operation's computed state. Heights are work coordinates, millimetres.
struct OperationOutput {
    std::string name;  ///< the operation's name at evaluation
    Tool tool;
    double rpm = 0.0;  ///< revolutions per minute
    bool clockwise = true;
    std::int32_t coolant = 0;  ///< coolant code (Coolant)
    double clearance = 0.0;    ///< clearance height, mm
    Toolpath toolpath;
    std::vector<std::string> warnings;  ///< the evaluation's notes
    bool stop = false;                  ///< a program stop
    bool optionalStop = false;          ///< stops only when the controller's optional stop is on
    std::string stopMessage;
};

}  // namespace cad::cam
