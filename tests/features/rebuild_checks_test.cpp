// A body's rebuild checks each boolean result beside the next step: a history whose result fails
// its check ends exactly as one checked step by step, and a good one builds the same shapes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "core/base/deferred_checks.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/features/boolean_step.h"
#include "core/features/brep_text.h"
#include "core/features/deadline.h"
#include "core/features/result_checks.h"
#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad {
namespace {

using geometry::testing::box;
using geometry::testing::openBox;
using geometry::testing::volumeOf;

/// Cuts a slot 2 mm wide and 4 mm deep across the 30 x 10 x 10 block from x = `x`, through the
/// shared boolean step with the feature's name memory; each build notes how many faces it got.
/// Set open, it answers an open box in place of the body, checked as boolean results are: a
/// shape that never passes the check, so the build fails unless the check is deferred.
class SlotFeature : public FeatureObject {
public:
    SlotFeature(std::string name, double x) : FeatureObject(std::move(name)), x_(x) {}
    std::string_view typeName() const override { return "TestSlot"; }
    std::vector<std::string> inputs() const override { return {}; }
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override
    {
        document.noteOnBuild("on " + std::to_string(geometry::countSubShapes(before.shape, TopAbs_FACE)) +
                             " faces");
        if (onBuild_) onBuild_();
        if (open_) {
            const TopoDS_Shape open = openBox(0, 0, 0, 30, 10, 10);
            const Handle(geometry::Deadline) deadline = new geometry::Deadline(geometry::kKernelStepLimit);
            if (geometry::checkResult(open, *deadline) != geometry::Validity::Valid) return Error{kOpen};
            return geometry::NamedShape{open, geometry::nameFacesBySide(name(), open)};
        }
        const TopoDS_Shape tool = box(x_, -1, 6, x_ + 2, 11, 11);
        return geometry::combineWithBody(before, {tool, geometry::nameFacesBySide(name(), tool)},
                                         geometry::CombineOperation::Cut, &nameMemory("combine"));
    }
    void setOpen(bool open) { open_ = open; }
    /// Called as each build starts.
    void setOnBuild(std::function<void()> onBuild) { onBuild_ = std::move(onBuild); }

    static constexpr const char* kOpen = "The slot is open.";

private:
    double x_;
    bool open_ = false;
    std::function<void()> onBuild_;
};

constexpr int kSlots = 4;
constexpr double kSlotX[kSlots] = {1, 5, 17, 21};
constexpr double kSlotVolume = 2.0 * 10.0 * 4.0;
constexpr const char* kNotComputed = "Not computed because an earlier feature failed.";

/// Body1: a 30 x 10 x 10 block with Slot1 to Slot4 cut at x = 1, 5, 17 and 21.
struct SlottedBlock {
    Document document;
    GeometryObject* body = nullptr;
    std::vector<SlotFeature*> slotFeatures;

    SlottedBlock()
    {
        std::vector<std::string> names;
        for (int i = 0; i < kSlots; ++i) {
            names.push_back("Slot" + std::to_string(i + 1));
            slotFeatures.push_back(static_cast<SlotFeature*>(
                document.addObject(std::make_unique<SlotFeature>(names.back(), kSlotX[i]))));
        }
        auto made = std::make_unique<GeometryObject>("Body1", box(0, 0, 0, 30, 10, 10));
        made->setFeatures(std::move(names));
        body = static_cast<GeometryObject*>(document.addObject(std::move(made)));
    }

    /// Rebuilds in full; with `atOnce` every check is made as its step ends.
    Result<void> rebuild(bool atOnce)
    {
        if (!atOnce) return body->rebuild(document);
        // Inside a deferring scope a rebuild makes its checks at once.
        const DeferredChecks outer;
        return body->rebuild(document);
    }
};

TEST(RebuildChecks, AGoodHistoryBuildsTheSameShapesAndNames)
{
    SlottedBlock deferred;
    SlottedBlock atOnce;
    ASSERT_TRUE(deferred.rebuild(false).ok());
    ASSERT_TRUE(atOnce.rebuild(true).ok());
    EXPECT_NEAR(volumeOf(deferred.body->shape().shape), 3000.0 - kSlots * kSlotVolume, 1e-6);
    for (int i = 0; i < kSlots; ++i) {
        const std::string name = "Slot" + std::to_string(i + 1);
        SCOPED_TRACE(name);
        const geometry::NamedShape* before = deferred.document.recordedFeatureState(name);
        ASSERT_NE(before, nullptr);
        EXPECT_NEAR(volumeOf(before->shape), 3000.0 - i * kSlotVolume, 1e-6);
        EXPECT_EQ(deferred.slotFeatures[static_cast<std::size_t>(i)]->error(), "");
    }
    const auto deferredText = geometry::writeExactBrepText(deferred.body->shape().shape);
    const auto atOnceText = geometry::writeExactBrepText(atOnce.body->shape().shape);
    ASSERT_TRUE(deferredText && atOnceText);
    EXPECT_EQ(deferredText->text, atOnceText->text);
    EXPECT_EQ(deferredText->flags, atOnceText->flags);
    std::vector<std::string> deferredNames;
    std::vector<std::string> atOnceNames;
    for (const auto& entry : deferred.body->shape().names.entries) deferredNames.push_back(entry.name);
    for (const auto& entry : atOnce.body->shape().names.entries) atOnceNames.push_back(entry.name);
    EXPECT_EQ(deferredNames, atOnceNames);
}

// Slot k turns open after a good rebuild: its result fails the check (made while the next slot is
// cut, or at the end for the last one), and the body ends as a history checked step by step
// would: the failure, the body after the slot before, and the later slotFeatures' recorded states,
// notes and name memories as the good rebuild left them.
TEST(RebuildChecks, AResultThatFailsItsCheckEndsTheHistoryThere)
{
    for (int bad = 0; bad < kSlots; ++bad) {
        for (const bool atOnce : {true, false}) {
            SCOPED_TRACE("open tool in Slot" + std::to_string(bad + 1) + (atOnce ? ", checks at once" : ""));
            SlottedBlock block;
            ASSERT_TRUE(block.rebuild(atOnce).ok());
            std::vector<TopoDS_Shape> states;
            std::vector<std::string> notes;
            std::vector<std::shared_ptr<NameMemories>> memories;
            for (int i = 0; i < kSlots; ++i) {
                const SlotFeature& slot = *block.slotFeatures[static_cast<std::size_t>(i)];
                states.push_back(block.document.recordedFeatureState(slot.name())->shape);
                notes.push_back(slot.note());
                memories.push_back(slot.sharedNameMemories());
            }

            block.slotFeatures[static_cast<std::size_t>(bad)]->setOpen(true);
            const Result<void> rebuilt = block.rebuild(atOnce);
            ASSERT_FALSE(rebuilt.ok());
            EXPECT_EQ(rebuilt.error(), "Slot" + std::to_string(bad + 1) + ": " + SlotFeature::kOpen);
            EXPECT_NEAR(volumeOf(block.body->shape().shape), 3000.0 - bad * kSlotVolume, 1e-6);
            for (int i = 0; i < kSlots; ++i) {
                SCOPED_TRACE("Slot" + std::to_string(i + 1));
                const SlotFeature& slot = *block.slotFeatures[static_cast<std::size_t>(i)];
                const geometry::NamedShape* state = block.document.recordedFeatureState(slot.name());
                ASSERT_NE(state, nullptr);
                if (i < bad) {
                    EXPECT_EQ(slot.error(), "");
                    EXPECT_EQ(slot.note(), notes[static_cast<std::size_t>(i)]);
                    EXPECT_NEAR(volumeOf(state->shape), 3000.0 - i * kSlotVolume, 1e-6);
                } else if (i == bad) {
                    EXPECT_EQ(slot.error(), SlotFeature::kOpen);
                    EXPECT_NEAR(volumeOf(state->shape), 3000.0 - i * kSlotVolume, 1e-6);
                    EXPECT_EQ(slot.sharedNameMemories(), memories[static_cast<std::size_t>(i)]);
                } else {
                    EXPECT_EQ(slot.error(), kNotComputed);
                    EXPECT_TRUE(state->shape.IsSame(states[static_cast<std::size_t>(i)]));
                    EXPECT_EQ(slot.note(), notes[static_cast<std::size_t>(i)]);
                    EXPECT_EQ(slot.sharedNameMemories(), memories[static_cast<std::size_t>(i)]);
                }
            }

            // Mended, the history builds again in full.
            block.slotFeatures[static_cast<std::size_t>(bad)]->setOpen(false);
            ASSERT_TRUE(block.rebuild(atOnce).ok());
            EXPECT_NEAR(volumeOf(block.body->shape().shape), 3000.0 - kSlots * kSlotVolume, 1e-6);
        }
    }
}

// Inside a scope whose owner builds everything again (opening a project), a rebuild neither opens
// its own scope nor redoes itself: it goes on past a result that fails its check and the scope's
// verdict tells the owner. A good history builds the same shapes as with checks at once.
TEST(RebuildChecks, InsideAScopeThatRedoesEverythingTheChecksGoToThatScope)
{
    SlottedBlock atOnce;
    ASSERT_TRUE(atOnce.rebuild(true).ok());
    for (const int bad : {-1, 0, kSlots - 1}) {
        SCOPED_TRACE(bad < 0 ? std::string("no open tool") : "open tool in Slot" + std::to_string(bad + 1));
        SlottedBlock block;
        if (bad >= 0) block.slotFeatures[static_cast<std::size_t>(bad)]->setOpen(true);
        DeferredChecks everything(DeferredChecks::Redo::Everything);
        ASSERT_TRUE(block.body->rebuild(block.document).ok());
        EXPECT_EQ(everything.finish(), bad < 0);
        if (bad >= 0) continue;
        const auto text = geometry::writeExactBrepText(block.body->shape().shape);
        const auto atOnceText = geometry::writeExactBrepText(atOnce.body->shape().shape);
        ASSERT_TRUE(text && atOnceText);
        EXPECT_EQ(text->text, atOnceText->text);
    }
}

// A run keeps the feature results it replaced only until the checks held before each have
// passed: a redo would then come back to that feature and write its result itself. So while the
// last slot builds, the states the middle slotFeatures had before the run are let go of already, and
// only the last slot's, which a failed check of the slot before could still need, is kept.
TEST(RebuildChecks, ARunLetsGoOfTheStatesItReplacedOnceTheChecksBeforeThemPassed)
{
    SlottedBlock block;
    ASSERT_TRUE(block.rebuild(false).ok());
    std::vector<TopoDS_Shape> before;
    for (const SlotFeature* slot : block.slotFeatures) {
        before.push_back(block.document.recordedFeatureState(slot->name())->shape);
    }
    std::vector<bool> heldElsewhere;
    block.slotFeatures.back()->setOnBuild([&] {
        for (const TopoDS_Shape& shape : before) heldElsewhere.push_back(shape.TShape()->GetRefCount() > 1);
    });
    ASSERT_TRUE(block.rebuild(false).ok());
    // The first slot's state is the base box, which the body holds anyway.
    EXPECT_EQ(heldElsewhere, (std::vector<bool>{true, false, false, true}));
}

}  // namespace
}  // namespace cad
