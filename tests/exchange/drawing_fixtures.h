// Drawing files for the drawing import tests: DXF files that python3-ezdxf writes, hand-written
// DXF and SVG texts for what no writer produces, and a summary of imported curves.
#pragma once

#include <string>
#include <string_view>

#include "core/exchange/imported_drawing.h"

namespace cad::test {

/// Writes, with python3-ezdxf in millimetres unless said, into `folder`: inch.dxf (inches, a LINE
/// (0,0)-(1,0)), array.dxf (block "B" of one LINE (0,0)-(1,0) inserted in 3 columns and 2 rows at
/// 10 and 20), bulge.dxf (closed LWPOLYLINE square of side 10 with a bulge of 1 on its second
/// side), spline.dxf (SPLINE of 5 control points, degree 3), ellipse.dxf (full ELLIPSE, major
/// axis 10, ratio 0.5), mtext.dxf (MTEXT "{\fSans;word}\Pnext"), mirrored.dxf (ARC about (5,0),
/// radius 2, 0 to 90 degrees, extrusion (0,0,-1)) and plate.dxf (closed LWPOLYLINE of 12 corners
/// spanning (0,0)-(100,50)). Answers whether ezdxf succeeded.
bool writeEzdxfFixtures(const std::string& folder);

/// An ASCII DXF text whose ENTITIES section holds `entities` (group code and value lines).
std::string dxfWithEntities(std::string_view entities);

/// A DXF whose block "LOOP" holds a LINE and inserts itself in `count` x `count` arrays, inserted
/// once in the ENTITIES section.
std::string selfInsertingDxf(int count);

/// How many curves of each kind the drawing holds, e.g. "Line 2, Arc 1".
std::string curveKinds(const ImportedDrawing& drawing);

}  // namespace cad::test
