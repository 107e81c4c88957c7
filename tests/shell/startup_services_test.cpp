// Tests of the start-up services: the session bus named "disabled:" only when none could be
// reached, and heap pages faulted in ahead for the first frames' buffers.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#endif

#include <QByteArray>
#include <QtGlobal>

#include "app/shell/heap_warm_up.h"
#include "app/shell/session_bus.h"

namespace startup_services_test {

namespace fs = std::filesystem;

/// Sets an environment variable for one scope and puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedVariable()
    {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

/// A folder of its own under the system's temporary folder, removed at the end.
struct BusTestFolder {
    BusTestFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kcad-startup-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~BusTestFolder() { fs::remove_all(path); }
    std::string path;
};

/// A listening Unix socket at `path`, as a bus daemon leaves one.
int listenAt(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 1) != 0) {
        ADD_FAILURE() << "could not listen at " << path;
    }
    return fd;
}

bool launcherInSystemFolder()
{
    return ::access("/usr/bin/dbus-launch", X_OK) == 0;
}

struct BusCase {
    const char* name;
    const char* address;   // DBUS_SESSION_BUS_ADDRESS before, null for unset
    bool busSocket;        // a socket "bus" in XDG_RUNTIME_DIR
    bool launcherOnPath;   // an executable "dbus-launch" in a folder on PATH
    const char* expected;  // DBUS_SESSION_BUS_ADDRESS after, null for unset
};

}  // namespace startup_services_test

TEST(SessionBus, NamedDisabledOnlyWhenNoBusCouldBeReached)
{
    using namespace startup_services_test;
    const BusCase cases[] = {
        {"an address given stays", "unix:path=/run/user/1000/bus", false, false,
         "unix:path=/run/user/1000/bus"},
        {"a bus at the runtime folder is used", nullptr, true, false, nullptr},
        {"a launcher on the path may start one", nullptr, false, true, nullptr},
        {"an empty address counts as none", "", false, true, ""},
        {"nothing to reach", nullptr, false, false, "disabled:"},
    };
    for (const BusCase& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.expected != nullptr && std::string(each.expected) == "disabled:" &&
            launcherInSystemFolder()) {
            continue;  // this machine has the launcher where D-Bus looks for it
        }
        BusTestFolder runtime;
        BusTestFolder bin;
        int socket = -1;
        if (each.busSocket) socket = listenAt(runtime.path + "/bus");
        if (each.launcherOnPath) {
            const std::string launcher = bin.path + "/dbus-launch";
            std::ofstream(launcher) << "#!/bin/sh\n";
            fs::permissions(launcher, fs::perms::owner_all);
        }
        ScopedVariable address("DBUS_SESSION_BUS_ADDRESS",
                               each.address != nullptr ? QByteArray(each.address) : QByteArray());
        ScopedVariable runtimeFolder("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path));
        ScopedVariable path("PATH", QByteArray::fromStdString(bin.path));

        cad::app::skipUnreachableSessionBus();

        if (each.expected == nullptr) {
            EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
        } else {
            EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS").toStdString(), each.expected);
        }
        if (socket >= 0) ::close(socket);
    }
}

namespace startup_services_test {

long threadMinorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

/// Makes and clears a buffer the size of the view's multisampled colour buffer (1392 x 828,
/// 4 samples of 4 bytes) as the driver does, and answers the page faults that took.
long faultsOfClearedBuffer()
{
    constexpr std::size_t bytes = std::size_t{1392} * 828 * 4 * 4;
    const long before = threadMinorFaults();
    void* buffer = nullptr;
    if (::posix_memalign(&buffer, 64, bytes) != 0) return -1;
    std::memset(buffer, 0, bytes);
    const long faults = threadMinorFaults() - before;
    std::free(buffer);
    return faults;
}

/// The bytes the heap has handed out and not had back.
std::size_t heapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Blocks in the heap's arenas and blocks mapped on their own.
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

/// The threads of this process, as the kernel counts them.
int threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return -1;
}

/// Waits up to a minute for the warm-up's worker; whether it finished.
bool finishedWithinAMinute(const cad::app::HeapWarmUp& warmUp)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!warmUp.finished() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return warmUp.finished();
}

}  // namespace startup_services_test

TEST(HeapWarmUp, BuffersMadeAfterReleaseFindTheirPagesPresent)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's heap holds freed blocks back, so a new buffer never reuses them";
#endif
    using startup_services_test::faultsOfClearedBuffer;
    constexpr long pages = 1392L * 828 * 4 * 4 / 4096;
    cad::app::HeapWarmUp warmUp(std::size_t{72} << 20);
    ASSERT_TRUE(startup_services_test::finishedWithinAMinute(warmUp));
    warmUp.release();
    // Three blocks: the first two stay free with their pages, the last is kept as the guard.
    // Nearly every page was written by the worker: a few belong to the heap's own bookkeeping.
    EXPECT_LT(faultsOfClearedBuffer(), pages / 20);
}

TEST(HeapWarmUp, BlocksFreedWhileTheWorkerGoesOnFindTheirPagesPresentAndAreFreedOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's heap holds freed blocks back, so a new buffer never reuses them";
#endif
    using startup_services_test::faultsOfClearedBuffer;
    constexpr long pages = 1392L * 828 * 4 * 4 / 4096;
    cad::app::HeapWarmUp warmUp(std::size_t{72} << 20);
    // Called at once it frees only what the worker has finished; afterwards every written block.
    warmUp.releaseWarmed();
    ASSERT_TRUE(startup_services_test::finishedWithinAMinute(warmUp));
    warmUp.releaseWarmed();
    EXPECT_LT(faultsOfClearedBuffer(), pages / 20);
    // The blocks already freed are not freed again (a double free would abort), nor is the guard.
    warmUp.releaseWarmed();
    warmUp.release();
    EXPECT_LT(faultsOfClearedBuffer(), pages / 20);
}

TEST(HeapWarmUp, ReleasingAtOnceStopsTheWorkerAndFreesOnce)
{
    using startup_services_test::heapBytesInUse;
    using startup_services_test::threadCount;
    constexpr std::size_t bytes = std::size_t{256} << 20;
    const int threadsBefore = threadCount();
    const std::size_t inUseBefore = heapBytesInUse();
    {
        cad::app::HeapWarmUp warmUp(bytes);
        EXPECT_GE(heapBytesInUse(), inUseBefore + bytes);
        warmUp.release();
        // The worker is stopped and joined, and every block is back with the heap but for the few
        // bytes of the guard.
        EXPECT_EQ(threadCount(), threadsBefore);
        const std::size_t inUseAfter = heapBytesInUse();
        EXPECT_LT(inUseAfter, inUseBefore + (std::size_t{1} << 20));
        // A second release frees nothing again (a double free would abort) and starts nothing.
        warmUp.release();
        EXPECT_EQ(heapBytesInUse(), inUseAfter);
        EXPECT_EQ(threadCount(), threadsBefore);
    }
    EXPECT_LE(heapBytesInUse(), inUseBefore + 4096);
}
