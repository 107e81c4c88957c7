// Software updates, without a display:
// - checking a 500 MB downloaded installer (length, SHA-256, Ed25519 signature) beside `sha256sum`
//   of the same file, run from this process; the peak resident size the check adds;
// - one poll of the download watcher over a folder of 10,000 files older than its start (none of
//   them is a candidate), and the first poll after a start (a full pass over the folder), beside
//   the same folder listed, newest first, by QDir.
// The 500 MB file lies in the temporary folder and is read from the page cache after the first run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/services/download_watcher.h"
#include "app/services/installer_check.h"
#include "bench/bench_support.h"

extern char** environ;

namespace cad::bench {
namespace {

using Clock = std::chrono::steady_clock;

/// A 500 MB file of pseudo-random bytes, written in 1 MiB pieces, and a throw-away key's
/// signature of its digest.
struct SignedInstaller {
    QTemporaryDir folder;
    std::string path;
    ui::InstallerExpectation expected;

    SignedInstaller()
    {
        path = folder.filePath("KestravaCAD-v1.0-x86_64.AppImage").toStdString();
        std::ofstream file(path, std::ios::binary);
        std::mt19937_64 generator(5);
        std::vector<std::uint64_t> piece((std::size_t{1} << 20) / sizeof(std::uint64_t));
        for (int i = 0; i < 500; ++i) {
            for (std::uint64_t& word : piece) {
                word = generator();
            }
            file.write(reinterpret_cast<const char*>(piece.data()),
                       static_cast<std::streamsize>(piece.size() * sizeof(std::uint64_t)));
        }
        file.close();
        const std::optional<ui::Sha256Digest> digest = ui::fileSha256(path);
        EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        unsigned char raw[32];
        std::size_t rawLength = sizeof raw;
        EVP_PKEY_get_raw_public_key(key, raw, &rawLength);
        unsigned char signature[64];
        std::size_t signatureLength = sizeof signature;
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, signature, &signatureLength, digest->data(), digest->size());
        EVP_MD_CTX_free(context);
        EVP_PKEY_free(key);
        expected.path = path;
        expected.size = std::int64_t{500} << 20;
        expected.sha256 = ui::hexText(*digest);
        expected.signature =
            QByteArray(reinterpret_cast<const char*>(signature), 64).toBase64().toStdString();
        expected.publicKey = QByteArray(reinterpret_cast<const char*>(raw), 32).toBase64().toStdString();
    }
};

/// Runs `sha256sum path` with its output thrown away; its wall time in seconds.
double sha256sumSeconds(const std::string& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const char* arguments[] = {"sha256sum", path.c_str(), nullptr};
    const auto start = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "sha256sum", &actions, nullptr, const_cast<char* const*>(arguments), environ) !=
        0) {
        return -1.0;
    }
    int status = 0;
    waitpid(child, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_CheckInstaller500MB(benchmark::State& state)
{
    SignedInstaller installer;
    sha256sumSeconds(installer.path);  // both read from the page cache from here on
    const double peakBefore = statusBytes("VmHWM:");
    double ours = 0.0;
    double theirs = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (ui::checkInstaller(installer.expected) != ui::InstallerProblem::None) {
            state.SkipWithError("the signed installer was refused");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        ours += seconds;
        theirs += sha256sumSeconds(installer.path);
    }
    state.counters["sha256sum_ms"] = theirs * 1000.0 / static_cast<double>(state.iterations());
    state.counters["vs_sha256sum"] = ours / theirs;
    state.counters["peak_growth_MB"] = (statusBytes("VmHWM:") - peakBefore) / (1024.0 * 1024.0);
}
BENCHMARK(BM_CheckInstaller500MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

/// A folder of 10,000 STEP files modified an hour ago.
struct OldDownloads {
    QTemporaryDir folder;
    OldDownloads()
    {
        const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        for (int i = 0; i < 10000; ++i) {
            const std::string path = folder.filePath(QStringLiteral("part-%1.step").arg(i)).toStdString();
            std::ofstream(path) << "solid";
            std::filesystem::last_write_time(path, hourAgo);
        }
    }
};

/// A poll after the first: the folder's change reports name nothing, so no old file is looked at.
void BM_WatcherPoll10000OldFiles(benchmark::State& state)
{
    OldDownloads downloads;
    ui::DownloadWatcher watcher;
    watcher.start(downloads.folder.path(), {"step", "stp", "STEP", "STP"}, 30);
    watcher.poll();
    for (auto _ : state) {
        watcher.poll();
    }
    watcher.stop();
}
BENCHMARK(BM_WatcherPoll10000OldFiles)->Unit(benchmark::kMillisecond);

/// The first poll after a start: a full pass, one stat per wanted file.
void BM_WatcherFirstPoll10000OldFiles(benchmark::State& state)
{
    OldDownloads downloads;
    ui::DownloadWatcher watcher;
    for (auto _ : state) {
        watcher.start(downloads.folder.path(), {"step", "stp", "STEP", "STP"}, 30);
        watcher.poll();
    }
    watcher.stop();
}
BENCHMARK(BM_WatcherFirstPoll10000OldFiles)->Unit(benchmark::kMillisecond);

void BM_QDirTimeListing10000OldFiles(benchmark::State& state)
{
    OldDownloads downloads;
    const QDir folder(downloads.folder.path());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            folder.entryInfoList({"*.step", "*.stp", "*.STEP", "*.STP"}, QDir::Files, QDir::Time).size());
    }
}
BENCHMARK(BM_QDirTimeListing10000OldFiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cad::bench

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
