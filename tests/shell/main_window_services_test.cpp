// Tests of the origin display and the window capture on a real display: the origin's size and
// presentations, built once for unchanged geometry, rebuilt for a larger model and removed while
// the plane picker runs; a capture read back by an independent PNG reader, the capture key and
// its line in the command log, and a capture that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>

#include <TColStd_ListOfInteger.hxx>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/chrome/command_log.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

using MainWindowOrigin = MainWindowTest;

QString screenshotsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/KestravaCAD/screenshots";
}

/// Each capture test starts without a screenshots folder.
class MainWindowCapture : public MainWindowTest {
protected:
    void SetUp() override
    {
        QDir(screenshotsFolder()).removeRecursively();
        MainWindowTest::SetUp();
    }
};

/// Whether the view's context shows each presentation and none can be picked.
::testing::AssertionResult shownAndNotPickable(const Handle(AIS_InteractiveContext) & context,
                                               const std::vector<Handle(AIS_InteractiveObject)>& shown)
{
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (!context->IsDisplayed(shown[i])) {
            return ::testing::AssertionFailure() << "presentation " << i << " is not displayed";
        }
        TColStd_ListOfInteger modes;
        context->ActivatedModes(shown[i], modes);
        if (!modes.IsEmpty()) {
            return ::testing::AssertionFailure() << "presentation " << i << " can be picked";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MainWindowOrigin, SizeFollowsTheBodiesAndUnchangedGeometryBuildsNothing)
{
    const Handle(AIS_InteractiveContext)& context = view().context();
    window().showOrigin(true);
    const std::vector<Handle(AIS_InteractiveObject)> first = window().originPresentations();
    EXPECT_EQ(window().originSize(), 100.0);
    ASSERT_EQ(first.size(), 7u);
    EXPECT_TRUE(shownAndNotPickable(context, first));

    // A click on the XY square picks nothing.
    fit();
    screenshot("origin_empty");
    click(at(gp_Pnt(60, 60, 0)));
    EXPECT_EQ(context->NbSelected(), 0);

    window().showOrigin(true);
    EXPECT_EQ(window().originPresentations(), first) << "unchanged geometry builds nothing";

    run(CommandRecord("create_box").set("width", 300.0).set("depth", 10.0).set("height", 10.0));
    window().showOrigin(true);
    EXPECT_NEAR(window().originSize(), 240.0, 1e-3);
    const std::vector<Handle(AIS_InteractiveObject)> rebuilt = window().originPresentations();
    ASSERT_EQ(rebuilt.size(), 7u);
    for (const auto& old : first) {
        EXPECT_FALSE(context->IsDisplayed(old)) << "the old presentations are gone";
        EXPECT_TRUE(std::find(rebuilt.begin(), rebuilt.end(), old) == rebuilt.end());
    }
    EXPECT_TRUE(shownAndNotPickable(context, rebuilt));
    fit();
    screenshot("origin_box");

    window().setPlanePickerActive(true);
    window().showOrigin(true);
    EXPECT_TRUE(window().originPresentations().empty()) << "the plane picker draws its own";
    for (const auto& old : rebuilt) {
        EXPECT_FALSE(context->IsDisplayed(old));
    }
    window().setPlanePickerActive(false);
    window().showOrigin(true);
    EXPECT_EQ(window().originPresentations().size(), 7u);
    window().showOrigin(false);
    EXPECT_TRUE(window().originPresentations().empty());
}

/// Takes this thread's right to write past file permissions (an administrator's) for its life,
/// so a read-only folder is read-only for the test whoever runs it.
class NoPermissionOverride {
public:
    NoPermissionOverride()
    {
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~NoPermissionOverride()
    {
        if (active_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    NoPermissionOverride(const NoPermissionOverride&) = delete;
    NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

QStringList picturesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

/// The command log's last line as it reads.
QString lastLogLineOf(MainWindow& window)
{
    return window.commandLog()->document()->lastBlock().text().replace(QChar::Nbsp, QLatin1Char(' '));
}

TEST_F(MainWindowCapture, PictureOfTheWholeWindowIsNamedByTheTime)
{
    run(CommandRecord("create_box").set("width", 40.0).set("depth", 30.0).set("height", 20.0));
    window().setHudText("Box1");
    fit();
    const QString path = window().captureWindow();
    const QString folder = screenshotsFolder();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(folder) +
                                   "/kestravacad-\\d{8}-\\d{6}-\\d{3}\\.png$")
                    .match(path)
                    .hasMatch())
        << path.toStdString();
    EXPECT_EQ(picturesIn(folder), QStringList{QFileInfo(path).fileName()});

    QProcess reader;
    reader.start("/usr/bin/python3",
                 {"-c",
                  "import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); "
                  "print(im.format, im.size[0], im.size[1])",
                  path});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const qreal ratio = window().devicePixelRatioF();
    EXPECT_EQ(
        QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
        QString("PNG %1 %2").arg(qRound(window().width() * ratio)).arg(qRound(window().height() * ratio)));
    if (const QString keep = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !keep.isEmpty()) {
        QFile::copy(path, keep + "/capture.png");
    }
}

TEST_F(MainWindowCapture, CtrlF12SavesThePictureAndTheLogNamesIt)
{
    const QString folder = screenshotsFolder();
    key(Qt::Key_F12, Qt::ControlModifier);
    const QStringList pictures = picturesIn(folder);
    ASSERT_EQ(pictures.size(), 1);
    const QString path = QDir::toNativeSeparators(folder + "/" + pictures.front());
    EXPECT_EQ(lastLogLineOf(window()), "# Saved screenshot: " + path);
    EXPECT_FALSE(label("toast")->isVisible());

    // A picture that cannot be written is not logged as saved.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        NoPermissionOverride readOnly;
        key(Qt::Key_F12, Qt::ControlModifier);
    }
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(picturesIn(folder), pictures);
    EXPECT_EQ(lastLogLineOf(window()), "# Saved screenshot: " + path);
}

TEST_F(MainWindowCapture, PictureThatCannotBeWrittenLeavesNoFileAndSaysSo)
{
    const QString folder = screenshotsFolder();
    const QString prefix =
        "Couldn't save the screenshot to " + QDir::toNativeSeparators(folder) + "/kestravacad-";

    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    {
        NoPermissionOverride readOnly;
        EXPECT_TRUE(window().captureWindow().isEmpty());
    }
    EXPECT_TRUE(picturesIn(folder).isEmpty());
    QLabel* toast = label("toast");
    EXPECT_TRUE(toast->isVisible());
    EXPECT_TRUE(toast->text().startsWith(prefix)) << toast->text().toStdString();
    EXPECT_TRUE(toast->text().endsWith(".png.")) << toast->text().toStdString();
    screenshot("capture_failed");

    // A file where the folder should be: the folder cannot be made.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    toast->hide();
    EXPECT_TRUE(window().captureWindow().isEmpty());
    EXPECT_TRUE(toast->isVisible());
    EXPECT_TRUE(toast->text().startsWith(prefix)) << toast->text().toStdString();
    EXPECT_EQ(QFileInfo(folder).size(), 0) << "the file in the way is left alone";
    QFile::remove(folder);
}

}  // namespace
}  // namespace cad::ui::test
