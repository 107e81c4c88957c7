// Mirroring named shapes and reading stored B-rep text with bounded, exception-free input.
#include "core/features/mirror_frozen.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <ios>
#include <new>
#include <sstream>

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <gp_Trsf.hxx>

#include "core/features/kernel_error.h"

namespace cad::geometry {
namespace {

constexpr const char* kUnreadable = "The frozen shape couldn't be read.";
constexpr const char* kReadFailed = "The frozen shape couldn't be read: ";

/// Whether every table of the text ("Curves 12", "TShapes 40"...) counts no more entries than
/// there are lines after its heading: each entry takes at least one line, and the reader would
/// otherwise loop over a huge count long after the text has ended.
bool tableCountsFit(std::string_view text)
{
    static constexpr std::array<std::string_view, 8> kTables = {
        "Locations", "Curve2ds",       "Curves", "Polygon3D", "PolygonOnTriangulations",
        "Surfaces",  "Triangulations", "TShapes"};
    const std::int64_t totalLines = std::count(text.begin(), text.end(), '\n') + 1;
    std::int64_t line = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view current = text.substr(start, end - start);
        ++line;
        const std::size_t blank = current.find(' ');
        if (blank != std::string_view::npos) {
            const std::string_view word = current.substr(0, blank);
            if (std::find(kTables.begin(), kTables.end(), word) != kTables.end()) {
                std::string_view rest = current.substr(blank);
                rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
                std::int64_t count = 0;
                const auto [next, error] = std::from_chars(rest.data(), rest.data() + rest.size(), count);
                if (error == std::errc::result_out_of_range) return false;
                if (error == std::errc() && count > totalLines - line) return false;
            }
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

Result<NamedShape> mirrorShape(const NamedShape& source, const gp_Ax2& frame, const std::string& featureName,
                               NameMemory* memory)
{
    if (source.shape.IsNull()) return Error{"There's nothing to mirror."};
    return guardKernel<NamedShape>("The mirror failed: ", [&]() -> Result<NamedShape> {
        gp_Trsf mirror;
        mirror.SetMirror(frame);
        BRepBuilderAPI_Transform transform(source.shape, mirror, true);
        if (!transform.IsDone()) return Error{"The geometry kernel couldn't mirror the body."};
        NamedShape result;
        result.shape = transform.Shape();
        for (const auto& [name, face] : source.names.ofKind(TopAbs_FACE)) {
            const TopoDS_Shape image = transform.ModifiedShape(face);
            if (!image.IsNull()) result.names.addName(image, featureName + "." + name, std::string());
        }
        result.names.reset(result.shape, memory);
        return result;
    });
}

Result<TopoDS_Shape> readBrepText(std::string_view text)
{
    if (text.size() > kMaxBrepText || !tableCountsFit(text)) return Error{kUnreadable};
    TopoDS_Shape shape;
    try {
        std::istringstream stream{std::string(text)};
        // A text cut short would leave the kernel's reader looping on a failed stream, adding
        // empty sub-shapes until memory runs out: a failed read ends the read instead.
        stream.exceptions(std::ios::failbit | std::ios::badbit);
        BRep_Builder builder;
        BRepTools::Read(shape, stream, builder);
    } catch (const std::ios_base::failure&) {
        return Error{kUnreadable};
    } catch (const Standard_Failure& failure) {
        return Error{kReadFailed + kernelText(failure)};
    } catch (const std::exception& failure) {
        return Error{kReadFailed + kernelText(failure)};
    } catch (...) {
        return Error{std::string(kReadFailed) + "unknown error"};
    }
    if (shape.IsNull()) return Error{kUnreadable};
    return shape;
}

}  // namespace cad::geometry
