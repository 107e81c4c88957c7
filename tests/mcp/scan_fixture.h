// End-to-end scan work through the MCP test host: scan files written to a scratch folder, calls
// whose refusal must leave the inspection report as it was, and calls that undo and redo exactly.
#pragma once

#include <string>

#include "core/scan/mesh.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::test {

/// The mesh's triangles as a binary STL.
inline std::string stlOf(const scan::Mesh& mesh)
{
    std::vector<Facet> facets;
    facets.reserve(mesh.triangles.size());
    for (const scan::Triangle& t : mesh.triangles) {
        facets.push_back(Facet{mesh.vertices[t[0]], mesh.vertices[t[1]], mesh.vertices[t[2]]});
    }
    return binaryStl(facets);
}

class ScanFixture : public ModellingFixture {
protected:
    std::string report() { return text(call("test_inspect_document")); }

    /// A refusal with `message` that leaves the inspection report as it was, too.
    void refusedAsBefore(const std::string& tool, const Json& arguments, const std::string& message)
    {
        const std::string before = report();
        refused(tool, arguments, message);
        EXPECT_EQ(report(), before);
    }

    /// The call succeeds with `message`; undo gives back the report from before and redo the one
    /// after, twice, with the same objects.
    void doneAndUndoable(const std::string& tool, const Json& arguments, const std::string& message)
    {
        SCOPED_TRACE(tool + " " + arguments.dump());
        const std::string before = report();
        const DocumentSnapshot snapshotBefore = takeSnapshot(host.document());
        EXPECT_EQ(ok(tool, arguments), message);
        const std::string after = report();
        const DocumentSnapshot snapshotAfter = takeSnapshot(host.document());
        for (int round = 0; round < 2; ++round) {
            ok("undo", Json::object());
            EXPECT_EQ(report(), before);
            EXPECT_TRUE(sameState(snapshotBefore, takeSnapshot(host.document())));
            ok("redo", Json::object());
            EXPECT_EQ(report(), after);
            EXPECT_TRUE(sameState(snapshotAfter, takeSnapshot(host.document())));
        }
    }

    /// Writes the mesh as `file` (an STL) and imports it.
    void importMesh(const std::string& file, const scan::Mesh& mesh)
    {
        ok("import_scan", {{"path", folder.write(file, stlOf(mesh))}});
    }

    const CommandRecord& lastRecord() { return host.commandStack().undoSteps().back().records.front(); }

    ScratchFolder folder;
};

}  // namespace cad::test
