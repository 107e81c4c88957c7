// Sweeping profile regions into named prisms, fusing the prisms that touch, and the extents'
// sweep vectors.
#include "core/features/extrusion.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <OSD_Parallel.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include "core/base/kernel_error.h"
#include "core/features/face_history.h"
#include "core/features/shape_info.h"

namespace cad::geometry {
namespace {

constexpr double kZero = 1e-7;
constexpr const char* kCouldNotExtrude = "The geometry kernel could not extrude a profile.";
/// Profiles with at least this many regions sweep them on the kernel's thread pool.
constexpr int kParallelRegions = 8;

/// The prism of one region, made again from the reversed face when the first one came out inside
/// out (the face was oriented against the vector); null when the kernel could not make it.
std::unique_ptr<BRepPrimAPI_MakePrism> sweepRegion(const TopoDS_Face& face, const gp_Vec& vector)
{
    auto prism = std::make_unique<BRepPrimAPI_MakePrism>(face, vector, Standard_False, Standard_True);
    if (!prism->IsDone()) return nullptr;
    GProp_GProps props;
    BRepGProp::VolumeProperties(prism->Shape(), props);
    if (props.Mass() >= 0.0) return prism;
    prism = std::make_unique<BRepPrimAPI_MakePrism>(TopoDS::Face(face.Reversed()), vector, Standard_False,
                                                    Standard_True);
    return prism->IsDone() ? std::move(prism) : nullptr;
}

/// Whether any two solids lie closer than kZero, tried pair by pair in creation order among those
/// whose boxes (`boxes[i]` of `solids[i]`) meet; the pairs are found along the boxes' lowest x.
bool anySolidsTouch(const std::vector<TopoDS_Shape>& solids, const std::vector<Bnd_Box>& boxes)
{
    std::vector<std::size_t> byLow;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].IsVoid()) byLow.push_back(i);
    }
    const auto low = [&boxes](std::size_t i) { return boxes[i].CornerMin().X(); };
    std::sort(byLow.begin(), byLow.end(), [&low](std::size_t a, std::size_t b) { return low(a) < low(b); });
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t a = 0; a < byLow.size(); ++a) {
        const double high = boxes[byLow[a]].CornerMax().X();
        for (std::size_t b = a + 1; b < byLow.size() && low(byLow[b]) <= high; ++b) {
            if (!boxes[byLow[a]].IsOut(boxes[byLow[b]])) {
                pairs.emplace_back(std::min(byLow[a], byLow[b]), std::max(byLow[a], byLow[b]));
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [i, j] : pairs) {
        BRepExtrema_DistShapeShape distance(solids[i], solids[j]);
        if (distance.IsDone() && distance.Value() < kZero) return true;
    }
    return false;
}

/// The touching prisms fused and merged into one named shape; nothing when the fuse fails.
std::optional<NamedShape> fuseTouching(const std::vector<TopoDS_Shape>& solids,
                                       const std::vector<NameHint>& records, NameMemory* memory)
{
    BRepAlgoAPI_Fuse fuse;
    TopTools_ListOfShape arguments;
    arguments.Append(solids.front());
    TopTools_ListOfShape tools;
    for (std::size_t i = 1; i < solids.size(); ++i) tools.Append(solids[i]);
    fuse.SetArguments(arguments);
    fuse.SetTools(tools);
    fuse.Build();
    if (algorithmFailed(fuse)) return std::nullopt;
    NamedShape fused;
    const TopoDS_Shape merged = mergeSameDomain(fuse.Shape(), carryThrough(fuse, records), fused.names);
    int count = 0;
    fused.shape = singleSolidOrWhole(merged, count);
    fused.names.reset(fused.shape, memory);
    return fused;
}

Result<NamedShape> sweepProfile(const ProfileRegions& profile, const gp_Vec& vector,
                                const std::string& featureName, const gp_Vec& offset, NameMemory* memory)
{
    if (profile.regions.empty()) return Error{"There is no profile to extrude."};
    if (!(vector.Magnitude() > kZero)) return Error{"The extrusion distance must not be zero."};

    const CurveLookup lookup(profile.curves);
    const bool moved = offset.Magnitude() > kZero;
    gp_Trsf shift;
    shift.SetTranslation(offset);

    // Each region's prism and name records, made independently of the others (on the kernel's
    // thread pool for larger profiles) and gathered in region order, so the outcome is the same
    // either way.
    struct Swept {
        TopoDS_Shape solid;
        Bnd_Box box;
        std::vector<NameHint> records;
        std::exception_ptr failure;
    };
    std::vector<Swept> swept(profile.regions.size());
    const auto sweepOne = [&](int index) {
        Swept& out = swept[static_cast<std::size_t>(index)];
        // Each task runs under a guard of its own thread; a failure is raised again on the caller's.
        withKernelGuard(
            [&] {
                const TopoDS_Face& region = profile.regions[static_cast<std::size_t>(index)];
                const TopoDS_Face face = moved ? TopoDS::Face(region.Moved(TopLoc_Location(shift))) : region;
                const std::unique_ptr<BRepPrimAPI_MakePrism> prism = sweepRegion(face, vector);
                if (prism == nullptr) return;
                out.solid = prism->Shape();
                BRepBndLib::Add(out.solid, out.box, Standard_True);

                // Curve names of the region's edges; the swept face's edges come in the same order.
                std::vector<const std::string*> names;
                std::string origin;
                for (TopExp_Explorer it(region, TopAbs_EDGE); it.More(); it.Next()) {
                    const std::string* name = lookup.find(it.Current());
                    names.push_back(name);
                    if (name != nullptr && (origin.empty() || *name < origin)) origin = *name;
                }
                const std::string identity = regionName(lookup, region);
                out.records.push_back({prism->FirstShape(), featureName + ".start", origin, identity});
                out.records.push_back({prism->LastShape(), featureName + ".end", origin, identity});
                std::size_t i = 0;
                for (TopExp_Explorer it(prism->FirstShape(), TopAbs_EDGE); it.More() && i < names.size();
                     it.Next(), ++i) {
                    const std::string side =
                        featureName + ".side." + (names[i] != nullptr ? *names[i] : std::string("edge"));
                    for (const TopoDS_Shape& wall : prism->Generated(it.Current()))
                        out.records.push_back({wall, side, origin, identity});
                }
            },
            [&](const std::string& text) {
                out.failure = std::make_exception_ptr(Standard_Failure(text.c_str()));
            });
    };
    const int count = static_cast<int>(profile.regions.size());
    OSD_Parallel::For(0, count, sweepOne, !(kernelParallel() && count >= kParallelRegions));

    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    std::vector<TopoDS_Shape> solids;
    std::vector<Bnd_Box> boxes;
    std::vector<NameHint> records;
    for (Swept& one : swept) {
        if (one.failure) std::rethrow_exception(one.failure);
        if (one.solid.IsNull()) return Error{kCouldNotExtrude};
        builder.Add(compound, one.solid);
        solids.push_back(one.solid);
        boxes.push_back(one.box);
        records.insert(records.end(), std::make_move_iterator(one.records.begin()),
                       std::make_move_iterator(one.records.end()));
    }

    if (solids.size() > 1 && anySolidsTouch(solids, boxes)) {
        if (std::optional<NamedShape> fused = fuseTouching(solids, records, memory)) return std::move(*fused);
    }
    NamedShape result;
    result.names.hints = std::move(records);
    result.shape = solids.size() == 1 ? solids.front() : TopoDS_Shape(compound);
    result.names.reset(result.shape, memory);
    return result;
}

}  // namespace

Result<NamedShape> extrudeFaces(const ProfileRegions& profile, const gp_Vec& vector,
                                const std::string& featureName, const gp_Vec& offset, NameMemory* memory)
{
    return guardKernel<NamedShape>("The geometry kernel could not extrude the profiles: ", [&] {
        return sweepProfile(profile, vector, featureName, offset, memory);
    });
}

ExtrusionSweep extrusionSweep(const gp_Dir& normal, double distance, const std::string& extent,
                              double distance2)
{
    const gp_Vec along = gp_Vec(normal) * (distance < 0.0 ? -1.0 : 1.0);
    const double length = std::abs(distance);
    const double back = std::abs(distance2);
    if (extent == "symmetric") return {along * length, along * (-length / 2.0)};
    if (extent == "two_sides" && back > kZero) return {along * (length + back), along * -back};
    return {gp_Vec(normal) * distance, gp_Vec(0.0, 0.0, 0.0)};
}

}  // namespace cad::geometry
