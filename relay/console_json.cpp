/*
 * Renders the console's JSON from the support desk's views through JsonWriter.
 * ConversationListJson lists the summaries. ConversationJson writes one conversation: its summary
 * fields, whether it is live, its messages in the console's wording, the latest telemetry as named
 * rows, and both regulators' settings. Telemetry and settings images are decoded here from their
 * stored data, and any that fail to decode are written as null.
 */
#include "relay/console_json.h"

#include "protocol/settings_fields.h"
#include "relay/json.h"
#include "relay/telemetry_view.h"

namespace korva::relay {
namespace {

// What a message that is not a chat line means, in the console's words.
std::string Description(const StoredMessage& message) {
  // Chat text is shown as it is. A telemetry message reads as a request when its data is the
  // request marker, and as a keep-alive otherwise. Every other kind is worded as regulator
  // settings, and any kind other than regulator 1 shows as #2.
  if (message.Kind == KindChat) return message.Data;
  if (message.Kind == KindTelemetry)
    return message.Data == kRequestMarker ? "Telemetry requested" : "Keep alive";
  const std::string what = "Regulator #" + std::string(message.Kind == KindRegulator1Settings ? "1" : "2");
  // Settings from the boat are always "received". From the technician, the request marker means a
  // request and anything else means a settings image sent.
  if (message.Origin == kOriginProgram) return what + " settings received";
  return what + (message.Data == kRequestMarker ? " settings requested" : " settings sent");
}

void WriteSummary(JsonWriter& json, const ConversationSummary& summary) {
  json.Key("id").Number(summary.Id);
  json.Key("address").String(summary.Address);
  json.Key("since").Number(summary.Started);
  json.Key("lastSeen").Number(summary.LastSeen);
}

template <typename Rows>
void WriteFields(JsonWriter& json, const Rows& rows) {
  json.Key("fields").BeginArray();
  for (const auto& row : rows)
    json.BeginObject().Key("name").String(row.Name).Key("value").String(row.Value).EndObject();
  json.EndArray();
}

void WriteMessages(JsonWriter& json, const std::vector<StoredMessage>& messages) {
  json.Key("messages").BeginArray();
  for (const StoredMessage& message : messages) {
    json.BeginObject().Key("id").Number(message.Id).Key("time").Number(message.Time);
    json.Key("from").String(message.Origin == kOriginProgram ? "boat" : "technician");
    json.Key("chat").Bool(message.Kind == KindChat).Key("text").String(Description(message)).EndObject();
  }
  json.EndArray();
}

void WriteTelemetry(JsonWriter& json, const std::optional<StoredTelemetry>& telemetry) {
  // No stored telemetry and telemetry that fails to decode both give "telemetry": null.
  const auto record = telemetry ? DecodeTelemetry(telemetry->Data) : std::nullopt;
  json.Key("telemetry");
  if (!record) {
    json.Null();
    return;
  }
  json.BeginObject().Key("time").Number(telemetry->Time);
  WriteFields(json, TelemetryRows(*record));
  json.EndObject();
}

void WriteRegulator(JsonWriter& json, int regulator, const RegulatorView& view) {
  json.BeginObject().Key("regulator").Number(regulator).Key("state").String(SettingsStateName(view.State));
  const auto image = view.Settings ? DecodeSettingsImage(view.Settings->Data) : std::nullopt;
  json.Key("received");
  // "received" holds the settings message's id, and a sibling "fields" array follows it. Without a
  // decodable image, "received" is null and no "fields" key is written.
  if (image) {
    RegulatorSettings settings;
    UnpackSettingsImage(*image, settings);
    json.Number(view.Settings->Id);
    WriteFields(json, SettingsFields(settings));
  } else {
    json.Null();
  }
  json.EndObject();
}

}  // namespace

std::string ConversationListJson(const std::vector<ConversationSummary>& conversations) {
  JsonWriter json;
  json.BeginObject().Key("conversations").BeginArray();
  for (const ConversationSummary& summary : conversations) {
    json.BeginObject();
    WriteSummary(json, summary);
    json.EndObject();
  }
  json.EndArray().EndObject();
  return json.Text();
}

std::string ConversationJson(const ConversationView& view) {
  JsonWriter json;
  json.BeginObject();
  WriteSummary(json, view.Summary);
  json.Key("live").Bool(view.Live);
  WriteMessages(json, view.Messages);
  WriteTelemetry(json, view.Telemetry);
  json.Key("regulators").BeginArray();
  // Regulators are numbered 1 and 2 in the JSON but sit at indexes 0 and 1 of view.Regulators.
  for (int regulator = 1; regulator <= 2; ++regulator)
    WriteRegulator(json, regulator, view.Regulators[regulator - 1]);
  json.EndArray().EndObject();
  return json.Text();
}

}  // namespace korva::relay
