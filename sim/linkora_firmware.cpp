/*
 * Answers one HID request by first running the charging model up to the request's time, then
 * handing the request to the Varu or the legacy handler, chosen by the scenario's device. Every
 * answer echoes the command byte in byte 0; unknown commands get nothing else.
 */
#include "sim/linkora_firmware.h"

#include <algorithm>
#include <span>

#include "sim/telemetry_frame_encoder.h"

namespace korva::sim {
namespace {

constexpr std::uint8_t kTelemetryReplyKind = 0;

}  // namespace

// images_ is declared before varu_ and legacy_, so both are built after the images they refer to;
// the legacy bus sees only regulator #1's image.
LinkoraFirmware::LinkoraFirmware(const Scenario& scenario)
    : model_(scenario),
      images_{InstalledSettingsImage(scenario.Regulators[0]), InstalledSettingsImage(scenario.Regulators[1])},
      varu_(images_),
      legacy_(images_[0], scenario.Regulators[0].Type) {}

HidPayload LinkoraFirmware::Answer(const HidPayload& request, std::chrono::milliseconds now) {
  model_.AdvanceTo(now);
  HidPayload answer{};
  answer[0] = request[0];
  if (model_.Setup().Device == LinkoraModel::Varu) {
    AnswerVaru(request, answer, now);
  } else {
    AnswerLegacy(request, answer);
  }
  return answer;
}

void LinkoraFirmware::AnswerVaru(const HidPayload& request, HidPayload& answer,
                                 std::chrono::milliseconds now) {
  switch (request[0]) {
    case kVaruStatusCommand:
      answer[1] = kVaruIdentification;
      break;
    case kVaruReadBlockCommand:
      PutBlock(answer, now);
      break;
    case kVaruWriteBlockCommand:
      // Byte 1 and the page from byte 2 on go to the settings port; the answer carries only the
      // echo.
      varu_.Command(request[1],
                    std::span<const std::uint8_t, kSettingsPageSize>(request.begin() + 2, kSettingsPageSize),
                    now);
      break;
    default:
      break;
  }
}

void LinkoraFirmware::AnswerLegacy(const HidPayload& request, HidPayload& answer) {
  LegacyBusMessage message{};
  switch (request[0]) {
    case kLegacyReadCommand:
      message = legacy_.NextMessage(model_.State());
      std::ranges::copy(message, answer.begin() + 1);
      break;
    case kLegacyWriteCommand:
      // The five bytes after the command byte are taken as one bus message.
      std::copy_n(request.begin() + 1, message.size(), message.begin());
      legacy_.Receive(message);
      break;
    default:
      break;
  }
}

// Reply kind in byte 1, then the 40 data bytes: a settings page when one was asked for, else telemetry.
void LinkoraFirmware::PutBlock(HidPayload& answer, std::chrono::milliseconds now) {
  const auto data = answer.begin() + 2;
  // A requested settings page goes out ahead of telemetry.
  if (const auto page = varu_.TakeRequestedPage()) {
    answer[1] = page->ReplyKind;
    std::ranges::copy(page->Data, data);
  } else {
    answer[1] = kTelemetryReplyKind;
    std::ranges::copy(EncodeTelemetryFrame(model_.State(), varu_.Busy(now)), data);
  }
}

}  // namespace korva::sim
