// import_scan: the factory's checks and the builder that reads, scales and names the scan.
#include "core/scan/import_scan.h"

#include <cmath>
#include <filesystem>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/document/file_names.h"
#include "core/scan/mesh_readers.h"
#include "core/scan/scan_add_command.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_object.h"

namespace cad {
namespace {

constexpr const char* kUnitMessage = "import_scan: 'unit' must be mm, cm, m, in or ft.";

}  // namespace

Result<std::unique_ptr<DocumentObject>> importScan(Document& document, CommandRecord& record,
                                                   std::string& message)
{
    const std::string path = record.string("path").value_or(std::string());
    Result<scan::Mesh> read = scan::readMeshFile(std::filesystem::path(path));
    if (!read) return Error{read.error()};
    // A `unit` given as anything but a unit's name (true, -1, 1e308) is refused like a word that
    // names no unit; only an absent one means millimetres.
    const std::optional<units::Length> unit =
        record.find("unit") == nullptr ? units::Length::Millimeters
                                       : units::parseUnit(record.string("unit").value_or(std::string()));
    if (!unit) return Error{kUnitMessage};
    scan::Mesh& mesh = read.value();
    const double factor = units::toMillimeters(*unit);
    if (std::abs(factor - 1.0) > 1e-12) {
        for (scan::Point3f& vertex : mesh.vertices) {
            for (float& c : vertex) c = static_cast<float>(static_cast<double>(c) * factor);
        }
    }
    if (!scan::placedWithinModelRange(mesh)) {
        return Error{"import_scan: " + text::excerpt(fileName(path)) +
                     " has points out of range: " + std::string(units::kModelRangeText) + "."};
    }
    const bool hadName = record.find("name") != nullptr;
    Result<std::string> name = takeObjectName(document, record, "Scan");
    if (!name) return Error{name.error()};
    auto scanObject = std::make_unique<ScanObject>(*name, std::make_shared<const scan::Mesh>(std::move(mesh)),
                                                   fileName(path));
    const std::string stem = fileStem(path);
    if (!stem.empty() && !hadName) scanObject->setLabel(stem);
    message = "Imported " + scanObject->displayName() + " (" + scanObject->summary() + ").";
    if (scanObject->mesh()->triangles.empty()) {
        message += " It's a point cloud: Mesh Points makes it a mesh to fit and cut.";
    }
    return std::unique_ptr<DocumentObject>(std::move(scanObject));
}

Result<std::unique_ptr<Command>> makeImportScanCommand(const CommandRecord& record)
{
    const std::string path = record.string("path").value_or(std::string());
    if (path.empty()) return Error{"import_scan: give the file's 'path'."};
    if (Result<void> usable = checkPathText("import_scan", "path", path); !usable)
        return Error{usable.error()};
    if (!scan::isScanFileExtension(std::filesystem::path(path))) {
        return Error{"import_scan: an .stl, .obj, .ply, .xyz, .asc, .txt or .csv file, please."};
    }

    return std::unique_ptr<Command>(std::make_unique<ScanAddCommand>(record, importScan));
}

}  // namespace cad
