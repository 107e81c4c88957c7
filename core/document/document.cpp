// The document's object list: adding, removing, moving and adopting objects, the observers and
// the settings.
#include "core/document/document.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include <Standard_Failure.hxx>

#include "core/base/text_utils.h"
#include "core/document/document_caches.h"
#include "core/document/fault_reports.h"

namespace cad {

namespace {

constexpr std::size_t kMaxCountedDigits = 8;

}  // namespace

Document::Document() : caches_(std::make_unique<Caches>()) {}

Document::~Document() = default;

void eraseFromIndex(NameIndex& index, const std::string& key, const DocumentObject* object)
{
    const auto it = index.find(key);
    if (it == index.end()) {
        return;
    }
    auto& list = it->second;
    const auto found = std::find(list.begin(), list.end(), object);
    if (found != list.end()) {
        list.erase(found);
    }
    if (list.empty()) {
        index.erase(it);
    }
}

void Document::indexObject(DocumentObject* object)
{
    caches_->byName[object->name()].push_back(object);
    caches_->byLowerName[text::toLower(object->name())].push_back(object);
    caches_->byId[object->id()] = object;
    caches_->positionsValid = false;
}

void Document::unindexObject(DocumentObject* object)
{
    eraseFromIndex(caches_->byName, object->name(), object);
    eraseFromIndex(caches_->byLowerName, text::toLower(object->name()), object);
    const auto id = caches_->byId.find(object->id());
    if (id != caches_->byId.end() && id->second == object) {
        caches_->byId.erase(id);
    }
    caches_->positionsValid = false;
}

void Document::clearCaches()
{
    caches_->featureResults.clear();
    caches_->bodyCache.clear();
    caches_->offeredBodies.clear();
}

void Document::countName(const std::string& name)
{
    std::size_t digits = 0;
    while (digits < name.size() && text::isDigit(name[name.size() - 1 - digits])) {
        ++digits;
    }
    if (digits == 0 || digits > kMaxCountedDigits) {
        return;
    }
    const std::size_t start = name.size() - digits;
    std::int32_t value = 0;
    std::from_chars(name.data() + start, name.data() + name.size(), value);
    std::int32_t& counter = nameCounters_[name.substr(0, start)];
    counter = std::max(counter, value);
}

DocumentObject* Document::addObject(std::unique_ptr<DocumentObject> object, std::ptrdiff_t position)
{
    CAD_ASSERT(object != nullptr);
    countName(object->name());

    const bool isNew = object->id() == 0;
    if (isNew && object->component().empty() && !activeComponent_.empty() &&
        object->typeName() != "Component" && object->typeName() != "Connection") {
        object->setComponent(activeComponent_);
    }
    if (isNew || findById(object->id()) != nullptr) {
        object->setId(nextId_++);
    } else {
        nextId_ = std::max(nextId_, object->id() + 1);
    }

    const auto count = static_cast<std::ptrdiff_t>(objects_.size());
    if (position < 0) {
        position = count;
        if (!rollback_.empty()) {
            if (const DocumentObject* marker = objectNamed(rollback_)) {
                position = indexOf(marker);
            }
        }
    }
    position = std::min(position, count);

    DocumentObject* added = object.get();
    objects_.insert(objects_.begin() + position, std::move(object));
    indexObject(added);
    tellObservers([added](DocumentObserver& o) { o.objectAdded(*added); });
    return added;
}

TakenObject Document::takeObject(ObjectId id)
{
    DocumentObject* object = findById(id);
    if (object == nullptr) {
        return {};
    }
    tellObservers([object](DocumentObserver& o) { o.objectRemoved(*object); });
    // While the position index is stale (objects taken one after another), a scan of the list is
    // cheaper than building the index again for every removal.
    const std::ptrdiff_t position =
        caches_->positionsValid
            ? indexOf(object)
            : std::find_if(objects_.begin(), objects_.end(),
                           [object](const std::unique_ptr<DocumentObject>& o) { return o.get() == object; }) -
                  objects_.begin();
    CAD_ASSERT(position >= 0 && position < static_cast<std::ptrdiff_t>(objects_.size()));

    if (object->name() == rollback_) {
        std::string next;
        for (std::size_t i = static_cast<std::size_t>(position) + 1; i < objects_.size(); ++i) {
            if (isHistoryStep(*objects_[i])) {
                next = objects_[i]->name();
                break;
            }
        }
        rollback_ = std::move(next);
    }

    unindexObject(object);
    TakenObject taken{std::move(objects_[static_cast<std::size_t>(position)]), position};
    objects_.erase(objects_.begin() + position);
    return taken;
}

void Document::moveObject(ObjectId id, std::ptrdiff_t position)
{
    std::string marker = rollback_;
    TakenObject taken = takeObject(id);
    if (taken.object == nullptr) {
        return;
    }
    rollback_.clear();
    addObject(std::move(taken.object), std::min(position, static_cast<std::ptrdiff_t>(objects_.size())));
    rollback_ = std::move(marker);
}

void Document::adopt(Document& other)
{
    if (&other == this) {
        return;
    }
    while (!objects_.empty()) {
        TakenObject taken = takeObject(objects_.back()->id());
        CAD_ASSERT(taken.object != nullptr);
    }
    nextId_ = 1;
    rollback_.clear();
    clearCaches();

    nameCounters_ = other.nameCounters_;
    parameters_ = std::move(other.parameters_);
    other.parameters_.clear();
    lengthUnit_ = other.lengthUnit_;
    defaultMaterial_ = other.defaultMaterial_;

    // Taking the source's objects one by one would walk its marker off the end, so keep it.
    std::string marker = std::move(other.rollback_);
    other.rollback_.clear();
    while (!other.objects_.empty()) {
        TakenObject taken = other.takeObject(other.objects_.front()->id());
        CAD_ASSERT(taken.object != nullptr);
        addObject(std::move(taken.object), -1);
    }
    other.nextId_ = 1;
    other.nameCounters_.clear();
    other.clearCaches();
    rollback_ = std::move(marker);
    // The whole content changed: observers see the new settings with every object in place.
    tellObservers([](DocumentObserver& o) { o.settingsChanged(); });
}

std::ptrdiff_t Document::indexOf(const DocumentObject* object) const
{
    if (object == nullptr) {
        return -1;
    }
    Caches& caches = *caches_;
    if (!caches.positionsValid) {
        caches.positions.clear();
        caches.positions.reserve(objects_.size());
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            caches.positions.emplace(objects_[i].get(), static_cast<std::ptrdiff_t>(i));
        }
        caches.positionsValid = true;
    }
    const auto it = caches.positions.find(object);
    return it == caches.positions.end() ? -1 : it->second;
}

void Document::callObserver(void (*call)(void*), void* work)
{
    try {
        call(work);
    } catch (const Standard_Failure& failure) {
        const char* message = failure.GetMessageString();
        reportFault("document observer", text::toValidUtf8(message != nullptr && *message != '\0'
                                                               ? message
                                                               : failure.DynamicType()->Name()));
    } catch (const std::exception& failure) {
        reportFault("document observer", text::toValidUtf8(failure.what()));
    }
}

void Document::addObserver(DocumentObserver* observer)
{
    if (observer != nullptr &&
        std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
        observers_.push_back(observer);
    }
}

void Document::removeObserver(DocumentObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Document::setLengthUnit(units::Length unit)
{
    if (unit == lengthUnit_) {
        return;
    }
    lengthUnit_ = unit;
    tellObservers([](DocumentObserver& o) { o.settingsChanged(); });
}

void Document::setActiveComponent(std::string component)
{
    if (component == activeComponent_) {
        return;
    }
    activeComponent_ = std::move(component);
    tellObservers([](DocumentObserver& o) { o.settingsChanged(); });
}

void Document::setDefaultMaterial(std::string material)
{
    defaultMaterial_ = std::move(material);
}

void Document::mergeNameCounters(std::map<std::string, std::int32_t> counters)
{
    for (auto& [base, value] : counters) {
        std::int32_t& counter = nameCounters_[base];
        counter = std::max(counter, value);
    }
}

}  // namespace cad
