#!/usr/bin/env python3
"""A stand-in for BlueZ: owns org.bluez on the given bus and reports adapters and devices.

Usage: fake_bluez.py BUS_ADDRESS DESCRIPTION_JSON

The description: {"adapters": [{"name": "hci0", "devices": [DEVICE, ...]}, ...], "replies": true}
A DEVICE holds "Address" and any of "Name", "Class", "Connected", "Paired", "Trusted"; a property left
out is not reported, as BlueZ leaves out what it does not know. With "replies" false the service takes
calls but never answers them.

Prints the service name once it owns it.
"""

import json
import re
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

DEVICE_PROPERTY_TYPES = {
    "Name": dbus.String,
    "Address": dbus.String,
    "Class": dbus.UInt32,
    "Connected": dbus.Boolean,
    "Paired": dbus.Boolean,
    "Trusted": dbus.Boolean,
}


def device_path(adapter_path, address):
    return adapter_path + "/dev_" + re.sub("[^0-9A-Za-z]", "_", address)


def managed_objects(description):
    # BlueZ also exports its managers, which are neither adapters nor devices.
    objects = {"/org/bluez": {"org.bluez.AgentManager1": {}, "org.bluez.ProfileManager1": {}}}
    for index, adapter in enumerate(description.get("adapters", [])):
        adapter_path = "/org/bluez/" + adapter["name"]
        objects[adapter_path] = {
            "org.bluez.Adapter1": {
                "Address": dbus.String("00:1A:7D:DA:71:%02X" % index),
                "Powered": dbus.Boolean(True),
            }
        }
        for device in adapter.get("devices", []):
            properties = {key: DEVICE_PROPERTY_TYPES[key](value) for key, value in device.items()}
            properties["Adapter"] = dbus.ObjectPath(adapter_path)
            objects[device_path(adapter_path, device["Address"])] = {
                "org.bluez.Device1": dbus.Dictionary(properties, signature="sv"),
                "org.freedesktop.DBus.Properties": {},
            }
    return dbus.Dictionary(objects, signature="oa{sa{sv}}")


class ObjectManager(dbus.service.Object):
    def __init__(self, bus, objects, replies):
        super().__init__(bus, "/")
        self.objects = objects
        self.replies = replies

    @dbus.service.method(
        "org.freedesktop.DBus.ObjectManager",
        out_signature="a{oa{sa{sv}}}",
        async_callbacks=("reply", "error"),
    )
    def GetManagedObjects(self, reply, error):
        if self.replies:
            reply(self.objects)


def main():
    address, description_json = sys.argv[1:3]
    description = json.loads(description_json)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    # The objects are in place before the name is claimed, so whoever sees org.bluez owned can ask.
    manager = ObjectManager(bus, managed_objects(description), description.get("replies", True))
    name = dbus.service.BusName("org.bluez", bus, do_not_queue=True)
    print(name.get_name(), flush=True)
    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
