// Part of the STEP module: names, colours and the assembly walk over XCAF labels.
#include "core/exchange/step_labels.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include <Quantity_Color.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_TShape.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XCAFPrs.hxx>
#include <XCAFPrs_IndexedDataMapOfShapeStyle.hxx>
#include <XCAFPrs_Style.hxx>

#include "core/document/appearance.h"

namespace cad {
namespace {

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string utf8Of(const TCollection_ExtendedString& text)
{
    constexpr char32_t kReplacement = 0xFFFD;
    std::string out;
    const int length = text.Length();
    for (int i = 1; i <= length; ++i) {
        const char32_t unit = static_cast<char16_t>(text.Value(i));
        if (unit >= 0xD800 && unit <= 0xDBFF && i < length) {
            const char32_t low = static_cast<char16_t>(text.Value(i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    return out;
}

/// Colour text per underlying shape, from the label's style settings: a style on a face wins
/// over one on the solid or shell around it.
using ColourMap = std::unordered_map<const TopoDS_TShape*, std::string>;

ColourMap faceColourMap(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label)
{
    ColourMap map;
    if (colours.IsNull()) return map;
    XCAFPrs_IndexedDataMapOfShapeStyle settings;
    XCAFPrs::CollectStyleSettings(label, TopLoc_Location(), settings);
    std::vector<int> order(static_cast<std::size_t>(settings.Extent()));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return settings.FindKey(a).ShapeType() < settings.FindKey(b).ShapeType();
    });
    for (const int index : order) {
        const XCAFPrs_Style& style = settings.FindFromIndex(index);
        if (!style.IsSetColorSurf()) continue;
        const std::string colour = colourText(style.GetColorSurf());
        const TopoDS_Shape& shape = settings.FindKey(index);
        for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next()) {
            map[face.Current().TShape().get()] = colour;
        }
        map[shape.TShape().get()] = colour;
    }
    return map;
}

std::string entryOf(const ColourMap& map, const TopoDS_Shape& shape)
{
    const auto found = map.find(shape.TShape().get());
    return found == map.end() ? std::string() : found->second;
}

Result<void> collectAssembly(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label,
                             const TopLoc_Location& location, const std::string& inheritedName,
                             const std::string& inheritedColour, LabelWalk& walk)
{
    if (std::find(walk.assemblies.begin(), walk.assemblies.end(), label) != walk.assemblies.end()) {
        return Error{"an assembly in it contains itself."};
    }
    if (static_cast<int>(walk.assemblies.size()) >= kMaxAssemblyDepth) {
        return Error{"its assemblies are nested more than " + std::to_string(kMaxAssemblyDepth) + " deep."};
    }
    walk.assemblies.push_back(label);
    const std::string assemblyColour = labelColour(colours, label);
    TDF_LabelSequence components;
    XCAFDoc_ShapeTool::GetComponents(label, components, Standard_False);
    for (int i = 1; i <= components.Length(); ++i) {
        const TDF_Label& component = components(i);
        TDF_Label part;
        if (!XCAFDoc_ShapeTool::GetReferredShape(component, part)) continue;
        std::string name = labelName(part);
        if (name.empty()) name = labelName(component);
        std::string colour = labelColour(colours, component);
        if (colour.empty()) colour = assemblyColour.empty() ? inheritedColour : assemblyColour;
        const TopLoc_Location placed = location * XCAFDoc_ShapeTool::GetLocation(component);
        Result<void> done =
            collectLabelBodies(colours, part, placed, name.empty() ? inheritedName : name, colour, walk);
        if (!done) return done;
    }
    walk.assemblies.pop_back();
    return Result<void>::success();
}

Result<void> collectShape(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label,
                          const TopLoc_Location& location, const std::string& inheritedName,
                          const std::string& inheritedColour, LabelWalk& walk)
{
    const ColourMap map = faceColourMap(colours, label);
    std::string labelColourText = labelColour(colours, label);
    if (labelColourText.empty()) labelColourText = inheritedColour;
    TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    if (shape.IsNull()) return Result<void>::success();
    shape.Move(location);

    std::vector<TopoDS_Shape> pieces;
    for (const TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_SHELL}) {
        for (TopExp_Explorer it(shape, kind); it.More(); it.Next()) pieces.push_back(it.Current());
        if (!pieces.empty()) break;
    }
    if (pieces.empty()) pieces.push_back(shape);
    if (walk.bodies.size() + pieces.size() > kMaxCollectedBodies) {
        return Error{"it holds more than " + std::to_string(kMaxCollectedBodies) + " bodies."};
    }

    for (std::size_t i = 0; i < pieces.size(); ++i) {
        ExchangeBody body;
        body.name = pieces.size() == 1 ? inheritedName : inheritedName + " (" + std::to_string(i + 1) + ")";
        body.shape = pieces[i];
        body.colour = entryOf(map, pieces[i]);
        if (body.colour.empty()) body.colour = labelColourText;
        std::vector<FaceColour> faces;
        bool everyFace = true;
        for (TopExp_Explorer face(pieces[i], TopAbs_FACE); face.More(); face.Next()) {
            std::string colour = entryOf(map, face.Current());
            if (colour.empty()) {
                everyFace = false;
            } else {
                faces.push_back({face.Current(), std::move(colour)});
            }
        }
        if (body.colour.empty() && !faces.empty() && everyFace &&
            std::all_of(faces.begin(), faces.end(),
                        [&](const FaceColour& face) { return face.colour == faces.front().colour; })) {
            body.colour = faces.front().colour;
        }
        for (FaceColour& face : faces) {
            if (face.colour != body.colour) body.faceColours.push_back(std::move(face));
        }
        walk.bodies.push_back(std::move(body));
    }
    return Result<void>::success();
}

}  // namespace

std::string colourText(const Quantity_Color& colour)
{
    Standard_Real red = 0.0;
    Standard_Real green = 0.0;
    Standard_Real blue = 0.0;
    colour.Values(red, green, blue, Quantity_TOC_sRGB);
    return colorText({red, green, blue}, Finish::Matte);
}

std::optional<Quantity_Color> kernelColour(std::string_view text)
{
    const std::optional<Appearance> look = text.size() == 7 ? parseAppearance(text) : std::nullopt;
    if (!look) return std::nullopt;
    return Quantity_Color(look->color[0], look->color[1], look->color[2], Quantity_TOC_sRGB);
}

std::string labelName(const TDF_Label& label)
{
    Handle(TDataStd_Name) name;
    if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), name)) return {};
    return utf8Of(name->Get());
}

std::string labelColour(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label)
{
    if (colours.IsNull()) return {};
    Quantity_Color colour;
    if (colours->GetColor(label, XCAFDoc_ColorSurf, colour) ||
        colours->GetColor(label, XCAFDoc_ColorGen, colour)) {
        return colourText(colour);
    }
    return {};
}

Result<void> collectLabelBodies(const Handle(XCAFDoc_ColorTool) & colours, const TDF_Label& label,
                                const TopLoc_Location& location, const std::string& inheritedName,
                                const std::string& inheritedColour, LabelWalk& walk)
{
    if (XCAFDoc_ShapeTool::IsAssembly(label)) {
        return collectAssembly(colours, label, location, inheritedName, inheritedColour, walk);
    }
    return collectShape(colours, label, location, inheritedName, inheritedColour, walk);
}

}  // namespace cad
