"""A stand-in for the desktop's notification service on a private session bus.

It records every Notify call as "app|summary|body|suppress-sound" and every CloseNotification as
"closed <id>" (ids count from 1), and answers them through the extra method org.trellune.Test.Received. Prints "ready" once it owns the name.
org.trellune.Test.Invoke(id, key) sends ActionInvoked as the service; Impostor(id, key) sends the
same signal from another connection that does not own the service's name.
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

    @dbus.service.signal("org.freedesktop.Notifications", signature="us")
    def ActionInvoked(self, id, key):
        pass

    @dbus.service.method("org.trellune.Test", in_signature="us")
    def Invoke(self, id, key):
        self.ActionInvoked(id, key)

    @dbus.service.method("org.trellune.Test", in_signature="us")
    def Impostor(self, id, key):
        impostor.ActionInvoked(id, key)


class Impostor(dbus.service.Object):
    @dbus.service.signal("org.freedesktop.Notifications", signature="us")
    def ActionInvoked(self, id, key):
        pass


service = FakeNotifications()
impostor = Impostor(dbus.SessionBus(private=True), "/org/freedesktop/Notifications")
print("ready", flush=True)
GLib.MainLoop().run()
