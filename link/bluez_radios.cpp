/*
 * Lists Bluetooth radios through BlueZ over D-Bus. One GetManagedObjects call to org.bluez returns
 * every object with its interfaces and properties. Each object with the adapter interface becomes
 * a radio. Its remembered devices are the device objects that name it as their adapter and are
 * paired or trusted. A call that gets no reply in time gives no answer at all; any other failure
 * gives an empty list of radios.
 */
#include "link/bluez_radios.h"

#include <QDBusError>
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

const QString kAdapterInterface = QStringLiteral("org.bluez.Adapter1");
const QString kDeviceInterface = QStringLiteral("org.bluez.Device1");

void RegisterManagedObjectTypes() {
  // The static initializer registers the types once, on the first call. QDBusReply needs them
  // registered to unmarshal the nested maps.
  static const bool registered = [] {
    qDBusRegisterMetaType<InterfaceProperties>();
    qDBusRegisterMetaType<ManagedObjects>();
    return true;
  }();
  Q_UNUSED(registered);
}

bool IsMissingAnswer(QDBusError::ErrorType error) {
  return error == QDBusError::NoReply || error == QDBusError::Timeout || error == QDBusError::TimedOut;
}

// Nothing when BlueZ took the call but did not answer in time. Every other failure, no bus or no
// org.bluez on it among them, leaves no objects and so no radio.
std::optional<ManagedObjects> GetManagedObjects(const QDBusConnection& connection,
                                                std::chrono::milliseconds timeLimit) {
  // With no bus connection, the result is no radios rather than no answer.
  if (!connection.isConnected()) return ManagedObjects();
  RegisterManagedObjectTypes();
  const QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.bluez"), QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.ObjectManager"),
      QStringLiteral("GetManagedObjects"));
  const QDBusReply<ManagedObjects> reply =
      connection.call(call, QDBus::Block, static_cast<int>(timeLimit.count()));
  if (reply.isValid()) return reply.value();
  if (IsMissingAnswer(reply.error().type())) return std::nullopt;
  return ManagedObjects();
}

// BlueZ writes the address most significant byte first, "AB:CD:EF:12:34:56"; byte 0 of ours is the
// least significant.
std::optional<std::array<std::uint8_t, 6>> ParseAddress(const QString& text) {
  // Only six hex pairs joined by colons pass. fromHex skips the colons and leaves six bytes, which
  // are copied in reverse: "AB:CD:EF:12:34:56" gives byte 0 = 0x56.
  static const QRegularExpression kPattern(QStringLiteral("^([0-9A-Fa-f]{2}:){5}[0-9A-Fa-f]{2}$"));
  if (!kPattern.match(text).hasMatch()) return std::nullopt;
  const QByteArray mostSignificantFirst = QByteArray::fromHex(text.toLatin1());
  std::array<std::uint8_t, 6> address{};
  std::copy(mostSignificantFirst.crbegin(), mostSignificantFirst.crend(), address.begin());
  return address;
}

bool IsRememberedBy(const QVariantMap& device, const QDBusObjectPath& adapter) {
  // The device's Adapter property must be this adapter's path; a device that is neither paired nor
  // trusted is not counted.
  return qvariant_cast<QDBusObjectPath>(device.value(QStringLiteral("Adapter"))) == adapter &&
         (device.value(QStringLiteral("Paired")).toBool() ||
          device.value(QStringLiteral("Trusted")).toBool());
}

std::optional<BluetoothDeviceInfo> DeviceInfo(const QVariantMap& device) {
  const auto address = ParseAddress(device.value(QStringLiteral("Address")).toString());
  if (!address) return std::nullopt;
  // Remembered is true because only remembered devices reach here, and Authenticated mirrors
  // Paired. A missing property gives an empty name, a class of 0 or false.
  return BluetoothDeviceInfo{.Name = device.value(QStringLiteral("Name")).toString().toStdString(),
                             .Address = *address,
                             .ClassOfDevice = device.value(QStringLiteral("Class")).toUInt(),
                             .Connected = device.value(QStringLiteral("Connected")).toBool(),
                             .Remembered = true,
                             .Authenticated = device.value(QStringLiteral("Paired")).toBool()};
}

BluetoothRadio RadioOf(const ManagedObjects& objects, const QDBusObjectPath& adapter) {
  BluetoothRadio radio;
  // Every adapter scans all objects, and devices are grouped under an adapter by their Adapter
  // property.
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

BlueZRadios::BlueZRadios(QDBusConnection connection, std::chrono::milliseconds callTimeLimit)
    : connection_(std::move(connection)), callTimeLimit_(callTimeLimit) {}

std::optional<std::vector<BluetoothRadio>> BlueZRadios::Radios() {
  const std::optional<ManagedObjects> objects = GetManagedObjects(connection_, callTimeLimit_);
  if (!objects) return std::nullopt;
  std::vector<BluetoothRadio> radios;
  for (auto object = objects->cbegin(); object != objects->cend(); ++object) {
    // The key is the object's path, the same path devices give as their Adapter.
    if (object->contains(kAdapterInterface)) radios.push_back(RadioOf(*objects, object.key()));
  }
  return radios;
}

}  // namespace korva
