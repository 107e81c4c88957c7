// The document every command edits: its objects in history order, the observers that mirror
// them, naming and lookup of objects, settings, change propagation, body rebuild caches, the
// rollback marker and the named parameters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/result.h"
#include "core/base/units.h"
#include "core/document/appearance.h"
#include "core/document/document_object.h"
#include "core/document/expression.h"
#include "core/document/material.h"

namespace cad {

namespace geometry {
struct NamedShape;
}
class GeometryObject;
class FeatureObject;
class ComponentObject;
struct BuiltBody;
struct SavedExpressionValues;

/// An object taken out of a document, with the position it had.
struct TakenObject {
    std::unique_ptr<DocumentObject> object;
    std::ptrdiff_t position = 0;
};

/// Accepts or refuses an object in a lookup.
using ObjectFilter = std::function<bool(const DocumentObject&)>;

/// The model: owns its objects, numbers and names them, finds them, and keeps them up to date.
/// Used from one thread; observers are called synchronously in registration order.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- Object list ------------------------------------------------------------------------

    /// All objects in document order (the history order and the order of every walk).
    const std::vector<std::unique_ptr<DocumentObject>>& objects() const { return objects_; }
    /// Takes ownership, numbers the object, inserts it (-1: just before the rollback marker
    /// object, else at the end; a position at or past the end appends) and tells the observers.
    DocumentObject* addObject(std::unique_ptr<DocumentObject> object, std::ptrdiff_t position = -1);
    /// Removes the object with that id and hands it back with its former position; a null
    /// object when no object has the id.
    TakenObject takeObject(ObjectId id);
    /// Moves an object to another position; the rollback marker keeps naming the same object.
    void moveObject(ObjectId id, std::ptrdiff_t position);
    /// Replaces this document's content with `other`'s, leaving `other` empty, and then tells the
    /// observers that the settings changed. Keeps the observers and the active component;
    /// recomputes nothing. Adopting itself changes nothing.
    void adopt(Document& other);
    /// The object's position in `objects()`, or -1.
    std::ptrdiff_t indexOf(const DocumentObject* object) const;
    /// The id the next object without one receives.
    ObjectId nextId() const { return nextId_; }

    // ---- Observers --------------------------------------------------------------------------

    /// Registers an observer unless it is already registered; the document does not own it.
    void addObserver(DocumentObserver* observer);
    /// Unregisters every occurrence of the observer.
    void removeObserver(DocumentObserver* observer);
    const std::vector<DocumentObserver*>& observers() const { return observers_; }

    // ---- Lookup -----------------------------------------------------------------------------
    // Stored names (feature lists, inputs, dependencies) are looked up exactly with objectNamed;
    // text a user or client typed goes through findByName / findAs, which also accept other
    // letter case and labels.

    DocumentObject* findById(ObjectId id);
    const DocumentObject* findById(ObjectId id) const;
    /// The first object whose name equals `name` byte for byte.
    DocumentObject* objectNamed(std::string_view name);
    const DocumentObject* objectNamed(std::string_view name) const;
    /// The one object the filter accepts whose name equals `text` exactly, else ignoring case,
    /// else whose label equals it ignoring case. The first of these tests that any object passes
    /// decides; two or more objects passing it give null.
    DocumentObject* findMatching(std::string_view text, const ObjectFilter& filter);
    const DocumentObject* findMatching(std::string_view text, const ObjectFilter& filter) const;
    /// findMatching over all objects.
    DocumentObject* findByNameExact(std::string_view text);
    const DocumentObject* findByNameExact(std::string_view text) const;
    /// findByNameExact, then instance names given through their component's name or label
    /// ("gear:1" finds "Component2:1" when Component2 is labelled "Gear").
    DocumentObject* findByName(std::string_view text);
    const DocumentObject* findByName(std::string_view text) const;
    /// findMatching among the objects of class T.
    template <class T>
    T* findAs(std::string_view text)
    {
        return dynamic_cast<T*>(findMatching(text, isA<T>));
    }
    template <class T>
    const T* findAs(std::string_view text) const
    {
        return dynamic_cast<const T*>(findMatching(text, isA<T>));
    }
    /// Whether any object's name equals `name` ignoring case.
    bool isNameTaken(std::string_view name) const;
    /// The next free name for a base word ("Sketch" -> "Sketch13" after "Sketch12" was added).
    std::string uniqueName(std::string_view base) const;
    /// The message for a text that designated no object: the ambiguity of a shared label, or
    /// "No object named '<text>' exists.".
    std::string lookupError(std::string_view text) const;
    /// The first body whose feature list holds `featureName` exactly.
    GeometryObject* bodyOfFeature(std::string_view featureName);
    const GeometryObject* bodyOfFeature(std::string_view featureName) const;
    /// Names, in document order and each once, of the objects that name `name` among their
    /// inputs (features) or dependencies (other objects).
    std::vector<std::string> dependentsOf(std::string_view name) const;
    /// dependentsOf for every name that some object uses, computed in one walk.
    std::unordered_map<std::string, std::vector<std::string>> dependentsByName() const;

    // ---- Settings ---------------------------------------------------------------------------

    /// The display and input length unit.
    units::Length lengthUnit() const { return lengthUnit_; }
    /// Tells the observers when the unit differs from the current one.
    void setLengthUnit(units::Length unit);
    /// The component being edited (new objects join it); empty at the top level.
    const std::string& activeComponent() const { return activeComponent_; }
    /// Tells the observers when the name differs from the current one.
    void setActiveComponent(std::string component);
    /// Material key for bodies that name none.
    const std::string& defaultMaterial() const { return defaultMaterial_; }
    void setDefaultMaterial(std::string material);
    /// Per base word (a name without its trailing digits), the highest number seen or used.
    const std::map<std::string, std::int32_t>& nameCounters() const { return nameCounters_; }
    /// Each counter becomes the larger of its own value and the given one.
    void mergeNameCounters(std::map<std::string, std::int32_t> counters);
    /// Replaces the counters whole, so a command that failed after adding an object gives back the
    /// name it used.
    void setNameCounters(std::map<std::string, std::int32_t> counters)
    {
        nameCounters_ = std::move(counters);
    }

    // ---- Components, looks and materials ----------------------------------------------------

    /// The component the object belongs to: the object named exactly by its `component` field
    /// when that is a component; null otherwise.
    ComponentObject* componentOf(const DocumentObject& object);
    const ComponentObject* componentOf(const DocumentObject& object) const;
    /// The look the object shows: its own appearance, else its component's, else its material's
    /// default look; a text that does not parse is passed over. Empty when none applies.
    std::optional<Appearance> appearanceOf(const DocumentObject& object) const;
    /// The object's material: its own key when it has one (null when that key is unknown), else
    /// its component's under the same rule, else for a body the document's default; else null.
    const Material* materialOf(const DocumentObject& object) const;
    /// Volume (mm³), area (mm²), centre (mm), material and mass (kg) of the body's current shape.
    /// Inside-out solids count with their true volume; faces and shells outside solids add area
    /// only. A kernel failure gives zero volume and area.
    MassProperties massProperties(const GeometryObject& body) const;

    /// Works out again whether each linked component's file is there and unchanged: its state
    /// becomes "" (same content hash), "changed" or "missing"; a relative path is looked up under
    /// `folder`, and a file no longer at its path is looked for by its file name in `folder` (the
    /// link then takes that path). Tells the document of each component whose link changed.
    /// Answers how many links are changed or missing. An empty folder joins and searches nothing.
    int checkLinks(const std::string& folder);
    /// The project file the document was opened from or last saved to; empty when none. Not
    /// saved with the document; the host that opens and saves sets it.
    const std::string& projectPath() const { return projectPath_; }
    void setProjectPath(std::string path) { projectPath_ = std::move(path); }

    // ---- Change propagation, rebuild and recompute -----------------------------------------

    /// The names an object depends on as the document sees it: a body's are its features'
    /// inputs other than itself, a feature has none, any other object gives its dependencies.
    std::vector<std::string> dependenciesOf(const DocumentObject& object) const;
    /// Tells the observers, then (unless a propagation is already running) rebuilds or updates
    /// the objects that depend on the change, in dependency order, telling the observers of
    /// each one that changed.
    void notifyChanged(const DocumentObject& object);
    /// Tells every observer the object changed; recomputes nothing.
    void notifyObservers(const DocumentObject& object);
    /// Rebuilds and updates every object in dependency order, then lets objects settle (at most
    /// 8 passes). Tells no observer.
    void recomputeAll();
    /// Results the next rebuild of each named body takes instead of running its features, when the
    /// result names exactly the body's features (see BuiltBody); each is taken or dropped at that
    /// rebuild. Replaces the results offered before; an empty map withdraws them.
    void offerBuiltBodies(std::map<std::string, BuiltBody, std::less<>> bodies);

    /// The rollback marker: the first rolled-back history object, empty when none.
    const std::string& rollback() const { return rollback_; }
    /// Moves the marker (a name no object has clears it); with `recompute`, recomputes the
    /// document and tells the observers about every object.
    void setRollback(std::string name, bool recompute);
    /// Whether the object is a history step at or after the marker object.
    bool isRolledBack(const DocumentObject& object) const;
    /// Whether the object is a feature that is neither suppressed nor rolled back.
    bool isFeatureActive(const DocumentObject& object) const;
    /// A body's feature list with `name` inserted before the first rolled-back feature, else
    /// before the first open fold, else at the end.
    std::vector<std::string> insertBeforeRollback(std::vector<std::string> features,
                                                  std::string_view name) const;
    /// Whether a body is used up as a tool of an active Combine feature other than `disregard`.
    bool isConsumedTool(const DocumentObject& object, std::string_view disregard) const;
    /// Sets the note of the feature being built now (see FeatureObject::note), a second note
    /// following the first after a space; nothing outside a feature's build.
    void noteOnBuild(const std::string& text) const;
    /// The feature whose build is running now (the innermost); null outside every build.
    const FeatureObject* featureInBuild() const;
    /// The entity pins the references resolved now keep to: those of the innermost feature being
    /// built or object being updated (see PinnedResolution); null when none are in force.
    const EntityPins* pinsInForce() const;
    /// While that body is being rebuilt, its state built so far; else null.
    const geometry::NamedShape* stateInProgress(std::string_view bodyName) const;
    /// The body state the feature was built on at the last rebuild that reached it; null when
    /// none is recorded. Never rebuilds anything.
    const geometry::NamedShape* recordedFeatureState(std::string_view featureName) const;

    // ---- Parameters -------------------------------------------------------------------------

    /// A lookup bound to this document for the expression parser; the document must outlive it.
    units::ParameterLookup parameterLookup() const;
    /// The parameter's value as parsed: a length in millimetres or a plain number.
    Result<units::Quantity> evaluateParameter(std::string_view name) const;
    /// The first parameter with exactly that name, or null.
    const Parameter* parameterNamed(std::string_view name) const;
    /// The parameters in the order they were added.
    const std::vector<Parameter>& parameters() const { return parameters_; }
    /// Replaces the whole list; evaluates nothing.
    void setParameters(std::vector<Parameter> parameters);

    // ---- Parameter changes across the document ----------------------------------------------
    // The objects with stored expressions are the kinds of expressionHolderOf.

    /// Renames the parameter and rewrites every whole-word use of the old name, in the
    /// parameters' expressions and in every stored expression. Checks nothing, evaluates
    /// nothing and tells nobody: the caller refreshes.
    void renameParameter(std::string_view oldName, std::string_view newName);
    /// The parameters (other than `name` itself), then the objects, whose expressions mention
    /// `name`, in list and document order.
    std::vector<std::string> parameterUsers(std::string_view name) const;
    /// Re-evaluates every stored expression, writes the values in (sketches are solved again),
    /// recomputes the document, then tells every observer that every object changed and that
    /// the settings changed. Answers one warning per expression or sketch that failed; those
    /// keep their previous values.
    std::vector<std::string> refreshExpressions();
    /// The parameter list and everything a rename or refresh can rewrite.
    SavedExpressionValues saveExpressionValues() const;
    /// Puts saved values back exactly, recomputes and tells the observers as refreshExpressions
    /// does. Objects that are no longer in the document are skipped.
    void restoreExpressionValues(const SavedExpressionValues& saved);

private:
    struct Caches;
    friend class GeometryObject;
    friend class PinnedResolution;
    friend const geometry::NamedShape* featureStateAt(const Document& document, std::string_view featureName);

    template <class T>
    static bool isA(const DocumentObject& object)
    {
        return dynamic_cast<const T*>(&object) != nullptr;
    }

    /// Calls `tell` for each observer in registration order. Observers that unregister during
    /// the round are not called afterwards; observers registered during it wait for the next.
    /// An observer that lets a fault out is reported (`reportFault`) and the round goes on, so a
    /// change of the document is never left half made by what mirrors it.
    template <class F>
    void tellObservers(F&& tell)
    {
        const std::vector<DocumentObserver*> round = observers_;
        for (DocumentObserver* observer : round) {
            if (std::find(observers_.begin(), observers_.end(), observer) != observers_.end()) {
                auto call = [&tell, observer] { tell(*observer); };
                callObserver(
                    +[](void* work) { (*static_cast<decltype(call)*>(work))(); }, &call);
            }
        }
    }
    /// Runs `call(work)`, catching what the kernel or the standard library throws out of it.
    static void callObserver(void (*call)(void*), void* work);
    /// objectChanged for every object in document order, then settingsChanged.
    void tellEverythingChanged();
    void countName(const std::string& name);
    void indexObject(DocumentObject* object);
    void unindexObject(DocumentObject* object);
    void clearCaches();

    std::vector<std::unique_ptr<DocumentObject>> objects_;
    std::vector<DocumentObserver*> observers_;
    ObjectId nextId_ = 1;
    std::map<std::string, std::int32_t> nameCounters_;
    std::int32_t notifyDepth_ = 0;
    units::Length lengthUnit_ = units::Length::Millimeters;
    std::string defaultMaterial_;
    std::string activeComponent_;
    std::string rollback_;
    std::string projectPath_;
    std::vector<Parameter> parameters_;
    /// Parameters under evaluation, innermost last; empty between calls.
    mutable std::vector<std::string> evaluating_;
    /// Values of the parameters evaluated so far in the current outermost evaluation, so a
    /// parameter used many times is parsed once; empty between calls.
    mutable std::map<std::string, units::Quantity, std::less<>> evaluated_;
    /// Name and id indexes, object positions and the rebuild caches. Builds on a read-only
    /// document refresh the per-feature states, so the caches stay writable.
    std::unique_ptr<Caches> caches_;
};

/// Whether the object is shown as a step of the feature history: features (except a body
/// pattern that belongs to a pattern set), sketches, planes, pattern sets and bodies with a
/// base shape.
bool isHistoryStep(const DocumentObject& object);

/// The body state the named feature is built on, replaying its body when no rebuild recorded
/// it; null when the feature belongs to no body or a feature before it is missing or fails.
const geometry::NamedShape* featureStateAt(const Document& document, std::string_view featureName);

/// The names an object uses, as the document's usage walks read them: a feature's inputs (none
/// when it cannot read them), any other object's dependencies.
std::vector<std::string> namesUsedBy(const DocumentObject& object);

}  // namespace cad
