// The 3D mouse's input on Linux: the hidraw devices whose report descriptor declares a multi-axis
// controller, read on the GUI thread as they become readable, one input report per read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace cad::ui {

class HidInputSource : public QObject {
    Q_OBJECT

public:
    /// Receives one input report: exactly the bytes one read returned.
    using ReportSink = std::function<void(const unsigned char* data, std::size_t size)>;

    explicit HidInputSource(QObject* parent = nullptr);
    ~HidInputSource() override;

    void setSink(ReportSink sink) { sink_ = std::move(sink); }
    /// Opens the "hidraw" devices of `folder` that declare a multi-axis controller and are not
    /// open yet; true when any device is open afterwards.
    bool openDevices(const QString& folder = QStringLiteral("/dev"));
    /// Reads reports from `descriptor` as from a device (a hidraw file or a socket keeping
    /// message boundaries); the source closes it when it fails or the source goes.
    void adopt(int descriptor);
    /// The devices being read.
    int deviceCount() const { return static_cast<int>(devices_.size()); }

    /// Whether a HID report descriptor declares a top-level application collection of usage
    /// page 1 (generic desktop), usage 8 (multi-axis controller). Reads only `size` bytes.
    static bool declaresMultiAxis(const std::uint8_t* descriptor, std::size_t size);

private:
    struct Device {
        int descriptor = -1;
        QString path;
        QSocketNotifier* notifier = nullptr;
    };

    void readReports(int descriptor);
    void close(int descriptor);

    ReportSink sink_;
    std::vector<Device> devices_;
    /// One read's bytes; a HID report is never longer.
    std::vector<unsigned char> buffer_;
};

}  // namespace cad::ui
