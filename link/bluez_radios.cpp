#include "link/bluez_radios.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace korva {
namespace {

using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;

// The lookup runs on the user-interface thread: a BlueZ that does not answer must not freeze the
// window for D-Bus's default 25 seconds.
constexpr int kCallTimeoutMs = 2000;

const QString kAdapterInterface = QStringLiteral("org.bluez.Adapter1");
const QString kDeviceInterface = QStringLiteral("org.bluez.Device1");

void RegisterManagedObjectTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<InterfaceProperties>();
    qDBusRegisterMetaType<ManagedObjects>();
    return true;
  }();
  Q_UNUSED(registered);
}

ManagedObjects GetManagedObjects(const QDBusConnection& connection) {
  if (!connection.isConnected()) return {};
  RegisterManagedObjectTypes();
  const QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.bluez"), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
      QStringLiteral("GetManagedObjects"));
  const QDBusReply<ManagedObjects> reply = connection.call(call, QDBus::Block, kCallTimeoutMs);
  return reply.isValid() ? reply.value() : ManagedObjects();
}

// BlueZ writes the address most significant byte first, "AB:CD:EF:12:34:56"; byte 0 of ours is the
// least significant.
std::optional<std::array<std::uint8_t, 6>> ParseAddress(const QString& text) {
  static const QRegularExpression kPattern(QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
  if (!kPattern.match(text).hasMatch()) return std::nullopt;
  const QByteArray mostSignificantFirst = QByteArray::fromHex(text.toLatin1());
  std::array<std::uint8_t, 6> address{};
  std::copy(mostSignificantFirst.crbegin(), mostSignificantFirst.crend(), address.begin());
  return address;
}

bool IsRememberedBy(const QVariantMap& device, const QDBusObjectPath& adapter) {
  return qvariant_cast<QDBusObjectPath>(device.value(QStringLiteral("Adapter"))) == adapter &&
         (device.value(QStringLiteral("Paired")).toBool() ||
          device.value(QStringLiteral("Trusted")).toBool());
}

std::optional<BluetoothDeviceInfo> DeviceInfo(const QVariantMap& device) {
  const auto address = ParseAddress(device.value(QStringLiteral("Address")).toString());
  if (!address) return std::nullopt;
  return BluetoothDeviceInfo{.Name = device.value(QStringLiteral("Name")).toString().toStdString(),
                             .Address = *address,
                             .ClassOfDevice = device.value(QStringLiteral("Class")).toUInt(),
                             .Connected = device.value(QStringLiteral("Connected")).toBool(),
                             .Remembered = true,
                             .Authenticated = device.value(QStringLiteral("Paired")).toBool()};
}

BluetoothRadio RadioOf(const ManagedObjects& objects, const QDBusObjectPath& adapter) {
  BluetoothRadio radio;
  for (const InterfaceProperties& interfaces : objects) {
    const auto device = interfaces.constFind(kDeviceInterface);
    if (device == interfaces.cend() || !IsRememberedBy(*device, adapter)) continue;
    if (std::optional<BluetoothDeviceInfo> info = DeviceInfo(*device)) {
      radio.RememberedDevices.push_back(std::move(*info));
    }
  }
  return radio;
}

}  // namespace

BlueZRadios::BlueZRadios(QDBusConnection connection) : connection_(std::move(connection)) {}

std::vector<BluetoothRadio> BlueZRadios::Radios() {
  const ManagedObjects objects = GetManagedObjects(connection_);
  std::vector<BluetoothRadio> radios;
  for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
    if (object->contains(kAdapterInterface)) radios.push_back(RadioOf(objects, object.key()));
  }
  return radios;
}

}  // namespace korva
