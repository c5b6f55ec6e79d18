#!/usr/bin/python3
"""A user's clicks and keys on GNOME Shell, through mutter's RemoteDesktop
D-Bus session: input the shell takes as the user's own, with time stamps of
its own, newer than any X event a program has seen.

    remote_input.py STEP...
      click JS      moves the pointer onto the middle of the shell's actor JS
                    (an expression the shell's Eval answers) and clicks the
                    left button
      wait JS       waits until JS is true (at most 10 s)
      key KEYSYM    presses and releases the key of KEYSYM (0x37 is "7")

The shell must be in unsafe mode (Eval). The session ends with the program, so
all the steps of one road run in one call. A session shows the shell's
screen-sharing indicator in the top bar, which moves the icons beside it: an
actor's place is read just before the pointer goes there, and the pointer is
checked to be over it. Motion is relative (an absolute one needs a screen cast
stream, which needs PipeWire), one axis at a time: mutter drops an axis of a
diagonal move that starts at the screen's edge.
"""
import json
import sys
import time

from gi.repository import Gio, GLib

BUS = Gio.bus_get_sync(Gio.BusType.SESSION)
SESSION_IFACE = "org.gnome.Mutter.RemoteDesktop.Session"
BTN_LEFT = 272  # linux/input-event-codes.h
SHIFT_L = 0xFFE1


def call(dest, path, iface, method, args=None):
    return BUS.call_sync(dest, path, iface, method, args, None, Gio.DBusCallFlags.NONE,
                         5000, None).unpack()


def shell_eval(js):
    ok, out = call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell", "Eval",
                   GLib.Variant("(s)", (js,)))
    if not ok:
        raise SystemExit("remote_input: the shell cannot evaluate %s: %s" % (js, out))
    return json.loads(out) if out else None


def wait_for(js, seconds=10.0):
    end = time.monotonic() + seconds
    while not shell_eval("!!(%s)" % js):
        if time.monotonic() > end:
            raise SystemExit("remote_input: not within %g s: %s" % (seconds, js))
        time.sleep(0.1)


class Session:
    def __init__(self):
        (self.path,) = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                            "org.gnome.Mutter.RemoteDesktop", "CreateSession")
        self.notify("Start")
        # The first key of a new virtual keyboard sends Xwayland its keymap
        # and is lost there.
        self.key(SHIFT_L)

    def notify(self, method, signature=None, *args):
        call("org.gnome.Mutter.RemoteDesktop", self.path, SESSION_IFACE, method,
             GLib.Variant(signature, args) if signature else None)
        time.sleep(0.03)

    def move_to(self, x, y):
        for _ in range(5):
            px, py, _mods = shell_eval("global.get_pointer()")
            if (px, py) == (x, y):
                return
            self.notify("NotifyPointerMotionRelative", "(dd)", float(x - px), 0.0)
            self.notify("NotifyPointerMotionRelative", "(dd)", 0.0, float(y - py))
        raise SystemExit("remote_input: the pointer does not reach %d,%d" % (x, y))

    def click(self, actor):
        wait_for("(%s) && (%s).get_stage() && (%s).visible" % (actor, actor, actor))
        centre = ("(() => { const a = %s; const [x, y] = a.get_transformed_position();"
                  " const [w, h] = a.get_transformed_size();"
                  " return [Math.round(x + w / 2), Math.round(y + h / 2)]; })()" % actor)
        over = ("(() => { const a = %s; const [x, y] = global.get_pointer();"
                " const hit = global.stage.get_actor_at_pos(imports.gi.Clutter.PickMode.REACTIVE,"
                " x, y); return !!hit && (hit === a || a.contains(hit)); })()" % actor)
        for _ in range(10):
            self.move_to(*shell_eval(centre))
            time.sleep(0.1)
            if shell_eval(over):
                break
        else:
            raise SystemExit("remote_input: the pointer is not over %s" % actor)
        self.notify("NotifyPointerButton", "(ib)", BTN_LEFT, True)
        self.notify("NotifyPointerButton", "(ib)", BTN_LEFT, False)

    def key(self, keysym):
        self.notify("NotifyKeyboardKeysym", "(ub)", keysym, True)
        self.notify("NotifyKeyboardKeysym", "(ub)", keysym, False)

    def stop(self):
        # What the last step started (a menu's delayed opening, a window's
        # activation) happens while the devices are still there.
        time.sleep(0.5)
        self.notify("Stop")


def main(steps):
    session = Session()
    while steps:
        step = steps.pop(0)
        if step == "click":
            session.click(steps.pop(0))
        elif step == "wait":
            wait_for(steps.pop(0))
        elif step == "key":
            session.key(int(steps.pop(0), 0))
        else:
            raise SystemExit("remote_input: unknown step %s" % step)
    session.stop()


if __name__ == "__main__":
    main(sys.argv[1:])
