/*
 * Drives a SerialLink against a SimulatedBluetoothPort for the twin scenario on a manual clock.
 * Each poll should return a block whose byte 0 is zero, followed by the model's telemetry frame. A
 * short-answer fault yields no block until it is cleared. A vanished port fails both the old
 * handle and new opens until it returns and is opened again.
 */
#include "sim/simulated_bluetooth_port.h"

#include <gtest/gtest.h>

#include "link/serial_link.h"
#include "sim/telemetry_frame_encoder.h"
#include "tests/testkit/manual_clock.h"

namespace korva::sim {
namespace {

class SimulatedBluetoothPortTest : public testing::Test {
 protected:
  testkit::ManualClock clock_;
  // Shared with the link, so a test can inject faults into the same port the link reads.
  std::shared_ptr<SimulatedBluetoothPort> port_ =
      std::make_shared<SimulatedBluetoothPort>(clock_, *ScenarioFromName("twin"));
  SerialLink link_{clock_, port_};
};

TEST_F(SimulatedBluetoothPortTest, AnswersEachPollWithTheFrameOfTheModel) {
  ASSERT_TRUE(link_.OpenSerialPort(kBluetoothPortPath));
  const auto block = link_.PollSerialPort();
  ASSERT_TRUE(block);
  EXPECT_EQ((*block)[0], 0);
  ChargingSystem model(*ScenarioFromName("twin"));
  model.AdvanceTo(std::chrono::milliseconds{0});
  const FrameBytes expected = EncodeTelemetryFrame(model.State());
  // The frame starts after byte 0, hence the comparison from block plus one. The model is advanced
  // to 0 ms to match the port's state while the clock stays at zero.
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), block->begin() + 1));
}

TEST_F(SimulatedBluetoothPortTest, ShortAnswersNeverComplete) {
  ASSERT_TRUE(link_.OpenSerialPort(kBluetoothPortPath));
  port_->SetFault(BluetoothFault::Short);
  EXPECT_FALSE(link_.PollSerialPort());
  port_->SetFault(BluetoothFault::None);
  EXPECT_TRUE(link_.PollSerialPort());
}

TEST_F(SimulatedBluetoothPortTest, AVanishedPortFailsItsHandlesForGood) {
  ASSERT_TRUE(link_.OpenSerialPort(kBluetoothPortPath));
  port_->Vanish();
  EXPECT_FALSE(link_.PollSerialPort());
  EXPECT_FALSE(link_.OpenSerialPort(kBluetoothPortPath));
  EXPECT_NE(link_.SerialPortStatusText().find("No such file or directory"), std::string::npos);

  port_->Return();
  EXPECT_FALSE(link_.PollSerialPort()) << "the handle from before stays dead";
  ASSERT_TRUE(link_.OpenSerialPort(kBluetoothPortPath));
  EXPECT_TRUE(link_.PollSerialPort());
  // Three opens are counted: the first, the refused one while the port was gone, and the reopen.
  // So refused attempts count too.
  EXPECT_EQ(port_->Opens(), 3);
}

}  // namespace
}  // namespace korva::sim
