/*
 * Drives a regulator settings round trip through the relay. The technician asks for a read, the
 * boat answers with a settings image, the technician edits fields and sends them, and the boat
 * reports the result with an image or a chat line. The fixture opens one conversation in SetUp and
 * keeps its path in base_. Its helpers read each regulator's state and field values back from the
 * conversation JSON, so every step checks what the console would show.
 */
#include <QJsonArray>

#include "protocol/settings_fields.h"
#include "tests/relay/relay_harness.h"

namespace korva::relay {
namespace {

// A regulator's image as the boat sends it, with a byte beyond the record's fields that a write must
// give back untouched.
SettingsImage BoatImage() {
  RegulatorSettings settings;
  settings.SystemVoltage = 12;
  settings.ChargingProfile = 1;
  for (auto& profile : settings.Profiles) {
    profile.BulkVoltage = 14.4f;
    profile.FloatVoltage = 13.5f;
  }
  // The image starts zeroed and byte 200 is set before packing, so it survives only if packing
  // leaves bytes outside the fields alone.
  SettingsImage image{};
  image[200] = 77;
  PackSettingsImage(settings, image);
  return image;
}

class SettingsRoundTripTest : public RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    boat_ = std::make_unique<Boat>(relay_->Port());
    boat_->Send(SupportMessage{KindTelemetry, kOriginProgram, ""});
    // The boat's telemetry poll opens the conversation that base_ then names.
    base_ = "/api/conversations/" + std::to_string(NewestConversation());
  }

  QJsonObject Regulator(int regulator) {
    // Regulators are numbered from 1 in the API and from 0 in the array.
    return technician_->Json(base_)["regulators"].toArray()[regulator - 1].toObject();
  }

  std::string Field(int regulator, const std::string& name) {
    for (const auto& field : Regulator(regulator)["fields"].toArray())
      if (field.toObject()["name"].toString().toStdString() == name)
        return field.toObject()["value"].toString().toStdString();
    return "(missing)";
  }

  std::string State(int regulator) { return Regulator(regulator)["state"].toString().toStdString(); }

  int SendSettings(int regulator, httplib::Params fields) {
    // The fields are taken by value so the regulator number can be added to them.
    fields.emplace("regulator", std::to_string(regulator));
    const auto result = technician_->Post(base_ + "/send-settings", fields);
    return result ? result->status : -1;
  }

  // The boat answers a read (or reports a write) with the regulator's settings.
  void BoatSendsSettings(std::uint8_t kind, const SettingsImage& image) {
    // A technician is at the console and nothing is queued, so whatever the boat sends, the reply
    // is the keep-alive.
    EXPECT_EQ(boat_->Send(SupportMessage{kind, kOriginProgram, EncodeSettingsImage(image)}), kKeptAlive);
  }

  std::unique_ptr<Boat> boat_;
  std::string base_;
};

TEST_F(SettingsRoundTripTest, AnEditedFieldTravelsInTheImageAndTheBoatsAnswerReportsItUpdated) {
  ASSERT_EQ(technician_->Post(base_ + "/read-settings", {{"regulator", "1"}})->status, 200);
  EXPECT_EQ(State(1), "reading");
  // The read request reaches the boat on its next poll.
  EXPECT_EQ(boat_->Send(SupportMessage{KindTelemetry, kOriginProgram, ""}), "11!");
  BoatSendsSettings(KindRegulator1Settings, BoatImage());
  EXPECT_EQ(State(1), "received");
  EXPECT_EQ(Field(1, "Profiles[1].BulkVoltage"), "14.40");
  EXPECT_EQ(Field(1, "ChargingProfile"), "1");
  // Regulator 2 has received nothing, so its entry is null.
  EXPECT_TRUE(Regulator(2)["received"].isNull());

  ASSERT_EQ(SendSettings(1, {{"field.Profiles[1].BulkVoltage", "14.60"}}), 200);
  EXPECT_EQ(State(1), "writing");
  // The boat's next poll carries the write, decoded back into its kind, origin and image.
  const auto sent = DecodeSupportReply(boat_->Send(SupportMessage{KindTelemetry, kOriginProgram, ""}), {});
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->Kind, KindRegulator1Settings);
  EXPECT_EQ(sent->Origin, kOriginTechnician);
  const auto image = DecodeSettingsImage(sent->Data);
  ASSERT_TRUE(image.has_value());
  // The expected image is the boat's image unpacked, edited by the same field setter, and packed
  // back onto the original bytes.
  RegulatorSettings expected;
  UnpackSettingsImage(BoatImage(), expected);
  ASSERT_TRUE(SetSettingsField(expected, "Profiles[1].BulkVoltage", "14.60"));
  SettingsImage expectedImage = BoatImage();
  PackSettingsImage(expected, expectedImage);
  EXPECT_EQ(*image, expectedImage);
  EXPECT_EQ((*image)[200], 77) << "bytes beyond the fields go back as they came";
  // Exactly one field differs from what the boat sent.
  EXPECT_EQ(SettingsChanges(BoatImage(), *image),
            (std::vector<SettingsChange>{{"Profiles[1].BulkVoltage", "14.40", "14.60"}}));

  // The boat's report carrying the new image moves the state to updated.
  BoatSendsSettings(KindRegulator1Settings, *image);
  EXPECT_EQ(State(1), "updated");
  EXPECT_EQ(Field(1, "Profiles[1].BulkVoltage"), "14.60");
  EXPECT_EQ(State(2), "") << "the other regulator is not involved";
}

TEST_F(SettingsRoundTripTest, TheBoatsRefusalsAndFailuresAreShownAsTheWritesOutcome) {
  BoatSendsSettings(KindRegulator2Settings, BoatImage());
  struct Case {
    std::string line;
    std::string state;
  };
  const Case cases[] = {
      {"regulator #2 settings update declined by the boat owner", "declined"},
      {"regulator #2 settings update refused while its ignition is on", "refused"},
      {"regulator #2 settings could not be updated", "failed"},
  };
  for (const Case& c : cases) {
    // Each round starts a fresh write, which the next poll delivers, before the boat's line
    // decides the state.
    ASSERT_EQ(SendSettings(2, {{"field.Profiles[0].FloatVoltage", "13.40"}}), 200);
    EXPECT_EQ(boat_->Send(SupportMessage{KindTelemetry, kOriginProgram, ""}).substr(0, 2), "31");
    EXPECT_EQ(State(2), "writing");
    EXPECT_EQ(boat_->Send(SupportMessage{KindChat, kOriginProgram, c.line}), kKeptAlive);
    EXPECT_EQ(State(2), c.state) << c.line;
    // The field keeps the value last received, 13.50, since no new image came.
    EXPECT_EQ(Field(2, "Profiles[0].FloatVoltage"), "13.50") << "nothing changed on board";
  }
  technician_->Post(base_ + "/read-settings", {{"regulator", "2"}});
  boat_->Send(SupportMessage{KindChat, kOriginProgram, "regulator #2 settings could not be read"});
  EXPECT_EQ(State(2), "read failed");
}

TEST_F(SettingsRoundTripTest, WritesNeedReceivedSettingsAndValuesThatFitTheirFields) {
  // Before any image has been received there is nothing to edit, so the write is refused with 409.
  EXPECT_EQ(SendSettings(1, {{"field.Profiles[1].BulkVoltage", "14.60"}}), 409) << "nothing received yet";
  BoatSendsSettings(KindRegulator1Settings, BoatImage());
  // Three decimals do not fit a field shown with two. An unknown field name and regulator number 3
  // are refused too.
  EXPECT_EQ(SendSettings(1, {{"field.Profiles[1].BulkVoltage", "14.605"}}), 400);
  EXPECT_EQ(SendSettings(1, {{"field.NoSuchField", "1"}}), 400);
  EXPECT_EQ(SendSettings(3, {{"field.Profiles[1].BulkVoltage", "14.60"}}), 400);
  EXPECT_EQ(boat_->Send(SupportMessage{KindTelemetry, kOriginProgram, ""}), kKeptAlive)
      << "no refused write was sent";
}

}  // namespace
}  // namespace korva::relay
