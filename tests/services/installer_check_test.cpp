// Installer checks against an independent signer (python3-cryptography with hashlib's digest):
// a table of files and expectations, links and folders refused; the file names installers are
// saved under; the secure-address rule; and starting an installer detached in its own session.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <QUrl>

#include "app/services/installer_check.h"
#include "app/services/installer_launch.h"
#include "app/services/secure_url.h"
#include "tests/services/release_fixture.h"
#include "tests/support/state_wait.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

TEST(InstallerCheck, DigestMatchesAnotherImplementation)
{
    cad::test::TemporaryFolder folder;
    const ReleaseKey key;
    // Empty, shorter than a read piece, and across several pieces with a ragged end.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1000}, (std::size_t{3} << 20) + 17}) {
        const auto path = folder / ("f" + std::to_string(size));
        writeFile(path, randomBytes(static_cast<int>(size), static_cast<unsigned>(size)).toStdString());
        const std::optional<Sha256Digest> digest = fileSha256(path.string());
        ASSERT_TRUE(digest) << size;
        EXPECT_EQ(hexText(*digest), key.sign(path.string()).sha256) << size;
    }
    EXPECT_FALSE(fileSha256((folder / "missing").string()));
    EXPECT_FALSE(fileSha256(folder.path().string())) << "a folder";
}

TEST(InstallerCheck, RefusesEveryMismatchAndPassesTheSignedFile)
{
    cad::test::TemporaryFolder folder;
    const ReleaseKey key;
    const ReleaseKey other;
    const std::string bytes = randomBytes(200000, 7).toStdString();
    const auto installer = folder / "KestravaCAD-1.0.AppImage";
    writeFile(installer, bytes);
    const SignedFile good = key.sign(installer.string());
    const SignedFile foreign = other.sign(installer.string());
    std::filesystem::create_symlink(installer, folder / "link.AppImage");

    std::string flippedSignature = good.signature;
    flippedSignature[3] = flippedSignature[3] == 'A' ? 'B' : 'A';
    const std::string zeros64 =
        "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==";

    struct Case {
        const char* name;
        InstallerExpectation expected;
        InstallerProblem problem;
    };
    const InstallerExpectation base{installer.string(), static_cast<std::int64_t>(bytes.size()), good.sha256,
                                    good.signature, key.publicKey()};
    auto with = [&base](auto change) {
        InstallerExpectation changed = base;
        change(changed);
        return changed;
    };
    const std::vector<Case> cases = {
        {"signed, sized and hashed", base, InstallerProblem::None},
        {"no size or digest given", with([](auto& e) { e.size = 0, e.sha256.clear(); }),
         InstallerProblem::None},
        {"no key", with([](auto& e) { e.publicKey.clear(); }), InstallerProblem::NoKey},
        {"missing file", with([&](auto& e) { e.path = (folder / "gone").string(); }),
         InstallerProblem::Unreadable},
        {"a folder", with([&](auto& e) { e.path = folder.path().string(); }), InstallerProblem::Unreadable},
        {"through a link", with([&](auto& e) { e.path = (folder / "link.AppImage").string(); }),
         InstallerProblem::Unreadable},
        {"one byte short", with([](auto& e) { e.size += 1; }), InstallerProblem::WrongSize},
        {"another digest", with([](auto& e) { e.sha256[0] = e.sha256[0] == '0' ? '1' : '0'; }),
         InstallerProblem::WrongDigest},
        {"another key's signature", with([&](auto& e) { e.signature = foreign.signature; }),
         InstallerProblem::BadSignature},
        {"the other key", with([&](auto& e) { e.publicKey = other.publicKey(); }),
         InstallerProblem::BadSignature},
        {"no signature", with([](auto& e) { e.signature.clear(); }), InstallerProblem::BadSignature},
        {"a changed signature", with([&](auto& e) { e.signature = flippedSignature; }),
         InstallerProblem::BadSignature},
        {"zero signature", with([&](auto& e) { e.signature = zeros64; }), InstallerProblem::BadSignature},
        {"signature not Base64", with([](auto& e) { e.signature = "not base64!"; }),
         InstallerProblem::BadSignature},
        {"key too short", with([&](auto& e) { e.publicKey = e.publicKey.substr(0, 40); }),
         InstallerProblem::BadSignature},
        {"key not Base64", with([](auto& e) { e.publicKey = "%%%%"; }), InstallerProblem::BadSignature},
        {"a signature as the key", with([&](auto& e) { e.publicKey = good.signature; }),
         InstallerProblem::BadSignature},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(checkInstaller(each.expected), each.problem) << each.name;
    }

    // Changed after signing, same length: only the signature can tell when no digest is given.
    std::string changed = bytes;
    changed[100000] ^= 1;
    writeFile(installer, changed);
    EXPECT_EQ(checkInstaller(with([](auto& e) { e.sha256.clear(); })), InstallerProblem::BadSignature);
    EXPECT_EQ(checkInstaller(base), InstallerProblem::WrongDigest);
}

TEST(InstallerFileName, KeepsOnlyPlainAppImageNames)
{
    struct Case {
        const char* url;
        const char* version;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"https://example.org/d/KestravaCAD-1.0.AppImage", "1.0", "KestravaCAD-1.0.AppImage"},
        {"https://example.org/d/Kestrava%2BCAD.APPIMAGE", "1.0", "Kestrava+CAD.APPIMAGE"},
        {"https://example.org/d/KestravaCAD-1.0.AppImage?x=1", "1.0", "KestravaCAD-1.0.AppImage"},
        {"https://example.org/d/setup.exe", "1.0", "KestravaCAD-v1.0-x86_64.AppImage"},
        {"https://example.org/d/", "1.0", "KestravaCAD-v1.0-x86_64.AppImage"},
        {"https://example.org/d/?file=x.AppImage", "2.0-rc1", "KestravaCAD-v2.0-rc1-x86_64.AppImage"},
        {"https://example.org/d/.hidden.AppImage", "1.0", "KestravaCAD-v1.0-x86_64.AppImage"},
        {"https://example.org/d/-rf.AppImage", "1.0", "KestravaCAD-v1.0-x86_64.AppImage"},
        {"https://example.org/d/a%20b.AppImage", "1.0", "KestravaCAD-v1.0-x86_64.AppImage"},
        {"https://example.org/d/..%2F..%2Fx.AppImage", "1.0", "x.AppImage"},
        {"https://example.org/d/%2E%2E.AppImage", "1.0", "KestravaCAD-v1.0-x86_64.AppImage"},
        {"https://example.org/x", "1.0/../../bin", "KestravaCAD-v1.0_.._.._bin-x86_64.AppImage"},
        {"https://example.org/x", "1 0\n", "KestravaCAD-v1_0_-x86_64.AppImage"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(installerFileName(QUrl(QString::fromLatin1(each.url)), QString::fromLatin1(each.version)),
                  QString::fromLatin1(each.name))
            << each.url;
    }
    const QString longVersion(300, QLatin1Char('9'));
    EXPECT_EQ(installerFileName(QUrl("https://example.org/x"), longVersion),
              QStringLiteral("KestravaCAD-v%1-x86_64.AppImage").arg(QString(64, QLatin1Char('9'))));
}

TEST(SecureServiceUrl, TakesHttpsOrThisMachine)
{
    for (const char* good : {"https://updates.example.org/api", "http://localhost:8123/x",
                             "http://127.0.0.1:9/a", "http://[::1]:80/", "HTTPS://EXAMPLE.ORG"}) {
        EXPECT_TRUE(isSecureServiceUrl(QUrl(QString::fromLatin1(good)))) << good;
    }
    for (const char* bad :
         {"http://updates.example.org", "http://127.0.0.2/", "ftp://localhost/x", "file:///etc/passwd",
          "https://user:secret@example.org/", "https:///path", "javascript:alert(1)", ""}) {
        EXPECT_FALSE(isSecureServiceUrl(QUrl(QString::fromLatin1(bad)))) << bad;
    }
}

/// Waits for a file to hold a whole line (as a guard, for the shared limit at most).
std::string awaitFile(const std::filesystem::path& path)
{
    for (int i = 0; i < cad::test::kStateWaitMs / 20; ++i) {
        std::string text = readFile(path);
        if (!text.empty() && text.back() == '\n') {
            return text;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return readFile(path);
}

TEST(InstallerLaunch, StartsItDetachedInASessionOfItsOwn)
{
    cad::test::TemporaryFolder folder;
    const auto installer = folder / "KestravaCAD-v1.0-x86_64.AppImage";
    const auto marker = folder / "marker";
    // The script tells its arguments, its session and whether its parent is this program.
    writeFile(installer,
              "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$(cut -d' ' -f6 /proc/$$/stat)\" \"$$\" > '" +
                  marker.string() + "'\n");
    ASSERT_EQ(::chmod(installer.c_str(), 0640), 0);

    ASSERT_EQ(launchInstaller(QString::fromStdString(installer.string())), QString());
    const std::string text = awaitFile(marker);
    ASSERT_FALSE(text.empty()) << "the installer ran";
    const std::string arguments = text.substr(0, text.find('|'));
    const std::string rest = text.substr(text.find('|') + 1);
    const std::string session = rest.substr(0, rest.find('|'));
    const std::string pid = rest.substr(rest.find('|') + 1, rest.size() - rest.find('|') - 2);
    EXPECT_EQ(arguments, "0");
    EXPECT_EQ(session, pid) << "it leads a session of its own";
    EXPECT_NE(session, std::to_string(::getsid(0)));
    struct stat info {};
    ASSERT_EQ(::stat(installer.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0740u) << "executable for the owner only; the rest stays";

    // Nothing that can be run: the system's reason, nothing started.
    const auto garbage = folder / "garbage.AppImage";
    writeFile(garbage, std::string("\x7f"
                                   "ELF",
                                   4) +
                           std::string(60, '\0'));
    EXPECT_FALSE(launchInstaller(QString::fromStdString(garbage.string())).isEmpty());
    EXPECT_FALSE(launchInstaller(QString::fromStdString((folder / "gone").string())).isEmpty());
    EXPECT_FALSE(launchInstaller(QString::fromStdString(folder.path().string())).isEmpty()) << "a folder";
}

}  // namespace
}  // namespace cad::ui::test
