/*
 * Exercises SimulatedLinkora through raw HID reports. It covers enumeration beside a second device
 * and one answer per output report. It also covers telemetry and settings pages in read blocks,
 * unplugging and handle lifetime, and each answer fault. A legacy scenario streams bus messages.
 * Output puts a command at byte 1 and its arguments from byte 2. Exchange writes a report and
 * waits up to one second for one answer. The fixture opens the device on construction, so each
 * test holds a handle to the twin scenario unless a subclass names another.
 */
#include "sim/simulated_linkora.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <tuple>

#include "sim/legacy_message_encoder.h"
#include "sim/telemetry_frame_encoder.h"
#include "sim/varu_settings.h"
#include "tests/testkit/manual_clock.h"

namespace korva::sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Command codes, written at byte 1 of an output report. The first two drive the legacy bus tests,
// the other three the Varu ones.
constexpr std::uint8_t kBusWrite = 1;
constexpr std::uint8_t kBusRead = 2;
constexpr std::uint8_t kReadBlock = 100;
constexpr std::uint8_t kWriteBlock = 101;
constexpr std::uint8_t kStatus = 102;
// In an input report: byte 0 the report id, byte 1 the echoed command, then the answer.
constexpr std::size_t kAnswerByte1 = 2;
// Frame and page bytes start one after the first answer byte, so FrameByte(answer, 0) reads
// answer[3].
constexpr std::size_t kFrameStart = 3;

// Byte 0, the report id, stays zero. For example, Output(kWriteBlock, {16, 7}) sets bytes 1 to 3
// to 101, 16 and 7.
HidReport Output(std::uint8_t command, std::initializer_list<std::uint8_t> rest = {}) {
  HidReport report{};
  report[1] = command;
  std::ranges::copy(rest, report.begin() + 2);
  return report;
}

// Gives nullopt whether the write is refused or no answer comes, so callers cannot tell the two
// apart.
std::optional<HidReport> Exchange(HidDevice& device, const HidReport& output) {
  if (!device.Write(output)) return std::nullopt;
  HidReport input{};
  if (!device.Read(input, milliseconds{1000})) return std::nullopt;
  return input;
}

std::uint8_t FrameByte(const HidReport& answer, std::size_t index) { return answer[kFrameStart + index]; }

class SimulatedLinkoraTest : public testing::Test {
 protected:
  explicit SimulatedLinkoraTest(std::string_view scenario = "twin")
      : linkora_(clock_, *ScenarioFromName(scenario)), device_(linkora_.Open(kLinkoraPath).Device) {}

  // Records a test failure when no answer comes, but still returns an all-zero report so the test
  // can go on.
  HidReport Answer(const HidReport& output) {
    const auto answer = Exchange(*device_, output);
    EXPECT_TRUE(answer.has_value());
    return answer.value_or(HidReport{});
  }

  testkit::ManualClock clock_;
  SimulatedLinkora linkora_;
  std::unique_ptr<HidDevice> device_;
};

TEST_F(SimulatedLinkoraTest, ListsItselfBesideAnotherDeviceOfTheSameMaker) {
  const auto devices = linkora_.EnumerateDevices();
  ASSERT_TRUE(devices);
  EXPECT_EQ(*devices, (std::vector<HidDeviceInfo>{{kOtherDevicePath, 0x04D8, kOtherProductId},
                                                  {kLinkoraPath, 0x04D8, 0xEDE4}}));
  const auto other = linkora_.Open(kOtherDevicePath).Device;
  ASSERT_TRUE(other);
  EXPECT_EQ(other->Attributes()->VendorId, 0x04D8);
  EXPECT_NE(other->Attributes()->ProductId, 0xEDE4);
  // The other device opens and reports its attributes, but gives no answer to a status command.
  EXPECT_FALSE(Exchange(*other, Output(kStatus)));
  EXPECT_EQ(device_->Attributes()->VendorId, 0x04D8);
  EXPECT_EQ(device_->Attributes()->ProductId, 0xEDE4);
  const HidOpenOutcome missing = linkora_.Open("/dev/hidraw7");
  // An unknown path gives no device and an errno-style error text.
  EXPECT_FALSE(missing.Device);
  EXPECT_EQ(missing.ErrorText, "No such file or directory");
}

// Two writes queue two answers, which are read back in the order written. A read with nothing
// pending fails, both before and after.
TEST_F(SimulatedLinkoraTest, AnswersEveryOutputReportWithExactlyOneInputReport) {
  HidReport input{};
  EXPECT_FALSE(device_->Read(input, milliseconds{1000}));
  ASSERT_TRUE(device_->Write(Output(kStatus)));
  ASSERT_TRUE(device_->Write(Output(kReadBlock)));
  ASSERT_TRUE(device_->Read(input, milliseconds{1000}));
  EXPECT_EQ(input[1], kStatus);
  ASSERT_TRUE(device_->Read(input, milliseconds{1000}));
  EXPECT_EQ(input[1], kReadBlock);
  EXPECT_FALSE(device_->Read(input, milliseconds{1000}));
}

TEST_F(SimulatedLinkoraTest, ReadBlockCarriesTheFrameOfTheModelAsOfNow) {
  clock_.Advance(seconds{42});
  const HidReport answer = Answer(Output(kReadBlock));
  // The model is brought up to the clock when the read block is answered, so its time equals the
  // 42 s advance.
  EXPECT_EQ(linkora_.Model().Time(), seconds{42});
  EXPECT_EQ(answer[kAnswerByte1], 0);  // telemetry
  const FrameBytes expected = EncodeTelemetryFrame(linkora_.Model().State());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), answer.begin() + kFrameStart));
}

TEST_F(SimulatedLinkoraTest, ModelTimeStartsWhenTheSimulatorIsMade) {
  clock_.Advance(std::chrono::hours{5});
  SimulatedLinkora late(clock_, *ScenarioFromName("twin"));
  clock_.Advance(seconds{3});
  ASSERT_TRUE(Exchange(*late.Open(kLinkoraPath).Device, Output(kStatus)));
  // Model time counts from the simulator's construction, not from clock zero: 5 h, then 3 s, gives
  // a model time of 3 s.
  EXPECT_EQ(late.Model().Time(), seconds{3});
}

TEST_F(SimulatedLinkoraTest, CountsTheReportsItTakes) {
  Answer(Output(kStatus));
  Answer(Output(kReadBlock));
  Answer(Output(kStatus));
  EXPECT_EQ(linkora_.ReportsWritten(kStatus), 2);
  EXPECT_EQ(linkora_.ReportsWritten(kReadBlock), 1);
  EXPECT_EQ(linkora_.ReportsWritten(kWriteBlock), 0);
  Answer(Output(kWriteBlock, {16, 7}));
  // The last output report is kept whole, arguments included.
  EXPECT_EQ(linkora_.LastOutputReport(), Output(kWriteBlock, {16, 7}));
}

// After unplugging, only the other device is listed, and the old handle's writes and attributes
// fail. After plugging back in, the old handle still fails while a fresh one works. A status count
// of 1 shows that writes through dead handles are not counted.
TEST_F(SimulatedLinkoraTest, UnpluggedItIsGoneAndItsHandlesStayDead) {
  linkora_.Unplug();
  EXPECT_EQ(*linkora_.EnumerateDevices(),
            (std::vector<HidDeviceInfo>{{kOtherDevicePath, 0x04D8, kOtherProductId}}));
  EXPECT_FALSE(linkora_.Open(kLinkoraPath).Device);
  EXPECT_FALSE(device_->Write(Output(kStatus)));
  EXPECT_FALSE(device_->Attributes());

  linkora_.Plug();
  EXPECT_FALSE(Exchange(*device_, Output(kStatus)));
  const auto reopened = linkora_.Open(kLinkoraPath).Device;
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(Exchange(*reopened, Output(kStatus)));
  EXPECT_EQ(linkora_.ReportsWritten(kStatus), 1);
}

TEST_F(SimulatedLinkoraTest, AnswerPendingAtUnplugIsLost) {
  ASSERT_TRUE(device_->Write(Output(kStatus)));
  linkora_.Unplug();
  HidReport input{};
  // The status answer queued before the unplug is dropped rather than delivered.
  EXPECT_FALSE(device_->Read(input, milliseconds{1000}));
}

TEST_F(SimulatedLinkoraTest, HandleOutlivingTheSimulatorFails) {
  auto simulator = std::make_unique<SimulatedLinkora>(clock_, *ScenarioFromName("twin"));
  auto device = simulator->Open(kLinkoraPath).Device;
  simulator.reset();
  // The handle fails once its simulator is destroyed, rather than reaching freed state.
  EXPECT_FALSE(device->Write(Output(kStatus)));
}

TEST_F(SimulatedLinkoraTest, SilentItTakesReportsButNeverAnswers) {
  linkora_.SetAnswerFault(AnswerFault::Silence);
  EXPECT_TRUE(device_->Write(Output(kStatus)));
  HidReport input{};
  EXPECT_FALSE(device_->Read(input, milliseconds{1000}));
  linkora_.SetAnswerFault(AnswerFault::None);
  EXPECT_TRUE(Exchange(*device_, Output(kStatus)));
}

// Two simulators with the same scenario and clock must give identical garbage on each of three
// reads, and it must differ from the healthy answer.
TEST_F(SimulatedLinkoraTest, GarbageIsTheSameOnEveryRun) {
  SimulatedLinkora twin(clock_, *ScenarioFromName("twin"));
  const auto device = twin.Open(kLinkoraPath).Device;
  const HidReport healthy = Answer(Output(kReadBlock));
  linkora_.SetAnswerFault(AnswerFault::Garbage);
  twin.SetAnswerFault(AnswerFault::Garbage);
  for (int i = 0; i < 3; ++i) {
    const HidReport garbage = Answer(Output(kReadBlock));
    EXPECT_NE(garbage, healthy);
    EXPECT_EQ(Exchange(*device, Output(kReadBlock)), garbage);
  }
}

// Busy stays set across 50 s of advancing, and clears only when the fault is removed.
TEST_F(SimulatedLinkoraTest, EndlessBusyNeverClears) {
  linkora_.SetAnswerFault(AnswerFault::EndlessBusy);
  for (int i = 0; i < 5; ++i) {
    clock_.Advance(seconds{10});
    EXPECT_NE(Answer(Output(kStatus))[kAnswerByte1 + 1], 0);
  }
  linkora_.SetAnswerFault(AnswerFault::None);
  EXPECT_EQ(Answer(Output(kStatus))[kAnswerByte1 + 1], 0);
}

// Under LinkGivenUp the status's first answer byte drops from 0xFF to 0, while read blocks match
// the healthy answer byte for byte.
TEST_F(SimulatedLinkoraTest, GivingUpTheLinkZeroesOnlyTheStatusAnswersIdentification) {
  const HidReport healthyBlock = Answer(Output(kReadBlock));
  linkora_.SetAnswerFault(AnswerFault::LinkGivenUp);
  EXPECT_EQ(Answer(Output(kStatus))[kAnswerByte1], 0);
  EXPECT_EQ(Answer(Output(kReadBlock)), healthyBlock) << "telemetry still flows";
  linkora_.SetAnswerFault(AnswerFault::None);
  EXPECT_EQ(Answer(Output(kStatus))[kAnswerByte1], 0xFF);
}

// For each code the busy bit is still set 1 ms before kSettingsFetchTime and clear exactly at it.
// Code 16 shows 0x10 and code 18 shows 0x40, and the mask 0x50 covers both.
TEST_F(SimulatedLinkoraTest, FetchingSettingsShowsTheRegulatorsBusyBitForAWhile) {
  for (const auto& [code, busyBit] : {std::tuple{16, 0x10}, std::tuple{18, 0x40}}) {
    Answer(Output(kWriteBlock, {static_cast<std::uint8_t>(code)}));
    clock_.Advance(kSettingsFetchTime - milliseconds{1});
    EXPECT_EQ(FrameByte(Answer(Output(kReadBlock)), 0) & 0x50, busyBit) << code;
    clock_.Advance(milliseconds{1});
    EXPECT_EQ(FrameByte(Answer(Output(kReadBlock)), 0) & 0x50, 0) << code;
  }
}

// After code 18 and the fetch time, page command 10 + page makes the next read block carry that
// page. It has answer byte page and the 40 image bytes from 40 * (page - 1); page 3, for example,
// holds bytes 80 to 119. The read after it is telemetry again, so each page is sent once.
TEST_F(SimulatedLinkoraTest, SendsEachPageOfTheFetchedImageOnce) {
  Answer(Output(kWriteBlock, {18}));
  clock_.Advance(kSettingsFetchTime);
  const SettingsImage& image = linkora_.RegulatorSettings(1);
  for (std::uint8_t page = 1; page <= 5; ++page) {
    Answer(Output(kWriteBlock, {static_cast<std::uint8_t>(10 + page)}));
    const HidReport answer = Answer(Output(kReadBlock));
    EXPECT_EQ(answer[kAnswerByte1], page);
    EXPECT_TRUE(std::equal(answer.begin() + kFrameStart, answer.end(), image.begin() + 40 * (page - 1)));
    EXPECT_EQ(Answer(Output(kReadBlock))[kAnswerByte1], 0);
  }
  EXPECT_EQ(image[21], 1);  // tachometer compensation of the starboard regulator, 1.02
  EXPECT_EQ(image[22], 2);
}

// Load codes 20 to 24 (19 + page) each carry one page filled with its page number, and code 17
// stores them in regulator index 0. Byte i should then be i / 40 + 1, so byte 85 is 3. Bytes past
// 200 stay zero and regulator index 1 is untouched.
TEST_F(SimulatedLinkoraTest, StoresLoadedPagesInTheChosenRegulatorOnly) {
  const SettingsImage before = linkora_.RegulatorSettings(1);
  for (std::uint8_t page = 1; page <= 5; ++page) {
    HidReport output = Output(kWriteBlock, {static_cast<std::uint8_t>(19 + page)});
    std::fill(output.begin() + 3, output.end(), page);
    Answer(output);
  }
  Answer(Output(kWriteBlock, {17}));
  const SettingsImage& stored = linkora_.RegulatorSettings(0);
  for (std::size_t i = 0; i < 200; ++i) EXPECT_EQ(stored[i], i / 40 + 1) << "byte " << i;
  EXPECT_TRUE(std::all_of(stored.begin() + 200, stored.end(), [](auto b) { return b == 0; }));
  EXPECT_EQ(linkora_.RegulatorSettings(1), before);
}

TEST_F(SimulatedLinkoraTest, VaruGivesOnlyTheEchoToLegacyCommands) {
  HidReport expected{};
  expected[1] = kBusRead;
  // A Varu device answers a legacy bus read with an all-zero report apart from the echoed command.
  EXPECT_EQ(Answer(Output(kBusRead)), expected);
}

class LegacyLinkoraTest : public SimulatedLinkoraTest {
 protected:
  LegacyLinkoraTest() : SimulatedLinkoraTest("legacy-ktr") {}

  // Each bus read yields one bus message, copied from the first answer byte on.
  LegacyBusMessage NextMessage() {
    const HidReport answer = Answer(Output(kBusRead));
    LegacyBusMessage message{};
    std::copy_n(answer.begin() + kAnswerByte1, message.size(), message.begin());
    return message;
  }
};

TEST_F(LegacyLinkoraTest, IdentifiesAsTheLegacyModel) {
  const HidReport answer = Answer(Output(kStatus));
  // The status answer must not be 0xFF, the healthy Varu value, and the read block's second answer
  // byte must be zero.
  EXPECT_NE(answer[kAnswerByte1], 0xFF);
  EXPECT_EQ(Answer(Output(kReadBlock))[kAnswerByte1 + 1], 0);
}

// At the 15 ms poll interval every reading must come round well within the 10 s freshness window.
TEST_F(LegacyLinkoraTest, EveryNodeAndStatusSubtypeComesRoundWithinASecond) {
  // Each triple is the first three bytes of a message. Set equality means every listed triple was
  // heard and nothing else was.
  const std::set<std::tuple<int, int, int>> expected{
      {14, 1, 1}, {14, 1, 2}, {14, 1, 3}, {14, 1, 4}, {14, 1, 5}, {14, 5, 1}, {14, 12, 3}, {14, 4, 11},
      {6, 1, 1},  {7, 1, 1},  {8, 1, 1},  {9, 1, 3},  {10, 1, 1}, {11, 1, 1}, {13, 1, 1}};
  std::set<std::tuple<int, int, int>> heard;
  // Elapsed runs from 0 to 990 in 15 ms steps, which gives 67 polls.
  for (milliseconds elapsed{0}; elapsed < seconds{1}; elapsed += milliseconds{15}) {
    clock_.Advance(milliseconds{15});
    const LegacyBusMessage message = NextMessage();
    heard.emplace(message[0], message[1], message[2]);
  }
  EXPECT_EQ(heard, expected);
}

TEST_F(LegacyLinkoraTest, RegulatorStreamsItsImageWhenAsked) {
  // This request starts the stream. The next 256 messages carry index and image[index] of
  // regulator index 0, in order. The 257th is no longer a settings message.
  Answer(Output(kBusWrite, {4, 14, 13, 0, 0}));
  const SettingsImage& image = linkora_.RegulatorSettings(0);
  for (int index = 0; index < 256; ++index) {
    const LegacyBusMessage expected{14, 4, 13, static_cast<std::uint8_t>(index), image[index]};
    ASSERT_EQ(NextMessage(), expected);
  }
  EXPECT_NE(NextMessage()[1], 4);
}

TEST_F(LegacyLinkoraTest, RegulatorAcknowledgesEachWrittenByte) {
  // Writing 0xAB at index 254 stores the value and is answered by an acknowledgement with a zero
  // value byte.
  Answer(Output(kBusWrite, {4, 14, 12, 254, 0xAB}));
  EXPECT_EQ(NextMessage(), (LegacyBusMessage{14, 4, 12, 254, 0}));
  EXPECT_EQ(linkora_.RegulatorSettings(0)[254], 0xAB);
}

TEST_F(LegacyLinkoraTest, IgnoresSettingsMessagesForAnotherNode) {
  const SettingsImage before = linkora_.RegulatorSettings(0);
  // The same messages with byte 2 set to 3 instead of 14 change nothing and start no stream.
  Answer(Output(kBusWrite, {4, 3, 12, 5, 0xAB}));
  Answer(Output(kBusWrite, {4, 3, 13, 0, 0}));
  EXPECT_EQ(linkora_.RegulatorSettings(0), before);
  EXPECT_NE(NextMessage()[1], 4);
}

}  // namespace
}  // namespace korva::sim
