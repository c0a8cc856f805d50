"""The program's page as a screen reader reads it, through the accessibility
bus: a private session bus with an accessibility bus on it, and the walks of
the accessible tree that the tests make.

Imported by the program tests that read the page. Every wait is bounded.
"""

import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib

from program import wait_until

# The environment changes that turn the toolkit's accessibility bridge on in
# the program, as a desktop has it.
BRIDGE_ON = {"NO_AT_BRIDGE": None}


def own_session_bus(marker):
    """Starts this script again on a private session bus of its own, which
    ends with it (`marker`: an environment variable that tells the second
    start). Returns at once on that bus."""
    if os.environ.get(marker) == "own":
        return
    os.environ[marker] = "own"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, *sys.argv])


def wait_for(what, probe):
    return wait_until(what, probe, interval=0.25)


def bus_named(bus, name):
    reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameHasOwner", GLib.Variant("(s)", (name,)), GLib.VariantType("(b)"),
                          Gio.DBusCallFlags.NONE, -1, None)
    return reply.unpack()[0]


class AccessibilityBus:
    """The accessibility bus on the session bus, started here rather than on
    demand so that it is stopped here too, before the display goes."""

    def __enter__(self):
        self.launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        session = Gio.bus_get_sync(Gio.BusType.SESSION)
        wait_for("the accessibility bus", lambda: bus_named(session, "org.a11y.Bus"))
        Atspi.init()
        return self

    def __exit__(self, *_):
        self.launcher.terminate()
        self.launcher.wait(timeout=30)


def descendants(node):
    """Every accessible below `node`, depth first; nodes that vanish are skipped."""
    try:
        children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except GLib.Error:
        return
    for child in children:
        if child is not None:
            yield child
            yield from descendants(child)


def named(node, role):
    """The names of the accessibles of `role` under `node`, in tree order."""
    names = []
    for child in descendants(node):
        try:
            if child.get_role() == role:
                names.append(child.get_name())
        except GLib.Error:
            pass
    return names


def find(node, role, name):
    for child in descendants(node):
        try:
            if child.get_role() == role and child.get_name() == name:
                return child
        except GLib.Error:
            pass
    return None


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def add_button(app):
    """The page's add button, once its toolbar is on the bus."""
    return find(app, Atspi.Role.PUSH_BUTTON, "Adicionar memória")
