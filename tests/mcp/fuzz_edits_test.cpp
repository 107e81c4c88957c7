// A seeded fuzzer of edits that succeed: sequences of tool calls (sketches, rectangles, circles,
// extrusions on a parameter, boxes, fillets, chamfers, shells, mirrors, combines, edits,
// suppressions, renames, deletions) aimed at the names the document holds at that moment. After
// each call a refusal must have changed nothing and a success must have made one undo step. Now
// and then a few steps are undone and redone at once; at the end of each sequence every step is
// undone, each compared with the state before it, back to the empty start, and then redone, each
// compared with the state after it.
//
// KCAD_FUZZ_SEQUENCES sets the number of sequences (a few by default, to keep the test quick; raise
// it, and change KCAD_FUZZ_SEED, to search further); a failure names the seed, the sequence and
// every step up to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/commands/command_stack.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/mcp/request_handler.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/scoped_environment.h"

namespace cad::test {
namespace {

constexpr std::uint64_t kDefaultEditSeed = 20261214;
constexpr std::uint64_t kDefaultSequences = 4;
constexpr int kStepsPerSequence = 24;

/// What a call can aim at: the names in the document now.
struct Targets {
    std::vector<std::string> sketches;
    std::vector<std::string> bodies;
    std::vector<std::string> features;
    /// "Body/element" names of every body's faces and edges.
    std::vector<std::pair<std::string, std::string>> faces;
    std::vector<std::pair<std::string, std::string>> edges;
    bool hasParameter = false;
};

Targets targetsIn(const Document& document)
{
    Targets targets;
    for (const auto& object : document.objects()) {
        if (dynamic_cast<const SketchObject*>(object.get()) != nullptr) {
            targets.sketches.push_back(object->name());
        } else if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) {
            targets.bodies.push_back(body->name());
            for (const auto& [name, face] : body->shape().names.ofKind(TopAbs_FACE)) {
                targets.faces.emplace_back(body->name(), name);
            }
            for (const auto& [name, edge] : body->shape().names.ofKind(TopAbs_EDGE)) {
                targets.edges.emplace_back(body->name(), name);
            }
        } else if (dynamic_cast<const FeatureObject*>(object.get()) != nullptr) {
            targets.features.push_back(object->name());
        }
    }
    for (const Parameter& parameter : document.parameters()) {
        targets.hasParameter = targets.hasParameter || parameter.name == "w";
    }
    return targets;
}

class EditGenerator {
public:
    explicit EditGenerator(std::uint64_t seed) : random_(seed) {}

    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    /// A tools/call's name and arguments.
    Json next(const Document& document)
    {
        const Targets t = targetsIn(document);
        const double x = below(21) - 10;
        const double y = below(21) - 10;
        const double size = below(12) + 4;
        const double small = 0.5 * (1 + below(3));
        for (;;) {
            switch (below(17)) {
                case 0:
                    return call("create_sketch", {{"plane", pick<std::string>({"XY", "XZ", "YZ"})}});
                case 1:
                case 2:
                    if (t.sketches.empty()) break;
                    return call("add_rectangle", {{"sketch", pick(t.sketches)},
                                                  {"x1", x},
                                                  {"y1", y},
                                                  {"x2", x + size},
                                                  {"y2", y + size / 2}});
                case 3:
                    if (t.sketches.empty()) break;
                    return call("add_circle",
                                {{"sketch", pick(t.sketches)}, {"cx", x}, {"cy", y}, {"radius", size / 2}});
                case 4:
                case 5: {
                    if (t.sketches.empty()) break;
                    Json arguments = {{"sketch", pick(t.sketches)},
                                      {"distance", t.hasParameter && chance(50) ? Json("w") : Json(size)}};
                    const std::string operation = pick<std::string>({"new_body", "new_body", "join", "cut"});
                    arguments["operation"] = operation;
                    if (operation != "new_body" && !t.bodies.empty()) arguments["target"] = pick(t.bodies);
                    return call("extrude", std::move(arguments));
                }
                case 6:
                    return call("create_box", {{"width", size},
                                               {"depth", size / 2 + 1},
                                               {"height", small * 4},
                                               {"x", x},
                                               {"y", y},
                                               {"z", below(3)}});
                case 7:
                case 8: {
                    if (t.edges.empty()) break;
                    const auto& [body, edge] = pick(t.edges);
                    const bool fillet = chance(50);
                    return call(fillet ? "fillet" : "chamfer",
                                {{"body", body}, {"edges", edge}, {fillet ? "radius" : "distance", small}});
                }
                case 9: {
                    if (t.faces.empty()) break;
                    const auto& [body, face] = pick(t.faces);
                    return call("shell", {{"body", body},
                                          {"faces", face},
                                          {"thickness", small / 2},
                                          {"direction", chance(70) ? "inside" : "outside"}});
                }
                case 10:
                    return call("set_parameter",
                                {{"name", "w"}, {"expression", std::to_string(3 + below(8))}});
                case 11:
                    if (t.bodies.empty()) break;
                    return call("mirror_body", {{"source", pick(t.bodies)},
                                                {"plane", pick<std::string>({"XY", "XZ", "YZ"})}});
                case 12:
                    if (t.bodies.size() < 2) break;
                    return call("combine", {{"target", t.bodies.front()}, {"tools", t.bodies.back()}});
                case 13: {
                    if (t.features.empty()) break;
                    Json arguments = {{"feature", pick(t.features)}};
                    arguments[pick<std::string>({"distance", "radius", "thickness"})] = small * 2;
                    return call("edit_feature", std::move(arguments));
                }
                case 14:
                    if (t.features.empty()) break;
                    return call("suppress_feature",
                                {{"feature", pick(t.features)}, {"suppressed", chance(70)}});
                case 15: {
                    std::vector<std::string> objects = t.features;
                    objects.insert(objects.end(), t.bodies.begin(), t.bodies.end());
                    if (objects.empty()) break;
                    if (chance(50)) {
                        return call("rename_object", {{"object", pick(objects)},
                                                      {"name", "Part" + std::to_string(below(100))}});
                    }
                    return call("set_visibility", {{"object", pick(objects)}, {"visible", chance(50)}});
                }
                default: {
                    std::vector<std::string> objects = t.features;
                    objects.insert(objects.end(), t.sketches.begin(), t.sketches.end());
                    if (objects.empty() || !chance(40)) break;
                    return call("delete_object",
                                {{"object", pick(objects)}, {"with_dependents", chance(50)}});
                }
            }
        }
    }

private:
    template <class T>
    const T& pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    static Json call(const char* tool, Json arguments)
    {
        return {{"name", tool}, {"arguments", std::move(arguments)}};
    }

    std::mt19937_64 random_;
};

/// Undoes the last `count` steps, each compared with the state before it, then redoes them, each
/// compared with the state after it. `states[i]` is the state after step i (states[0]: before
/// the first).
::testing::AssertionResult undoAndRedo(CommandStack& stack, const Document& document,
                                       const std::vector<DocumentSnapshot>& states,
                                       const std::vector<std::string>& calls, std::size_t count)
{
    const std::size_t last = states.size() - 1;
    for (std::size_t i = last; i > last - count; --i) {
        if (!stack.undo()) {
            return ::testing::AssertionFailure() << "nothing to undo for step " << i << ": " << calls[i];
        }
        ::testing::AssertionResult same = sameState(states[i - 1], takeSnapshot(document));
        if (!same) {
            return ::testing::AssertionFailure()
                   << "undoing step " << i << " (" << calls[i]
                   << ") did not give back the state before it: " << same.message();
        }
    }
    for (std::size_t i = last - count + 1; i <= last; ++i) {
        const CommandResult redone = stack.redo();
        if (!redone.ok) {
            return ::testing::AssertionFailure()
                   << "redoing step " << i << " (" << calls[i] << ") failed: " << redone.message;
        }
        ::testing::AssertionResult same = sameState(states[i], takeSnapshot(document));
        if (!same) {
            return ::testing::AssertionFailure() << "redoing step " << i << " (" << calls[i]
                                                 << ") did not give the state after it: " << same.message();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(EditSequenceFuzz, EveryStepUndoesAndRedoesToExactlyTheStatesBetween)
{
    const std::uint64_t sequences = environmentNumber("KCAD_FUZZ_SEQUENCES", kDefaultSequences);
    if (sequences == 0) GTEST_SKIP() << "KCAD_FUZZ_SEQUENCES is 0";
    const std::uint64_t seed = environmentNumber("KCAD_FUZZ_SEED", kDefaultEditSeed);
    EditGenerator generator(seed);
    std::uint64_t made = 0;
    std::uint64_t refused = 0;

    for (std::uint64_t sequence = 0; sequence < sequences; ++sequence) {
        TestMcpHost host;
        mcp::RequestHandler handler{host, "fuzz"};
        addTestTools(handler, host);
        CommandStack& stack = host.commandStack();
        const Document& document = host.document();
        std::vector<DocumentSnapshot> states = {takeSnapshot(document)};
        std::vector<std::string> calls = {"(start)"};
        const std::size_t startSteps = stack.undoSteps().size();
        std::string steps;  // the steps made so far, to play a failure again

        for (int step = 0; step < kStepsPerSequence; ++step) {
            const Json params = generator.next(document);
            const std::string text = params.dump();
            SCOPED_TRACE("seed " + std::to_string(seed) + ", sequence " + std::to_string(sequence) +
                         ", step " + std::to_string(step) + ": " + text + "\nafter the steps:" + steps);
            const std::size_t undoSteps = stack.undoSteps().size();
            const Json message = {
                {"jsonrpc", "2.0"}, {"id", step}, {"method", "tools/call"}, {"params", params}};
            const Json reply = parseReplyLine(handler.handleLine(mcp::Line{message.dump()}));
            ASSERT_TRUE(reply.contains("result")) << reply.dump();
            if (reply["result"].value("isError", false)) {
                ++refused;
                ASSERT_EQ(stack.undoSteps().size(), undoSteps);
                ASSERT_TRUE(sameState(states.back(), takeSnapshot(document)));
                continue;
            }
            if (stack.undoSteps().size() == undoSteps) {
                // Done without a change (a setting given its own value): nothing changed.
                ASSERT_TRUE(sameState(states.back(), takeSnapshot(document)));
                continue;
            }
            ASSERT_EQ(stack.undoSteps().size(), undoSteps + 1) << "one call, one undo step";
            ++made;
            states.push_back(takeSnapshot(document));
            calls.push_back(text);
            steps += "\n  " + std::to_string(calls.size() - 1) + ": " + text;
            if (generator.chance(15)) {
                const std::size_t count =
                    1 + static_cast<std::size_t>(
                            generator.below(static_cast<int>(std::min<std::size_t>(3, states.size() - 1))));
                ASSERT_TRUE(undoAndRedo(stack, document, states, calls, count));
            }
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", sequence " + std::to_string(sequence) +
                     ", the steps:" + steps);
        ASSERT_EQ(stack.undoSteps().size(), startSteps + states.size() - 1);
        ASSERT_TRUE(undoAndRedo(stack, document, states, calls, states.size() - 1));
    }
    // The generator's calls mostly go through.
    EXPECT_GT(made, sequences * kStepsPerSequence / 3);
    std::printf("fuzzed %llu edit sequences (seed %llu): %llu steps made, undone and redone; %llu refused\n",
                static_cast<unsigned long long>(sequences), static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(made), static_cast<unsigned long long>(refused));
}

}  // namespace
}  // namespace cad::test
