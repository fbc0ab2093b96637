/*
 * Runs the korva-tav-cli executable as a child process and judges each command by its exit status,
 * its standard output and its standard error. RunCli starts the program at KORVA_CLI_PATH with a
 * given environment, waits for it and returns an Outcome whose output is already split into lines.
 * Json parses one such line and records a failure if it is not valid JSON. Runs given a demo
 * scenario (the default twin, legacy-ktr or moored) produce readings with no device attached,
 * while a run with no demo waits and times out. The statuses checked are 0 for success, 1 for a
 * file that cannot be opened, 2 for usage or bad input, 3 for a timeout and 4 for a refused write.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

namespace korva {
namespace {

// Result of one finished run: lines holds standard output split at each newline, and errors holds
// standard error as one block.
struct Outcome {
  int exitCode = -1;
  QList<QByteArray> lines;
  QByteArray errors;
};

// Tests that need their own configuration pass a modified copy of the system environment; the
// others inherit it unchanged.
Outcome RunCli(const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(KORVA_CLI_PATH, arguments);
  // EXPECT rather than ASSERT, so a run that overstays the twenty seconds is still returned with
  // whatever it printed and the calling test goes on.
  EXPECT_TRUE(process.waitForFinished(20'000)) << "the tool did not end";
  Outcome outcome{process.exitCode(), process.readAllStandardOutput().split('\n'),
                  process.readAllStandardError()};
  // Output that ends in a newline splits into one empty piece too many: "a\nb\n" gives "a", "b"
  // and "". Dropping that last piece makes the size equal the number of lines written, and an
  // empty output becomes an empty list.
  if (!outcome.lines.isEmpty() && outcome.lines.back().isEmpty()) outcome.lines.removeLast();
  return outcome;
}

QJsonObject Json(const QByteArray& line) {
  QJsonParseError error{};
  // On a parse failure the returned object is empty, so the caller's field checks fail as well,
  // after the bad line has been printed here.
  const QJsonObject json = QJsonDocument::fromJson(line, &error).object();
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
  return json;
}

// The default twin demo gives exactly one line per sample, three here. Each line is over VaruUsb
// with both regulators connected and Regulator1 reporting a ZENA.
TEST(CliProcessTest, TelemetryOnTheTwinDemo) {
  const Outcome run = RunCli({"telemetry", "--demo", "--samples", "3"});
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_EQ(run.lines.size(), 3);
  for (const QByteArray& line : run.lines) {
    const QJsonObject json = Json(line);
    EXPECT_EQ(json["link"].toString(), "VaruUsb");
    EXPECT_TRUE(json["Regulator1"]["Connected"].toBool());
    EXPECT_TRUE(json["Regulator2"]["Connected"].toBool());
    EXPECT_EQ(json["Regulator1"]["Model"].toString(), "ZENA");
  }
}

TEST(CliProcessTest, TelemetryOnTheLegacyDemoShowsRegulator1Only) {
  const Outcome run = RunCli({"telemetry", "--demo=legacy-ktr", "--samples", "40"});
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_EQ(run.lines.size(), 40);
  for (const QByteArray& line : run.lines) {
    const QJsonObject json = Json(line);
    EXPECT_EQ(json["link"].toString(), "LegacyUsb");
    EXPECT_FALSE(json["Regulator2"]["Connected"].toBool());
  }
  // Regulator2 must be absent in all forty lines, but only the last line must show Regulator1
  // connected as a KTR, so earlier samples may still lack it.
  const QJsonObject last = Json(run.lines.back());
  EXPECT_TRUE(last["Regulator1"]["Connected"].toBool());
  EXPECT_EQ(last["Regulator1"]["Model"].toString(), "KTR");
}

// Points XDG_CONFIG_HOME at a temporary directory, so the tool reads the Brindale/TAV.conf written
// here instead of the user's own settings. ShowTemperatureC=0 stores Fahrenheit as the unit.
// Without a flag, the regulator temperature gauge therefore tops out at 266, which is 130 °C
// converted as 130 × 9/5 + 32.
TEST(CliProcessTest, StatusShowsWhatTheWindowShowsInTheStoredUnit) {
  QTemporaryDir config;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", config.path());
  // The folder has to exist before the file inside it can be opened for writing.
  QDir(config.path()).mkpath("Brindale");
  QFile stored(config.filePath("Brindale/TAV.conf"));
  ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
  stored.write(
      "[General]\nShowTemperatureC=0\nAlternatorTempSetPoint1=90\nAlternatorTempSetPoint2=100\n"
      "BatteryTempSetPoint1=40\nBatteryTempSetPoint2=50\n");
  // Closing flushes the contents to disk before the tool starts and reads them.
  stored.close();

  const Outcome run = RunCli({"status", "--demo", "--samples", "2"}, environment);
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_EQ(run.lines.size(), 2);
  for (const QByteArray& line : run.lines) {
    const QJsonObject json = Json(line);
    // Each status line mirrors the window: its caption, enabled menus, the port message box,
    // nineteen gauges and three pipes.
    EXPECT_EQ(json["caption"].toString(), "KORVA-TAV [Linkora Varu connected]");
    EXPECT_TRUE(json["menus"]["Regulator1SettingsMenu"].toBool());
    EXPECT_EQ(json["PortMessagesMemo"].toArray().first().toString(), "ZENA regulator connected");
    EXPECT_EQ(json["gauges"].toObject().size(), 19);
    EXPECT_EQ(json["gauges"]["PortRegulatorTempImage"]["Maximum"].toDouble(), 266) << "degrees Fahrenheit";
    EXPECT_TRUE(json["gauges"]["PortRegulatorVoltageImage"]["Live"].toBool());
    EXPECT_EQ(json["pipes"].toObject().size(), 3);
  }
  // The same stored Fahrenheit setting is overridden by --celsius for this run, giving the Celsius
  // maximum of 130.
  const Outcome celsius = RunCli({"status", "--demo", "--samples", "1", "--celsius"}, environment);
  ASSERT_EQ(celsius.lines.size(), 1);
  const QJsonObject gauges = Json(celsius.lines[0])["gauges"].toObject();
  EXPECT_EQ(gauges["PortRegulatorTempImage"]["Maximum"].toDouble(), 130);
}

// With no --demo and no device, the tool waits 0.3 s and writes no sample to standard output. It
// ends with status 3, and the timeout message is the last thing on standard error.
TEST(CliProcessTest, TimeoutWithoutADeviceEndsWithStatus3) {
  const Outcome run = RunCli({"telemetry", "--timeout", "0.3"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_TRUE(run.lines.isEmpty());
  EXPECT_TRUE(run.errors.endsWith("korva-tav-cli: timed out after 0.3 s\n")) << run.errors.toStdString();
}

TEST(CliProcessTest, UsageErrorsEndWithStatus2AndTheUsage) {
  // Each list is refused: no command, --samples with no value, log with no file, an infinite
  // timeout, and a sample count far out of range. Every one gives status 2 with the usage on
  // standard error.
  for (const QStringList& arguments :
       {QStringList{}, QStringList{"telemetry", "--samples"}, QStringList{"log"},
        QStringList{"telemetry", "--timeout", "inf"}, QStringList{"status", "--samples=1e99"}}) {
    const Outcome run = RunCli(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains("Usage: korva-tav-cli")) << run.errors.toStdString();
  }
  // Help and version are answers rather than errors, so they give status 0 and print on standard
  // output.
  const Outcome help = RunCli({"telemetry", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.lines.front().startsWith("Usage: korva-tav-cli telemetry"));
  const Outcome version = RunCli({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.lines, QList<QByteArray>{"korva-tav-cli " KORVA_VERSION});
}

// A plain file named not-a-folder sits where the log's parent folder would have to be, so the log
// cannot be created. The tool must end with status 1 and name the path in its error. That error
// must contain no carriage return, unlike the log file itself.
TEST(CliProcessTest, LogThatCannotOpenItsFileEndsWithStatus1AndTheReason) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  const QString path = dir.filePath("not-a-folder/log.txt");
  const Outcome run = RunCli({"log", path, "--demo"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.errors.contains(path.toUtf8())) << run.errors.toStdString();
  EXPECT_FALSE(run.errors.contains('\r'));
}

// Waits up to 200 × 25 ms, five seconds, for the header to reach disk, then sends SIGTERM. The
// tool must handle the signal and exit normally with status 0 rather than be ended by it, leaving
// a complete header row terminated by CRLF.
TEST(CliProcessTest, LogEndsCleanlyOnSigterm) {
  QTemporaryDir dir;
  const QString path = dir.filePath("log.txt");
  QProcess process;
  process.start(KORVA_CLI_PATH, {"log", path, "--demo"});
  ASSERT_TRUE(process.waitForStarted());
  QFile file(path);
  // file.size() is read afresh on each pass, and waitForFinished(25) serves as the short pause
  // between checks.
  for (int i = 0; i < 200 && file.size() == 0; ++i) process.waitForFinished(25);
  ASSERT_GT(file.size(), 0) << "no header written";
  kill(static_cast<pid_t>(process.processId()), SIGTERM);
  ASSERT_TRUE(process.waitForFinished(5000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.startsWith("Regulator 1\tReg 1 Voltage\t"));
  EXPECT_TRUE(text.endsWith("\r\n"));
  EXPECT_EQ(text.count('\n'), 1) << "the first row comes only after four seconds";
}

// Returns an empty array for a file that cannot be opened, which the caller then sees as JSON that
// does not parse.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes each write replace the whole earlier content, as when bad.json is reused for
// every case. A failing ASSERT here ends only this helper, not the calling test.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// A read, an edited copy written back and verified, and the difference listed: on the moored demo, whose
// simulated Linkora runs on the tool's own time, so the device's twenty seconds take none.
TEST(CliSettingsTest, ReadEditWriteVerifyAndDiff) {
  // Byte 15 of the 256-byte image holds BatteryTempSetPoint2, as the read's own settings confirm.
  // Raising it by 7 must show up in diff as that one name with its old and new values: 50 becoming
  // 57 gives "BatteryTempSetPoint2\t50\t57".
  QTemporaryDir dir;
  const QString read = dir.filePath("a.json");
  const QString edited = dir.filePath("b.json");
  const Outcome reading = RunCli({"settings", "read", "1", "--demo=moored", "--out", read});
  ASSERT_EQ(reading.exitCode, 0) << reading.errors.toStdString();
  QJsonObject document = QJsonDocument::fromJson(ReadAll(read)).object();
  EXPECT_EQ(document["regulator"].toInt(), 1);
  QJsonArray image = document["image"].toArray();
  ASSERT_EQ(image.size(), 256);
  const QJsonObject settings = document["settings"].toObject();
  EXPECT_EQ(settings["Profiles"].toArray().size(), 6);
  EXPECT_EQ(settings["BatteryTempSetPoint2"].toInt(), image[15].toInt());

  const int cutOff = image[15].toInt();
  // toArray hands out a copy, so the edited array has to be stored back into the document before
  // it is written.
  image[15] = cutOff + 7;
  document["image"] = image;
  WriteAll(edited, QJsonDocument(document).toJson());
  const Outcome writing = RunCli({"settings", "write", "1", edited, "--demo=moored"});
  EXPECT_EQ(writing.exitCode, 0) << writing.errors.toStdString();
  // Standard error must be exactly "verified\n": the write was read back and matched, and nothing
  // else was reported.
  EXPECT_EQ(writing.errors, "verified\n");

  const Outcome diff = RunCli({"settings", "diff", read, edited});
  EXPECT_EQ(diff.exitCode, 0) << diff.errors.toStdString();
  EXPECT_EQ(
      diff.lines,
      QList<QByteArray>{QStringLiteral("BatteryTempSetPoint2\t%1\t%2").arg(cutOff).arg(cutOff + 7).toUtf8()});

  // With --read, the second side of the diff is read live from regulator 2 of the moored demo
  // instead of from a file. Its EngineLocation is 2, against regulator 1's 1.
  const Outcome againstRegulator2 = RunCli({"settings", "diff", read, "--read", "2", "--demo=moored"});
  EXPECT_EQ(againstRegulator2.exitCode, 0) << againstRegulator2.errors.toStdString();
  EXPECT_TRUE(againstRegulator2.lines.contains("EngineLocation\t1\t2"));
}

// On the default demo the read succeeds, but the write is refused with status 4 and a message
// asking for the ignition to be switched off.
TEST(CliSettingsTest, ARegulatorWithItsIgnitionOnIsNotWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.json");
  ASSERT_EQ(RunCli({"settings", "read", "1", "--demo", "--out", path}).exitCode, 0);
  const Outcome writing = RunCli({"settings", "write", "1", path, "--demo"});
  EXPECT_EQ(writing.exitCode, 4);
  EXPECT_TRUE(writing.errors.contains("Ignition must be switched OFF")) << writing.errors.toStdString();
}

TEST(CliSettingsTest, AFileThatIsNoSettingsFileIsRefusedNamingTheProblem) {
  QTemporaryDir dir;
  // 255 zeros, one short of a full image; full then adds the 256th.
  QJsonArray short255;
  for (int i = 0; i < 255; ++i) short255.append(0);
  // Takes the array by value, so each case starts from an unaltered short255 or full. Passing
  // Undefined leaves byte 0 at zero.
  const auto withImage = [](QJsonArray image, const QJsonValue& at0) {
    if (!at0.isUndefined()) image[0] = at0;
    return QJsonDocument(QJsonObject{{"image", image}}).toJson();
  };
  QJsonArray full = short255;
  full.append(0);
  // Each file must be refused with status 2 and a message naming the problem. The problems are
  // unreadable or truncated JSON, an image of 255 bytes, or a byte 0 that is 256, negative,
  // fractional or a string.
  const std::pair<QByteArray, const char*> cases[] = {
      {"this is not JSON", "not JSON"},
      {R"({"image": [1, 2, 3)", "not JSON"},
      {withImage(short255, QJsonValue::Undefined), "found 255"},
      {withImage(full, 256), "byte 0"},
      {withImage(full, -1), "byte 0"},
      {withImage(full, 1.5), "byte 0"},
      {withImage(full, "7"), "byte 0"},
  };
  for (const auto& [contents, problem] : cases) {
    // Labels any failure with the first 40 bytes of the file that caused it.
    SCOPED_TRACE(contents.left(40).toStdString());
    const QString path = dir.filePath("bad.json");
    WriteAll(path, contents);
    const Outcome writing = RunCli({"settings", "write", "1", path, "--demo=moored"});
    EXPECT_EQ(writing.exitCode, 2);
    EXPECT_TRUE(writing.errors.contains(problem)) << writing.errors.toStdString();
    // No refused file may be written, so "verified" must never appear.
    EXPECT_FALSE(writing.errors.contains("verified"));
  }
  // A first file that does not exist is also a status-2 refusal that names it; bad.json still
  // holds the last case.
  const Outcome missing = RunCli({"settings", "diff", dir.filePath("none.json"), dir.filePath("bad.json")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.errors.contains("none.json")) << missing.errors.toStdString();
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// With --speed 1000, the fixture's three rows come out with link "Replay", the second carrying
// 14.4 V on Regulator1. One more line with link "none" follows once the log has run out, and the
// tool ends with status 0.
TEST(CliProcessTest, TelemetryReplaysADataLogAndEndsAfterItsLastRow) {
  const Outcome run = RunCli(
      {"telemetry", "--replay", KORVA_LOGGING_FIXTURES "/two_starts_cut_short.txt", "--speed", "1000"});
  EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
  ASSERT_EQ(run.lines.size(), 4);
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Json(run.lines[row])["link"].toString(), "Replay");
  EXPECT_DOUBLE_EQ(Json(run.lines[1])["Regulator1"].toObject()["Voltage"].toDouble(), 14.4);
  EXPECT_EQ(Json(run.lines[3])["link"].toString(), "none");

  // A replay file that cannot be opened ends the run with status 1, and the error names the path.
  const Outcome missing = RunCli({"telemetry", "--replay", "/nonexistent/log.txt"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.errors.contains("/nonexistent/log.txt")) << missing.errors.toStdString();
}

}  // namespace
}  // namespace korva
