// Point text scans (.xyz, .asc, .txt, .csv, .pts): a point a line, with a normal in columns 4 to
// 6 when every point line has one.
#include <cmath>

#include "core/scan/mesh_parsers.h"
#include "core/scan/mesh_readers.h"
#include "core/scan/scan_text.h"

namespace cad::scan {

Result<Mesh> readPointText(const std::string& contents)
{
    Mesh mesh;
    bool everyLineHasNormal = true;
    LineReader lines(contents);
    while (const auto line = lines.next()) {
        double values[6];
        const std::size_t count = parseNumbers(*line, values, 6);
        // Headers, comments, point counts and blank lines give fewer than three numbers; a line
        // holding a number that is infinite, not a number or beyond single precision is passed
        // over as well.
        if (count < 3) continue;
        bool storable = true;
        for (std::size_t i = 0; i < count; ++i) {
            storable = storable && std::isfinite(static_cast<float>(values[i]));
        }
        if (!storable) continue;
        if (!roomForMore(mesh)) return Error{kTooLargeMessage};
        mesh.vertices.push_back(
            {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])});
        if (count < 6) {
            everyLineHasNormal = false;
            mesh.normals = {};
        }
        if (everyLineHasNormal) {
            const double length =
                std::sqrt(values[3] * values[3] + values[4] * values[4] + values[5] * values[5]);
            const auto component = [&](int i) {
                return length > 0.0 ? static_cast<float>(values[i] / length) : 0.0f;
            };
            mesh.normals.push_back({component(3), component(4), component(5)});
        }
    }
    if (mesh.vertices.empty()) return Error{"The file has no points (a line each, x y z)."};
    return mesh;
}

}  // namespace cad::scan
