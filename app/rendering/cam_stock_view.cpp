// The in-process stock: each setup's stock simulated operation by operation with a cache keyed by
// the operations' update counts, drawn as one triangulated surface, the current operation's cut
// in a colour of its own.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include <AIS_InteractiveContext.hxx>
#include <BRep_Builder.hxx>
#include <OSD_Parallel.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS_Face.hxx>

#include "app/rendering/cam_presenter.h"
#include "app/rendering/looks.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/cam/cam_objects.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

constexpr std::array<double, 3> kStockColor{0.6, 0.47, 0.96};
constexpr std::array<double, 3> kCutColor{0.16, 0.78, 0.82};

/// The grid nodes around the border, counter-clockwise seen from +Z, as (x, y).
std::vector<std::pair<int, int>> borderRing(int nx, int ny)
{
    std::vector<std::pair<int, int>> ring;
    ring.reserve(static_cast<std::size_t>(2 * (nx + ny) - 4));
    for (int x = 0; x < nx; ++x) {
        ring.emplace_back(x, 0);
    }
    for (int y = 1; y < ny; ++y) {
        ring.emplace_back(nx - 1, y);
    }
    for (int x = nx - 2; x >= 0; --x) {
        ring.emplace_back(x, ny - 1);
    }
    for (int y = ny - 2; y >= 1; --y) {
        ring.emplace_back(0, y);
    }
    return ring;
}

}  // namespace

TopoDS_Shape stockSurface(const cam::StockGrid& grid, const gp_Trsf& placement,
                          const std::function<bool(int, int)>& accept)
{
    const int nx = grid.nx;
    const int ny = grid.ny;
    if (nx < 2 || ny < 2 ||
        grid.heights.size() != static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)) {
        return {};
    }
    const double threshold = grid.bottom + 0.000001;
    const auto height = [&](int x, int y) {
        return static_cast<double>(grid.heights[static_cast<std::size_t>(y) * nx + x]);
    };
    const auto node = [nx](int x, int y) { return y * nx + x + 1; };  // 1-based

    std::vector<Poly_Triangle> triangles;
    for (int y = 0; y + 1 < ny; ++y) {
        for (int x = 0; x + 1 < nx; ++x) {
            const bool standing = height(x, y) > threshold || height(x + 1, y) > threshold ||
                                  height(x, y + 1) > threshold || height(x + 1, y + 1) > threshold;
            if (standing && accept(x, y)) {
                triangles.emplace_back(node(x, y), node(x + 1, y), node(x + 1, y + 1));
                triangles.emplace_back(node(x, y), node(x + 1, y + 1), node(x, y + 1));
            }
        }
    }
    const std::vector<std::pair<int, int>> ring = borderRing(nx, ny);
    const int bottomBase = nx * ny;
    if (accept(-1, -1)) {
        const int count = static_cast<int>(ring.size());
        for (int u = 0; u < count; ++u) {
            const int w = (u + 1) % count;
            const auto [ux, uy] = ring[static_cast<std::size_t>(u)];
            const auto [wx, wy] = ring[static_cast<std::size_t>(w)];
            if (height(ux, uy) > threshold || height(wx, wy) > threshold) {
                const int topU = node(ux, uy);
                const int topW = node(wx, wy);
                triangles.emplace_back(topU, bottomBase + u + 1, bottomBase + w + 1);
                triangles.emplace_back(topU, bottomBase + w + 1, topW);
            }
        }
    }
    if (triangles.empty()) {
        return {};
    }
    return geometry::withKernelGuard(
        [&]() -> TopoDS_Shape {
            Handle(Poly_Triangulation) mesh =
                new Poly_Triangulation(bottomBase + static_cast<int>(ring.size()),
                                       static_cast<int>(triangles.size()), Standard_False);
            for (int y = 0; y < ny; ++y) {
                for (int x = 0; x < nx; ++x) {
                    const gp_Pnt p(grid.x0 + (x + 0.5) * grid.cell, grid.y0 + (y + 0.5) * grid.cell,
                                   std::max(grid.bottom, height(x, y)));
                    mesh->SetNode(node(x, y), p.Transformed(placement));
                }
            }
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const auto [x, y] = ring[i];
                const gp_Pnt p(grid.x0 + (x + 0.5) * grid.cell, grid.y0 + (y + 0.5) * grid.cell, grid.bottom);
                mesh->SetNode(bottomBase + static_cast<int>(i) + 1, p.Transformed(placement));
            }
            for (std::size_t i = 0; i < triangles.size(); ++i) {
                mesh->SetTriangle(static_cast<int>(i) + 1, triangles[i]);
            }
            mesh->ComputeNormals();
            TopoDS_Face face;
            BRep_Builder().MakeFace(face, mesh);
            return face;
        },
        [](const std::string&) { return TopoDS_Shape(); });
}

namespace {

/// Brings the setup's simulation up to its first changed operation; the operations left to cut.
std::vector<const CamOperation*> operationsToCut(const Document& document, const CamSetup& setup,
                                                 StockSimulation& sim)
{
    if (sim.setupCount != setup.updateCount || !sim.made) {
        const auto box = setup.stockInWork();
        const double cell = std::max(0.2, std::max(box[3] - box[0], box[4] - box[1]) / 300.0);
        if (setup.output.cylinder) {
            sim.initial = cam::StockGrid::forCylinder((box[0] + box[3]) / 2.0, (box[1] + box[4]) / 2.0,
                                                      setup.output.cylinderRadius, box[2], box[5], cell);
        } else {
            sim.initial = cam::StockGrid::forBox({box[0], box[1], box[2]}, {box[3], box[4], box[5]}, cell);
        }
        sim.made = true;
        sim.setupCount = setup.updateCount;
        sim.steps.clear();
        sim.grids.clear();
    }
    const std::vector<const CamOperation*> operations = operationsOfSetup(document, setup.name());
    std::size_t kept = 0;
    while (kept < sim.steps.size() && kept < operations.size() &&
           sim.steps[kept].first == operations[kept]->id() &&
           sim.steps[kept].second == operations[kept]->updateCount) {
        ++kept;
    }
    sim.steps.resize(kept);
    sim.grids.resize(kept);
    return {operations.begin() + static_cast<std::ptrdiff_t>(kept), operations.end()};
}

/// Cuts the operations into the simulation after its last grid, one grid each; how many cut.
int cutOperations(StockSimulation& sim, const std::vector<const CamOperation*>& operations)
{
    int cuts = 0;
    for (const CamOperation* operation : operations) {
        cam::StockGrid grid = sim.grids.empty() ? sim.initial : sim.grids.back();
        if (operation->error.empty() && operation->visible()) {
            grid.cut(operation->output);
            ++cuts;
        }
        sim.steps.emplace_back(operation->id(), operation->updateCount);
        sim.grids.push_back(std::move(grid));
    }
    return cuts;
}

}  // namespace

const StockSimulation* CamPresenter::stockSimulation(const DocumentObject& object)
{
    const auto* setup = dynamic_cast<const CamSetup*>(&object);
    if (setup == nullptr || !setup->error.empty()) {
        return nullptr;
    }
    StockSimulation& sim = simulations_[setup->id()];
    cutCount_ += cutOperations(sim, operationsToCut(document_, *setup, sim));
    return &sim;
}

void CamPresenter::clearStockViews()
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (const Handle(AIS_Shape) & view : stockViews_) {
        context->Remove(view, Standard_False);
    }
    stockViews_.clear();
    shownGrids_.clear();
}

void CamPresenter::showSurface(const TopoDS_Shape& surface, const std::array<double, 3>& rgb,
                               double transparency)
{
    if (surface.IsNull()) {
        return;
    }
    Handle(AIS_Shape) view = new AIS_Shape(surface);
    view->SetColor(srgbColor(rgb));
    view->SetTransparency(transparency);
    view->SetPolygonOffsets(Aspect_POM_Fill, -1.0F, -2.0F);
    // The surface is its own triangulation: nothing is meshed again.
    view->Attributes()->SetAutoTriangulation(Standard_False);
    geometry::withKernelGuard([&] { viewport_.context()->Display(view, 1, -1, Standard_False); },
                              [](const std::string&) {});
    stockViews_.push_back(view);
}

void CamPresenter::refreshStockView()
{
    clearStockViews();
    if (showStock_ && active_) {
        const auto* current = dynamic_cast<const CamOperation*>(document_.findById(currentOperation_));
        std::vector<ObjectId> setups;
        for (const auto& [id, stock] : stockShapes_) {
            setups.push_back(id);
        }
        std::sort(setups.begin(), setups.end());
        // The setups shown are simulated side by side on the kernel's threads: each setup's cuts
        // follow one another, different setups' do not meet.
        struct Work {
            StockSimulation* sim = nullptr;
            std::vector<const CamOperation*> operations;
            int cuts = 0;
        };
        std::vector<Work> work;
        for (const ObjectId id : setups) {
            const auto* setup = dynamic_cast<const CamSetup*>(document_.findById(id));
            if (setup != nullptr && setup->error.empty() && setup->visible() &&
                (current == nullptr || current->setupName() == setup->name())) {
                StockSimulation& sim = simulations_[id];
                if (std::vector<const CamOperation*> operations = operationsToCut(document_, *setup, sim);
                    !operations.empty()) {
                    work.push_back(Work{&sim, std::move(operations)});
                }
            }
        }
        OSD_Parallel::For(
            0, static_cast<int>(work.size()),
            [&work](int i) {
                Work& item = work[static_cast<std::size_t>(i)];
                try {
                    item.cuts = cutOperations(*item.sim, item.operations);
                } catch (const std::exception&) {
                    // The rest is cut by the setup's own simulation below, from where it stopped.
                }
            },
            work.size() < 2);
        for (const Work& item : work) {
            cutCount_ += item.cuts;
        }
        for (const ObjectId id : setups) {
            const auto* setup = dynamic_cast<const CamSetup*>(document_.findById(id));
            if (setup == nullptr || !setup->visible() ||
                (current != nullptr && current->setupName() != setup->name())) {
                continue;
            }
            const StockSimulation* sim = stockSimulation(*setup);
            if (sim == nullptr) {
                continue;
            }
            const gp_Trsf placement = setup->workToModel();
            if (current != nullptr) {
                const auto step = std::find_if(sim->steps.begin(), sim->steps.end(), [&](const auto& entry) {
                    return entry.first == current->id();
                });
                if (step == sim->steps.end()) {
                    continue;
                }
                const auto k = static_cast<std::size_t>(step - sim->steps.begin());
                const cam::StockGrid& before = k == 0 ? sim->initial : sim->grids[k - 1];
                const cam::StockGrid& after = sim->grids[k];
                const auto cut = [&](int x, int y) {
                    for (const auto& [dx, dy] :
                         {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
                        if (before.heightAt(x + dx, y + dy) - 0.0001F > after.heightAt(x + dx, y + dy)) {
                            return true;
                        }
                    }
                    return false;
                };
                showSurface(
                    stockSurface(before, placement, [&](int x, int y) { return x < 0 || !cut(x, y); }),
                    kStockColor, 0.25);
                showSurface(
                    stockSurface(before, placement, [&](int x, int y) { return x >= 0 && cut(x, y); }),
                    kCutColor, 0.15);
                shownGrids_.push_back(before);
            } else {
                const cam::StockGrid& final = sim->grids.empty() ? sim->initial : sim->grids.back();
                showSurface(stockSurface(final, placement, [](int, int) { return true; }), kStockColor, 0.25);
                shownGrids_.push_back(final);
            }
        }
    }
    updateVisibility();
}

}  // namespace cad::ui
