// Name memories: sequences of naming runs on plain base names and identities, and the memory
// behind `reset` on kernel shapes (an empty one names as no memory does).
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include "core/document/named_shape.h"

namespace cad::geometry {
namespace {

/// One face of a run: its base name and identity text.
struct Face {
    const char* base;
    const char* identity;
};

/// One run: the faces, each base name's faces in tie-break order, and the names they must get.
struct NamingRun {
    std::vector<Face> faces;
    std::vector<std::string> names;
};

std::vector<std::string> assign(NameMemory& memory, const std::vector<Face>& faces)
{
    std::vector<std::string> bases;
    std::vector<std::uint64_t> identities;
    for (const Face& face : faces) {
        bases.emplace_back(face.base);
        identities.push_back(NameMemory::identityKey(face.identity));
    }
    std::vector<int> order(faces.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return bases[a] < bases[b]; });
    return memory.assign(bases, identities, order);
}

TEST(NameMemory, RunsAfterRuns)
{
    struct Case {
        const char* label;
        std::vector<NamingRun> runs;
    };
    const Case cases[] = {
        {"a region joins, leaves and comes back",
         {{{{"E", "P"}}, {"E"}},
          // D wins the tie-break, but P had the plain name.
          {{{"E", "D"}, {"E", "P"}}, {"E[2]", "E"}},
          {{{"E", "D"}}, {"E[2]"}},
          {{{"E", "D"}, {"E", "P"}}, {"E[2]", "E"}},
          {{{"E", "P"}}, {"E"}}}},
        {"a face split into pieces it does not know, and whole again",
         {{{{"E", "U"}}, {"E"}},
          {{{"E", "A"}, {"E", "B"}}, {"E[2]", "E[3]"}},
          {{{"E", "U"}}, {"E"}},
          {{{"E", "A"}, {"E", "B"}}, {"E[2]", "E[3]"}}}},
        {"the one face replacing the one face of the last run",
         {{{{"E", "P"}}, {"E"}},
          {{{"E", "Q"}}, {"E"}},
          // Q had the name last; P, known from before, takes a new one, and keeps it.
          {{{"E", "P"}, {"E", "Q"}}, {"E[2]", "E"}},
          {{{"E", "P"}}, {"E[2]"}}}},
        {"unknown faces after several take suffixes never used",
         {{{{"E", "P"}, {"E", "D"}}, {"E", "E[2]"}},
          {{{"E", "H"}}, {"E[3]"}},
          {{{"E", "H"}, {"E", "K"}}, {"E[3]", "E[4]"}}}},
        {"a base name absent from the last run names as without memory",
         {{{{"X", "a"}, {"Y", "b"}}, {"X", "Y"}},
          {{{"X", "a"}}, {"X"}},
          {{{"X", "a"}, {"Y", "c"}}, {"X", "Y"}}}},
        {"faces of one identity share its names in tie-break order",
         {{{{"E", "S"}, {"E", "S"}}, {"E", "E[2]"}},
          {{{"E", "S"}, {"E", "S"}}, {"E", "E[2]"}},
          {{{"E", "S"}}, {"E"}}}},
        {"the tie-break order changes, the names do not",
         {{{{"E", "P"}, {"E", "D"}}, {"E", "E[2]"}}, {{{"E", "D"}, {"E", "P"}}, {"E[2]", "E"}}}},
        {"suffixes skip other base texts and names held before",
         {{{{"X", "a"}, {"X", "b"}, {"X[2]", "c"}}, {"X", "X[3]", "X[2]"}},
          {{{"X", "c"}, {"X", "b"}, {"X[2]", "a"}}, {"X[4]", "X[3]", "X[2]"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        NameMemory memory;
        for (std::size_t r = 0; r < c.runs.size(); ++r) {
            SCOPED_TRACE("run " + std::to_string(r + 1));
            EXPECT_EQ(assign(memory, c.runs[r].faces), c.runs[r].names);
        }
        EXPECT_EQ(memory.runs(), c.runs.size());
    }
}

TEST(NameMemory, WhatIsRememberedRestoresAMemoryThatNamesAlike)
{
    // Runs that leave remembered faces absent from the last run, several faces of one identity
    // and a base name named once; a copy restored from what is remembered names the next runs
    // exactly as the original.
    NameMemory original;
    const std::vector<std::vector<Face>> before = {
        {{"E", "P"}, {"E", "D"}, {"S", "x"}, {"S", "x"}},
        {{"E", "D"}, {"F", "only"}},
    };
    for (const auto& faces : before) assign(original, faces);
    NameMemory restored = NameMemory::fromRemembered(original.runs(), original.remembered());
    EXPECT_EQ(restored.remembered(), original.remembered());
    EXPECT_EQ(restored.size(), original.size());
    const std::vector<std::vector<Face>> after = {
        {{"E", "Q"}},
        {{"E", "P"}, {"E", "Q"}, {"S", "x"}},
        {{"F", "other"}, {"S", "x"}, {"S", "x"}, {"S", "y"}},
    };
    for (const auto& faces : after) {
        EXPECT_EQ(assign(restored, faces), assign(original, faces));
    }

    // What cannot have been remembered is left out.
    const NameMemory cleaned = NameMemory::fromRemembered(3, {{"E", 1, {"E"}, 2},
                                                              {"E", 1, {"E[2]"}, 3},
                                                              {"E", 2, {}, 1},
                                                              {"", 3, {"X"}, 1},
                                                              {"E", 4, {"E[3]"}, 4},
                                                              {"E", 5, {"E[4]"}, 0}});
    EXPECT_EQ(cleaned.remembered(), (std::vector<NameMemory::Remembered>{{"E", 1, {"E"}, 2}}));
}

TEST(NameMemory, StaysBoundedAndKeysAreFixed)
{
    // Every run a new single face: it keeps the name, and old entries are dropped.
    NameMemory memory;
    for (int i = 0; i < 3000; ++i) {
        const std::string identity = "R" + std::to_string(i);
        ASSERT_EQ(assign(memory, {{"E", identity.c_str()}}), std::vector<std::string>{"E"});
    }
    EXPECT_LE(memory.size(), 1u + 4u * 1u + 1024u);
    // The keys are stored with documents: 64-bit FNV-1a, the same everywhere.
    EXPECT_EQ(NameMemory::identityKey(""), 14695981039346656037ull);
    EXPECT_EQ(NameMemory::identityKey("a"), 0xaf63dc4c8601ec8cull);
}

TopoDS_Shape boxWithHoles()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(40, 20, 10).Shape();
    TopoDS_Shape shape = box;
    for (double x : {10.0, 30.0}) {
        shape = BRepAlgoAPI_Cut(shape,
                                BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, 10, -1), gp::DZ()), 3, 12).Shape())
                    .Shape();
    }
    return shape;
}

std::vector<std::string> namesOf(const ElementNames& names)
{
    std::vector<std::string> list;
    for (const ElementName& entry : names.entries) list.push_back(entry.name);
    return list;
}

TEST(NameMemory, EmptyMemoryNamesAsNone)
{
    // Unhinted faces (neighbours and centres decide), and faces sharing hinted names with and
    // without origins: a first build with a memory names exactly as without one.
    BRep_Builder builder;
    TopoDS_Compound twins;
    builder.MakeCompound(twins);
    builder.Add(twins, BRepPrimAPI_MakeBox(10, 20, 30).Shape());
    builder.Add(twins, BRepPrimAPI_MakeBox(gp_Pnt(20, 0, 0), 10, 20, 30).Shape());
    for (const TopoDS_Shape& shape : {boxWithHoles(), TopoDS_Shape(twins)}) {
        for (int hinting = 0; hinting < 3; ++hinting) {
            SCOPED_TRACE(hinting);
            const auto hinted = [&] {
                ElementNames names;
                TopTools_IndexedMapOfShape faces;
                TopExp::MapShapes(shape, TopAbs_FACE, faces);
                for (int i = 1; hinting > 0 && i <= faces.Extent(); ++i) {
                    names.addName(faces(i), i % 2 == 0 ? "S.even" : "S.odd",
                                  hinting == 2 ? std::to_string(i % 3) : "");
                }
                return names;
            };
            ElementNames plain = hinted();
            plain.reset(shape);
            ElementNames remembered = hinted();
            NameMemory memory;
            remembered.reset(shape, &memory);
            EXPECT_EQ(namesOf(remembered), namesOf(plain));
            // Named again from the same memory: the same names.
            ElementNames again = hinted();
            again.reset(shape, &memory);
            EXPECT_EQ(namesOf(again), namesOf(plain));
            EXPECT_EQ(memory.runs(), 2u);
        }
    }
}

}  // namespace
}  // namespace cad::geometry
