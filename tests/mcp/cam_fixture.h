// The document the CAM tool tests work on: a 40 x 20 x 10 plate with a 30 x 10 pocket 5 deep, the
// shop's tool library in a scratch data folder, and the setup with its pocket operation.
#pragma once

#include <string>

#include "core/cam/tool_library.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/shop_tools.h"
#include "tests/support/test_pictures.h"

namespace cad::test {

class CamFixture : public ModellingFixture {
protected:
    CamFixture()
    {
        EXPECT_TRUE(cam::saveToolLibrary(shopLibrary(), (data.path() / "tools" / "Shop.json").string()).ok());
        // A 40 x 20 x 10 plate with a 30 x 10 pocket 5 deep, its floor Body1/Extrude2.end.
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 20}});
        ok("extrude", {{"sketch", "Sketch1"}, {"distance", 10}});
        ok("create_sketch", {{"on", "Body1/Extrude1.end"}});
        ok("add_rectangle", {{"sketch", "Sketch2"}, {"x1", -15}, {"y1", -5}, {"x2", 15}, {"y2", 5}});
        ok("extrude", {{"sketch", "Sketch2"}, {"distance", -5}, {"operation", "cut"}});
    }

    static Json pocketArguments()
    {
        return {{"strategy", "pocket"}, {"library", "Shop"}, {"tool", 5}, {"geometry", "Body1/Extrude2.end"}};
    }

    void addSetupAndPocket()
    {
        ASSERT_EQ(ok("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "body1"}}),
                  "Created Setup1.");
        ASSERT_EQ(ok("add_operation", pocketArguments()), "Created Pocket1.");
    }

    std::string savePath(const std::string& stem) const { return (data.path() / (stem + ".ksd")).string(); }

    ScratchFolder data;
    ScopedEnvironment environment{"KESTRAVACAD_DATA_DIR", data.path().c_str()};
};

}  // namespace cad::test
