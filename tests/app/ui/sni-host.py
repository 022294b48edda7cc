#!/usr/bin/python3
"""A StatusNotifierItem host on the session bus, as a panel of that kind is one.

  watch  owns org.kde.StatusNotifierWatcher with one host registered and keeps the items that
         register with it;
  ready  exits 0 once the watcher answers that a host is registered;
  read   prints what a panel reads of the registered item: "status <Status>", "tooltip <title>",
         then one line "pixmap <width> <height> <ARGB bytes in hex>" for each icon pixmap.

The watcher is exported with Gio, whose introspection lists its properties: Qt reads
IsStatusNotifierHostRegistered through an introspected interface and sees no property otherwise.
"""
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"
TIMEOUT_MS = 5000

WATCHER_XML = f"""
<node>
  <interface name="{WATCHER}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""


def watch(bus):
    items = []

    def call(connection, sender, path, interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            # An item names its bus name, or only its object path on the sender's connection.
            item = sender + service if service.startswith("/") else service
            if item not in items:
                items.append(item)
            connection.emit_signal(None, WATCHER_PATH, WATCHER, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (item,)))
        invocation.return_value(None)

    def get(connection, sender, path, interface, name):
        return {
            "RegisteredStatusNotifierItems": GLib.Variant("as", items),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0),
        }[name]

    info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
    bus.register_object(WATCHER_PATH, info, call, get, None)
    loop = GLib.MainLoop()
    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.NONE, None, lambda *_: loop.quit())
    loop.run()
    return 1


def get_all(bus, service, path, interface):
    reply = bus.call_sync(service, path, PROPERTIES, "GetAll", GLib.Variant("(s)", (interface,)),
                          GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
    return reply.unpack()[0]


def read(bus):
    items = get_all(bus, WATCHER, WATCHER_PATH, WATCHER)["RegisteredStatusNotifierItems"]
    if not items:
        return 1
    service, _, path = items[-1].partition("/")
    properties = get_all(bus, service, "/" + path if path else "/StatusNotifierItem", ITEM)
    print("status", properties.get("Status", ""))
    tooltip = properties.get("ToolTip")
    print("tooltip", tooltip[2] if tooltip else "")
    for width, height, data in properties.get("IconPixmap", []):
        print("pixmap", width, height, bytes(data).hex())
    return 0


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    mode = sys.argv[1]
    if mode == "watch":
        return watch(bus)
    if mode == "ready":
        return 0 if get_all(bus, WATCHER, WATCHER_PATH, WATCHER)["IsStatusNotifierHostRegistered"] else 1
    return read(bus)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except GLib.Error as error:
        print(error.message, file=sys.stderr)
        sys.exit(1)
