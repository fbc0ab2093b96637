/*
 * Tests SerialLink's poll against a ScriptedSerialPort and a ManualClock. Each poll sends one
 * 0xFF, waits one second on the clock and reads the whole queue, and it yields a block only for an
 * answer of more than 43 bytes. arrivingOnWait holds the answer the script delivers for a poll.
 */
#include "link/serial_link.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/testkit/manual_clock.h"
#include "tests/testkit/scripted_serial.h"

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
  SerialLink link{clock};
  std::shared_ptr<LineScript> line = std::make_shared<LineScript>();
};

TEST_F(SerialLinkTest, AnAnswerOfMoreThan43BytesFillsTheBlock) {
  for (const std::size_t size : {44u, 100u, 300u}) {
    line->arrivingOnWait = Counting(size, 1);
    const std::optional<VaruBlock> block = link.PollSerialPort();
    ASSERT_TRUE(block) << size;
    EXPECT_EQ((*block)[0], 0);
    // Counting from 1, answer byte k holds k + 1, so block[i] == i + 2 means block[1..40] are
    // answer bytes 2 to 41, with block[0] zero.
    for (std::size_t i = 1; i <= 40; ++i) EXPECT_EQ((*block)[i], i + 2);
    EXPECT_TRUE(line->queue.empty()) << "the whole queue is read, also beyond the buffer";
  }
  EXPECT_EQ(line->sent, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(clock.Waits(), 3);
  EXPECT_DOUBLE_EQ(clock.WaitedSeconds(), 3.0);
}

TEST_F(SerialLinkTest, StaleBytesNeverPrefixAnAnswer) {
  // A late tail of an earlier answer, then answers of 43 bytes: two halves must not make a frame.
  line->queue.assign(20, 0xEE);
  line->arrivingOnWait = Counting(43, 100);
  EXPECT_FALSE(link.PollSerialPort());
  EXPECT_FALSE(link.PollSerialPort()) << "43 bytes are not an answer, however often they come";

  line->arrivingOnWait = Counting(44, 1);
  const std::optional<VaruBlock> block = link.PollSerialPort();
  ASSERT_TRUE(block);
  EXPECT_EQ((*block)[1], 3) << "the answer to this poll byte, from its start";
}

TEST_F(SerialLinkTest, AFailedReadGivesNoBlock) {
  line->arrivingOnWait = Counting(44, 1);
  line->readFails = true;
  EXPECT_FALSE(link.PollSerialPort());
  // The queue is emptied even though the read failed.
  EXPECT_TRUE(line->queue.empty());
}

TEST_F(SerialLinkTest, ClosingDropsThePort) {
  link.CloseSerialPort();
  EXPECT_FALSE(link.SerialHandleValid());
  EXPECT_FALSE(link.PollSerialPort());
  // A closed link neither sends a poll byte nor waits, and closing it again is expected to leave
  // it closed.
  EXPECT_TRUE(line->sent.empty());
  EXPECT_EQ(clock.Waits(), 0);
  link.CloseSerialPort();
  EXPECT_FALSE(link.SerialHandleValid());
}

}  // namespace
}  // namespace korva
