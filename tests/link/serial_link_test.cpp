#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/support/manual_clock.h"
#include "tests/support/scripted_serial.h"

namespace korva {
namespace {

using testkit::LineScript;
using testkit::ScriptedSerialPort;

std::vector<std::uint8_t> Counting(std::size_t count, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

class SerialLinkTest : public testing::Test {
 protected:
  SerialLinkTest() { link.Adopt(std::make_unique<ScriptedSerialPort>(line)); }

  testkit::ManualClock clock;
  LinkState state;
  SerialLink link{state, clock};
  std::shared_ptr<LineScript> line = std::make_shared<LineScript>();
};

TEST_F(SerialLinkTest, AnAnswerOfMoreThan43BytesFillsTheBlock) {
  for (const std::size_t size : {44u, 100u, 300u}) {
    line->arrivingOnWait = Counting(size, 1);
    ASSERT_TRUE(link.PollSerialPort()) << size;
    EXPECT_EQ(link.BluetoothRxBlock[0], 0);
    for (std::size_t i = 1; i <= 40; ++i) EXPECT_EQ(link.BluetoothRxBlock[i], i + 2);
    EXPECT_TRUE(line->queue.empty()) << "the whole queue is read, also beyond the buffer";
  }
  EXPECT_EQ(line->sent, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(clock.Waits(), 3);
  EXPECT_DOUBLE_EQ(clock.WaitedSeconds(), 3.0);
}

TEST_F(SerialLinkTest, FortyThreeBytesStayQueuedForTheNextPoll) {
  link.BluetoothRxBlock.fill(7);
  line->arrivingOnWait = Counting(43, 100);
  EXPECT_FALSE(link.PollSerialPort());
  EXPECT_EQ(line->queue.size(), 43u);
  EXPECT_EQ(link.BluetoothRxBlock[5], 7);

  ASSERT_TRUE(link.PollSerialPort());
  EXPECT_EQ(link.BluetoothRxBlock[1], 102) << "the carried bytes come first";
}

TEST_F(SerialLinkTest, AFailedReadStillCopiesTheBuffer) {
  line->arrivingOnWait = Counting(44, 1);
  line->readFails = true;
  EXPECT_FALSE(link.PollSerialPort());
  EXPECT_EQ(link.BluetoothRxBlock[1], 3);
}

TEST_F(SerialLinkTest, ClosingDropsThePortAndTheFlag) {
  state.BluetoothConnected = true;
  link.CloseSerialPort();
  EXPECT_FALSE(state.BluetoothConnected);
  EXPECT_FALSE(link.SerialHandleValid());
  EXPECT_FALSE(link.PollSerialPort());
  EXPECT_TRUE(line->sent.empty());
  EXPECT_EQ(clock.Waits(), 0);

  state.BluetoothConnected = true;
  link.CloseSerialPort();
  EXPECT_FALSE(state.BluetoothConnected);
}

}  // namespace
}  // namespace korva
