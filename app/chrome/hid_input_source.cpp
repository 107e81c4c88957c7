// Finding and reading the multi-axis controllers among the hidraw devices.
#include "app/chrome/hid_input_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSocketNotifier>

namespace cad::ui {
namespace {

Q_LOGGING_CATEGORY(spaceMouseLog, "kestravacad.spacemouse")

/// The largest input report the kernel hands out for a HID device.
constexpr std::size_t kMaxReportBytes = 4096;
/// Reports taken per wake-up, so that a flood of them cannot hold the GUI thread.
constexpr int kReportsPerWakeUp = 64;

constexpr std::uint32_t kGenericDesktop = 0x01;
constexpr std::uint32_t kMultiAxisController = 0x08;
constexpr std::uint32_t kApplicationCollection = 0x01;

/// Whether the hidraw device open as `descriptor` declares a multi-axis controller.
bool isMultiAxisDevice(int descriptor)
{
    int size = 0;
    if (::ioctl(descriptor, HIDIOCGRDESCSIZE, &size) < 0 || size <= 0 || size > HID_MAX_DESCRIPTOR_SIZE) {
        return false;
    }
    hidraw_report_descriptor report{};
    report.size = static_cast<std::uint32_t>(size);
    if (::ioctl(descriptor, HIDIOCGRDESC, &report) < 0) {
        return false;
    }
    return HidInputSource::declaresMultiAxis(report.value,
                                             std::min<std::size_t>(report.size, sizeof report.value));
}

}  // namespace

HidInputSource::HidInputSource(QObject* parent) : QObject(parent), buffer_(kMaxReportBytes) {}

HidInputSource::~HidInputSource()
{
    for (const Device& device : devices_) {
        delete device.notifier;
        ::close(device.descriptor);
    }
}

bool HidInputSource::declaresMultiAxis(const std::uint8_t* descriptor, std::size_t size)
{
    std::uint32_t usagePage = 0;
    std::vector<std::uint32_t> pageStack;
    std::vector<std::uint32_t> usages;
    int depth = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t prefix = descriptor[at];
        if (prefix == 0xFE) {
            // A long item: its data size follows, then its tag.
            if (at + 1 >= size) {
                return false;
            }
            at += 3 + descriptor[at + 1];
            continue;
        }
        const std::size_t bytes = (prefix & 0x03) == 3 ? 4 : (prefix & 0x03);
        if (at + 1 + bytes > size) {
            return false;
        }
        std::uint32_t data = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            data |= static_cast<std::uint32_t>(descriptor[at + 1 + i]) << (8 * i);
        }
        at += 1 + bytes;
        const int type = (prefix >> 2) & 0x03;
        const int tag = prefix >> 4;
        if (type == 1) {  // global
            if (tag == 0x0) {
                usagePage = data;
            } else if (tag == 0xA) {
                pageStack.push_back(usagePage);
            } else if (tag == 0xB && !pageStack.empty()) {
                usagePage = pageStack.back();
                pageStack.pop_back();
            }
        } else if (type == 2) {  // local
            if (tag == 0x0) {
                // Four bytes carry their own usage page in the high half.
                usages.push_back(bytes == 4 ? data : (usagePage << 16) | data);
            }
        } else if (type == 0) {  // main
            if (tag == 0xA) {
                if (depth == 0 && data == kApplicationCollection && !usages.empty() &&
                    usages.front() == ((kGenericDesktop << 16) | kMultiAxisController)) {
                    return true;
                }
                ++depth;
            } else if (tag == 0xC) {
                depth = std::max(0, depth - 1);
            }
            usages.clear();
        }
    }
    return false;
}

bool HidInputSource::openDevices(const QString& folder)
{
    static const QRegularExpression hidraw(QStringLiteral("^hidraw[0-9]+$"));
    const QStringList names = QDir(folder).entryList(QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : names) {
        if (!hidraw.match(name).hasMatch()) {
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        const bool open = std::any_of(devices_.begin(), devices_.end(),
                                      [&](const Device& device) { return device.path == path; });
        if (open) {
            continue;
        }
        const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            qCDebug(spaceMouseLog) << "cannot open" << path << ":" << strerror(errno);
            continue;
        }
        struct stat status {};
        if (::fstat(descriptor, &status) != 0 || !S_ISCHR(status.st_mode) || !isMultiAxisDevice(descriptor)) {
            ::close(descriptor);
            continue;
        }
        adopt(descriptor);
        devices_.back().path = path;
        qCDebug(spaceMouseLog) << "reading" << path;
    }
    return !devices_.empty();
}

void HidInputSource::adopt(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0) {
        ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    }
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, descriptor] { readReports(descriptor); });
    devices_.push_back(Device{descriptor, QString(), notifier});
}

void HidInputSource::readReports(int descriptor)
{
    for (int report = 0; report < kReportsPerWakeUp; ++report) {
        const ssize_t got = ::read(descriptor, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        if (got <= 0) {
            // Unplugged, or the other end closed: the device is given up until it is opened again.
            close(descriptor);
            return;
        }
        if (sink_) {
            sink_(buffer_.data(), static_cast<std::size_t>(got));
        }
    }
}

void HidInputSource::close(int descriptor)
{
    const auto found = std::find_if(devices_.begin(), devices_.end(), [descriptor](const Device& device) {
        return device.descriptor == descriptor;
    });
    if (found == devices_.end()) {
        return;
    }
    found->notifier->setEnabled(false);
    found->notifier->deleteLater();
    ::close(found->descriptor);
    devices_.erase(found);
}

}  // namespace cad::ui
