// The catalogue part import in the real window: its action opens the supplier's https page (caught
// here, so nothing leaves the machine) and watches a folder; the watch's polls are driven directly
// on a temporary folder, so a file's arrival, its completion and the deadline need no waiting.
#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/services/download_watcher.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/forms/drawing_forms_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

/// Catches the addresses the window hands to the desktop instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        QDesktopServices::setUrlHandler("https", this, "take");
        QDesktopServices::setUrlHandler("http", this, "take");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }
    QList<QUrl> taken;
public slots:
    void take(const QUrl& url) { taken.append(url); }
};

const QString kToast =
    "Find the part, open its CAD, choose STEP and save it to %1: it comes in here when it's "
    "downloaded. The supplier's terms cover how their models may be used.";

}  // namespace

class CatalogueWatch : public DrawingFormsTest {
protected:
    void SetUp() override
    {
        DrawingFormsTest::SetUp();
        downloads = QString::fromStdString(folder->path().string());
    }
    void TearDown() override
    {
        window().stopPartDownload();
        DrawingFormsTest::TearDown();
    }

    QAction* catalogueAction() { return window().windowActions().insertCatalogPart; }
    DownloadWatcher& watcher() { return *window().partWatcher(); }
    /// The document's bodies, read without letting the event loop (and so the watch's timer) run.
    int bodies()
    {
        int count = 0;
        for (const auto& object : document().objects())
            count += dynamic_cast<const GeometryObject*>(object.get()) != nullptr;
        return count;
    }

    /// Writes `bytes` at the end of the download `name`, as a browser writes a part of it.
    void append(const char* name, const std::string& bytes)
    {
        std::ofstream(folder->path() / name, std::ios::binary | std::ios::app) << bytes;
    }

    QString downloads;
};

TEST_F(CatalogueWatch, TheActionOpensTheSuppliersPageAndSaysWhereToSaveWithoutNamingThem)
{
    UrlCatcher catcher;
    QAction* action = catalogueAction();
    ASSERT_NE(action, nullptr);
    window().refreshActionStates();
    ASSERT_TRUE(action->isEnabled());
    EXPECT_EQ(action->text(), "Insert from Catalogue");
    action->trigger();
    EXPECT_TRUE(action->isChecked());
    ASSERT_NE(window().partWatcher(), nullptr);
    EXPECT_TRUE(watcher().isWatching());
    ASSERT_EQ(catcher.taken.size(), 1);
    EXPECT_EQ(catcher.taken[0], MainWindow::catalogueAddress());
    EXPECT_EQ(catcher.taken[0].scheme(), "https");
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    EXPECT_EQ(toastText(), kToast.arg(QDir::toNativeSeparators(standard)));
    screenshot("catalogue_toast");

    // Unchecking stops the watch, and the watch's end leaves the action unchecked.
    action->trigger();
    EXPECT_FALSE(action->isChecked());
    EXPECT_FALSE(watcher().isWatching()) << "no poll runs: a file saved now is not imported";
    EXPECT_EQ(catcher.taken.size(), 1);
}

TEST_F(CatalogueWatch, AFileWrittenInTwoPartsComesInOnceAfterTwoEqualSizesNamedInItsToast)
{
    // What was there more than 2 s before the watch started is not the user's download.
    append("old.step", cad::test::boxStepText());
    fs::last_write_time(folder->path() / "old.step",
                        fs::file_time_type::clock::now() - std::chrono::seconds(10));
    window().importCatalogPart(downloads, false);
    EXPECT_TRUE(catalogueAction()->isChecked());
    EXPECT_EQ(toastText(), kToast.arg(QDir::toNativeSeparators(downloads)));

    const std::string text = cad::test::boxStepText();
    append("bracket.step", text.substr(0, text.size() / 2));
    watcher().poll();
    append("bracket.step", text.substr(text.size() / 2));
    watcher().poll();
    EXPECT_EQ(bodies(), 0) << "its size changed between the polls";
    watcher().poll();
    ASSERT_EQ(bodies(), 1) << "the same size twice: complete";
    EXPECT_TRUE(toastText().startsWith("bracket.step: ")) << toastText().toStdString();
    EXPECT_GT(toastText().size(), QString("bracket.step: ").size());
    screenshot("catalogue_imported");
    watcher().poll();
    watcher().poll();
    EXPECT_EQ(bodies(), 1) << "each file once; the old file never";

    // A second part in the same watch comes in too, and one that fails shows the import's box
    // while the watch goes on.
    append("nut.STP", cad::test::boxStepText());
    append("broken.step", "ISO-10303-21;\nthis is not a model\n");
    std::vector<std::pair<QString, QString>> boxes;
    auto waiting = whenModal([&boxes](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) return false;
        boxes.push_back({box->windowTitle(), box->text()});
        box->buttons().first()->click();
        return true;
    });
    watcher().poll();
    watcher().poll();
    EXPECT_FALSE(*waiting);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Import 3D Model");
    EXPECT_TRUE(boxes[0].second.contains("broken.step")) << boxes[0].second.toStdString();
    EXPECT_EQ(bodies(), 2);
    EXPECT_TRUE(watcher().isWatching());
    EXPECT_TRUE(catalogueAction()->isChecked());
}

TEST_F(CatalogueWatch, TheDeadlineUnchecksTheAction)
{
    window().importCatalogPart(downloads, false);
    ASSERT_TRUE(catalogueAction()->isChecked());
    // The same watch with its deadline now: the next poll past it ends the watch.
    watcher().start(downloads, {"step"}, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            watcher().poll();
            return !watcher().isWatching();
        },
        cad::test::kStateWaitMs));
    EXPECT_FALSE(catalogueAction()->isChecked());
    EXPECT_FALSE(window().partWatcher()->isWatching());

    // Checking it again starts a new watch.
    window().importCatalogPart(downloads, false);
    EXPECT_TRUE(catalogueAction()->isChecked());
    EXPECT_TRUE(watcher().isWatching());
}

}  // namespace cad::ui::test

#include "catalogue_import_test.moc"
