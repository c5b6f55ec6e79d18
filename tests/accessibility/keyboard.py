"""Real key presses on the test display through the XTEST extension, by the
physical key: a key is named by what it carries in the first (Latin) group,
whichever group is active, as a user presses it."""

import ctypes
import time

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
_x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                     ctypes.POINTER(ctypes.c_int)]
_x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(ctypes.c_int)]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

_XKB_USE_CORE_KBD = 0x0100
_display = _x11.XOpenDisplay(None)
if not _display:
    raise RuntimeError("no display")


def _keycode(name):
    """The key whose first group, first level carries the keysym `name`."""
    wanted = _x11.XStringToKeysym(name.encode())
    low, high = ctypes.c_int(), ctypes.c_int()
    _x11.XDisplayKeycodes(_display, ctypes.byref(low), ctypes.byref(high))
    per = ctypes.c_int()
    count = high.value - low.value + 1
    table = _x11.XGetKeyboardMapping(_display, low.value, count, ctypes.byref(per))
    try:
        for i in range(count):
            if table[i * per.value] == wanted:
                return low.value + i
    finally:
        _x11.XFree(table)
    raise RuntimeError("no key carries %s in the first group" % name)


def press(*names, hold=0.0):
    """Presses the keys in order and releases them in reverse: press("Alt_L", "g").
    hold: how long the keys before the last stay down after it is released, as
    a hand keeps Ctrl down while the program answers."""
    codes = [_keycode(name) for name in names]
    for code in codes:
        _xtst.XTestFakeKeyEvent(_display, code, 1, 0)
    for i, code in enumerate(reversed(codes)):
        if i == 1 and hold:
            _x11.XSync(_display, 0)
            time.sleep(hold)
        _xtst.XTestFakeKeyEvent(_display, code, 0, 0)
    _x11.XSync(_display, 0)
    time.sleep(0.05)


def lock_group(group):
    """Makes keyboard group `group` (0 the first) the active one."""
    _x11.XkbLockGroup(_display, _XKB_USE_CORE_KBD, group)
    _x11.XSync(_display, 0)
    time.sleep(0.05)
