// The checks a downloaded installer passes before it is kept and again before it is run: its
// length, its SHA-256 digest and an Ed25519 signature of that digest by the maker's update key.
// Plain functions over files, safe to call on any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace cad::ui {

/// A SHA-256 digest.
using Sha256Digest = std::array<unsigned char, 32>;

/// What a downloaded installer must be.
struct InstallerExpectation {
    /// The file, in the file system's encoding.
    std::string path;
    /// Its length in bytes; 0 or less: not compared.
    std::int64_t size = 0;
    /// Its SHA-256 digest in lower-case hexadecimal; empty: not compared.
    std::string sha256;
    /// Base64 of the Ed25519 signature (64 bytes) of the 32 bytes of its SHA-256 digest.
    std::string signature;
    /// Base64 of the raw Ed25519 public key (32 bytes) that must have made the signature.
    std::string publicKey;
};

/// Why an installer must not be kept or run, in the order the checks run.
enum class InstallerProblem {
    None,
    NoKey,         ///< no public key is set
    Unreadable,    ///< not a regular file that can be opened and read (a link is refused)
    WrongSize,     ///< its length differs from the expected one
    WrongDigest,   ///< its digest differs from the expected one
    BadSignature,  ///< the key or the signature is malformed, or the signature doesn't match
};

/// Checks the installer: a key is set, the file is a regular file (not through a link), of the
/// expected length, with the expected digest, signed by the key. The file is read once, in 1 MiB
/// pieces, from one open handle. Never throws.
InstallerProblem checkInstaller(const InstallerExpectation& expected);

/// The SHA-256 digest of a regular file (not through a link), read in 1 MiB pieces; nothing when
/// it can't be opened or read.
std::optional<Sha256Digest> fileSha256(const std::string& path);

/// The digest in lower-case hexadecimal.
std::string hexText(const Sha256Digest& digest);

}  // namespace cad::ui
