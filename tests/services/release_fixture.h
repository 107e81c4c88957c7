// Test equipment of the update tests: a throw-away Ed25519 signing key made by python3-cryptography
// (the oracle for digests and signatures), and a local stand-in for the update service.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "core/base/json.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {

/// Writes `bytes` as the whole file.
void writeFile(const std::filesystem::path& path, const std::string& bytes);
/// The whole file; empty when it can't be read.
std::string readFile(const std::filesystem::path& path);

/// The path of one of the update tests' scripts.
std::string serviceScript(const char* name);

/// A file's SHA-256 digest and its signature, as the maker's release tool makes them.
struct SignedFile {
    std::string sha256;     ///< lower-case hexadecimal
    std::string signature;  ///< Base64 of the Ed25519 signature of the digest's 32 bytes
};

/// A key pair made for one test; the private half lives in a temporary folder only.
class ReleaseKey {
public:
    ReleaseKey();
    /// Base64 of the raw public key.
    const std::string& publicKey() const { return publicKey_; }
    SignedFile sign(const std::string& path) const;

private:
    cad::test::TemporaryFolder folder_{"kcad-release-key"};
    std::string publicKey_;
};

/// tests/services/scripts/update_server.py on a folder of its own, for as long as this lives.
class UpdateServer {
public:
    UpdateServer();
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    /// "http://127.0.0.1:<port>".
    QString base() const { return base_; }
    /// What "/api/releases/latest" answers from now on.
    void answer(int status, const std::string& body, const std::string& location = {});
    /// Serves `bytes` at "/files/<name>"; gives the address.
    std::string serve(const std::string& name, const QByteArray& bytes);
    /// Sends files in pieces of `chunk` bytes, `delay` seconds apart; 0 sends them whole.
    void pace(int chunk, double delay);
    /// The requests logged so far, oldest first (each {"path", "agent", "time"}).
    std::vector<Json> requests() const;
    void forgetRequests();
    /// Where the served files lie.
    std::string filesFolder() const { return (folder_ / "files").string(); }

private:
    cad::test::TemporaryFolder folder_{"kcad-update-server"};
    QProcess process_;
    QString base_;
};

/// A release record for `version` with the installer at `url`.
Json releaseJson(const std::string& version, const std::string& url = "https://example.org/x.AppImage");

/// `size` pseudo-random bytes from `seed`.
QByteArray randomBytes(int size, unsigned seed);

/// The stand-in service and a signing key whose public half the program's settings hold: one per
/// test suite.
struct ReleaseService {
    UpdateServer server;
    ReleaseKey key;

    /// Before each test: "none published" answers, files sent whole, no requests logged, and of the
    /// "updates" settings only the key.
    void reset();
    /// Serves `bytes` as the installer `name` and gives release `version`'s record for it with its
    /// size, digest and signature by the key (nothing is answered yet).
    Json signedRelease(const std::string& version, const QByteArray& bytes, const std::string& name);
};

}  // namespace cad::ui::test
