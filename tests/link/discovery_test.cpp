/*
 * Tests Discovery::DiscoverLinkora, which looks for a Linkora on USB HID first and, where the
 * tests allow it, over Bluetooth through the serial port bound to it. The fixture wires a
 * Discovery to scripted HID devices, listed radios, an in-memory key tree of port bindings, a
 * scripted serial opener and a recording notifier, all on a manual clock, so a test sets exactly
 * when retry intervals and grace periods run out. USB is searched on every call. Bluetooth is
 * searched only while it is allowed and its interval has passed, and no radio or no pairing gives
 * up Bluetooth after a single message.
 */
#include "link/discovery.h"

#include <gtest/gtest.h>

#include "tests/testkit/bluetooth_fakes.h"
#include "tests/testkit/manual_clock.h"
#include "tests/testkit/scripted_hid.h"

namespace korva {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testkit::ScriptedHidBackend;

class DiscoveryTest : public testing::Test {
 protected:
  DiscoveryResult Discover() { return discovery.DiscoverLinkora(); }

  // A radio remembering the Linkora Varu, and its rfcomm port bound at "/dev/rfcomm0".
  void PairLinkora() {
    radios = testkit::ListedRadios({BluetoothRadio{{kLinkora}}});
    testkit::BindLinkoraPort(ports);
  }

  static inline const BluetoothDeviceInfo kLinkora = testkit::kPairedLinkora;

  testkit::ManualClock clock;
  HidLink hid;
  // Shared, so that the test can script the opener SerialLink uses and read which paths it opened.
  std::shared_ptr<testkit::ScriptedSerialOpener> opener = std::make_shared<testkit::ScriptedSerialOpener>();
  SerialLink serial{clock, opener};
  ScriptedHidBackend backend;
  testkit::ListedRadios radios;
  testkit::MemoryKeyTree ports;
  testkit::RecordingNotifier notifier;
  // Declared last, so that every member it is given is already built.
  Discovery discovery{clock, backend, hid, serial, {radios, ports}, notifier};
};

TEST_F(DiscoveryTest, TellsTheModelsApartByTheIdentificationAnswer) {
  // An answer byte of 0xFF means the Varu; 0xFE and 0x00 both count as the legacy model.
  const std::pair<std::uint8_t, DiscoveryResult> cases[] = {{0xFF, DiscoveryResult::VaruUsb},
                                                            {0xFE, DiscoveryResult::LegacyUsb},
                                                            {0x00, DiscoveryResult::LegacyUsb}};
  for (const auto& [answer, expected] : cases) {
    // A fresh bus and Discovery for each case, sharing the fixture's hid link so its handle can be
    // checked after each one.
    ScriptedHidBackend bus;
    auto linkora = bus.Add("/dev/hidraw0");
    linkora->Answer({102, answer});
    Discovery d{clock, bus, hid, serial, {radios, ports}, notifier};
    EXPECT_EQ(d.DiscoverLinkora(), expected);
    EXPECT_TRUE(hid.HidHandleValid());
    // Exactly one report is written, the identification request {0, 102}.
    ASSERT_EQ(linkora->written.size(), 1u);
    HidReport identification{0, 102};
    EXPECT_EQ(linkora->written[0], identification);
  }
}

TEST_F(DiscoveryTest, OpensOnlyDevicesListedWithTheLinkorasIdsAndChecksThemOnceOpen) {
  // Devices listed with other vendor or product ids are never opened at all.
  const std::pair<std::uint16_t, std::uint16_t> otherIds[] = {
      {0x04D8, 0x000A}, {0x04D9, 0xEDE4}, {0x046D, 0xC52B}, {0x0000, 0x0000}};
  std::vector<std::shared_ptr<testkit::HidScript>> others;
  for (const auto& [vendorId, productId] : otherIds) {
    others.push_back(backend.Add("/dev/hidraw" + std::to_string(others.size()), vendorId, productId));
  }
  // Listed with the Linkora's ids, but once open its attributes show another product, so it is
  // closed with nothing written.
  auto otherOnceOpen = backend.Add("/dev/hidraw10");
  otherOnceOpen->attributes = HidAttributes{0x04D8, 0x000A, 1};
  // A device whose attributes cannot be read once open is closed as well.
  auto noAttributes = backend.Add("/dev/hidraw11");
  noAttributes->attributes = std::nullopt;
  // A refused open does not end the search; the Linkora after it is still tried.
  auto refused = backend.Add("/dev/hidraw12");
  refused->openError = "Permission denied";
  auto linkora = backend.Add("/dev/hidraw13");
  linkora->Answer({102, 0xFF});

  EXPECT_EQ(Discover(), DiscoveryResult::VaruUsb);
  for (const auto& other : others) EXPECT_EQ(other->opens, 0);
  EXPECT_TRUE(otherOnceOpen->closed && otherOnceOpen->written.empty());
  EXPECT_TRUE(noAttributes->closed);
  EXPECT_FALSE(linkora->closed);
  // Four opens: the two devices closed again, the refused one and the Linkora.
  EXPECT_EQ(backend.Opens(), 4);

  // A Linkora that opens is all that matters: the one that does not is not mentioned.
  linkora->Answer({102, 0xFF});
  // The refusal grace has passed, yet a Linkora that opens means nothing is said about the refused
  // one.
  clock.Advance(kHidOpenRefusalGrace);
  EXPECT_EQ(Discover(), DiscoveryResult::VaruUsb);
  EXPECT_TRUE(notifier.errors.empty());
}

TEST_F(DiscoveryTest, ALinkoraThisUserMayNotOpenIsToldOnceWithThePathTheReasonAndTheFix) {
  const std::pair<std::string, std::string> cases[] = {{"/dev/hidraw3", "Permission denied"},
                                                       {"/dev/hidraw0", "Operation not permitted"}};
  for (const auto& [path, reason] : cases) {
    ScriptedHidBackend bus;
    auto other = bus.Add("/dev/hidraw9", 0x046D, 0xC52B);
    auto linkora = bus.Add(path);
    linkora->openError = reason;
    testkit::RecordingNotifier told;
    PairLinkora();
    Discovery d{clock, bus, hid, serial, {radios, ports}, told};
    // Five ticks, each a full grace period apart, and the error is still told only once.
    for (int tick = 0; tick < 5; ++tick) {
      EXPECT_EQ(d.DiscoverLinkora(), DiscoveryResult::NoDevice);
      clock.Advance(kHidOpenRefusalGrace);
    }
    EXPECT_EQ(told.errors,
              std::vector<std::string>{"A KORVA Linkora is plugged in but this user may not open it (" +
                                       path + ": " + reason +
                                       ").\rInstall the udev rule shipped in packaging/70-linkora.rules (see "
                                       "README), then plug the Linkora in again."});
    EXPECT_TRUE(told.information.empty());
    EXPECT_EQ(linkora->opens, 5) << "sought again on every tick";
    EXPECT_EQ(other->opens, 0);
    // A Linkora seen on USB, even one that cannot be opened, keeps Bluetooth from being searched
    // and any port from being opened.
    EXPECT_EQ(radios.asked, 0) << "a Linkora is on USB: Bluetooth is not searched";
    EXPECT_TRUE(opener->opened.empty());
  }
}

// udev grants access to a new node a moment after it appears.
TEST_F(DiscoveryTest, ALinkoraRefusedOnlyUntilUdevHasSetItsAccessIsNotMentioned) {
  auto linkora = backend.Add("/dev/hidraw0");
  // In each round the refusal lasts just under the grace period before the open succeeds, so
  // nothing is told. Because the second round's refusal also goes untold, the grace restarts with
  // each plug-in rather than running from the first refusal.
  for (int plugIn = 0; plugIn < 2; ++plugIn) {
    linkora->openError = "Permission denied";
    EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
    clock.Advance(kHidOpenRefusalGrace - milliseconds{1});
    EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
    linkora->openError.clear();
    linkora->Answer({102, 0x01});
    clock.Advance(milliseconds{20});
    EXPECT_EQ(Discover(), DiscoveryResult::LegacyUsb);
    clock.Advance(std::chrono::hours{1});  // the link is lost; the Linkora is plugged in again
  }
  EXPECT_TRUE(notifier.errors.empty());
}

TEST_F(DiscoveryTest, AFailedIdentificationEndsTheSearchWithTheDeviceLeftOpen) {
  auto first = backend.Add("/dev/hidraw0");
  auto second = backend.Add("/dev/hidraw1");
  second->Answer({102, 0xFF});
  // The first device is opened and its identification goes unanswered; the search stops there and
  // the second device is never opened.
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_FALSE(first->closed);
  EXPECT_TRUE(hid.HidHandleValid());
  EXPECT_EQ(backend.Opens(), 1);

  // The next discovery closes it first.
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_TRUE(first->closed);
}

TEST_F(DiscoveryTest, NothingFoundClosesBothTransports) {
  auto stale = std::make_shared<testkit::HidScript>();
  // Both transports start with a handle already adopted, to show that an empty search closes
  // whatever was open.
  hid.Adopt(std::make_unique<testkit::ScriptedHidDevice>(stale));
  serial.Adopt(std::make_unique<testkit::ScriptedSerialPort>(std::make_shared<testkit::LineScript>()));
  backend.FailEnumeration();
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_TRUE(stale->closed);
  EXPECT_FALSE(hid.HidHandleValid());
  EXPECT_FALSE(serial.SerialHandleValid());
  EXPECT_EQ(radios.asked, 0) << "without the list of HID devices Bluetooth is not tried";
}

// The description of testkit::kPairedLinkora as the Bluetooth search writes it.
const std::string kSupportInfo =
    "Support info for detected KORVA Linkora Varu:\rName=KORVA Linkora +\rAddress=ABCDEF123456\rClass=7936\r"
    "Connected=False\rRemembered=True\rPaired=True";

TEST_F(DiscoveryTest, WithoutARadioBluetoothIsGivenUpOnceWithTheFirstMessage) {
  // No radios: NoBluetooth once, then Bluetooth stays off for the rest of the run, so an hour
  // later only USB is searched.
  EXPECT_EQ(Discover(), DiscoveryResult::NoBluetooth);
  EXPECT_FALSE(discovery.BluetoothAllowed());
  clock.Advance(std::chrono::hours{1});
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_EQ(radios.asked, 1) << "no second search in this run";
  EXPECT_EQ(
      notifier.information,
      std::vector<std::string>{"This computer is not Bluetooth capable\rInstall Bluetooth hardware, pair to "
                               "Linkora Varu, and restart TAV"});
}

TEST_F(DiscoveryTest, ARadioWithoutTheLinkoraGivesTheSecondMessage) {
  // The name lacks the trailing " +", so the Linkora counts as not paired.
  radios = testkit::ListedRadios({BluetoothRadio{{BluetoothDeviceInfo{.Name = "KORVA Linkora"}}}});
  EXPECT_EQ(Discover(), DiscoveryResult::NotPaired);
  clock.Advance(std::chrono::hours{1});
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_EQ(radios.asked, 1) << "no second search in this run";
  EXPECT_EQ(
      notifier.information,
      std::vector<std::string>{"This computer has not been paired to Linkora +\rRun discovery and pairing, "
                               "and restart TAV"});
}

// No port is bound in the key tree: the search is repeated after kBluetoothSearchInterval without
// any message and without opening a port.
TEST_F(DiscoveryTest, APairedLinkoraWithoutAPortIsSoughtAgainSilently) {
  radios = testkit::ListedRadios({BluetoothRadio{{kLinkora}}});
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  clock.Advance(kBluetoothSearchInterval);
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_EQ(radios.asked, 2);
  EXPECT_TRUE(discovery.BluetoothAllowed());
  EXPECT_TRUE(notifier.information.empty());
  EXPECT_TRUE(opener->opened.empty());
}

TEST_F(DiscoveryTest, APairedLinkoraIsReachedThroughItsPort) {
  PairLinkora();
  EXPECT_EQ(Discover(), DiscoveryResult::BluetoothPort);
  EXPECT_EQ(opener->opened, std::vector<std::string>{"/dev/rfcomm0"});
  EXPECT_TRUE(serial.SerialHandleValid());
  EXPECT_EQ(serial.SerialPortStatusText(), "Port= /dev/rfcomm0");
  EXPECT_EQ(discovery.BluetoothSupportInfo(), kSupportInfo);
  EXPECT_TRUE(notifier.information.empty());
}

TEST_F(DiscoveryTest, APortThatWillNotOpenGivesTheThirdMessageWithTheReason) {
  PairLinkora();
  // The error code and text go into the message after the support description.
  opener->errorCode = 13;
  opener->errorText = "Permission denied";
  EXPECT_EQ(Discover(), DiscoveryResult::PortOpenFailed);
  EXPECT_TRUE(discovery.BluetoothAllowed()) << "the Linkora Varu may come back into range";
  EXPECT_EQ(
      notifier.information,
      std::vector<std::string>{"Close TAV, pair to Linkora Varu, and restart TAV again\r\r" + kSupportInfo +
                               "\r\rError #13 while opening Bluetooth port /dev/rfcomm0\rPermission denied"});

  // A legacy Linkora plugged in later is still found; Bluetooth is not tried while USB answers.
  auto linkora = backend.Add("/dev/hidraw0");
  linkora->Answer({102, 0x01});
  // Bluetooth may be tried again after kPortOpenRetryInterval, but USB is searched first and
  // answers, so the port is not opened a second time.
  clock.Advance(kPortOpenRetryInterval);
  EXPECT_EQ(Discover(), DiscoveryResult::LegacyUsb);
  EXPECT_EQ(opener->opened.size(), 1u);
}

TEST(DiscoveryOpenTimeLimitTest, APortOpenThatHangsIsToldWithoutASystemReason) {
  testkit::ManualClock clock;
  HidLink hid;
  auto opener = std::make_shared<testkit::ScriptedSerialOpener>();
  std::promise<void> release;
  opener->hold = release.get_future().share();
  // A 40 ms limit on opening, with an opener held on a future: the open does not return in time,
  // so discovery gives up by itself, and the message ends with the two \r that a system reason
  // would follow.
  SerialLink serial{clock, opener, std::chrono::milliseconds{40}};
  testkit::ScriptedHidBackend backend;
  testkit::ListedRadios radios({BluetoothRadio{{testkit::kPairedLinkora}}});
  testkit::MemoryKeyTree ports;
  testkit::BindLinkoraPort(ports);
  testkit::RecordingNotifier notifier;
  Discovery discovery{clock, backend, hid, serial, {radios, ports}, notifier};

  EXPECT_EQ(discovery.DiscoverLinkora(), DiscoveryResult::PortOpenFailed);
  // Released only after the result, so that the held open can return.
  release.set_value();
  // The held open has been released, yet no handle is valid and the status text is empty.
  EXPECT_FALSE(serial.SerialHandleValid());
  EXPECT_EQ(serial.SerialPortStatusText(), "");
  EXPECT_EQ(notifier.information,
            std::vector<std::string>{"Close TAV, pair to Linkora Varu, and restart TAV again\r\r" +
                                     kSupportInfo + "\r\r"});
}

TEST_F(DiscoveryTest, BluetoothIsNotSearchedWhileUsbAnswersOrFailsToIdentify) {
  PairLinkora();
  auto linkora = backend.Add("/dev/hidraw0");
  linkora->Answer({102, 0xFF});
  EXPECT_EQ(Discover(), DiscoveryResult::VaruUsb);
  // The second call finds the device unanswering; that ends the search, so Bluetooth is still not
  // asked.
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice) << "the identification is not answered";
  EXPECT_EQ(radios.asked, 0);
}

// Ways in which Bluetooth has nothing to open yet, although it is not to be given up.
enum class NotYet { BlueZSilent, PortUnbound, PortRefused };

// First is the result of the first search, MessagesOnFirst the messages it gives,
// PortOpensPerSearch the port opens in each Bluetooth search, and Interval the wait before
// Bluetooth is asked again.
struct RetryCase {
  const char* Name;
  NotYet State;
  DiscoveryResult First;
  std::size_t MessagesOnFirst;
  std::size_t PortOpensPerSearch;
  milliseconds Interval;
};

void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.Name; }

class BluetoothRetryTest : public DiscoveryTest, public testing::WithParamInterface<RetryCase> {
 protected:
  // Starts from a fully paired Linkora and breaks one link: BlueZ not answering, the port binding
  // removed, or the port open failing.
  void Arrange() {
    PairLinkora();
    switch (GetParam().State) {
      case NotYet::BlueZSilent:
        radios.answers = false;
        break;
      case NotYet::PortUnbound:
        ports = testkit::MemoryKeyTree();
        break;
      case NotYet::PortRefused:
        opener->errorCode = 2;
        opener->errorText = "No such file or directory";
        break;
    }
  }
  // Undoes all three states at once, whichever one Arrange set.
  void Mend() {
    radios.answers = true;
    testkit::BindLinkoraPort(ports);
    opener->errorCode = 0;
  }
};

TEST_P(BluetoothRetryTest, IsAskedAgainOnlyAfterItsIntervalWhileUsbIsSearchedOnEveryTick) {
  Arrange();
  EXPECT_EQ(Discover(), GetParam().First);
  EXPECT_EQ(notifier.information.size(), GetParam().MessagesOnFirst);
  EXPECT_EQ(radios.asked, 1);

  // One millisecond short of the interval: USB is enumerated again, Bluetooth is not.
  clock.Advance(GetParam().Interval - milliseconds{1});
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_EQ(radios.asked, 1) << "too early";
  EXPECT_EQ(backend.Enumerations(), 2) << "USB is searched all the same";

  clock.Advance(milliseconds{1});
  EXPECT_EQ(Discover(), DiscoveryResult::NoDevice);
  EXPECT_EQ(radios.asked, 2);
  // Only PortRefused gets as far as opening the port, once per search.
  EXPECT_EQ(opener->opened.size(), 2 * GetParam().PortOpensPerSearch);
  EXPECT_EQ(notifier.information.size(), GetParam().MessagesOnFirst) << "nothing more is said";
  EXPECT_TRUE(discovery.BluetoothAllowed());

  Mend();
  // Once mended and a full interval on, the Linkora is reached through its port.
  clock.Advance(GetParam().Interval);
  EXPECT_EQ(Discover(), DiscoveryResult::BluetoothPort);
  EXPECT_TRUE(serial.SerialHandleValid());
}

// The refused port is retried on its own interval and the other two states on the Bluetooth search
// interval; only the refusal gives a message, and only once.
INSTANTIATE_TEST_SUITE_P(Discovery, BluetoothRetryTest,
                         testing::Values(RetryCase{"BlueZSilent", NotYet::BlueZSilent,
                                                   DiscoveryResult::NoDevice, 0, 0, kBluetoothSearchInterval},
                                         RetryCase{"PortUnbound", NotYet::PortUnbound,
                                                   DiscoveryResult::NoDevice, 0, 0, kBluetoothSearchInterval},
                                         RetryCase{"PortRefused", NotYet::PortRefused,
                                                   DiscoveryResult::PortOpenFailed, 1, 1,
                                                   kPortOpenRetryInterval}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

}  // namespace
}  // namespace korva
