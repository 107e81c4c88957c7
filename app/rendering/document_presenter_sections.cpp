// The document presenter's section views: visible sections (and the section form's preview)
// clip bodies, thread outlines and instance bodies, and the cut faces are capped in the body's
// own material with the section hatch over them.
#include <vector>

#include <Graphic3d_ClipPlane.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/section_hatch.h"
#include "app/rendering/viewport.h"
#include "core/document/document.h"
#include "core/document/plane_objects.h"

namespace cad::ui {
namespace {

/// A capped, hatched clipping plane through the section plane that keeps what lies behind it:
/// a section's normal points at the part it cuts away.
Handle(Graphic3d_ClipPlane) capped(const gp_Pln& section)
{
    Handle(Graphic3d_ClipPlane) clip =
        new Graphic3d_ClipPlane(gp_Pln(section.Location(), section.Axis().Direction().Reversed()));
    clip->SetCapping(Standard_True);
    clip->SetUseObjectMaterial(true);
    clip->SetCappingCustomHatch(sectionHatch());
    clip->SetCappingHatchOn();
    return clip;
}

}  // namespace

void DocumentPresenter::updateClipPlanes(ObjectId excluded)
{
    std::vector<gp_Pln> planes;
    for (const auto& object : document_.objects()) {
        const auto* section = dynamic_cast<const SectionObject*>(object.get());
        if (section == nullptr || section->id() == excluded || section->id() == editedSection_ ||
            !section->visible() || !section->error.empty() || !isFiniteFrame(section->frame)) {
            continue;
        }
        planes.emplace_back(section->frame.Location(), section->frame.Direction());
    }
    if (previewPlane_) {
        planes.push_back(*previewPlane_);
    }
    clipPlanes_.Nullify();
    if (!planes.empty()) {
        clipPlanes_ = new Graphic3d_SequenceOfHClipPlane();
        for (const gp_Pln& plane : planes) {
            clipPlanes_->Append(capped(plane));
        }
    }
    for (const auto& [id, shown] : bodies_) {
        applyClipPlanes(shown);
    }
    for (const auto& [id, shown] : threadOutlines_) {
        applyClipPlanes(shown);
    }
    for (const std::vector<InstanceEntry>* list : {&instances_, &parked_}) {
        for (const InstanceEntry& entry : *list) {
            applyClipPlanes(entry.presentation);
            applyClipPlanes(entry.threads);
        }
    }
    redraw();
}

void DocumentPresenter::applyClipPlanes(const Handle(AIS_InteractiveObject) & shown)
{
    if (!shown.IsNull() && shown->ClipPlanes() != clipPlanes_) {
        shown->SetClipPlanes(clipPlanes_);
    }
}

void DocumentPresenter::setSectionPlane(const std::optional<gp_Pln>& preview, ObjectId editedSection)
{
    previewPlane_ = preview;
    editedSection_ = preview ? editedSection : 0;
    updateClipPlanes(0);
}

}  // namespace cad::ui
