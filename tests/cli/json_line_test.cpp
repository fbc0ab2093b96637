/*
 * Checks JsonLine, whose chained Add calls keep keys in call order and whose Text() gives one
 * compact JSON object. Also checks AddTelemetryFields, which fills a JsonLine from a
 * TelemetryRecord. Floats come out with two decimals, so 14.356 prints as 14.36 and -0.001 as 0
 * with no sign. A model prints as its name, a nested JsonLine as an object and a string vector as
 * an array.
 */
#include "cli/json_line.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace korva {
namespace {

TEST(JsonLineTest, KeepsOrderAndFormatsEachKind) {
  JsonLine inner;
  inner.Add("Model", RegulatorModel::ZENA).Add("Voltage", 14.356f);
  JsonLine line;
  line.Add("link", "VaruUsb")
      .Add("Connected", true)
      .Add("Temperature", -12)
      .Add("Current", -0.001f)
      .Add("R", inner);
  EXPECT_EQ(
      line.Text(),
      R"({"link":"VaruUsb","Connected":true,"Temperature":-12,"Current":0,"R":{"Model":"ZENA","Voltage":14.36}})");
}

TEST(JsonLineTest, ArraysOfText) {
  JsonLine line;
  line.Add("none", std::vector<std::string>{}).Add("two", std::vector<std::string>{"Port side", "°C"});
  EXPECT_EQ(line.Text(), R"({"none":[],"two":["Port side","°C"]})");
}

TEST(JsonLineTest, EscapesText) {
  JsonLine line;
  line.Add("text", "a\"b\\c\rd\x01");
  EXPECT_EQ(line.Text(), R"({"text":"a\"b\\c\rd\u0001"})");
}

TEST(JsonLineTest, TelemetryCarriesEveryFieldAsValidJson) {
  TelemetryRecord record;
  record.Regulator1.Voltage = 14.4f;
  record.Regulator2.Model = RegulatorModel::VSX;
  record.BatteryCurrent = -25;
  JsonLine line;
  AddTelemetryFields(record, line);
  QJsonParseError error{};
  const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(line.Text()), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError);
  // The counts are fixed at 14 top-level fields and 23 per regulator, so adding a telemetry field
  // means updating them.
  EXPECT_EQ(json.size(), 14);
  EXPECT_EQ(json["Regulator1"].toObject().size(), 23);
  EXPECT_DOUBLE_EQ(json["Regulator1"]["Voltage"].toDouble(), 14.4);
  EXPECT_EQ(json["Regulator2"]["Model"].toString(), "VSX");
  EXPECT_EQ(json["BatteryCurrent"].toInt(), -25);
  EXPECT_TRUE(json["BMSValid"].isBool());
}

}  // namespace
}  // namespace korva
