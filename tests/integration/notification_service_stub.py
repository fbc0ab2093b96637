#!/usr/bin/env python3
"""A stand-in for the desktop's notification service: owns org.freedesktop.Notifications on the given
bus and prints every Notify call it takes as one JSON line.

Usage: notification_service_stub.py BUS_ADDRESS

Prints the service name once it owns it; then, for each call,
{"app_name": ..., "replaces_id": ..., "app_icon": ..., "summary": ..., "body": ..., "actions": [...],
"hints": {...}, "expire_timeout": ...}
"""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

INTERFACE = "org.freedesktop.Notifications"


class Notifications(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.last_id = 0

    @dbus.service.method(INTERFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout):
        call = {
            "app_name": str(app_name),
            "replaces_id": int(replaces_id),
            "app_icon": str(app_icon),
            "summary": str(summary),
            "body": str(body),
            "actions": [str(action) for action in actions],
            "hints": {str(key): str(value) for key, value in hints.items()},
            "expire_timeout": int(expire_timeout),
        }
        print(json.dumps(call), flush=True)
        self.last_id += 1
        return self.last_id

    @dbus.service.method(INTERFACE, out_signature="ssss")
    def GetServerInformation(self):
        return ("notification-service-stub", "korva", "1", "1.2")


def main():
    bus = dbus.bus.BusConnection(sys.argv[1])
    service = Notifications(bus)
    name = dbus.service.BusName(INTERFACE, bus, do_not_queue=True)
    print(name.get_name(), flush=True)
    loop = GLib.MainLoop()
    bus.call_on_disconnection(lambda _: loop.quit())
    loop.run()


if __name__ == "__main__":
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    main()
