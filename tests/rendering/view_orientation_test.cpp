// The stored view choices read back with their checks, and the axis snapping of the user front.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "app/rendering/view_orientation.h"

namespace cad::rendering {
namespace {

const Rotation kLeftFront{0, -1, 0, 1, 0, 0, 0, 0, 1};  // front looking along −X, up +Z

QVariantList numbers(const std::vector<double>& values)
{
    QVariantList list;
    for (double v : values) list.push_back(v);
    return list;
}

void expectRotation(const Rotation& expected, const Rotation& actual, const std::string& name)
{
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i], actual[i], 1e-12) << name << " entry " << i;
    }
}

TEST(FrontRotationSetting, AcceptsOnlyRotations)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double c = std::cos(0.3);
    const double s = std::sin(0.3);
    struct Case {
        const char* name;
        QVariant stored;
        Rotation expected;
    };
    const Case cases[] = {
        {"absent", QVariant(), kIdentityRotation},
        {"quarter turn about Z", numbers({0, -1, 0, 1, 0, 0, 0, 0, 1}), kLeftFront},
        {"oblique turn about X", numbers({1, 0, 0, 0, c, -s, 0, s, c}), Rotation{1, 0, 0, 0, c, -s, 0, s, c}},
        {"texts read without the locale", QStringList{"0", "-1", "0", "1", "0", "0", "0", "0", " 1.0 "},
         kLeftFront},
        {"within 1e-6", numbers({1 + 4e-7, 0, 0, 0, 1, 0, 0, 0, 1}),
         Rotation{1 + 4e-7, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"all zeros: singular", numbers({0, 0, 0, 0, 0, 0, 0, 0, 0}), kIdentityRotation},
        {"NaN", numbers({nan, 0, 0, 0, 1, 0, 0, 0, 1}), kIdentityRotation},
        {"infinity", numbers({inf, 0, 0, 0, 1, 0, 0, 0, 1}), kIdentityRotation},
        {"twice identity: scaled", numbers({2, 0, 0, 0, 2, 0, 0, 0, 2}), kIdentityRotation},
        {"mirror: det -1", numbers({1, 0, 0, 0, 1, 0, 0, 0, -1}), kIdentityRotation},
        {"sheared", numbers({1, 0.1, 0, 0, 1, 0, 0, 0, 1}), kIdentityRotation},
        {"off by 1e-5", numbers({1 + 1e-5, 0, 0, 0, 1, 0, 0, 0, 1}), kIdentityRotation},
        {"eight numbers", numbers({1, 0, 0, 0, 1, 0, 0, 0}), kIdentityRotation},
        {"ten numbers", numbers({1, 0, 0, 0, 1, 0, 0, 0, 1, 0}), kIdentityRotation},
        {"one text", QVariant(QString("1,0,0,0,1,0,0,0,1")), kIdentityRotation},
        {"comma decimals", QStringList{"1,0", "0", "0", "0", "1", "0", "0", "0", "1"}, kIdentityRotation},
        {"booleans", QVariantList{true, false, false, false, true, false, false, false, true},
         kIdentityRotation},
    };
    for (const Case& testCase : cases) {
        expectRotation(testCase.expected, frontRotationFromSetting(testCase.stored), testCase.name);
    }
}

TEST(FrontRotationSetting, StoredValueReadsBackUnderACommaLocale)
{
    // The settings file holds numbers, not texts of the locale.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("settings.ini");
    const Rotation oblique{std::cos(0.7), -std::sin(0.7), 0, std::sin(0.7), std::cos(0.7), 0, 0, 0, 1};
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(kFrontSetting, rotationToSetting(oblique));
    }
    const QSettings settings(path, QSettings::IniFormat);
    expectRotation(oblique, frontRotationFromSetting(settings.value(kFrontSetting)), "read back");
    if (previous != nullptr) std::setlocale(LC_NUMERIC, "C");
}

TEST(HomeSetting, AcceptsSixNumbersWithDistinctDirections)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QVariant stored;
        bool accepted;
    };
    const Case cases[] = {
        {"absent", QVariant(), false},
        {"front with Z up", numbers({0, 1, 0, 0, 0, 1}), true},
        {"unnormalised", numbers({0, 3, 0, 0, 1, 2}), true},
        {"texts", QStringList{"1", "1", "-1", "0", "0", "1"}, true},
        {"five numbers", numbers({0, 1, 0, 0, 0}), false},
        {"seven numbers", numbers({0, 1, 0, 0, 0, 1, 0}), false},
        {"up equals direction", numbers({0, 1, 0, 0, 1, 0}), false},
        {"up opposite to direction", numbers({0, 1, 0, 0, -2, 0}), false},
        {"nearly parallel", numbers({0, 1, 0, 0, 1, 1e-8}), false},
        {"zero direction", numbers({0, 0, 0, 0, 0, 1}), false},
        {"tiny up", numbers({0, 1, 0, 0, 0, 1e-10}), false},
        {"NaN", numbers({nan, 1, 0, 0, 0, 1}), false},
        {"not a list", QVariant(42), false},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(testCase.accepted, homeFromSetting(testCase.stored).has_value()) << testCase.name;
    }
    const auto home = homeFromSetting(numbers({0, 3, 0, 0, 1, 2}));
    ASSERT_TRUE(home.has_value());
    EXPECT_TRUE(home->direction.IsEqual(gp_Dir(0, 1, 0), 1e-12));
    EXPECT_TRUE(home->up.IsEqual(gp_Dir(0, 1, 2), 1e-12));
}

TEST(NearestAxis, PicksTheClosestAllowedAxisInOrder)
{
    struct Case {
        const char* name;
        gp_Vec v;
        std::optional<gp_Dir> excluded;
        gp_Dir expected;
    };
    const double r = 1.0 / std::sqrt(3.0);
    const Case cases[] = {
        {"oblique view", gp_Vec(0.6, 0.8, 0.1), std::nullopt, gp_Dir(0, 1, 0)},
        {"negative axis", gp_Vec(-0.9, 0.2, 0.3), std::nullopt, gp_Dir(-1, 0, 0)},
        {"tie goes to the first", gp_Vec(1, 1, 0), std::nullopt, gp_Dir(1, 0, 0)},
        {"tie between negatives", gp_Vec(0, -1, -1), std::nullopt, gp_Dir(0, -1, 0)},
        {"excluded axis skipped", gp_Vec(0.1, 0.9, 0.3), gp_Dir(0, -1, 0), gp_Dir(0, 0, 1)},
        {"everything excluded", gp_Vec(1, 0, 0), gp_Dir(r, r, r), gp_Dir(0, 0, 1)},
    };
    for (const Case& testCase : cases) {
        EXPECT_TRUE(nearestAxis(testCase.v, testCase.excluded).IsEqual(testCase.expected, 1e-12))
            << testCase.name;
    }
}

TEST(FrontFromView, SnapsToAxesAndAlwaysGivesARotation)
{
    expectRotation(kIdentityRotation, frontRotationFromView(gp_Dir(0.6, 0.8, 0.1), gp_Dir(0, 0.1, 1)),
                   "oblique view");
    expectRotation(kLeftFront, frontRotationFromView(gp_Dir(-1, 0, 0), gp_Dir(0, 0, 1)), "view along -X");

    const Rotation left = frontRotationFromView(gp_Dir(-1, 0, 0), gp_Dir(0, 0, 1));
    EXPECT_TRUE(rotated(left, gp_Dir(0, 1, 0)).IsEqual(gp_Dir(-1, 0, 0), 1e-12));
    EXPECT_TRUE(rotated(left, gp_Dir(0, 0, 1)).IsEqual(gp_Dir(0, 0, 1), 1e-12));

    // An up close to the view direction still gives a proper rotation.
    for (int i = 0; i < 200; ++i) {
        const double a = 0.173 * i;
        const gp_Dir direction(std::cos(a) * std::cos(0.37 * i), std::sin(a) * std::cos(0.37 * i),
                               std::sin(0.37 * i) + 1e-3);
        const gp_Dir up(direction.XYZ() + gp_XYZ(0.01 * std::cos(0.9 * i), 0.01, 0.02));
        EXPECT_TRUE(isRotation(frontRotationFromView(direction, up))) << "sample " << i;
    }
}

}  // namespace
}  // namespace cad::rendering
