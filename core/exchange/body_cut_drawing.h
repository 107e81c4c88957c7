// The cut drawing of a body: its flat pattern when sheet-metal rules govern it, else the cut
// outline of its flat part or of a chosen face. The sheet-metal side supplies both drawings.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <TopoDS_Shape.hxx>

#include "core/base/result.h"
#include "core/sheetmetal/cut_drawing.h"

namespace cad {

class Document;
class GeometryObject;

/// Where a body's cut drawing comes from.
struct CutDrawingSources {
    /// The flat pattern of a sheet-metal body laid on `face` (null: its own choice), chords within
    /// `deflection` mm; nothing when no sheet-metal rules govern the body.
    std::function<std::optional<Result<CutDrawing>>(const Document& document, const GeometryObject& body,
                                                    const TopoDS_Shape& face, double deflection)>
        flatPattern;
    /// The cut paths of a flat part of `shape`, on `face` (null: the function's own choice).
    std::function<Result<CutDrawing>(const TopoDS_Shape& shape, const TopoDS_Shape& face, double deflection)>
        cutPaths;
};

/// The sources bodyCutDrawing uses: the sheet-metal subsystem's flat pattern and cut paths.
const CutDrawingSources& cutDrawingSources();

/// Replaces the sources for as long as it lives (tests use a stand-in); the previous ones come back.
class ScopedCutDrawingSources {
public:
    explicit ScopedCutDrawingSources(CutDrawingSources sources);
    ~ScopedCutDrawingSources();
    ScopedCutDrawingSources(const ScopedCutDrawingSources&) = delete;
    ScopedCutDrawingSources& operator=(const ScopedCutDrawingSources&) = delete;

private:
    CutDrawingSources previous_;
};

/// The chord deflection of the drawings of bodies, mm.
inline constexpr double kBodyDrawingDeflection = 0.01;

/// The cut drawing of the body a client names (`body`: name or label), in millimetres: its flat
/// pattern when sheet metal, else its cut paths. `face` ("Face3", "Body1/Face3", or empty for the
/// function's own choice) names the face to lay flat. Fails "No body named '<body>'.", "<Body> has
/// no face '<face>'." or with the flat pattern's or cut paths' message.
Result<CutDrawing> bodyCutDrawing(const Document& document, const std::string& body, const std::string& face);

}  // namespace cad
