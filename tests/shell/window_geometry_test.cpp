// Tests of the window geometry kept between runs, on a virtual screen of 1600 x 1000 pixels: a
// stored geometry on the screen is kept, one hanging off it is pulled inside or shrunk, and one
// mostly off every screen (or none at all) gives 9/10 of the screen, centred.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "app/shell/data_folder.h"

namespace cad::ui {
namespace {

class WindowGeometry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        qputenv("KESTRAVACAD_DATA_DIR", folder_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("KESTRAVACAD_DATA_DIR"); }

    /// Stores the geometry a window at `rect` saves.
    static void store(const QRect& rect)
    {
        QWidget window;
        window.setGeometry(rect);
        windowSettings()->setValue("window/geometry", window.saveGeometry());
    }

private:
    QTemporaryDir folder_;
};

TEST_F(WindowGeometry, StoredGeometryIsKeptPulledInsideOrReplaced)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1600, 1000)) << "the test display";
    const QRect centred(80, 50, 1440, 900);
    struct Case {
        const char* what;
        QRect stored;  // empty: nothing stored
        QRect expected;
    };
    const std::vector<Case> cases{
        {"nothing stored", {}, centred},
        {"on the screen", {100, 120, 800, 600}, {100, 120, 800, 600}},
        {"half off the right edge", {1200, 100, 800, 600}, {800, 100, 800, 600}},
        {"half off the top edge", {100, -200, 600, 400}, {100, 0, 600, 400}},
        {"a quarter on the screen", {-300, -200, 600, 400}, centred},
        {"larger than the screen", {0, 0, 2000, 1200}, {0, 0, 1600, 1000}},
        {"mostly off the screen", {1500, 100, 800, 600}, centred},
        {"on a screen no longer attached", {5000, 4000, 800, 600}, centred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windowSettings()->remove("window/geometry");
        if (!c.stored.isEmpty()) {
            store(c.stored);
        }
        QWidget window;
        restoreWindowGeometry(window);
        EXPECT_EQ(window.geometry(), c.expected);
    }
}

TEST_F(WindowGeometry, OnlyTheGeometryLivesInTheDataFolderSettings)
{
    store({10, 20, 640, 480});
    EXPECT_EQ(windowSettings()->fileName(), dataFolder() + "/settings.ini");
    EXPECT_EQ(windowSettings()->allKeys(), QStringList{"window/geometry"});
    EXPECT_EQ(windowSettings()->format(), QSettings::IniFormat);
}

}  // namespace
}  // namespace cad::ui
