// Meshing the bodies of a document that nothing shows yet (a project just loaded) on a worker
// thread, as the view would mesh them, so that the window's other work overlaps the meshing.
#pragma once

#include <atomic>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "app/rendering/view_mesh.h"

namespace cad {
class Document;
}

namespace cad::ui {

class ViewMeshesAhead {
public:
    /// What the worker made for one body's shape: the fine deviation (mm) it began from
    /// (`meshDeviation` of the unmeshed shape) and the mesh.
    struct Made {
        double fine = 0.0;
        ViewMesh mesh;
    };

    /// Starts meshing the shape of every body of `document` on a worker thread, each as the view
    /// does (`meshDeviation`, then `meshForView` with `options`) and within what is left of the
    /// running command's time limit. Until `wait` has returned nothing else may touch the
    /// document's shapes.
    ViewMeshesAhead(const Document& document, const ViewMeshOptions& options);
    /// Stops the worker at its next look at the clock and waits for it.
    ~ViewMeshesAhead();
    ViewMeshesAhead(const ViewMeshesAhead&) = delete;
    ViewMeshesAhead& operator=(const ViewMeshesAhead&) = delete;

    /// Waits for the worker, asking this thread's kernel poll only to keep the display going
    /// (`KernelPoll::pollWhileWaiting`); a poll that abandons the command stops the worker.
    void wait();

    /// What the worker made for `shape` (the same shape with the same location and
    /// orientation) when it meshed it, finely or coarsely; empty for any other outcome, any other
    /// shape, or before `wait`.
    std::optional<Made> made(const TopoDS_Shape& shape) const;

private:
    std::vector<TopoDS_Shape> shapes_;
    std::vector<Made> made_;
    std::atomic<bool> stop_{false};
    std::future<void> done_;
    std::thread worker_;
    bool waited_ = false;
};

}  // namespace cad::ui
