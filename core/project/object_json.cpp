// Writing and reading each object kind's keys and byte entries.
#include "core/project/object_json.h"

#include <cctype>
#include <cmath>

#include <Standard_Failure.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>

#include "core/cam/cam_objects.h"
#include "core/document/assembly_objects.h"
#include "core/document/canvas_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/pattern_set_object.h"
#include "core/document/picture_size.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/features/brep_text.h"
#include "core/features/param_feature_kinds.h"
#include "core/project/feature_json.h"
#include "core/project/json_values.h"
#include "core/project/name_memory_json.h"
#include "core/project/scan_json.h"
#include "core/project/sketch_object_json.h"
#include "core/project/zip_archive.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"

namespace cad {
namespace {

std::string lowerAscii(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ---- Writers --------------------------------------------------------------------------------

void writeBody(const GeometryObject& body, Json& element, ProjectBlobs& blobs, EntryNames& names)
{
    if (body.hasBaseShape()) {
        const std::string entry = names.claim("shapes/", body.name(), ".brep");
        element["baseShape"] = entry;
        blobs[entry] = geometry::writeBrepText(body.baseShape());
    }
    element["features"] = body.features();
}

void writeComponent(const ComponentObject& component, Json& element, ProjectBlobs& blobs, EntryNames& names)
{
    if (!component.link()) return;
    Json link = Json::object();
    link["path"] = component.link()->path;
    link["hash"] = component.link()->hash;
    Json bodies = Json::array();
    const std::string folder = "linked/" + cleanEntryStem(component.name()) + "/";
    for (const LinkedBody& body : component.linkedBodies()) {
        const std::string entry = names.claim(folder, body.name, ".brep");
        blobs[entry] = geometry::writeBrepText(body.body.shape);
        bodies.push_back(Json{{"name", body.name}, {"shape", entry}});
    }
    link["bodies"] = std::move(bodies);
    element["link"] = std::move(link);
}

void writeInstance(const InstanceObject& instance, Json& element)
{
    const std::string context = "instance " + instance.name();
    Json placement = Json::array();
    for (const double number : placementToJson(instance.placement)) {
        placement.push_back(writableNumber(number, context, "placement"));
    }
    element["componentId"] = instance.componentId;
    element["placement"] = std::move(placement);
    if (instance.grounded) element["grounded"] = true;
}

void writeCanvas(const CanvasObject& canvas, Json& element, ProjectBlobs& blobs, EntryNames& names)
{
    const std::string context = "canvas " + canvas.name();
    Json plane = writablePlaneFrame(canvas.plane, context);
    const std::string entry = names.claim("canvases/", canvas.name(), ".img");
    blobs[entry] = canvas.picture != nullptr ? *canvas.picture : std::string();
    const CanvasPlacement& at = canvas.placement;
    element["plane"] = std::move(plane);
    element["image"] = entry;
    element["file"] = canvas.pictureFile;
    element["pixels"] = Json::array({canvas.pixelWidth, canvas.pixelHeight});
    element["width"] = writableNumber(at.width, context, "width");
    element["center"] = writablePoint2(gp_Pnt2d(at.centerX, at.centerY), context, "center");
    element["angle"] = writableNumber(at.angle, context, "angle");
    element["opacity"] = writableNumber(at.opacity, context, "opacity");
    if (at.flipHorizontal) element["flip_horizontal"] = true;
    if (at.flipVertical) element["flip_vertical"] = true;
    if (!at.expressions.empty()) element["expressions"] = keyedToJson(at.expressions);
}

void writeKindKeys(const DocumentObject& object, Json& element, ProjectBlobs& blobs, EntryNames& names)
{
    if (const auto* sketch = dynamic_cast<const SketchObject*>(&object)) {
        writeSketchJson(*sketch, element);
    } else if (const auto* plane = dynamic_cast<const PlaneObject*>(&object)) {
        element["params"] = plane->params();
        // A plane whose references fail keeps its last good place, also in the file.
        if (!plane->error.empty()) {
            element["keptFrame"] = writablePlaneFrame(plane->frame, "plane " + plane->name());
            element["keptSize"] = writableNumber(plane->size, "plane " + plane->name(), "keptSize");
        }
    } else if (const auto* section = dynamic_cast<const SectionObject*>(&object)) {
        element["params"] = section->params();
        if (!section->error.empty()) {
            element["keptFrame"] = writablePlaneFrame(section->frame, "section " + section->name());
        }
    } else if (const auto* scan = dynamic_cast<const ScanObject*>(&object)) {
        writeScanJson(*scan, element, blobs, names);
    } else if (const auto* patternSet = dynamic_cast<const PatternSetObject*>(&object)) {
        element["params"] = patternSet->params();
    } else if (const auto* fit = dynamic_cast<const FitObject*>(&object)) {
        element["params"] = fit->params();
        element["summary"] = fit->summary();
    } else if (const auto* deviation = dynamic_cast<const DeviationObject*>(&object)) {
        element["params"] = deviation->params();
        element["summary"] = deviation->summary();
    } else if (const auto* canvas = dynamic_cast<const CanvasObject*>(&object)) {
        writeCanvas(*canvas, element, blobs, names);
    } else if (const auto* setup = dynamic_cast<const CamSetup*>(&object)) {
        element["params"] = setup->params();
    } else if (const auto* operation = dynamic_cast<const CamOperation*>(&object)) {
        element["params"] = operation->params();
    } else if (const auto* component = dynamic_cast<const ComponentObject*>(&object)) {
        writeComponent(*component, element, blobs, names);
    } else if (const auto* instance = dynamic_cast<const InstanceObject*>(&object)) {
        writeInstance(*instance, element);
    } else if (const auto* connection = dynamic_cast<const ConnectionObject*>(&object)) {
        element["params"] = connection->params();
    } else if (const auto* param = dynamic_cast<const ParamFeature*>(&object)) {
        if (!writeOwnKeysJson(*param, element)) element["params"] = param->params();
    } else if (const auto* body = dynamic_cast<const GeometryObject*>(&object)) {
        writeBody(*body, element, blobs, names);
    }
}

// ---- Readers --------------------------------------------------------------------------------

/// "params" (an empty object when absent), which must be an object unless `anyType`.
Json readParams(const Json& element, const std::string& context, bool anyType = false)
{
    const auto found = element.find("params");
    if (found == element.end()) return Json::object();
    if (!anyType && !found->is_object()) throwReadError(context + ": \"params\" must be an object");
    return *found;
}

TopoDS_Shape readShapeEntry(ZipReader& archive, const std::string& entry, const std::string& context)
{
    Result<std::string> bytes = archive.read(entry, geometry::kMaxBrepText);
    if (!bytes.ok()) throwReadError(context + ": " + bytes.error());
    Result<TopoDS_Shape> shape = geometry::readBrepText(bytes.value());
    if (!shape.ok()) throwReadError(context + ": unreadable shape " + entry);
    return std::move(shape).value();
}

std::unique_ptr<DocumentObject> readBody(const Json& element, const std::string& name, ZipReader& archive)
{
    const std::string context = "body " + name;
    TopoDS_Shape base;
    if (element.contains("baseShape")) {
        base = readShapeEntry(archive, readString(element, "baseShape", context), context);
    }
    const Json& features = requireKey(element, "features", context);
    if (!features.is_array()) throwReadError(context + ": feature names must be strings");
    std::vector<std::string> list;
    for (const Json& feature : features) {
        if (!feature.is_string()) throwReadError(context + ": feature names must be strings");
        list.push_back(feature.get<std::string>());
    }
    auto body = std::make_unique<GeometryObject>(name, std::move(base));
    body->setFeatures(std::move(list));
    return body;
}

std::unique_ptr<DocumentObject> readComponent(const Json& element, const std::string& name,
                                              ZipReader& archive)
{
    auto component = std::make_unique<ComponentObject>(name);
    const auto linkJson = element.find("link");
    if (linkJson == element.end()) return component;
    const std::string context = "component " + name;
    ComponentLink link;
    link.path = readStringOr(*linkJson, "path", std::string(), context);
    link.hash = readStringOr(*linkJson, "hash", std::string(), context);
    std::vector<LinkedBody> bodies;
    const Json none = Json::array();
    const auto bodiesJson = linkJson->find("bodies");
    for (const Json& body : bodiesJson != linkJson->end() ? *bodiesJson : none) {
        Result<std::string> bytes =
            archive.read(readStringOr(body, "shape", std::string(), context), geometry::kMaxBrepText);
        if (!bytes.ok()) continue;  // a missing cached body is skipped
        Result<TopoDS_Shape> read = geometry::readBrepText(bytes.value());
        if (!read.ok()) continue;  // so is one that can't be read
        const TopoDS_Shape shape = std::move(read).value();
        LinkedBody linked;
        linked.name = readStringOr(body, "name", std::string(), context);
        linked.body = geometry::NamedShape{shape, geometry::nameFacesBySide(linked.name, shape)};
        bodies.push_back(std::move(linked));
    }
    component->setLink(std::move(link));
    component->setLinkedBodies(std::move(bodies));
    return component;
}

std::unique_ptr<DocumentObject> readInstance(const Json& element, const std::string& name)
{
    const std::string context = "instance " + name;
    std::vector<double> numbers;
    const Json none = Json::array();
    const auto placementJson = element.find("placement");
    if (placementJson != element.end() && !placementJson->is_array()) {
        // A null or a text is not an empty list: the file is damaged, not at the identity.
        throwReadError(context + ": \"placement\" must be 12 numbers");
    }
    for (const Json& number : placementJson != element.end() ? *placementJson : none) {
        if (!number.is_number()) throwReadError(context + ": \"placement\" must be 12 numbers");
        numbers.push_back(number.get<double>());
    }
    Result<gp_Trsf> placement = placementFromArray(numbers);
    if (!placement.ok()) throwReadError(context + ": " + placement.error());
    const std::string component = readString(element, "componentId", context);
    auto instance = std::make_unique<InstanceObject>(name, component, placement.value());
    instance->grounded = readFlagOr(element, "grounded", false, context);
    return instance;
}

std::unique_ptr<DocumentObject> readCanvas(const Json& element, const std::string& name, ZipReader& archive)
{
    const std::string context = "canvas " + name;
    const gp_Ax3 plane = readPlaneFrame(element, "plane", context);
    Result<std::string> picture =
        archive.read(readStringOr(element, "image", std::string(), context), kMaxPictureFileBytes);
    if (!picture.ok()) throwReadError(context + ": its picture is missing from the file");
    const std::optional<PictureSize> size = imageSize(picture.value());
    if (!size) throwReadError(context + ": its picture can't be read");
    auto canvas = std::make_unique<CanvasObject>(
        name, plane, std::make_shared<const std::string>(std::move(picture).value()),
        readStringOr(element, "file", std::string(), context), size->width, size->height);
    CanvasPlacement at;
    at.width = readNumberOr(element, "width", 100.0, context);
    if (!(at.width > 0.0)) throwReadError(context + ": the width must be greater than zero");
    if (element.contains("center")) {
        const Json& center = element.at("center");
        if (!center.is_array() || center.size() != 2 || !center[0].is_number() || !center[1].is_number()) {
            throwReadError(context + ": \"center\" must be [x, y]");
        }
        at.centerX = center[0].get<double>();
        at.centerY = center[1].get<double>();
    }
    at.angle = readNumberOr(element, "angle", 0.0, context);
    at.opacity = std::clamp(readNumberOr(element, "opacity", 0.6, context), 0.0, 1.0);
    at.flipHorizontal = readFlagOr(element, "flip_horizontal", false, context);
    at.flipVertical = readFlagOr(element, "flip_vertical", false, context);
    constexpr std::string_view kCanvasKeys[] = {"width", "x", "y", "angle", "opacity"};
    at.expressions = keyedFromJson(element, kCanvasKeys);
    canvas->placement = at;
    return canvas;
}

/// The display size a failed plane kept: a positive finite number, else the default.
double readKeptSize(const Json& element, const std::string& context)
{
    const auto found = element.find("keptSize");
    if (found == element.end()) return 25.0;
    if (!found->is_number() || !(found->get<double>() > 0.0) || !std::isfinite(found->get<double>())) {
        throwReadError(context + ": \"keptSize\" must be a positive number");
    }
    return found->get<double>();
}

std::unique_ptr<DocumentObject> readKind(const Json& element, const std::string& name,
                                         const std::string& type, ZipReader& archive)
{
    if (type == "Sketch") return sketchFromJson(element, name);
    if (type == "Extrude") return extrudeFromJson(element, name);
    if (type == "Fillet") return filletFromJson(element, name);
    if (type == "Chamfer") return chamferFromJson(element, name);
    if (type == "Shell") return shellFromJson(element, name);
    if (type == "Hole") return holeFromJson(element, name);
    if (type == "Thread") return threadFromJson(element, name);
    if (type == "Component") return readComponent(element, name, archive);
    if (type == "Instance") return readInstance(element, name);
    if (type == "Connection") return std::make_unique<ConnectionObject>(name, readParams(element, "", true));
    if (type == "Setup") return CamSetup::create(name, readParams(element, type + " " + name));
    if (type == "Operation") return CamOperation::create(name, readParams(element, type + " " + name));
    if (type == "Canvas") return readCanvas(element, name, archive);
    if (type == "Plane") {
        auto plane = std::make_unique<PlaneObject>(name, readParams(element, "plane " + name));
        if (element.contains("keptFrame")) {
            plane->frame = readPlaneFrame(element, "keptFrame", "plane " + name);
            plane->size = readKeptSize(element, "plane " + name);
        }
        return plane;
    }
    if (type == "Scan") return readScanJson(element, name, archive);
    if (type == "PatternSet") {
        return std::make_unique<PatternSetObject>(name, readParams(element, "pattern " + name));
    }
    if (type == "Extract" || type == "Fit") {
        return std::make_unique<FitObject>(name, readParams(element, type + " " + name));
    }
    if (type == "Deviation") return DeviationObject::create(name, readParams(element, type + " " + name));
    if (type == "Section") {
        auto section = std::make_unique<SectionObject>(name, readParams(element, "section " + name));
        if (element.contains("keptFrame"))
            section->frame = readPlaneFrame(element, "keptFrame", "section " + name);
        return section;
    }
    if (type != "Body" && findFeatureKind(type) != nullptr) {
        return std::make_unique<ParamFeature>(name, type, readParams(element, type + " " + name));
    }
    if (type == "Body") return readBody(element, name, archive);
    throwReadError("unknown object type \"" + type + "\" (" + name + ")");
}

}  // namespace

std::string cleanEntryStem(std::string_view name)
{
    std::string out(name);
    for (char& c : out) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool kept = (byte < 0x80 && std::isalnum(byte) != 0) || c == '-' || c == '_';
        if (!kept) c = '_';
    }
    return out;
}

std::string shapeEntryName(std::string_view bodyName)
{
    return "shapes/" + cleanEntryStem(bodyName) + ".brep";
}

std::string EntryNames::claim(std::string_view folder, std::string_view stem, std::string_view extension)
{
    const std::string base = std::string(folder) + cleanEntryStem(stem);
    std::string candidate = base + std::string(extension);
    for (int n = 2; !taken_.insert(lowerAscii(candidate)).second; ++n) {
        candidate = base + "_" + std::to_string(n) + std::string(extension);
    }
    return candidate;
}

void writeObjectJson(const DocumentObject& object, Json& element, ProjectBlobs& blobs, EntryNames& names,
                     NameMemoryWriter& memories)
{
    writeKindKeys(object, element, blobs, names);
    if (const auto* feature = dynamic_cast<const FeatureObject*>(&object)) {
        const std::shared_ptr<NameMemories> kept = feature->sharedNameMemories();
        if (kept != nullptr && !kept->empty()) element["nameMemories"] = memories.write(object.name(), *kept);
    }
}

std::unique_ptr<DocumentObject> readObjectJson(const Json& element, const std::string& name,
                                               const std::string& type, ZipReader& archive,
                                               NameMemoryReader& memories)
{
    std::unique_ptr<DocumentObject> object = readKind(element, name, type, archive);
    if (const auto found = element.find("nameMemories"); found != element.end()) {
        if (const auto* feature = dynamic_cast<const FeatureObject*>(object.get())) {
            feature->restoreNameMemories(std::make_shared<NameMemories>(memories.read(name, *found, name)));
        }
    }
    return object;
}

}  // namespace cad
