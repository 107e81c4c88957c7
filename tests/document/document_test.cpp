// The document's object list: numbering, naming, lookup by name, label and id, observers,
// settings and adopting another document's content.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <Standard_ProgramError.hxx>
#include <gp.hxx>
#include <gp_Vec.hxx>

#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/fault_reports.h"
#include "core/document/plane_objects.h"
#include "tests/support/test_features.h"

namespace cad {
namespace {

using test::add;
using test::RecordingObserver;
using test::TestObject;

std::vector<std::string> names(const Document& document)
{
    std::vector<std::string> list;
    for (const auto& object : document.objects()) {
        list.push_back(object->name());
    }
    return list;
}

TEST(DocumentNames, CountersFollowTrailingNumbers)
{
    struct Case {
        const char* added;
        const char* base;
        const char* next;
    };
    const Case cases[] = {
        {"Sketch12", "Sketch", "Sketch13"},
        {"Sketch007", "Sketch", "Sketch8"},
        {"Part12345678", "Part", "Part12345679"},
        {"Part123456789", "Part", "Part1"},  // nine digits: not a counter
        {"Body", "Body", "Body1"},
        {"42", "", "43"},
        {"Plane", "Plane", "Plane1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        Document document;
        add<TestObject>(document, c.added);
        EXPECT_EQ(document.uniqueName(c.base), c.next);
    }
}

TEST(DocumentNames, UniqueNameSkipsTakenNamesIgnoringCaseAndCountersNeverFall)
{
    Document document;
    add<TestObject>(document, "Body1");
    add<TestObject>(document, "Body2");
    EXPECT_EQ(document.uniqueName("Body"), "Body3");
    EXPECT_EQ(document.uniqueName("Body"), "Body3");  // asking does not count

    Document skipping;
    skipping.mergeNameCounters({{"Body", 2}});
    add<TestObject>(skipping, "BODY3", "Body");
    // The counter for "BODY" moved, not the one for "Body"; the candidate Body3 is taken anyway.
    EXPECT_EQ(skipping.uniqueName("Body"), "Body4");
    EXPECT_TRUE(skipping.isNameTaken("body3"));
    EXPECT_FALSE(skipping.isNameTaken("body4"));

    const ObjectId id = document.objectNamed("Body2")->id();
    (void)document.takeObject(id);
    EXPECT_EQ(document.uniqueName("Body"), "Body3");
    EXPECT_EQ(document.nameCounters().at("Body"), 2);

    document.mergeNameCounters({{"Body", 1}, {"Sketch", 5}});
    EXPECT_EQ(document.nameCounters().at("Body"), 2);
    EXPECT_EQ(document.uniqueName("Sketch"), "Sketch6");
}

TEST(DocumentObjects, IdsAreGivenOnceAndKeptWhenFree)
{
    Document document;
    auto* first = add<TestObject>(document, "A");
    EXPECT_EQ(first->id(), 1);
    EXPECT_EQ(document.nextId(), 2);

    auto loaded = std::make_unique<TestObject>("B");
    loaded->setId(40);
    EXPECT_EQ(document.addObject(std::move(loaded))->id(), 40);
    EXPECT_EQ(document.nextId(), 41);

    auto clash = std::make_unique<TestObject>("C");
    clash->setId(40);
    EXPECT_EQ(document.addObject(std::move(clash))->id(), 41);
    EXPECT_EQ(document.nextId(), 42);

    // A removed object keeps its id and fields; putting it back restores it unchanged.
    auto* b = document.findById(40);
    b->setLabel("Bracket");
    TakenObject taken = document.takeObject(40);
    ASSERT_NE(taken.object, nullptr);
    EXPECT_EQ(taken.position, 1);
    EXPECT_EQ(document.findById(40), nullptr);
    EXPECT_EQ(names(document), (std::vector<std::string>{"A", "C"}));
    DocumentObject* back = document.addObject(std::move(taken.object), taken.position);
    EXPECT_EQ(back->id(), 40);
    EXPECT_EQ(back->label(), "Bracket");
    EXPECT_EQ(names(document), (std::vector<std::string>{"A", "B", "C"}));

    EXPECT_EQ(document.takeObject(999).object, nullptr);
    EXPECT_EQ(document.indexOf(back), 1);
    EXPECT_EQ(document.indexOf(nullptr), -1);
}

TEST(DocumentObjects, PositionsAndTheRollbackMarker)
{
    Document document;
    add<TestObject>(document, "Sketch1");
    add<test::PassFeature>(document, "Extrude1");
    add<test::PassFeature>(document, "Extrude2");
    add<TestObject>(document, "Sketch2");
    document.setRollback("Extrude2", false);

    add<TestObject>(document, "Sketch3");  // default position: just before the marker object
    EXPECT_EQ(names(document),
              (std::vector<std::string>{"Sketch1", "Extrude1", "Sketch3", "Extrude2", "Sketch2"}));
    document.addObject(std::make_unique<TestObject>("Sketch4"), 99);  // explicit: marker ignored
    document.addObject(std::make_unique<TestObject>("Sketch5"), 0);
    EXPECT_EQ(names(document), (std::vector<std::string>{"Sketch5", "Sketch1", "Extrude1", "Sketch3",
                                                         "Extrude2", "Sketch2", "Sketch4"}));

    // Moving the marker object keeps the marker on it.
    document.moveObject(document.objectNamed("Extrude2")->id(), 1);
    EXPECT_EQ(document.rollback(), "Extrude2");
    EXPECT_EQ(document.indexOf(document.objectNamed("Extrude2")), 1);
    document.moveObject(document.objectNamed("Extrude2")->id(), 100);
    EXPECT_EQ(names(document).back(), "Extrude2");

    // Removing the marker object moves the marker to the next history step, or clears it.
    document.moveObject(document.objectNamed("Extrude2")->id(), 2);
    auto* plainAfter = add<TestObject>(document, "Note1", "Note");
    document.moveObject(plainAfter->id(), 3);
    (void)document.takeObject(document.objectNamed("Extrude2")->id());
    EXPECT_EQ(document.rollback(), "Extrude1");  // Note1 is not a history step
    (void)document.takeObject(document.objectNamed("Sketch4")->id());
    document.setRollback("Sketch2", false);
    (void)document.takeObject(document.objectNamed("Sketch2")->id());
    EXPECT_EQ(document.rollback(), "");
}

TEST(DocumentObjects, NewObjectsJoinTheActiveComponent)
{
    Document document;
    RecordingObserver observer;
    document.addObserver(&observer);
    document.setActiveComponent("Component1");
    document.setActiveComponent("Component1");
    EXPECT_EQ(observer.events, std::vector<std::string>{"settings"});

    EXPECT_EQ(add<TestObject>(document, "Sketch1")->component(), "Component1");
    EXPECT_EQ(add<TestObject>(document, "Component2", "Component")->component(), "");
    EXPECT_EQ(add<ConnectionObject>(document, "Connection1", Json::object())->component(), "");
    // Kind words compare exactly: a "component" is not a Component.
    EXPECT_EQ(add<TestObject>(document, "Odd1", "component")->component(), "Component1");

    auto loaded = std::make_unique<TestObject>("Sketch2");
    loaded->setId(7);
    EXPECT_EQ(document.addObject(std::move(loaded))->component(), "");
    auto own = std::make_unique<TestObject>("Sketch3");
    own->setComponent("Component9");
    EXPECT_EQ(document.addObject(std::move(own))->component(), "Component9");
    document.removeObserver(&observer);
}

TEST(DocumentLookup, NamesThenCaseThenLabels)
{
    Document document;
    auto* body1 = add<TestObject>(document, "Body1", "Body");
    auto* lower = add<TestObject>(document, "body1", "Body");
    auto* body4 = add<TestObject>(document, "Body4", "Body");
    auto* sketch = add<TestObject>(document, "Sketch1");
    auto* named = add<TestObject>(document, "Gear", "Body");
    body1->setLabel("Bracket");
    body4->setLabel("bracket");
    sketch->setLabel("Body4");
    lower->setLabel("Plate");

    struct Case {
        const char* text;
        const DocumentObject* found;
    };
    // clang-format off
    const Case cases[] = {
        {"Body1", body1},      // exact name wins over the other letter case
        {"body1", lower},
        {"BODY1", nullptr},    // two names equal ignoring case
        {"body4", body4},      // by name ignoring case, before any label
        {"Body4", body4},      // a label equal to another object's name does not hide it
        {"plate", lower},      // by label
        {"bracket", nullptr},  // two labels
        {"gear", named},
        {"Nothing", nullptr},
        {"", nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(document.findByName(c.text), c.found);
    }

    EXPECT_EQ(document.lookupError("bracket"),
              "'bracket' is the name of more than one object (Body1, Body4); use the ID.");
    EXPECT_EQ(document.lookupError("Widget"), "No object named 'Widget' exists.");
    EXPECT_EQ(document.lookupError("plate"), "No object named 'plate' exists.");
    EXPECT_EQ(document.lookupError("bad\xff"), "No object named 'bad\xEF\xBF\xBD' exists.");

    // A filter counts only the objects it accepts.
    EXPECT_EQ(document.findMatching("bracket", [](const DocumentObject& o) { return o.name() == "Body4"; }),
              body4);
    EXPECT_EQ(document.findAs<TestObject>("sketch1"), sketch);
    EXPECT_EQ(document.findAs<PlaneObject>("Sketch1"), nullptr);

    EXPECT_EQ(document.objectNamed("body1"), lower);
    EXPECT_EQ(document.objectNamed("BODY1"), nullptr);
    EXPECT_EQ(document.findById(sketch->id()), sketch);
    EXPECT_EQ(document.findById(0), nullptr);
}

TEST(DocumentLookup, InstancesThroughTheirComponent)
{
    Document document;
    add<TestObject>(document, "Component2", "Component")->setLabel("Gear");
    auto* instance = add<InstanceObject>(document, "Component2:1", "Component2", gp_Trsf());
    add<TestObject>(document, "Widget", "Thing")->setLabel("Shaft");
    add<TestObject>(document, "Widget:1", "Thing");

    EXPECT_EQ(document.findByName("gear:1"), instance);
    EXPECT_EQ(document.findByName("COMPONENT2:1"), instance);
    EXPECT_EQ(document.findByName("gear:"), nullptr);
    EXPECT_EQ(document.findByName("gear:2"), nullptr);
    EXPECT_EQ(document.findByName(":1"), nullptr);
    EXPECT_EQ(document.findByName("shaft:1"), nullptr);  // only components qualify
}

TEST(DocumentLookup, DependentsAndBodyOfFeature)
{
    Document document;
    add<TestObject>(document, "Sketch1");
    add<test::PassFeature>(document, "Extrude1", std::vector<std::string>{"Sketch1", "Sketch1"});
    add<TestObject>(document, "Plane1", "Plane", std::vector<std::string>{"Sketch1"});
    add<TestObject>(document, "Plane2", "Plane", std::vector<std::string>{"sketch1"});
    test::addBody(document, "Body1", {"Extrude1"});
    test::addBody(document, "Body2", {"Extrude1"});

    EXPECT_EQ(document.dependentsOf("Sketch1"), (std::vector<std::string>{"Extrude1", "Plane1"}));
    EXPECT_TRUE(document.dependentsOf("Body1").empty());
    EXPECT_EQ(document.bodyOfFeature("Extrude1")->name(), "Body1");
    EXPECT_EQ(document.bodyOfFeature("extrude1"), nullptr);
}

TEST(DocumentObservers, HearAdditionsRemovalsAndSettingsInOrder)
{
    Document document;
    RecordingObserver first;
    RecordingObserver second;
    document.addObserver(&first);
    document.addObserver(&second);
    document.addObserver(&first);

    struct Remembering : DocumentObserver {
        const Document* document = nullptr;
        bool stillListed = false;
        void objectRemoved(const DocumentObject& object) override
        {
            stillListed = document->indexOf(&object) >= 0;
        }
    } remembering;
    remembering.document = &document;
    document.addObserver(&remembering);

    auto* sketch = add<TestObject>(document, "Sketch1");
    document.notifyObservers(*sketch);
    document.setLengthUnit(units::Length::Inches);
    document.setLengthUnit(units::Length::Inches);
    document.setDefaultMaterial("steel");
    (void)document.takeObject(sketch->id());
    EXPECT_TRUE(remembering.stillListed);

    const std::vector<std::string> expected{"added Sketch1", "changed Sketch1", "settings",
                                            "removed Sketch1"};
    EXPECT_EQ(first.events, expected);
    EXPECT_EQ(second.events, expected);
    EXPECT_EQ(document.defaultMaterial(), "steel");

    document.removeObserver(&first);
    add<TestObject>(document, "Sketch2");
    EXPECT_EQ(first.events.size(), expected.size());
    EXPECT_EQ(second.events.size(), expected.size() + 1);
}

TEST(DocumentObservers, AnObserverMayUnregisterAnotherDuringARound)
{
    Document document;
    RecordingObserver later;
    struct Remover : DocumentObserver {
        Document* document = nullptr;
        DocumentObserver* victim = nullptr;
        void objectAdded(const DocumentObject&) override { document->removeObserver(victim); }
    } remover;
    remover.document = &document;
    remover.victim = &later;
    document.addObserver(&remover);
    document.addObserver(&later);
    add<TestObject>(document, "Sketch1");
    EXPECT_TRUE(later.events.empty());
}

TEST(DocumentObservers, AFaultInAnObserverIsReportedAndTheChangeStillFinishes)
{
    std::vector<std::string> reports;
    setFaultReporter([&reports](std::string_view place, std::string_view message) {
        reports.push_back(std::string(place) + ": " + std::string(message));
    });
    Document document;
    struct Failing : DocumentObserver {
        void objectAdded(const DocumentObject&) override { throw std::runtime_error("no room"); }
        void objectRemoved(const DocumentObject&) override { throw Standard_ProgramError("lost count"); }
    } failing;
    RecordingObserver after;
    document.addObserver(&failing);
    document.addObserver(&after);
    add<TestObject>(document, "Old1");
    Document opened;
    add<TestObject>(opened, "Sketch1");
    add<TestObject>(opened, "Sketch2");
    document.adopt(opened);
    EXPECT_EQ(names(document), (std::vector<std::string>{"Sketch1", "Sketch2"}));
    EXPECT_TRUE(opened.objects().empty());
    EXPECT_EQ(after.events, (std::vector<std::string>{"added Old1", "removed Old1", "added Sketch1",
                                                      "added Sketch2", "settings"}));
    EXPECT_EQ(reports,
              (std::vector<std::string>{"document observer: no room", "document observer: lost count",
                                        "document observer: no room", "document observer: no room"}));
    setFaultReporter({});
    document.removeObserver(&failing);
    document.removeObserver(&after);
}

TEST(DocumentAdopt, TakesOverTheOtherDocument)
{
    Document document;
    RecordingObserver observer;
    document.addObserver(&observer);
    document.setActiveComponent("Component1");
    add<TestObject>(document, "Old1");
    add<TestObject>(document, "Old2");
    observer.events.clear();

    Document opened;
    add<TestObject>(opened, "Sketch3");
    add<test::PassFeature>(opened, "Extrude1");
    add<test::PassFeature>(opened, "Extrude2");
    opened.mergeNameCounters({{"Sketch", 9}});
    opened.setParameters({Parameter{"w", Expression{"10"}, ""}});
    opened.setLengthUnit(units::Length::Inches);
    opened.setDefaultMaterial("aluminium");
    opened.setRollback("Extrude1", false);

    document.adopt(opened);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"removed Old2", "removed Old1", "added Sketch3",
                                                         "added Extrude1", "added Extrude2", "settings"}));
    EXPECT_EQ(names(document), (std::vector<std::string>{"Sketch3", "Extrude1", "Extrude2"}));
    EXPECT_EQ(document.objectNamed("Sketch3")->id(), 1);
    EXPECT_EQ(document.objectNamed("Sketch3")->component(), "");  // arrived with an id
    EXPECT_EQ(document.nextId(), 4);
    EXPECT_EQ(document.uniqueName("Sketch"), "Sketch10");
    EXPECT_EQ(document.parameters().size(), 1u);
    EXPECT_EQ(document.lengthUnit(), units::Length::Inches);
    EXPECT_EQ(document.defaultMaterial(), "aluminium");
    EXPECT_EQ(document.activeComponent(), "Component1");
    EXPECT_EQ(document.rollback(), "Extrude1");
    EXPECT_EQ(document.findByName("old1"), nullptr);

    EXPECT_TRUE(opened.objects().empty());
    EXPECT_TRUE(opened.parameters().empty());
    EXPECT_TRUE(opened.nameCounters().empty());
    EXPECT_EQ(opened.nextId(), 1);
    EXPECT_EQ(opened.rollback(), "");

    // The settings are told once the whole content is in place, also when the unit stays.
    observer.events.clear();
    Document same;
    same.setLengthUnit(units::Length::Inches);
    document.adopt(same);
    EXPECT_EQ(observer.events, (std::vector<std::string>{"removed Extrude2", "removed Extrude1",
                                                         "removed Sketch3", "settings"}));
    document.removeObserver(&observer);
}

TEST(DocumentAdopt, AdoptingItselfChangesNothing)
{
    Document document;
    add<TestObject>(document, "Sketch1");
    document.setParameters({Parameter{"w", Expression{"10"}, ""}});
    document.setRollback("Sketch1", false);
    RecordingObserver observer;
    document.addObserver(&observer);

    document.adopt(document);
    EXPECT_EQ(names(document), std::vector<std::string>{"Sketch1"});
    EXPECT_EQ(document.parameters().size(), 1u);
    EXPECT_EQ(document.rollback(), "Sketch1");
    EXPECT_EQ(document.nextId(), 2);
    EXPECT_TRUE(observer.events.empty());
    document.removeObserver(&observer);
}

TEST(DocumentObjectRecords, DefaultsAndDefinitions)
{
    PlaneObject plane("Plane1", Json{{"kind", "offset"}});
    EXPECT_EQ(plane.id(), 0);
    EXPECT_TRUE(plane.visible());
    EXPECT_EQ(plane.size, 25.0);
    EXPECT_TRUE(plane.frame.Direction().IsEqual(gp::DZ(), 0.0));
    EXPECT_TRUE(plane.frame.XDirection().IsEqual(gp::DX(), 0.0));
    setObjectDefinition(plane, Json{{"kind", "angle"}});
    EXPECT_EQ(plane.params().dump(), R"({"kind":"angle"})");

    gp_Trsf moved;
    moved.SetTranslation(gp_Vec(1, 2, 3));
    InstanceObject instance("Component1:1", "Component1", moved);
    EXPECT_EQ(instance.typeName(), "Instance");
    EXPECT_TRUE(instance.effectivePlacement.TranslationPart().IsEqual(gp_XYZ(1, 2, 3), 0.0));
    EXPECT_FALSE(instance.grounded);

    ConnectionObject connection("Connection1", Json::object());
    EXPECT_FALSE(connection.placement.has_value());

    EXPECT_EQ(SectionObject("Section1", Json::object()).typeName(), "Section");
    EXPECT_EQ(test::TestParamFeature("Combine1", "Combine", Json::object()).typeName(), "Combine");
}

}  // namespace
}  // namespace cad
