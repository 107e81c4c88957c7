// What a computed toolpath measures: its bounding box, the distance it travels at feed and at
// rapid, and an estimate of the time the machine takes for it.
#pragma once

#include "core/cam/cam_outputs.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// One toolpath's measures, in work coordinates: mm, and seconds for the time.
struct ToolpathStats {
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    double minZ = 0.0;
    double maxZ = 0.0;
    double feedLength = 0.0;   ///< mm travelled at feed
    double rapidLength = 0.0;  ///< mm travelled at rapid
    double seconds = 0.0;      ///< estimated machining time
};

/// The measures of the output's toolpath from `start` (mm), rapids timed at `rapidRate` (mm/min;
/// none when not above 0) and feeds at their own feed. An arc puts into the box what it really
/// reaches: its end and each point furthest along +X, +Y, -X or -Y that its sweep passes; the box
/// stays zero without steps and never holds `start` itself. Steps with
/// coordinates that are not finite are left out.
ToolpathStats toolpathStats(const OperationOutput& output, const Point3& start, double rapidRate);

}  // namespace cad::cam
