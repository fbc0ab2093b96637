// The settings procedures against the simulated Linkora: what the program reads is what the regulator
// holds, what it writes the regulator keeps, and a transfer that did not happen is not reported as done.

#include <gtest/gtest.h>

#include <QTimer>

#include "acquisition/linkora_session.h"
#include "sim/simulated_linkora.h"
#include "tests/testkit/manual_clock.h"
#include "tests/testkit/offline_platform.h"

namespace korva::sim {
namespace {

using std::chrono::seconds;

// Number of leading image bytes compared in the Varu cases. The legacy case compares all
// kSettingsImageSize bytes, so Varu bytes past this count go unchecked.
constexpr std::size_t kVaruCarriedBytes = 200;  // five pages of 40

// Wires a simulated device and a session to one manual clock. The members are declared in the
// order their initializers need them: Clock, then Linkora, then Offline, then Session. Reordering
// them would hand over objects that are not yet built. Discover runs here, so every test starts
// after discovery.
struct SettingsSession {
  explicit SettingsSession(std::string_view scenario)
      : Linkora(Clock, *ScenarioFromName(scenario)), Offline(Linkora), Session(Clock, Offline.Platform) {
    Session.Discover();
  }

  // The regulator argument is 1-based, as the session's procedures take it, while
  // RegulatorSettings is 0-based. For example, regulator 2 is compared against index 1. Only the
  // first count bytes of the session's image are compared.
  bool SameBytes(std::size_t regulator, std::size_t count) {
    const auto& held = Linkora.RegulatorSettings(regulator - 1);
    return std::equal(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(count),
                      Session.Image().begin());
  }

  testkit::ManualClock Clock;
  SimulatedLinkora Linkora;
  testkit::OfflinePlatform Offline;
  LinkoraSession Session;
};

struct TransferCase {
  const char* Name;
  const char* Scenario;
  int Regulator;
  std::size_t CarriedBytes;
};

void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.Name; }

class SettingsTransferTest : public testing::TestWithParam<TransferCase> {
 protected:
  // Built from the test parameter, so every case gets a fresh simulator, clock and session.
  SettingsSession sim_{GetParam().Scenario};
};

// Reads the image and checks it matches the device and its unpacked settings. Then it changes,
// packs and writes the settings and checks that the device kept them. Last, it reads them back
// into a cleared image.
TEST_P(SettingsTransferTest, ReadsWhatTheRegulatorHoldsAndWritesWhatItKeeps) {
  const auto start = sim_.Clock.Now();
  ASSERT_TRUE(sim_.Session.ReadRegulatorSettings(GetParam().Regulator));
  EXPECT_TRUE(sim_.SameBytes(GetParam().Regulator, GetParam().CarriedBytes));
  RegulatorSettings unpacked;
  UnpackSettingsImage(sim_.Session.Image(), unpacked);
  EXPECT_EQ(sim_.Session.Settings(), unpacked);
  if (sim_.Session.Link() == LinkKind::VaruUsb) {
    // The manual clock moves only through the session's waits, so the elapsed time is the sum of
    // the pauses it made.
    EXPECT_GE(sim_.Clock.Now() - start, seconds{20}) << "the device needs its pauses";
  }

  RegulatorSettings& settings = sim_.Session.Settings();
  settings.ChargingProfile = kQuilLiFePO4Profile;
  for (ChargingProfileSettings& profile : settings.Profiles) profile.BulkVoltage = 14.2f;
  // The write sends the packed image rather than the settings struct, so packing must come first.
  // The copy is kept for the comparison after the read-back.
  PackSettingsImage(settings, sim_.Session.Image());
  const SettingsImage written = sim_.Session.Image();
  ASSERT_TRUE(sim_.Session.WriteRegulatorSettings(GetParam().Regulator));
  EXPECT_TRUE(sim_.SameBytes(GetParam().Regulator, GetParam().CarriedBytes));

  // Zeroing first means the next comparison passes only if the read really refilled the image from
  // the device.
  sim_.Session.Image().fill(0);
  ASSERT_TRUE(sim_.Session.ReadRegulatorSettings(GetParam().Regulator));
  EXPECT_TRUE(std::equal(written.begin(),
                         written.begin() + static_cast<std::ptrdiff_t>(GetParam().CarriedBytes),
                         sim_.Session.Image().begin()));
  EXPECT_EQ(sim_.Session.Settings().ChargingProfile, kQuilLiFePO4Profile);
}

INSTANTIATE_TEST_SUITE_P(Links, SettingsTransferTest,
                         testing::Values(TransferCase{"VaruRegulator1", "twin", 1, kVaruCarriedBytes},
                                         TransferCase{"VaruRegulator2", "twin", 2, kVaruCarriedBytes},
                                         TransferCase{"LegacyRegulator1", "legacy-ktr", 1,
                                                      kSettingsImageSize}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

// Both procedures must refuse regulator 2 on the legacy link. The test then polls 2000 times and
// expects the count of legacy write commands to stay unchanged.
TEST(SettingsTransferFailureTest, ALegacyRegulator2IsNeverServedAndItsRequestEndsWithTheProcedure) {
  SettingsSession sim("legacy-ktr");
  EXPECT_FALSE(sim.Session.ReadRegulatorSettings(2));
  EXPECT_FALSE(sim.Session.WriteRegulatorSettings(2));
  const int sent = sim.Linkora.ReportsWritten(kLegacyWriteCommand);
  for (int poll = 0; poll < 2000; ++poll) sim.Session.Poll();
  EXPECT_EQ(sim.Linkora.ReportsWritten(kLegacyWriteCommand), sent)
      << "no request is served after its procedure";
}

struct FaultCase {
  const char* Name;
  AnswerFault Fault;
  bool WriteFails;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.Name; }

class SettingsFaultTest : public testing::TestWithParam<FaultCase> {};

// Each fault makes the read fail. The write fails only for the cases marked WriteFails;
// PagesWithheld lets it succeed. Once the fault is cleared, the session may have dropped the link,
// and it is rediscovered only in that case. After that the link must be Varu USB again and a read
// must succeed.
TEST_P(SettingsFaultTest, AFailedVaruTransferIsReportedAndLeavesTheLinkSound) {
  SettingsSession sim("twin");
  sim.Linkora.SetAnswerFault(GetParam().Fault);
  EXPECT_FALSE(sim.Session.ReadRegulatorSettings(1));
  EXPECT_EQ(sim.Session.WriteRegulatorSettings(1), !GetParam().WriteFails);
  sim.Linkora.SetAnswerFault(AnswerFault::None);
  if (sim.Session.Link() == LinkKind::None) sim.Session.Discover();
  EXPECT_EQ(sim.Session.Link(), LinkKind::VaruUsb);
  EXPECT_TRUE(sim.Session.ReadRegulatorSettings(1)) << "a later read goes through";
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsFaultTest,
                         testing::Values(FaultCase{"Silence", AnswerFault::Silence, true},
                                         FaultCase{"EndlessBusy", AnswerFault::EndlessBusy, true},
                                         FaultCase{"PagesWithheld", AnswerFault::PagesWithheld, false}),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(SettingsTransferFailureTest, ALegacyWriteWhoseAcknowledgementsStopIsNotReportedAsDone) {
  SettingsSession sim("legacy-ktr");
  // A clean read first gives the write a loaded image, so the later failure comes from the stopped
  // acknowledgements alone.
  ASSERT_TRUE(sim.Session.ReadRegulatorSettings(1));
  sim.Linkora.SetAnswerFault(AnswerFault::AcknowledgementsStop);
  const auto start = sim.Clock.Now();
  EXPECT_FALSE(sim.Session.WriteRegulatorSettings(1));
  // The failure must come only after the regulator's full wait. The link is still the legacy one,
  // so the write that follows succeeds without rediscovery.
  EXPECT_GE(sim.Clock.Now() - start, seconds{15}) << "the regulator had its fifteen seconds";
  EXPECT_EQ(sim.Session.Link(), LinkKind::LegacyUsb);
  sim.Linkora.SetAnswerFault(AnswerFault::None);
  EXPECT_TRUE(sim.Session.WriteRegulatorSettings(1));
}

TEST(SettingsTransferFailureTest, ALinkLostMidTransferIsAFailedTransfer) {
  SettingsSession sim("twin");
  // Unplugged during the read's first wait for the device.
  QTimer::singleShot(0, [&sim] { sim.Linkora.Unplug(); });
  EXPECT_FALSE(sim.Session.ReadRegulatorSettings(2));
  // A failed read leaves no link, so the device must be plugged back in and rediscovered before
  // the next read can succeed.
  EXPECT_EQ(sim.Session.Link(), LinkKind::None);
  sim.Linkora.Plug();
  sim.Session.Discover();
  EXPECT_TRUE(sim.Session.ReadRegulatorSettings(2));
}

TEST(SettingsTransferFailureTest, WithoutAUsbLinkNothingIsTransferred) {
  SettingsSession sim("twin");
  sim.Linkora.Unplug();
  // This poll is what lets the session notice the unplug before the procedures run.
  sim.Session.Poll();
  ASSERT_EQ(sim.Session.Link(), LinkKind::None);
  const auto before = sim.Clock.Now();
  EXPECT_FALSE(sim.Session.ReadRegulatorSettings(1));
  EXPECT_FALSE(sim.Session.WriteRegulatorSettings(2));
  // An unchanged clock shows that neither procedure made any wait.
  EXPECT_EQ(sim.Clock.Now(), before) << "refused at once";
}

}  // namespace
}  // namespace korva::sim
