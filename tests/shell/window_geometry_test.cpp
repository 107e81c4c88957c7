// Tests of the window geometry kept between runs, on a virtual screen of 1600 x 1000 pixels: a
// stored geometry on the screen is kept, one hanging off it is pulled inside or shrunk, and one
// mostly off every screen (or none at all) gives 9/10 of the screen, centred; on one of 1280 x 800,
// a window saved with a window manager's frame is pulled on with its title bar, as stored and as a
// real window manager frames it.
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/shell/data_folder.h"
#include "app/shell/main_window.h"
#include "app/shell/theme.h"
#include "tests/shell/text_printing.h"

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

/// On a screen of 1280 x 800 pixels (the test's own display): geometry saved by a window that a
/// window manager framed, with a title bar of 30 pixels and borders of 4, and a frame that
/// reached past the screen.
class WindowGeometrySmallScreen : public WindowGeometry {
protected:
    static constexpr QMargins kFrame{4, 30, 4, 4};

    /// Stores what Qt's saveGeometry writes for a framed window whose frame is `frame`: the frame,
    /// the client area inside it, the screen and its width, no maximized or full-screen state.
    static void storeFramed(const QRect& frame)
    {
        const QRect client = frame.marginsRemoved(kFrame);
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_4_0);
        stream << quint32(0x1D9D0CB) << quint16(3) << quint16(0) << frame << client << qint32(0) << quint8(0)
               << quint8(0) << qint32(QGuiApplication::primaryScreen()->geometry().width()) << client;
        windowSettings()->setValue("window/geometry", bytes);
    }
};

TEST_F(WindowGeometrySmallScreen, AFrameReachingPastTheScreenIsPulledOnTitleBarAndAll)
{
    // 1280 x 800 where the test is registered; the cases hold on any screen of at least 900 x 700.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint origin = screen.topLeft();
    const QSize size(800, 600);
    struct Case {
        const char* what;
        QRect stored;    // the saved frame
        QRect expected;  // the frame on the screen
    };
    const std::vector<Case> cases{
        {"partly above", {origin + QPoint(100, -20), size}, {origin + QPoint(100, 0), size}},
        {"partly left", {origin + QPoint(-50, 100), size}, {origin + QPoint(0, 100), size}},
        {"partly right",
         {origin + QPoint(screen.width() - 680, 100), size},
         {origin + QPoint(screen.width() - 800, 100), size}},
        {"partly below",
         {origin + QPoint(100, screen.height() - 400), size},
         {origin + QPoint(100, screen.height() - 600), size}},
        {"the whole screen and more", screen.marginsAdded(kFrame), screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        storeFramed(c.stored);
        QWidget window;
        restoreWindowGeometry(window);
        // The client area goes where the window manager's frame leaves it: the title bar on the
        // screen.
        EXPECT_EQ(window.geometry(), c.expected.marginsRemoved(kFrame));
        EXPECT_TRUE(screen.contains(window.geometry().marginsAdded(kFrame)));
    }
}

TEST_F(WindowGeometrySmallScreen, TheMainWindowFromA1280By800SessionComesUpOnTheScreen)
{
    qputenv("KESTRAVACAD_MCP", "0");
    applyTheme(*qApp);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Framed, the window filled the screen and more: the frame began above and left of it.
    storeFramed(screen.marginsAdded(kFrame));
    MainWindow window;
    restoreWindowGeometry(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without a window manager the display puts no frame around the window: what Qt reports of
    // it is the client area, which leaves the saved title bar's room above it.
    EXPECT_EQ(window.geometry(), screen.marginsRemoved(kFrame));
    EXPECT_EQ(window.frameGeometry(), window.geometry());
    EXPECT_GE(window.geometry().top() - kFrame.top(), screen.top());
    if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/restored_1280x800.png");
    }
}

/// On a screen of 1280 x 800 pixels with a window manager that frames the windows: the geometry a
/// window saves when it is closed, and where it comes back.
class WindowGeometryFramed : public WindowGeometry {
protected:
    void SetUp() override
    {
        WindowGeometry::SetUp();
        qputenv("KESTRAVACAD_MCP", "0");
        applyTheme(*qApp);
    }
    /// Waits until the window manager has framed the shown window (Qt knows its title bar).
    static bool framed(const QWidget& window)
    {
        return QTest::qWaitFor([&] { return window.frameGeometry().top() < window.geometry().top(); }, 60000);
    }
};

TEST_F(WindowGeometryFramed, AWindowThatFilledTheScreenComesBackWithItsTitleBarOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        // The last session: the window's client area made the size of the whole screen, so that
        // its frame reached past it, then closed.
        MainWindow session;
        session.show();
        ASSERT_TRUE(framed(session)) << "the display has a window manager (KCAD_TEST_WM)";
        session.setGeometry(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return session.geometry().size() == screen.size(); }, 60000));
        ASSERT_FALSE(screen.contains(session.frameGeometry()));
        ASSERT_TRUE(session.close());
    }
    MainWindow window;
    restoreWindowGeometry(window);
    window.show();
    ASSERT_TRUE(framed(window));
    // The frame the window manager put around it, title bar and all, is on the screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.contains(window.frameGeometry()); }, 60000))
        << ::testing::PrintToString(window.frameGeometry());
    EXPECT_EQ(window.frameGeometry(), screen);
    if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/restored_framed_1280x800.png");
    }
}

}  // namespace
}  // namespace cad::ui
