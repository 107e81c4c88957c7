// DXF fixtures through python3-ezdxf, hand-written DXF texts and curve summaries.
#include "tests/exchange/drawing_fixtures.h"

#include <map>

#include "tests/exchange/exchange_fixtures.h"

namespace cad::test {

bool writeEzdxfFixtures(const std::string& folder)
{
    static const std::string script = R"(
import sys, ezdxf
out = sys.argv[1] + '/'
def new(units=4):
    return ezdxf.new('R2010', units=units)
d = new(1); d.modelspace().add_line((0, 0), (1, 0)); d.saveas(out + 'inch.dxf')
d = new(); b = d.blocks.new('B'); b.add_line((0, 0), (1, 0))
d.modelspace().add_blockref('B', (0, 0), dxfattribs={'column_count': 3, 'row_count': 2,
                                                    'column_spacing': 10, 'row_spacing': 20})
d.saveas(out + 'array.dxf')
d = new(); d.modelspace().add_lwpolyline([(0, 0, 0), (10, 0, 1), (10, 10, 0), (0, 10, 0)], format='xyb', close=True)
d.saveas(out + 'bulge.dxf')
d = new(); d.modelspace().add_open_spline([(0, 0), (10, 10), (20, 0), (30, 10), (40, 0)], degree=3)
d.saveas(out + 'spline.dxf')
d = new(); d.modelspace().add_ellipse((0, 0), major_axis=(10, 0), ratio=0.5); d.saveas(out + 'ellipse.dxf')
d = new(); d.modelspace().add_mtext('{\\fSans;word}\\Pnext'); d.saveas(out + 'mtext.dxf')
d = new(); d.modelspace().add_arc((5, 0), 2, 0, 90, dxfattribs={'extrusion': (0, 0, -1)}); d.saveas(out + 'mirrored.dxf')
d = new()
d.modelspace().add_lwpolyline([(0, 0), (40, 0), (40, 10), (60, 10), (60, 0), (100, 0), (100, 50), (60, 50),
                               (60, 40), (40, 40), (40, 50), (0, 50)], close=True)
d.saveas(out + 'plate.dxf')
)";
    return runPython(script, {folder}).status == 0;
}

std::string dxfWithEntities(std::string_view entities)
{
    return "0\nSECTION\n2\nENTITIES\n" + std::string(entities) + "0\nENDSEC\n0\nEOF\n";
}

std::string selfInsertingDxf(int count)
{
    const std::string n = std::to_string(count);
    const std::string insert =
        "0\nINSERT\n2\nLOOP\n10\n0\n20\n0\n70\n" + n + "\n71\n" + n + "\n44\n1\n45\n1\n";
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nLOOP\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n" +
           insert + "0\nENDBLK\n0\nENDSEC\n" + dxfWithEntities(insert);
}

std::string curveKinds(const ImportedDrawing& drawing)
{
    static const char* const names[] = {"Line",     "Circle", "Arc",   "Bezier",
                                        "Polyline", "Spline", "Point", "Text"};
    std::map<int, int> counts;
    for (const ImportedCurve& curve : drawing.curves) ++counts[static_cast<int>(curve.kind)];
    std::string text;
    for (const auto& [kind, count] : counts) {
        if (!text.empty()) text += ", ";
        text += std::string(kind >= 0 && kind < 8 ? names[kind] : "?") + " " + std::to_string(count);
    }
    return text;
}

}  // namespace cad::test
