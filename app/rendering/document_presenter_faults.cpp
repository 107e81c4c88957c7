// The document presenter's observer operations, each run under the kernel guard: a kernel or
// viewer fault while presenting one object is logged and reported, and that object is drawn again
// from the document or left out; the change of the document always stays whole.
#include <QString>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/rendering/viewport_internal.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/fault_reports.h"

namespace cad::ui {

void DocumentPresenter::objectAdded(const DocumentObject& object)
{
    if (held_) {
        return;
    }
    if (!contain("objectAdded", &object, [&] { addObject(object); })) {
        representAfterFault(object.id());
    }
}

void DocumentPresenter::objectRemoved(const DocumentObject& object)
{
    if (held_) {
        return;
    }
    undrawn_.erase(object.id());
    if (!contain("objectRemoved", &object, [&] { removeObject(object); })) {
        dropPresentations(object.id());
    }
}

void DocumentPresenter::objectChanged(const DocumentObject& object)
{
    if (held_) {
        return;
    }
    // An object a fault left undrawn is presented afresh at its next change.
    if (undrawn_.erase(object.id()) != 0) {
        representAfterFault(object.id());
        return;
    }
    if (!contain("objectChanged", &object, [&] { changeObject(object); })) {
        representAfterFault(object.id());
    }
}

void DocumentPresenter::settingsChanged()
{
    if (held_) {
        return;
    }
    contain("settingsChanged", nullptr, [this] { changeSettings(); });
}

void DocumentPresenter::presentHeld()
{
    if (!held_) {
        return;
    }
    held_ = false;
    for (const auto& object : document_.objects()) {
        objectAdded(*object);
    }
    settingsChanged();
}

bool DocumentPresenter::contain(const char* operation, const DocumentObject* object,
                                const std::function<void()>& work)
{
    std::optional<std::string> fault;
    geometry::withKernelGuard(
        [&] {
            if (probe_ && object != nullptr) {
                probe_(operation, *object);
            }
            work();
        },
        [&fault](const std::string& text) { fault = text; });
    if (!fault) {
        return true;
    }
    const std::string place =
        "presenter: " + std::string(operation) + (object ? " of " + object->name() : "");
    qCCritical(rendering::detail::viewportLog()).noquote()
        << QString::fromStdString(place + " failed: " + *fault);
    reportFault(place, *fault);
    redraw();
    return false;
}

void DocumentPresenter::representAfterFault(ObjectId id)
{
    dropPresentations(id);
    const DocumentObject* object = document_.findById(id);
    if (object == nullptr) {
        return;
    }
    if (!contain("objectAdded", object, [&] { addObject(*object); })) {
        dropPresentations(id);
        undrawn_.insert(id);
    }
}

void DocumentPresenter::dropPresentations(ObjectId id)
{
    std::vector<Handle(AIS_InteractiveObject)> shown;
    const auto take = [&shown, id](auto& table) {
        if (auto found = table.find(id); found != table.end()) {
            shown.push_back(found->second);
            table.erase(found);
        }
    };
    take(bodies_);
    take(threadOutlines_);
    take(planes_);
    take(canvases_);
    take(scans_);
    take(fits_);
    if (auto sketch = sketches_.find(id); sketch != sketches_.end()) {
        shown.insert(shown.end(), sketch->second.begin(), sketch->second.end());
        sketches_.erase(sketch);
        sketchEdges_.erase(id);
    }
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (const Handle(AIS_InteractiveObject) & presentation : shown) {
        if (presentation.IsNull()) {
            continue;
        }
        std::erase(highlighted_, presentation);
        geometry::withKernelGuard([&] { context->Remove(presentation, Standard_False); },
                                  [](const std::string&) {});
    }
    redraw();
}

}  // namespace cad::ui
