// Project JSON must not follow the process locale, which Qt sets from the environment: the same
// bytes are written and the same doubles read back under a comma-decimal locale.
#include <gtest/gtest.h>

#include <string>

#include "core/base/json_text.h"
#include "core/project/feature_json.h"
#include "core/project/json_values.h"
#include "core/project/sketch_json.h"
#include "tests/support/comma_locale.h"

namespace cad {
namespace {

Json sample()
{
    sketch::Text text;
    text.text = "1,5";
    text.height = 2.5;
    text.position = gp_Pnt2d(0.1, 1.0 / 3.0);
    text.lineSpacing = 1.75;
    ExtrudeParams params;
    params.sketch = "Sketch1";
    params.distance = 1e-7;
    params.thickness = 0.25;
    Json extrude = Json::object();
    writeExtrudeJson(*makeExtrudeFeature("Extrude1", params), extrude);
    return Json::array({
        entityToJson({"Text1", text}),
        entityToJson({"Arc1", sketch::Arc{gp_Pnt2d(-12.5, 5e-324), 1.7976931348623157e308, 0.5, 89.75}}),
        extrude,
    });
}

TEST(ProjectJsonLocale, CommaDecimalLocaleChangesNothing)
{
    const std::string before = sample().dump();

    const test::CommaDecimalLocale locale("json_locale_test");
    if (!locale.inForce()) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    }

    EXPECT_EQ(sample().dump(), before);
    const Result<Json> back = parseJsonText(before);
    ASSERT_TRUE(back.ok()) << back.error();
    const gp_Pnt2d position = readPoint2((*back)[0], "position", "ctx");
    EXPECT_EQ(position.X(), 0.1);
    EXPECT_EQ(position.Y(), 1.0 / 3.0);
    EXPECT_EQ(readNumber((*back)[0], "lineSpacing", "ctx"), 1.75);
    EXPECT_EQ(readNumber((*back)[1], "radius", "ctx"), 1.7976931348623157e308);
    EXPECT_EQ(readPoint2((*back)[1], "center", "ctx").Y(), 5e-324);
    EXPECT_EQ(extrudeParamsOf(extrudeFromJson((*back)[2], "Extrude1")->params()).distance, 1e-7);
    EXPECT_EQ((*back).dump(), before);
}

}  // namespace
}  // namespace cad
