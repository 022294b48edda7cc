"""A stand-in for the desktop's notification service on a private session bus.

It records every Notify call as "app|summary|body|suppress-sound" and every CloseNotification as
"closed <id>" (ids count from 1), and answers them through the extra method org.trellune.Test.Received. Prints "ready" once it owns the name.
"""
import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.Notifications", bus)


class FakeNotifications(dbus.service.Object):
    def __init__(self):
        super().__init__(bus, "/org/freedesktop/Notifications")
        self.received = []
        self.shown = 0

    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        silent = bool(hints.get("suppress-sound", False))
        self.received.append(f"{app}|{summary}|{body}|{silent}")
        self.shown += 1
        return self.shown

    @dbus.service.method("org.freedesktop.Notifications", in_signature="u")
    def CloseNotification(self, id):
        self.received.append(f"closed {id}")

    @dbus.service.method("org.trellune.Test", out_signature="as")
    def Received(self):
        return self.received


service = FakeNotifications()
print("ready", flush=True)
GLib.MainLoop().run()
