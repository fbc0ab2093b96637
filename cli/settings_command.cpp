/*
 * Carries out the settings read, write and diff commands, which move a regulator's settings image
 * between the device and JSON settings documents. DeviceSession owns the clock, notifier and
 * runtime for one device conversation, and ReadFromDevice connects and reads through it. RunWrite
 * writes and can read back to compare, and RunDiff unpacks two images and compares them field by
 * field. Problems with input files return kExitUsage before the device is contacted.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "cli/linkora_connection.h"
#include "cli/settings_document.h"
#include "cli/stderr_notifier.h"
#include "platform/system_clock.h"
#include "platform/virtual_clock.h"
#include "protocol/regulator_settings.h"
#include "runtime/runtime.h"

namespace korva {
namespace {

// The Linkora Varu carries five pages of 40 bytes; the legacy link every byte of the image.
constexpr std::size_t kVaruCarriedBytes = 200;

// The image of a settings file; nothing, with the reason, when the file is not one.
std::optional<SettingsImage> LoadImage(const std::string& path, std::string& problem) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    problem = path + ": " + file.errorString().toStdString();
    return std::nullopt;
  }
  std::optional<SettingsImage> image = ReadSettingsDocument(file.readAll(), problem);
  if (!image) problem = path + ": " + problem;
  return image;
}

// Every field as "name value" pairs, arrays and profiles spelled out, in the document's order.
void Flatten(const QJsonValue& value, const QString& name, QList<QPair<QString, QString>>& fields) {
  if (value.isArray()) {
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i)
      Flatten(array[i], QStringLiteral("%1[%2]").arg(name).arg(i), fields);
  } else if (value.isObject()) {
    const QJsonObject object = value.toObject();
    for (auto field = object.begin(); field != object.end(); ++field) {
      Flatten(field.value(), name.isEmpty() ? field.key() : name + u'.' + field.key(), fields);
    }
  } else {
    // Every leaf is taken as a number and written with up to ten significant digits, under a path
    // such as Profiles[0].BulkVoltage.
    fields.append({name, QString::number(value.toDouble(), 'g', 10)});
  }
}

// Both images go through the same unpacking and the same fixed set of JSON keys, so two calls give
// lists of equal length whose entries line up by index, which RunDiff relies on.
QList<QPair<QString, QString>> Fields(const SettingsImage& image) {
  RegulatorSettings settings;
  UnpackSettingsImage(image, settings);
  QList<QPair<QString, QString>> fields;
  Flatten(SettingsJson(settings), {}, fields);
  return fields;
}

void Complain(const std::string& text) { std::fprintf(stderr, "korva-tav-cli: %s\n", text.c_str()); }

// The device's own time, or in demo mode time that passes as fast as the simulated device is asked.
std::unique_ptr<Clock> ClockFor(const CliCommand& command) {
  if (command.demoScenario) return std::make_unique<VirtualClock>();
  return std::make_unique<SystemClock>();
}

// A Linkora found and polled once, so that the tool knows the link and the ignition.
class DeviceSession {
 public:
  // The clock and notifier are declared before the runtime, so both exist by the time the runtime
  // is built from them.
  explicit DeviceSession(const CliCommand& command)
      : clock_(ClockFor(command)), run_(*clock_, command.demoScenario, notifier_) {}

  bool Connect() { return AwaitLinkora(run_.Session, *clock_); }

  // Meaningful only after Connect has polled; any regulator number other than 1 reads regulator
  // 2's state.
  bool IgnitionOn(int regulator) const {
    const TelemetryRecord& record = run_.Session.Telemetry();
    return (regulator == 1 ? record.Regulator1 : record.Regulator2).Ignition;
  }
  // Bounds the read-back comparison, so bytes the link never transfers are not counted as
  // differences.
  std::size_t CarriedBytes() const {
    return run_.Session.Link() == LinkKind::LegacyUsb ? kSettingsImageSize : kVaruCarriedBytes;
  }
  LinkoraSession& Session() { return run_.Session; }

 private:
  std::unique_ptr<Clock> clock_;
  StderrNotifier notifier_;
  Runtime run_;
};

// Regulator N's image as read now; nothing, having said why, when it could not be read.
std::optional<SettingsImage> ReadFromDevice(DeviceSession& device, int regulator) {
  // A second call on a session that already has a link skips discovery and only polls again, which
  // happens when RunWrite verifies.
  if (!device.Connect()) {
    Complain("no Linkora found");
    return std::nullopt;
  }
  if (!device.Session().ReadRegulatorSettings(regulator)) {
    Complain("Could not read regulator settings");
    return std::nullopt;
  }
  return device.Session().Image();
}

int RunRead(const CliCommand& command) {
  DeviceSession device(command);
  const std::optional<SettingsImage> image = ReadFromDevice(device, command.regulator);
  if (!image) return kExitFailure;
  const QByteArray document = SettingsDocument(command.regulator, *image);
  // Without --out, the document goes to standard output as is; with it, the file is truncated
  // first, and a short write counts as a failure.
  if (command.outFile.empty()) {
    std::fwrite(document.constData(), 1, static_cast<std::size_t>(document.size()), stdout);
    return 0;
  }
  QFile out(QString::fromStdString(command.outFile));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(document) != document.size()) {
    Complain(command.outFile + ": " + out.errorString().toStdString());
    return kExitFailure;
  }
  return 0;
}

int RunWrite(const CliCommand& command) {
  std::string problem;
  // An unreadable or malformed settings file is a usage error, reported before any device is
  // contacted.
  const std::optional<SettingsImage> image = LoadImage(command.file, problem);
  if (!image) {
    Complain(problem);
    return kExitUsage;
  }
  DeviceSession device(command);
  if (!device.Connect()) {
    Complain("no Linkora found");
    return kExitFailure;
  }
  if (device.IgnitionOn(command.regulator)) {
    Complain("Ignition must be switched OFF\nto read or update the regulator settings");
    return kExitIgnitionOn;
  }
  // The write takes only the regulator number, so the loaded image is placed into the session's
  // image first.
  device.Session().Image() = *image;
  if (!device.Session().WriteRegulatorSettings(command.regulator)) {
    Complain("Could not update regulator settings");
    return kExitFailure;
  }
  if (!command.verify) return 0;
  const std::optional<SettingsImage> back = ReadFromDevice(device, command.regulator);
  if (!back) return kExitFailure;
  int differences = 0;
  // Each differing carried byte is reported, for example "byte 12: wrote 5, read back 0", and any
  // difference fails the command; success is announced on standard error, so standard output stays
  // empty.
  for (std::size_t i = 0; i < device.CarriedBytes(); ++i) {
    if ((*back)[i] == (*image)[i]) continue;
    ++differences;
    Complain("byte " + std::to_string(i) + ": wrote " + std::to_string((*image)[i]) + ", read back " +
             std::to_string((*back)[i]));
  }
  if (differences > 0) return kExitFailure;
  std::fputs("verified\n", stderr);
  return 0;
}

int RunDiff(const CliCommand& command) {
  std::string problem;
  const std::optional<SettingsImage> first = LoadImage(command.file, problem);
  std::optional<SettingsImage> second;
  // The second file is loaded only when the first loaded and no regulator is to be read, so
  // problem keeps the first failure's reason.
  if (first && !command.readRegulator) second = LoadImage(command.secondFile, problem);
  if (!first || (!second && !command.readRegulator)) {
    Complain(problem);
    return kExitUsage;
  }
  if (command.readRegulator) {
    DeviceSession device(command);
    second = ReadFromDevice(device, *command.readRegulator);
    if (!second) return kExitFailure;
  }
  const auto before = Fields(*first);
  const auto after = Fields(*second);
  // Only differing fields are printed, as name, first value and second value separated by tabs,
  // for example TachComp 1.5 1.75; differences alone still leave the exit status at 0.
  for (qsizetype i = 0; i < before.size(); ++i) {
    if (before[i].second == after[i].second) continue;
    std::printf("%s\t%s\t%s\n", before[i].first.toStdString().c_str(), before[i].second.toStdString().c_str(),
                after[i].second.toStdString().c_str());
  }
  return 0;
}

}  // namespace

int RunSettingsCommand(const CliCommand& command) {
  switch (command.kind) {
    case CliCommandKind::SettingsRead:
      return RunRead(command);
    case CliCommandKind::SettingsWrite:
      return RunWrite(command);
    case CliCommandKind::SettingsDiff:
      return RunDiff(command);
    default:
      return kExitUsage;
  }
}

}  // namespace korva
