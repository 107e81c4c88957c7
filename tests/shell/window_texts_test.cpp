// Tests of the texts and checks of the window's top bar, main menu and drops: the unit button,
// the recent-file entries, the release-notes address and what a drop holds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "app/shell/window_texts.h"

namespace cad::ui {
namespace {

TEST(WindowTexts, UnitButtonShowsTheSuffixAndATriangle)
{
    EXPECT_EQ(unitButtonText(units::Length::Millimeters), QString::fromUtf8("mm  \u25be"));
    EXPECT_EQ(unitButtonText(units::Length::Inches), QString::fromUtf8("in  \u25be"));
    EXPECT_EQ(unitButtonText(units::Length::Feet), QString::fromUtf8("ft  \u25be"));
}

TEST(WindowTexts, RecentEntriesAreNumberedForNineAndShowAmpersandsAsThemselves)
{
    EXPECT_EQ(recentEntryText(1, "/home/u/Parts/plate.v2.ksd"), "&1  plate.v2   /home/u/Parts");
    EXPECT_EQ(recentEntryText(9, "/p/a.ksd"), "&9  a   /p");
    EXPECT_EQ(recentEntryText(10, "/p/a.ksd"), "    a   /p");
    EXPECT_EQ(recentEntryText(2, "/R&D/nuts & bolts.ksd"), "&2  nuts && bolts   /R&&D");
}

TEST(WindowTexts, ReleaseNotesOpenOnlySecureOrLocalAddresses)
{
    struct Case {
        const char* base;
        const char* opened;  // null: refused
    };
    const std::vector<Case> cases{
        {"https://kestravacad.com", "https://kestravacad.com/releases"},
        {"https://updates.example.org/api", "https://updates.example.org/api/releases"},
        {"http://localhost:8080", "http://localhost:8080/releases"},
        {"http://127.0.0.1:9", "http://127.0.0.1:9/releases"},
        {"http://[::1]:9", "http://[::1]:9/releases"},
        {"http://updates.example.org", nullptr},
        {"http://localhost.example.org", nullptr},
        {"file:///etc", nullptr},
        {"javascript:alert(1)", nullptr},
        {"ftp://example.org", nullptr},
        {"https://", nullptr},
        {"https://user:secret@example.org", nullptr},
        {"", nullptr},
        {"/usr/bin/xterm", nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.base);
        const std::optional<QUrl> url = releaseNotesUrl(QString::fromLatin1(each.base));
        if (each.opened == nullptr) {
            EXPECT_FALSE(url.has_value()) << url->toString().toStdString();
        } else {
            ASSERT_TRUE(url.has_value());
            EXPECT_EQ(url->toString(), QString::fromLatin1(each.opened));
        }
    }
}

TEST(WindowTexts, ADropIsOneLocalRegularFileOfAKnownKind)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto file = [&folder](const char* name) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        std::ofstream(path.toStdString()) << "x";
        return path;
    };
    const QString project = file("p.ksd");
    const QString upper = file("P2.KSD");
    const QString step = file("m.STEP");
    const QString stl = file("m.stl");
    const QString drawing = file("d.Dxf");
    const QString text = file("notes.txt");
    const QString fifo = folder.filePath("pipe.ksd");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString subfolder = folder.filePath("folder.ksd");
    ASSERT_TRUE(QDir().mkpath(subfolder));

    using Kind = DroppedFile::Kind;
    struct Case {
        const char* what;
        QList<QUrl> urls;
        Kind kind;
    };
    const std::vector<Case> cases{
        {"a project", {QUrl::fromLocalFile(project)}, Kind::Project},
        {"a project in capitals", {QUrl::fromLocalFile(upper)}, Kind::Project},
        {"a STEP model", {QUrl::fromLocalFile(step)}, Kind::Model},
        {"an STL model", {QUrl::fromLocalFile(stl)}, Kind::Model},
        {"a drawing", {QUrl::fromLocalFile(drawing)}, Kind::Drawing},
        {"another kind of file", {QUrl::fromLocalFile(text)}, Kind::None},
        {"two files", {QUrl::fromLocalFile(project), QUrl::fromLocalFile(stl)}, Kind::None},
        {"a remote file", {QUrl("https://example.org/p.ksd")}, Kind::None},
        {"a FIFO", {QUrl::fromLocalFile(fifo)}, Kind::None},
        {"a folder", {QUrl::fromLocalFile(subfolder)}, Kind::None},
        {"a file that is not there", {QUrl::fromLocalFile(folder.filePath("gone.ksd"))}, Kind::None},
        {"nothing", {}, Kind::None},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        QMimeData data;
        data.setUrls(each.urls);
        const DroppedFile dropped = droppedFile(&data);
        EXPECT_EQ(dropped.kind, each.kind);
        if (each.kind != Kind::None) {
            EXPECT_EQ(dropped.path, each.urls.first().toLocalFile());
        }
    }
    EXPECT_EQ(droppedFile(nullptr).kind, Kind::None);
}

TEST(WindowTexts, DrawingFilesAreTheFourSuffixesTheImportReadsInAnyCase)
{
    struct Case {
        const char* path;
        bool drawing;
    };
    const std::vector<Case> cases{
        {"a.DXF", true},          {"/p/plan.dxf", true}, {"logo.Svg", true}, {"art.ai", true},
        {"sheet.PDF", true},      {"a.eps", false},      {"a.svgz", false},  {"a.dxf.bak", false},
        {"/p.dxf/readme", false}, {"dxf", false},        {"", false},        {"model.step", false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(isDrawingFile(QString::fromUtf8(each.path)), each.drawing) << each.path;
    }
}

}  // namespace
}  // namespace cad::ui
