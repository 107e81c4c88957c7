// The update checker against a local stand-in for the update service: what its answers make of the
// stored release and the signals, the limits on what it fetches (secure addresses and redirects,
// the answer's length, the installer's size), and the download kept only while it still checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/services/update_checker.h"
#include "tests/services/release_fixture.h"
#include "tests/support/state_wait.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

class UpdateCheckerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        service_ = new ReleaseService();
        server_ = &service_->server;
    }
    static void TearDownTestSuite() { delete service_; }
    void SetUp() override { service_->reset(); }
    void TearDown() override { QSettings().remove("updates"); }

    std::unique_ptr<UpdateChecker> makeChecker(const QString& base = server_->base())
    {
        return std::make_unique<UpdateChecker>(base, "0.9.4", downloads());
    }
    QString downloads() const { return QString::fromStdString((folder_ / "updates").string()); }
    /// The names in the updates folder.
    QStringList leftFiles() const { return QDir(downloads()).entryList(QDir::Files | QDir::Hidden); }

    /// Runs a check and waits for its end.
    void checkNow(UpdateChecker& checker, bool manual = true)
    {
        checker.check(manual);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker.checking(); }, cad::test::kStateWaitMs));
    }
    /// Downloads and waits for `downloadFinished`; gives its arguments.
    std::pair<bool, QString> downloadNow(UpdateChecker& checker)
    {
        QSignalSpy finished(&checker, &UpdateChecker::downloadFinished);
        checker.download();
        if (finished.isEmpty() && !finished.wait(20000)) {
            ADD_FAILURE() << "the download did not end";
            return {false, {}};
        }
        EXPECT_EQ(finished.size(), 1);
        return {finished.first().at(0).toBool(), finished.first().at(1).toString()};
    }
    /// Serves a signed installer "k.AppImage" as release `version`.
    Json servedRelease(const std::string& version, const QByteArray& bytes)
    {
        return service_->signedRelease(version, bytes, "k.AppImage");
    }

    static ReleaseService* service_;
    static UpdateServer* server_;
    cad::test::TemporaryFolder folder_{"kcad-updates"};
};

ReleaseService* UpdateCheckerTest::service_ = nullptr;
UpdateServer* UpdateCheckerTest::server_ = nullptr;

TEST_F(UpdateCheckerTest, AnswersSetTheReleaseAndTheSignals)
{
    auto checker = makeChecker(server_->base() + "//");
    EXPECT_EQ(checker->baseUrl(), server_->base()) << "every trailing slash goes";
    QSignalSpy checked(checker.get(), &UpdateChecker::checked);
    QSignalSpy failed(checker.get(), &UpdateChecker::checkFailed);
    QSignalSpy newer(checker.get(), &UpdateChecker::foundNewer);

    checkNow(*checker);
    ASSERT_EQ(server_->requests().size(), 1u);
    EXPECT_EQ(server_->requests()[0]["path"], "/api/releases/latest");
    EXPECT_EQ(server_->requests()[0]["agent"], "KestravaCAD/0.9.4 update-check");
    EXPECT_FALSE(checker->release()) << "404: none published";
    EXPECT_EQ(checked.size(), 1);

    Json release = releaseJson("1.0");
    release["label"] = "1.0 Spring";
    server_->answer(200, release.dump());
    checkNow(*checker, false);
    ASSERT_TRUE(checker->release());
    EXPECT_EQ(checker->releaseStatus(), 1);
    ASSERT_EQ(newer.size(), 1);
    EXPECT_EQ(newer.first().at(0).toString(), "1.0 Spring");
    checkNow(*checker);
    EXPECT_EQ(newer.size(), 1) << "announced once per version and run";

    server_->answer(404, "");
    checkNow(*checker);
    ASSERT_TRUE(checker->release()) << "a later 404 keeps the release found";
    EXPECT_EQ(checker->release()->version, "1.0");

    // An automatic check that fails stays silent but for the error text; the release stays.
    server_->answer(200, "{not json");
    checkNow(*checker, false);
    EXPECT_EQ(checker->errorText(), "Couldn't check for updates: the server's answer wasn't understood.");
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_TRUE(checker->release());
    checkNow(*checker, true);
    EXPECT_EQ(failed.size(), 1);

    server_->answer(500, "");
    checkNow(*checker);
    EXPECT_TRUE(checker->errorText().startsWith("Couldn't check for updates: "))
        << checker->errorText().toStdString();
    EXPECT_NE(checker->errorText(), "Couldn't check for updates: the server's answer wasn't understood.");

    server_->answer(200, releaseJson("0.9.4").dump());
    checkNow(*checker);
    EXPECT_EQ(checker->releaseStatus(), 0);
    EXPECT_TRUE(checker->errorText().isEmpty());
    server_->answer(200, releaseJson("2.0").dump());
    checkNow(*checker);
    EXPECT_EQ(newer.size(), 2) << "a newer version is announced again";
    EXPECT_EQ(checked.size(), 6);
}

TEST_F(UpdateCheckerTest, ReadsNoMoreThanAMebibyteOfAnswer)
{
    auto checker = makeChecker();
    // Valid JSON, padded past the limit: refused, although it would read.
    const std::string padded = releaseJson("1.0").dump() + std::string((3 << 20) / 2, ' ');
    server_->answer(200, padded);
    checkNow(*checker);
    EXPECT_EQ(checker->errorText(), "Couldn't check for updates: the server's answer wasn't understood.");
    EXPECT_FALSE(checker->release());
    // Just under the limit is read.
    server_->answer(200, releaseJson("1.0").dump() + std::string((1 << 20) - 200, ' '));
    checkNow(*checker);
    EXPECT_TRUE(checker->errorText().isEmpty()) << checker->errorText().toStdString();
    EXPECT_TRUE(checker->release());
}

TEST_F(UpdateCheckerTest, FetchesOnlyFromSecureAddresses)
{
    // A plain http service elsewhere is never asked.
    auto insecure = makeChecker("http://updates.example.org");
    checkNow(*insecure);
    EXPECT_EQ(insecure->errorText(),
              "Couldn't check for updates: the update service's address isn't a secure web address.");

    // Redirects are followed to secure addresses only.
    auto checker = makeChecker();
    server_->serve("latest.json", QByteArray::fromStdString(releaseJson("1.0").dump()));
    server_->answer(302, "", server_->base().toStdString() + "/files/latest.json");
    checkNow(*checker);
    ASSERT_TRUE(checker->release()) << checker->errorText().toStdString();
    server_->forgetRequests();
    server_->answer(302, "", "http://updates.example.org/api/releases/latest");
    checkNow(*checker);
    EXPECT_EQ(checker->errorText(),
              "Couldn't check for updates: the service sent the request on to an address that isn't secure");

    // A release whose installer lies at a plain http address elsewhere is not downloaded.
    server_->answer(200, releaseJson("1.0", "http://updates.example.org/k.AppImage").dump());
    checkNow(*checker);
    const auto [ok, message] = downloadNow(*checker);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "The update couldn't be downloaded: its address isn't a secure web address");
    EXPECT_TRUE(leftFiles().isEmpty());
    for (const Json& request : server_->requests()) {
        EXPECT_EQ(request["path"], "/api/releases/latest") << "no download was asked for";
    }
}

TEST_F(UpdateCheckerTest, StopsADownloadThatRunsPastItsSize)
{
    auto checker = makeChecker();
    const QByteArray bytes = randomBytes(4 << 20, 1);
    Json release = servedRelease("1.0", bytes);
    release["size"] = 100000;
    release.erase("sha256");
    server_->answer(200, release.dump());
    server_->pace(65536, 0.01);
    checkNow(*checker);
    // The ".part" file never holds more than the release's size.
    qint64 largest = 0;
    QObject::connect(checker.get(), &UpdateChecker::changed, [&] {
        const QFileInfo part(downloads() + "/k.AppImage.part");
        largest = std::max(largest, part.exists() ? part.size() : 0);
    });
    const auto [ok, message] = downloadNow(*checker);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message,
              "The download didn't match the published installer (it may have been damaged). Try again.");
    EXPECT_LE(largest, 100000);
    EXPECT_TRUE(leftFiles().isEmpty()) << leftFiles().join(", ").toStdString();
}

TEST_F(UpdateCheckerTest, AcceptsASignatureAloneAndChecksAKeptFileAgain)
{
    auto checker = makeChecker();
    const QByteArray bytes = randomBytes(300000, 2);
    Json release = servedRelease("1.0", bytes);
    release.erase("size");
    release.erase("sha256");
    server_->answer(200, release.dump());
    checkNow(*checker);
    const auto [ok, path] = downloadNow(*checker);
    ASSERT_TRUE(ok) << path.toStdString();
    EXPECT_EQ(path, downloads() + "/k.AppImage");
    EXPECT_EQ(readFile(path.toStdString()), bytes.toStdString());
    EXPECT_DOUBLE_EQ(checker->progress(), 1.0);

    // Downloaded already: checked again, not fetched again.
    server_->forgetRequests();
    const auto [again, samePath] = downloadNow(*checker);
    EXPECT_TRUE(again);
    EXPECT_EQ(samePath, path);
    EXPECT_TRUE(server_->requests().empty());
    // Deleted meanwhile: fetched again.
    ASSERT_TRUE(QFile::remove(path));
    const auto [fetched, newPath] = downloadNow(*checker);
    EXPECT_TRUE(fetched);
    EXPECT_EQ(newPath, path);
    ASSERT_EQ(server_->requests().size(), 1u);
    EXPECT_EQ(server_->requests()[0]["path"], "/files/k.AppImage");

    // The same version from a later check keeps the download; a changed file is refused and goes.
    checkNow(*checker);
    EXPECT_EQ(checker->installerPath(), path);
    QByteArray changed = bytes;
    changed[1234] = static_cast<char>(changed[1234] ^ 0x40);
    writeFile(path.toStdString(), changed.toStdString());
    const auto [refused, message] = downloadNow(*checker);
    EXPECT_FALSE(refused);
    EXPECT_EQ(message.left(45), "The downloaded installer isn't validly signed");
    EXPECT_TRUE(checker->installerPath().isEmpty());
    EXPECT_TRUE(leftFiles().isEmpty());

    // Another version clears a kept download.
    ASSERT_TRUE(downloadNow(*checker).first);
    server_->answer(200, servedRelease("1.1", bytes).dump());
    checkNow(*checker);
    EXPECT_TRUE(checker->installerPath().isEmpty());
}

TEST_F(UpdateCheckerTest, ConfirmsTheInstallerJustBeforeItRuns)
{
    auto checker = makeChecker();
    const QByteArray bytes = randomBytes(200000, 3);
    server_->answer(200, servedRelease("1.0", bytes).dump());
    checkNow(*checker);
    ASSERT_TRUE(downloadNow(*checker).first);
    const QString path = checker->installerPath();

    QSignalSpy confirmed(checker.get(), &UpdateChecker::installerConfirmed);
    checker->confirmInstaller();
    EXPECT_TRUE(checker->verifying()) << "off the GUI thread";
    ASSERT_TRUE(confirmed.wait(20000));
    EXPECT_EQ(confirmed.first().at(0).toString(), path);

    // Swapped for a link to a good copy: refused (a link is never followed) and removed.
    const QString copy = QString::fromStdString((folder_ / "copy.AppImage").string());
    ASSERT_TRUE(QFile::copy(path, copy));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::link(copy, path));
    QSignalSpy finished(checker.get(), &UpdateChecker::downloadFinished);
    checker->confirmInstaller();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker->verifying(); }, cad::test::kStateWaitMs));
    EXPECT_EQ(confirmed.size(), 1);
    EXPECT_TRUE(finished.isEmpty()) << "no download ended";
    EXPECT_EQ(checker->errorText(), "The downloaded update couldn't be read.");
    EXPECT_TRUE(checker->installerPath().isEmpty());
    EXPECT_FALSE(QFileInfo(path).isSymLink() || QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(copy)) << "the link's target is left alone";
}

TEST_F(UpdateCheckerTest, ADownloadThatFailsLeavesNothing)
{
    auto checker = makeChecker();
    server_->answer(200,
                    releaseJson("1.0", server_->base().toStdString() + "/files/missing.AppImage").dump());
    checkNow(*checker);
    const auto [ok, message] = downloadNow(*checker);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(message.startsWith("The update couldn't be downloaded: ")) << message.toStdString();
    EXPECT_TRUE(leftFiles().isEmpty());
    EXPECT_TRUE(checker->release()) << "the release stays, to try again";

    // Without a data folder there is nowhere to save it.
    auto nowhere = std::make_unique<UpdateChecker>(server_->base(), "0.9.4", QString());
    checkNow(*nowhere);
    const auto [saved, why] = downloadNow(*nowhere);
    EXPECT_FALSE(saved);
    EXPECT_EQ(why, "Couldn't save the update: the updates folder can't be made");
}

}  // namespace
}  // namespace cad::ui::test
