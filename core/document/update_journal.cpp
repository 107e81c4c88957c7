// The thread's update journal.
#include "core/document/update_journal.h"

namespace cad {
namespace {

thread_local UpdateJournal* current = nullptr;

}  // namespace

UpdateJournal::UpdateJournal() : previous_(current)
{
    current = this;
}

UpdateJournal::~UpdateJournal()
{
    current = previous_;
}

UpdateJournal* UpdateJournal::active()
{
    return current;
}

void UpdateJournal::remember(const DocumentObject& object, std::function<void(DocumentObject&)> restore)
{
    kept_.try_emplace(object.id(), std::move(restore));
}

bool UpdateJournal::replay(DocumentObject& object) const
{
    if (!replaying_) {
        return false;
    }
    const auto it = kept_.find(object.id());
    if (it == kept_.end()) {
        return false;
    }
    it->second(object);
    return true;
}

}  // namespace cad
