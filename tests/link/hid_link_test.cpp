/*
 * Tests HidLink against a ScriptedHidDevice that records each report written and hands back
 * answers queued in a shared HidScript. Each test queues answers, calls one link method and then
 * reads script->written, where byte 0 is the report number and byte 1 the command. Dirty fills
 * answers with 0xAA, so a test can tell a zeroed buffer from one left untouched. A status read
 * leaves the link busy or not, and that decides whether the next block write polls status first.
 */
#include "link/hid_link.h"

#include <gtest/gtest.h>

#include "tests/testkit/scripted_hid.h"

namespace korva {
namespace {

using testkit::HidScript;
using testkit::ScriptedHidDevice;

class HidLinkTest : public testing::Test {
 protected:
  // The body runs after both members are built, so the device and the fixture share the one
  // script.
  HidLinkTest() { link.Adopt(std::make_unique<ScriptedHidDevice>(script)); }

  HidResponseBytes Dirty() {
    HidResponseBytes bytes;
    bytes.fill(0xAA);
    return bytes;
  }

  HidLink link;
  std::shared_ptr<HidScript> script = std::make_shared<HidScript>();
};

TEST_F(HidLinkTest, ExchangeFramesTheRequestAsAnUnnumberedReport) {
  HidRequestBytes request{};
  for (std::size_t i = 0; i < request.size(); ++i) request[i] = static_cast<std::uint8_t>(i + 1);
  HidReport input{};
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(200 + i);
  script->answers.push_back(input);
  HidResponseBytes answer = Dirty();

  ASSERT_TRUE(link.HidExchange(request, answer));
  ASSERT_EQ(script->written.size(), 1u);
  // Report number 0 goes first, so request[i] sits at written byte i + 1; the answer skips input's
  // first byte, so answer[0] should be 201.
  EXPECT_EQ(script->written[0][0], 0);
  EXPECT_TRUE(std::equal(request.begin(), request.end(), script->written[0].begin() + 1));
  EXPECT_TRUE(std::equal(input.begin() + 1, input.end(), answer.begin()));
  // Expected to be 0 rather than the 0xAA that Dirty put there.
  EXPECT_EQ(answer[42], 0);
}

TEST_F(HidLinkTest, FailedExchangesZeroTheAnswer) {
  const HidRequestBytes request{};
  HidResponseBytes answer = Dirty();
  EXPECT_FALSE(link.HidExchange(request, answer));  // no input report
  EXPECT_EQ(answer, HidResponseBytes{});

  script->writesFail = true;
  script->Answer({1, 2, 3});
  answer = Dirty();
  EXPECT_FALSE(link.HidExchange(request, answer));
  EXPECT_EQ(answer, HidResponseBytes{});
  // reads counts both exchanges of this test, so the queued answer is consumed although the write
  // failed, and the answer is still zeroed.
  EXPECT_EQ(script->reads, 2) << "the read still takes the answer of a failed write";
}

TEST_F(HidLinkTest, WithoutAHandleNothingIsWrittenAndTheAnswerIsUntouched) {
  EXPECT_TRUE(link.HidClose());
  EXPECT_TRUE(script->closed);
  EXPECT_FALSE(link.HidClose());
  HidResponseBytes answer = Dirty();
  // With no handle the exchange returns false but, unlike the failures above, leaves the answer as
  // it was.
  EXPECT_FALSE(link.HidExchange(HidRequestBytes{}, answer));
  EXPECT_EQ(answer, Dirty());
  EXPECT_TRUE(script->written.empty());
}

TEST_F(HidLinkTest, LegacyReadTakesTheMessageAndNothingOnFailure) {
  script->Answer({2, 14, 1, 2, 14, 40, 99});
  // The first value falls in the dropped report byte, the next five are the message and 99 lies
  // past it.
  EXPECT_EQ(link.LegacyReadMessage(), (BusMessage{14, 1, 2, 14, 40}));
  EXPECT_EQ(script->written[0][1], kLegacyReadCommand);

  EXPECT_EQ(link.LegacyReadMessage(), std::nullopt);
}

TEST_F(HidLinkTest, LegacyWriteSendsTheMessageAndKeepsTheRestOfTheRequest) {
  const BusMessage message{4, 14, 12, 7, 99};
  script->Answer({});
  EXPECT_TRUE(link.LegacyWriteMessage(message));
  const HidReport& out = script->written[0];
  EXPECT_EQ(out[1], kLegacyWriteCommand);
  EXPECT_EQ((std::array<std::uint8_t, 5>{out[2], out[3], out[4], out[5], out[6]}), message);
  EXPECT_TRUE(std::all_of(out.begin() + 7, out.end(), [](auto b) { return b == 0; }));
}

TEST_F(HidLinkTest, VaruReadBlockTakesKindAndFortyDataBytes) {
  script->Answer({100, 0, 1, 2, 3});
  const std::optional<VaruBlock> block = link.VaruReadBlock();
  ASSERT_TRUE(block);
  EXPECT_EQ((*block)[0], 0);
  EXPECT_EQ((*block)[1], 1);
  EXPECT_EQ((*block)[3], 3);
  const HidReport& out = script->written[0];
  EXPECT_EQ(out[1], kVaruReadBlockCommand);
  EXPECT_TRUE(std::all_of(out.begin() + 2, out.end(), [](auto b) { return b == 0; }));
}

struct StatusCase {
  std::optional<std::array<std::uint8_t, 3>> answer;
  bool exchange, connected, busy;
};

TEST_F(HidLinkTest, VaruStatusTellsWhetherTheLinkIsKeptAndBusy) {
  const StatusCase cases[] = {
      {std::array<std::uint8_t, 3>{102, 0xFF, 0}, true, true, false},
      {std::array<std::uint8_t, 3>{102, 1, 7}, true, true, true},
      {std::array<std::uint8_t, 3>{102, 0, 1}, true, false, true},
      {std::nullopt, false, false, false},
  };
  // Cases run in order on one link: a second value of 0xFF or 1 means kept and 0 means not, and a
  // nonzero third value means busy. The last case follows a busy one, so a failed status read must
  // clear busy rather than keep it.
  for (const StatusCase& c : cases) {
    if (c.answer) script->Answer({(*c.answer)[0], (*c.answer)[1], (*c.answer)[2]});
    const std::optional<VaruStatus> status = link.VaruReadStatus();
    EXPECT_EQ(status.has_value(), c.exchange);
    EXPECT_EQ(status && status->LinkKept(), c.connected);
    EXPECT_EQ(link.VaruBusy(), c.busy);
  }
}

TEST_F(HidLinkTest, VaruWriteBlockSendsAtOnceWhenNotBusy) {
  VaruBlock block;
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i + 10);
  script->Answer({});
  EXPECT_TRUE(link.VaruWriteBlock(block));
  // Nothing made the link busy, so the block goes out in one report with no status request first.
  ASSERT_EQ(script->written.size(), 1u);
  const HidReport& out = script->written[0];
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], kVaruWriteBlockCommand);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), out.begin() + 2));
}

// A status answer reporting busy, as the last status request before a block write would have left it.
void MakeBusy(HidLink& link, testkit::HidScript& script) {
  script.Answer({102, 0xFF, 1});
  link.VaruReadStatus();
  script.written.clear();
}

TEST_F(HidLinkTest, VaruWriteBlockWaitsOutBusy) {
  MakeBusy(link, *script);
  // Two busy answers, then an idle one, then an empty answer for the write itself: three status
  // requests and then the block, four reports in all.
  script->Answer({102, 0xFF, 1});
  script->Answer({102, 0xFF, 1});
  script->Answer({102, 0xFF, 0});
  script->Answer({});
  EXPECT_TRUE(link.VaruWriteBlock(VaruBlock{}));
  ASSERT_EQ(script->written.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(script->written[i][1], kVaruStatusCommand);
  EXPECT_EQ(script->written[3][1], kVaruWriteBlockCommand);
}

TEST_F(HidLinkTest, VaruWriteBlockGivesUpOnAFailedStatusOrEndlessBusy) {
  MakeBusy(link, *script);
  // Nothing is queued, so the first status request fails and the write gives up.
  EXPECT_FALSE(link.VaruWriteBlock(VaruBlock{}));
  EXPECT_FALSE(link.VaruBusy());

  MakeBusy(link, *script);
  // There are five more busy answers than the limit. The write stops after exactly
  // kBusyStatusRequestLimit status requests and never sends the block, and the leftover answers
  // stay queued.
  for (int i = 0; i < kBusyStatusRequestLimit + 5; ++i) script->Answer({102, 0xFF, 1});
  EXPECT_FALSE(link.VaruWriteBlock(VaruBlock{}));
  EXPECT_FALSE(link.VaruBusy());
  EXPECT_EQ(script->written.size(), static_cast<std::size_t>(kBusyStatusRequestLimit));
  EXPECT_TRUE(std::none_of(script->written.begin(), script->written.end(),
                           [](const HidReport& r) { return r[1] == kVaruWriteBlockCommand; }));
}

}  // namespace
}  // namespace korva
