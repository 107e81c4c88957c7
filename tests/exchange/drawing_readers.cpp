// python3-ezdxf and rsvg-convert run on our drawings, and a plain split of DXF groups.
#include "tests/exchange/drawing_readers.h"

#include <filesystem>

#include "tests/exchange/exchange_fixtures.h"

namespace cad::test {

std::string ezdxfReport(const std::string& path)
{
    static const std::string script = R"(
import sys
import ezdxf
try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception as e:
    print('error', type(e).__name__, e)
    sys.exit(0)
auditor = doc.audit()
print('audit', len(auditor.errors), len(auditor.fixes))
print('version', doc.dxfversion)
print('units', doc.header.get('$INSUNITS'), doc.header.get('$MEASUREMENT'))
for layer in doc.layers:
    if layer.dxf.name not in ('0', 'Defpoints'):
        print('layer', layer.dxf.name, layer.dxf.color)
g = lambda v: '%.6g' % v
for e in doc.modelspace():
    t = e.dxftype()
    d = e.dxf
    if t == 'LINE':
        print(t, d.layer, g(d.start.x), g(d.start.y), g(d.end.x), g(d.end.y))
    elif t == 'CIRCLE':
        print(t, d.layer, g(d.center.x), g(d.center.y), g(d.radius))
    elif t == 'ARC':
        print(t, d.layer, g(d.center.x), g(d.center.y), g(d.radius), g(d.start_angle), g(d.end_angle))
    elif t == 'POLYLINE':
        print(t, d.layer, 'closed' if e.is_closed else 'open', len(e.vertices))
    elif t == 'POINT':
        print(t, d.layer, g(d.location.x), g(d.location.y))
    else:
        print(t, d.layer)
)";
    return runPython(script, {path}).output;
}

std::string rsvgPixelSize(const std::string& svgPath)
{
    const std::string png = svgPath + ".png";
    std::filesystem::remove(png);
    const ProgramRun run = runProgram({"rsvg-convert", "--dpi-x", "96", "--dpi-y", "96", "-o", png, svgPath});
    if (run.status != 0) return "failed";
    const ProgramRun size = runPython(R"(
import sys, struct
with open(sys.argv[1], 'rb') as f:
    head = f.read(24)
print(struct.unpack('>I', head[16:20])[0], struct.unpack('>I', head[20:24])[0])
)",
                                      {png});
    std::string text = size.output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::vector<std::pair<std::string, std::string>> dxfGroups(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> groups;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t codeEnd = text.find('\n', at);
        if (codeEnd == std::string::npos) break;
        const std::size_t valueEnd = text.find('\n', codeEnd + 1);
        if (valueEnd == std::string::npos) break;
        groups.emplace_back(text.substr(at, codeEnd - at), text.substr(codeEnd + 1, valueEnd - codeEnd - 1));
        at = valueEnd + 1;
    }
    return groups;
}

std::vector<std::string> dxfDeclaredLayers(const std::string& text)
{
    std::vector<std::string> layers;
    const auto groups = dxfGroups(text);
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i] != std::pair<std::string, std::string>("0", "LAYER")) continue;
        std::string name;
        std::string colour;
        for (std::size_t j = i + 1; j < groups.size() && groups[j].first != "0"; ++j) {
            if (groups[j].first == "2") name = groups[j].second;
            if (groups[j].first == "62") colour = groups[j].second;
        }
        layers.push_back(name + " " + colour);
    }
    return layers;
}

}  // namespace cad::test
