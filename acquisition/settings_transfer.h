#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "link/hid_link.h"
#include "platform/clock.h"
#include "protocol/regulator_settings.h"

namespace korva {

// The Linkora Varu needs these pauses before it has fetched a regulator's settings and between pages.
inline constexpr double kSettingsFetchWaitSeconds = 5.0;
inline constexpr double kSettingsPageWaitSeconds = 3.0;
// A Linkora Varu that never clears its busy bits, or never sends the page asked for, must not hold the
// program: each such wait gives up after this long, looking again every so often meanwhile.
inline constexpr std::chrono::milliseconds kSettingsReplyTimeLimit{10'000};
inline constexpr double kSettingsRetrySeconds = 0.05;

// What a settings procedure asks the polls to do.
struct SettingsRequests {
  bool ReadRequest1 = false;
  bool ReadRequest2 = false;
  bool WriteRequest1 = false;
  bool WriteRequest2 = false;

  bool AnyRead() const { return ReadRequest1 || ReadRequest2; }
  bool AnyWrite() const { return WriteRequest1 || WriteRequest2; }
};

// The settings of the regulator read last, and the transfers that the polls carry out for the settings
// procedures. A transfer counts as done only when every exchange of it succeeded and every reply came.
class SettingsTransfer {
 public:
  SettingsTransfer(HidLink& hid, Clock& clock) : hid_(hid), clock_(clock) {}

  // Starts serving these requests; nothing of them is done yet.
  void Request(const SettingsRequests& requests);
  // Ends the requests, served or not, so that none outlives its procedure; true when all were done.
  bool Finish();
  // Whether every requested transfer has been done.
  bool Done() const;

  // After the telemetry frame of a Linkora Varu poll. False when an exchange failed: the link is lost.
  bool ServeVaruRequests();
  // For a settings message from the legacy regulator (IsLegacySettingsMessage). False when a message
  // could not be sent.
  bool ServeLegacyMessage(const BusMessage& message);

  SettingsImage Image{};
  RegulatorSettings Settings{};

 private:
  enum class Wait { Arrived, TimedOut, LinkLost };
  bool ReadVaru(std::uint8_t fetchCode);
  bool WriteVaru(std::uint8_t storeCode);
  bool SendVaru(std::uint8_t code, std::size_t page);
  Wait AwaitBlock(const std::function<bool(const VaruBlock&)>& wanted, VaruBlock& block);

  HidLink& hid_;
  Clock& clock_;
  SettingsRequests requests_;
  bool readDone_ = false;
  bool writeDone_ = false;
  // The legacy regulator is asked once per request, at its first offer.
  bool readAsked_ = false;
  bool writeAsked_ = false;
};

}  // namespace korva
