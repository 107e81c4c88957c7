// Installer checks on OpenSSL: the streamed SHA-256 digest and the Ed25519 signature.
#include "app/services/installer_check.h"

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>

#include <QByteArray>

namespace cad::ui {
namespace {

constexpr std::size_t kReadPiece = std::size_t{1} << 20;
constexpr qsizetype kPublicKeyBytes = 32;
constexpr qsizetype kSignatureBytes = 64;

/// Closes a file descriptor on leaving.
struct FileHandle {
    int fd = -1;
    ~FileHandle()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

/// Opens a regular file for reading, refusing links and anything else; -1 when it can't.
int openRegular(const std::string& path, struct stat* info)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<Sha256Digest> sha256OfOpenFile(int fd)
{
    using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
    const Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        return std::nullopt;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<unsigned char> piece(kReadPiece);
    while (true) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        if (EVP_DigestUpdate(context.get(), piece.data(), static_cast<std::size_t>(got)) != 1) {
            return std::nullopt;
        }
    }
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
        return std::nullopt;
    }
    return digest;
}

/// Strict Base64 (the standard alphabet, padding allowed); nothing for anything else.
std::optional<QByteArray> decodeBase64(const std::string& text)
{
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return std::nullopt;
    }
    return *decoded;
}

bool signatureMatches(const Sha256Digest& digest, const std::string& signatureText,
                      const std::string& keyText)
{
    const std::optional<QByteArray> key = decodeBase64(keyText);
    const std::optional<QByteArray> signature = decodeBase64(signatureText);
    if (!key || key->size() != kPublicKeyBytes || !signature || signature->size() != kSignatureBytes) {
        return false;
    }
    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    const Key publicKey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                    reinterpret_cast<const unsigned char*>(key->constData()),
                                                    static_cast<std::size_t>(key->size())),
                        &EVP_PKEY_free);
    if (!publicKey) {
        return false;
    }
    using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
    const Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1) {
        return false;
    }
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature->constData()),
                            static_cast<std::size_t>(signature->size()), digest.data(), digest.size()) == 1;
}

}  // namespace

InstallerProblem checkInstaller(const InstallerExpectation& expected)
{
    if (expected.publicKey.empty()) {
        return InstallerProblem::NoKey;
    }
    struct stat info {};
    FileHandle file{openRegular(expected.path, &info)};
    if (file.fd < 0) {
        return InstallerProblem::Unreadable;
    }
    if (expected.size > 0 && static_cast<std::int64_t>(info.st_size) != expected.size) {
        return InstallerProblem::WrongSize;
    }
    const std::optional<Sha256Digest> digest = sha256OfOpenFile(file.fd);
    if (!digest) {
        return InstallerProblem::Unreadable;
    }
    if (!expected.sha256.empty() && hexText(*digest) != expected.sha256) {
        return InstallerProblem::WrongDigest;
    }
    if (!signatureMatches(*digest, expected.signature, expected.publicKey)) {
        return InstallerProblem::BadSignature;
    }
    return InstallerProblem::None;
}

std::optional<Sha256Digest> fileSha256(const std::string& path)
{
    struct stat info {};
    FileHandle file{openRegular(path, &info)};
    if (file.fd < 0) {
        return std::nullopt;
    }
    return sha256OfOpenFile(file.fd);
}

std::string hexText(const Sha256Digest& digest)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest.size() * 2);
    for (const unsigned char byte : digest) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0x0f]);
    }
    return text;
}

}  // namespace cad::ui
