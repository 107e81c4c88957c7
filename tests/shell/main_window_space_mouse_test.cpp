// The 3D mouse: its response curve, axis mapping and button tables; its reports read from a
// SOCK_SEQPACKET socket pair standing for a device (one report per read, as hidraw gives them)
// turning the real view's camera and fitting it; reports it must ignore; the device descriptors
// it looks for; and, where /dev/uhid exists, a virtual multi-axis device made through it.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/uhid.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <Graphic3d_Camera.hxx>

#include "app/chrome/hid_input_source.h"
#include "app/chrome/space_mouse.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

using Report = std::vector<unsigned char>;

/// A report: its number, then each value as a signed 16-bit little-endian pair.
Report report(unsigned char number, std::initializer_list<int> values)
{
    Report bytes{number};
    for (int value : values) {
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    }
    return bytes;
}

// ---- The tables ------------------------------------------------------------------------------

TEST(SpaceMouseTables, ResponseCurve)
{
    // c = (|v| - 0.1) / 0.9 with v = raw / 350; c² (0.4 c + 0.6): 36 counts give c = 1/315, 175
    // counts c = 4/9 and (16/81) (7/9) = 112/729.
    const struct {
        int raw;
        double expected;
    } cases[] = {{0, 0.0},
                 {34, 0.0},
                 {35, 0.0},
                 {-34, 0.0},
                 {350, 1.0},
                 {500, 1.0},
                 {-500, -1.0},
                 {175, 112.0 / 729.0},
                 {-175, -112.0 / 729.0},
                 {36, (1.0 / 315) * (1.0 / 315) * (0.6 + 0.4 / 315)}};
    for (const auto& c : cases) {
        EXPECT_NEAR(SpaceMouse::responseCurve(c.raw), c.expected, 1e-10) << c.raw;
    }
    // Within four units in the last place of the exact value: the curve's handful of roundings
    // (its constants' too) leave it half a unit off.
    EXPECT_DOUBLE_EQ(SpaceMouse::responseCurve(175), 112.0 / 729.0);
}

TEST(SpaceMouseTables, MapAxesKeepsTheStrongerOfEachPairAndFollowsTheSettings)
{
    const double half = SpaceMouse::responseCurve(175);
    const double full = 1.0;
    SpaceMouseSettings plain;
    SpaceMouseSettings dominant;
    dominant.dominant = true;
    SpaceMouseSettings reversed;
    reversed.speed = 2.0;
    reversed.invertPan = true;
    reversed.invertTurn = true;
    const struct {
        const char* name;
        SpaceMouseAxes translation, rotation;
        SpaceMouseSettings settings;
        SpaceMouseTargets expected;
    } cases[] = {
        {"push y beats a weaker tilt x",
         {0, 200, 0},
         {-150, 0, 0},
         plain,
         {0, -SpaceMouse::responseCurve(200), 0, 0, 0, 0}},
        {"tilt x beats a weaker push y",
         {0, 200, 0},
         {-250, 0, 0},
         plain,
         {0, 0, 0, SpaceMouse::responseCurve(-250), 0, 0}},
        {"on a tie the push wins",
         {0, 200, 0},
         {-200, 0, 0},
         plain,
         {0, -SpaceMouse::responseCurve(200), 0, 0, 0, 0}},
        {"push x against tilt y", {175, 0, 0}, {0, 350, 0}, plain, {0, 0, 0, 0, 0, -full}},
        {"every axis in its slot", {175, 0, 0}, {0, 0, 0}, plain, {half, 0, 0, 0, 0, 0}},
        {"zoom and twist", {0, 0, 175}, {0, 0, 350}, plain, {0, 0, half, 0, -full, 0}},
        {"dominant keeps the strongest",
         {300, 0, 200},
         {0, 0, 0},
         dominant,
         {SpaceMouse::responseCurve(300), 0, 0, 0, 0, 0}},
        {"dominant on equal values keeps the earlier",
         {350, 0, 350},
         {0, 0, 0},
         dominant,
         {full, 0, 0, 0, 0, 0}},
        {"speed and reversals",
         {175, 0, 175},
         {350, 0, 0},
         reversed,
         {-2 * half, 0, 2 * half, -2 * full, 0, 0}},
    };
    for (const auto& c : cases) {
        const SpaceMouseTargets got = SpaceMouse::mapAxes(c.translation, c.rotation, c.settings);
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i], c.expected[i], 1e-12) << c.name << ", value " << i;
        }
    }
}

TEST(SpaceMouseTables, ButtonsEmitOncePerPressFitFirst)
{
    SpaceMouse mouse(nullptr);
    std::vector<std::string> emitted;
    QObject::connect(&mouse, &SpaceMouse::fitRequested, [&] { emitted.push_back("fit"); });
    QObject::connect(&mouse, &SpaceMouse::homeRequested, [&] { emitted.push_back("home"); });
    const struct {
        Report bytes;
        std::vector<std::string> expected;
    } steps[] = {
        {{3, 0x03}, {"fit", "home"}},            // both at once: fit, then home
        {{3, 0x03}, {}},                         // the same bits again
        {{3, 0x02}, {}},                         // fit released
        {{3, 0x00}, {}},                         // home released
        {{3, 0x01, 0x00, 0x00, 0x00}, {"fit"}},  // four bytes of bits
        {{3, 0x01}, {}},                         // held
        {{3, 0x00}, {}},
        {{3, 0x02}, {"home"}},
        {{3}, {}},        // one byte: ignored, the buttons stay
        {{7, 0x03}, {}},  // another report number
    };
    for (const auto& step : steps) {
        emitted.clear();
        mouse.handleReport(step.bytes.data(), step.bytes.size());
        EXPECT_EQ(emitted, step.expected)
            << "after " << step.bytes.size() << " bytes, bits " << int(step.bytes.back());
    }
    EXPECT_EQ(mouse.buttons(), 0x02U);
}

TEST(SpaceMouseTables, ReportsAreReadOnlyWithinTheirBytes)
{
    SpaceMouse mouse(nullptr);
    // Counts inside the dead zone: stored, no motion.
    Report six = report(1, {10, -11, 12, 13, 14, -15});
    mouse.handleReport(six.data(), six.size());
    EXPECT_EQ(mouse.translation(), (SpaceMouseAxes{10, -11, 12}));
    EXPECT_EQ(mouse.rotation(), (SpaceMouseAxes{13, 14, -15}));
    // A report 1 of 7 bytes sits in a buffer that still holds the longer report: only its own
    // bytes are read, and the stored rotation stays as it was.
    std::array<unsigned char, 64> buffer{};
    const Report turn = report(2, {1, 2, 3});
    std::memcpy(buffer.data(), six.data(), six.size());
    std::memcpy(buffer.data(), turn.data(), turn.size());
    mouse.handleReport(buffer.data(), turn.size());
    EXPECT_EQ(mouse.rotation(), (SpaceMouseAxes{1, 2, 3}));
    const Report push = report(1, {5, 6, 7});
    std::memcpy(buffer.data(), push.data(), push.size());
    mouse.handleReport(buffer.data(), push.size());
    EXPECT_EQ(mouse.translation(), (SpaceMouseAxes{5, 6, 7}));
    EXPECT_EQ(mouse.rotation(), (SpaceMouseAxes{1, 2, 3})) << "bytes past the read were taken";
    // Short and unknown reports change nothing.
    const Report shortMotion = report(1, {300, 300, 300});
    for (const Report& ignored :
         {Report(shortMotion.begin(), shortMotion.end() - 1), Report{1},
          report(9, {300, 300, 300, 300, 300, 300}), Report(turn.begin(), turn.end() - 1)}) {
        mouse.handleReport(ignored.data(), ignored.size());
        EXPECT_EQ(mouse.translation(), (SpaceMouseAxes{5, 6, 7}));
        EXPECT_EQ(mouse.rotation(), (SpaceMouseAxes{1, 2, 3}));
        EXPECT_FALSE(mouse.isMoving());
    }
    // Signed 16-bit values at full range.
    const Report extremes = report(1, {-32768, 32767, -1});
    mouse.handleReport(extremes.data(), extremes.size());
    EXPECT_EQ(mouse.translation(), (SpaceMouseAxes{-32768, 32767, -1}));
}

TEST(SpaceMouseTables, StoredSettingsAreClamped)
{
    QSettings().setValue(QStringLiteral("prefs/spaceSpeed"), 10);
    QSettings().setValue(QStringLiteral("prefs/spaceDominant"), true);
    const SpaceMouseSettings settings = SpaceMouse::reloadSettings();
    EXPECT_DOUBLE_EQ(settings.speed, 5.0);
    EXPECT_TRUE(settings.dominant);
    EXPECT_TRUE(settings.levelHorizon);
    QSettings().setValue(QStringLiteral("prefs/spaceSpeed"), 0);
    EXPECT_DOUBLE_EQ(SpaceMouse::reloadSettings().speed, 0.1);
    QSettings().remove(QStringLiteral("prefs"));
}

TEST(SpaceMouseTables, DeviceDescriptorsDeclaringAMultiAxisController)
{
    using Bytes = std::vector<std::uint8_t>;
    const struct {
        const char* name;
        Bytes descriptor;
        bool expected;
    } cases[] = {
        {"multi-axis controller",
         {0x05, 0x01, 0x09, 0x08, 0xA1, 0x01, 0xA1, 0x00, 0x85, 0x01, 0xC0, 0xC0},
         true},
        {"usage with its page in four bytes", {0x0B, 0x08, 0x00, 0x01, 0x00, 0xA1, 0x01, 0xC0}, true},
        {"keyboard", {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0}, false},
        {"mouse", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x08, 0xA1, 0x00, 0xC0, 0xC0}, false},
        {"usage 8 of another page", {0x05, 0x0C, 0x09, 0x08, 0xA1, 0x01, 0xC0}, false},
        {"physical collection only", {0x05, 0x01, 0x09, 0x08, 0xA1, 0x00, 0xC0}, false},
        {"page pushed and popped", {0x05, 0x0C, 0xA4, 0x05, 0x01, 0xB4, 0x09, 0x08, 0xA1, 0x01, 0xC0}, false},
        {"cut short in an item", {0x05, 0x01, 0x09, 0x08, 0xA1}, false},
        {"long item skipped", {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x01, 0x09, 0x08, 0xA1, 0x01}, true},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HidInputSource::declaresMultiAxis(c.descriptor.data(), c.descriptor.size()), c.expected)
            << c.name;
    }
    // Only character devices that answer the descriptor request are opened.
    QTemporaryDir folder;
    QFile fake(folder.filePath("hidraw0"));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.close();
    HidInputSource source;
    EXPECT_FALSE(source.openDevices(folder.path()));
    EXPECT_EQ(source.deviceCount(), 0);
}

// ---- In the window ---------------------------------------------------------------------------

class SpaceMouseWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, device_), 0);
        mouse_ = window().findChild<SpaceMouse*>(QStringLiteral("spaceMouse"));
        ASSERT_NE(mouse_, nullptr);
        mouse_->source().adopt(device_[0]);
        run(CommandRecord("create_box").set("width", 100.0).set("depth", 50.0).set("height", 25.0));
        fit();
    }
    void TearDown() override
    {
        if (device_[1] >= 0) {
            ::close(device_[1]);
        }
        MainWindowTest::TearDown();
    }

    /// Writes one report into the device's end of the pair; waits until the window has read it.
    void send(const Report& bytes)
    {
        ASSERT_EQ(::write(device_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        const auto unread = [this] {
            int pending = 0;
            return ::ioctl(device_[0], FIONREAD, &pending) == 0 ? pending : -1;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return unread() == 0; }, cad::test::kStateWaitMs))
            << "the window did not read the report";
    }
    /// Lets the space mouse's timer run for ten of its ticks: time for a camera that is not at rest
    /// to move.
    void letTicksPass() { QTest::qWait(10 * SpaceMouse::kTickMs); }
    Handle(Graphic3d_Camera) camera() { return new Graphic3d_Camera(*view().view()->Camera()); }
    static bool same(const Handle(Graphic3d_Camera) & a, const Handle(Graphic3d_Camera) & b)
    {
        return a->Eye().Distance(b->Eye()) < 1e-6 && a->Center().Distance(b->Center()) < 1e-6 &&
               std::abs(a->Scale() - b->Scale()) < 1e-9 && a->Up().IsEqual(b->Up(), 1e-9);
    }
    /// Releases the cap and waits until the view is at rest.
    void release()
    {
        send(report(1, {0, 0, 0, 0, 0, 0}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !mouse_->isMoving(); }, cad::test::kStateWaitMs));
    }

    SpaceMouse* mouse_ = nullptr;
    int device_[2] = {-1, -1};
};

TEST_F(SpaceMouseWindowTest, ReportsTurnTheCameraAndTheFitButtonFitsIt)
{
    const Handle(Graphic3d_Camera) start = camera();
    const gp_Dir side = start->Direction().Crossed(start->Up());

    // Pushing the cap right pans: eye and target move together along the view's side, away
    // from it (the model follows the hand), scale and direction unchanged.
    send(report(1, {300, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(mouse_->isMoving());
    EXPECT_TRUE(QTest::qWaitFor([&] { return camera()->Eye().Distance(start->Eye()) > 1.0; },
                                cad::test::kStateWaitMs));
    release();
    const Handle(Graphic3d_Camera) panned = camera();
    const gp_Vec moved(start->Eye(), panned->Eye());
    EXPECT_LT(moved.Dot(gp_Vec(side)), 0.0);
    EXPECT_NEAR(moved.Dot(gp_Vec(start->Direction())), 0.0, 1e-6 * moved.Magnitude() + 1e-9);
    EXPECT_NEAR(gp_Vec(start->Center(), panned->Center()).Subtracted(moved).Magnitude(), 0.0, 1e-6);
    EXPECT_TRUE(panned->Direction().IsEqual(start->Direction(), 1e-9));
    for (double value : mouse_->motion()) {
        EXPECT_EQ(value, 0.0) << "at rest every value is 0";
    }
    render();
    screenshot("space_mouse_panned");

    // Twisting the cap turns the view about the vertical axis.
    send(report(2, {0, 0, 300}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !camera()->Direction().IsEqual(panned->Direction(), 1e-3); },
                                cad::test::kStateWaitMs));
    release();
    EXPECT_NEAR(camera()->Direction().Z(), panned->Direction().Z(), 1e-6) << "the horizon stays level";

    // The fit button fits the whole scene again.
    const Handle(Graphic3d_Camera) fitted = view().fittedCamera(camera());
    QSignalSpy fits(mouse_, &SpaceMouse::fitRequested);
    send({3, 0x01});
    EXPECT_EQ(fits.count(), 1);
    EXPECT_TRUE(same(camera(), fitted));
    send({3, 0x01});
    send({3, 0x00});
    EXPECT_EQ(fits.count(), 1) << "a held button asks once";
    render();
    screenshot("space_mouse_fitted");
}

TEST_F(SpaceMouseWindowTest, ADeviceThatStopsReportingWhileDeflectedComesToRest)
{
    const Handle(Graphic3d_Camera) start = camera();
    QElapsedTimer clock;
    clock.start();
    send(report(1, {0, 0, 300, 0, 0, 0}));
    ASSERT_TRUE(mouse_->isMoving());
    // No release ever comes: after a second without reports the counts count as released.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mouse_->isMoving(); }, cad::test::kStateWaitMs));
    EXPECT_GE(clock.elapsed(), 1000) << "the last counts hold for a second";
    EXPECT_EQ(mouse_->translation(), (SpaceMouseAxes{0, 0, 0}));
    EXPECT_LT(camera()->Scale(), start->Scale()) << "pushing the cap down zoomed in";
    const Handle(Graphic3d_Camera) rest = camera();
    letTicksPass();
    EXPECT_TRUE(same(camera(), rest)) << "at rest the camera stays";
}

TEST_F(SpaceMouseWindowTest, ReportsItMustIgnoreChangeNothing)
{
    const Handle(Graphic3d_Camera) start = camera();
    const Report sixBytes{1, 0x2C, 0x01, 0x2C, 0x01, 0x2C};
    for (const Report& ignored : {sixBytes, Report{1}, report(9, {300, 300, 300, 300, 300, 300})}) {
        send(ignored);
    }
    letTicksPass();
    EXPECT_FALSE(mouse_->isMoving());
    EXPECT_EQ(mouse_->translation(), (SpaceMouseAxes{0, 0, 0}));
    EXPECT_EQ(mouse_->rotation(), (SpaceMouseAxes{0, 0, 0}));
    EXPECT_TRUE(same(camera(), start));
    // The device going away is read as its end: nothing breaks, the source lets it go.
    ::close(device_[1]);
    device_[1] = -1;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return mouse_->source().deviceCount() == 0; }, cad::test::kStateWaitMs));
    EXPECT_TRUE(same(camera(), start));
}

TEST_F(SpaceMouseWindowTest, AVirtualDeviceThroughUhidFliesTheView)
{
    const int uhid = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (uhid < 0) {
        GTEST_SKIP() << "/dev/uhid cannot be opened here (" << std::strerror(errno)
                     << "); the socket pair stands for the device in the other tests";
    }
    // A multi-axis controller: report 1 with three 16-bit axes, report 3 with eight buttons.
    const std::uint8_t descriptor[] = {
        0x05, 0x01, 0x09, 0x08, 0xA1, 0x01,  // generic desktop, multi-axis, application
        0xA1, 0x00, 0x85, 0x01, 0x16, 0x00, 0x80, 0x26, 0xFF, 0x7F,  // report 1, -32768..32767
        0x09, 0x30, 0x09, 0x31, 0x09, 0x32, 0x75, 0x10, 0x95, 0x03, 0x81, 0x02,
        0xC0, 0xA1, 0x00, 0x85, 0x03, 0x05, 0x09, 0x19, 0x01, 0x29, 0x08, 0x15,
        0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0xC0, 0xC0};
    uhid_event create{};
    create.type = UHID_CREATE2;
    std::strncpy(reinterpret_cast<char*>(create.u.create2.name), "kestravacad test multi-axis",
                 sizeof create.u.create2.name - 1);
    create.u.create2.rd_size = sizeof descriptor;
    create.u.create2.bus = BUS_USB;
    create.u.create2.vendor = 0x1234;
    create.u.create2.product = 0x5678;
    std::memcpy(create.u.create2.rd_data, descriptor, sizeof descriptor);
    ASSERT_EQ(::write(uhid, &create, sizeof create), static_cast<ssize_t>(sizeof create));
    struct Destroy {
        int descriptor;
        ~Destroy()
        {
            uhid_event destroy{};
            destroy.type = UHID_DESTROY;
            (void)::write(descriptor, &destroy, sizeof destroy);
            ::close(descriptor);
        }
    } destroy{uhid};

    const int before = mouse_->source().deviceCount();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return mouse_->source().openDevices() && mouse_->source().deviceCount() > before; },
        cad::test::kStateWaitMs))
        << "the virtual device showed no hidraw node";
    const auto input = [&](const Report& bytes) {
        uhid_event event{};
        event.type = UHID_INPUT2;
        event.u.input2.size = static_cast<__u16>(bytes.size());
        std::memcpy(event.u.input2.data, bytes.data(), bytes.size());
        ASSERT_EQ(::write(uhid, &event, sizeof event), static_cast<ssize_t>(sizeof event));
    };
    const Handle(Graphic3d_Camera) start = camera();
    input(report(1, {0, 0, 300}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(camera()->Scale() - start->Scale()) > 1e-9; },
                                cad::test::kStateWaitMs));
    input(report(1, {0, 0, 0}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mouse_->isMoving(); }, cad::test::kStateWaitMs));
    const Handle(Graphic3d_Camera) fitted = view().fittedCamera(camera());
    input({3, 0x01});
    EXPECT_TRUE(QTest::qWaitFor([&] { return same(camera(), fitted); }, cad::test::kStateWaitMs));
}

}  // namespace
}  // namespace cad::ui::test
