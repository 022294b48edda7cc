#!/usr/bin/python3
"""A StatusNotifierItem host on the session bus, as a panel of that kind is one.

  watch  owns org.kde.StatusNotifierWatcher with one host registered and keeps the items that
         register with it;
  ready  exits 0 once the watcher answers;
  read   prints what a panel reads of the registered item: "status <Status>", then one line
         "pixmap <width> <height> <ARGB bytes in hex>" for each icon pixmap.
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        self.items = []
        self.name = dbus.service.BusName(WATCHER, bus)
        super().__init__(self.name, WATCHER_PATH)

    def properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names its bus name, or only its object path on the sender's connection.
        item = sender + service if service.startswith("/") else service
        if item not in self.items:
            self.items.append(item)
        self.StatusNotifierItemRegistered(item)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, item):
        pass

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties()


def read(bus):
    watcher = bus.get_object(WATCHER, WATCHER_PATH)
    items = watcher.Get(WATCHER, "RegisteredStatusNotifierItems", dbus_interface=PROPERTIES)
    if not items:
        return 1
    item = str(items[-1])
    service, _, path = item.partition("/")
    properties = bus.get_object(service, "/" + path if path else "/StatusNotifierItem").GetAll(
        ITEM, dbus_interface=PROPERTIES)
    print("status", properties.get("Status", ""))
    for width, height, data in properties.get("IconPixmap", []):
        print("pixmap", int(width), int(height), bytes(data).hex())
    return 0


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    mode = sys.argv[1]
    if mode == "watch":
        watcher = Watcher(bus)
        GLib.MainLoop().run()
        return 0
    if mode == "ready":
        return 0 if bus.name_has_owner(WATCHER) else 1
    return read(bus)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except dbus.DBusException as error:
        print(error, file=sys.stderr)
        sys.exit(1)
