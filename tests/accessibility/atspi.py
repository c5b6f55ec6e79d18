"""Helpers for the accessibility tests: the client's tree as a real AT-SPI
client (pyatspi, over the session bus) sees it."""

import sys
import time

import pyatspi

APP_NAME = "kormilus-client"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_until(what, condition, seconds=20.0):
    """Polls condition() until it gives something true; fails after seconds."""
    end = time.monotonic() + seconds
    while True:
        try:
            value = condition()
        except Exception:  # the tree changes while we read it
            value = None
        if value:
            return value
        if time.monotonic() > end:
            fail("timed out waiting for " + what)
        time.sleep(0.1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP_NAME:
            return app
    return None


def windows():
    app = application()
    return [w for w in app] if app is not None else []


def window_named(name):
    for window in windows():
        if window is not None and window.name == name:
            return window
    return None


def walk(node):
    """Every node under node, node included."""
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def states(node):
    return node.getState()


def is_focusable(node):
    return states(node).contains(pyatspi.STATE_FOCUSABLE)


def is_showing(node):
    return states(node).contains(pyatspi.STATE_SHOWING)


def is_focused(node):
    return states(node).contains(pyatspi.STATE_FOCUSED)


def find(window, name, role=None):
    for node in walk(window):
        if node.name == name and (role is None or node.getRoleName() == role):
            return node
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            action.doAction(i)
            return
    fail("%s has no Press action" % node.name)


def text_of(node):
    text = node.queryText()
    return text.getText(0, -1)


def dump(window):
    for node in walk(window):
        print("  %-14s %-40r focusable=%s showing=%s" % (
            node.getRoleName(), node.name, is_focusable(node), is_showing(node)))
