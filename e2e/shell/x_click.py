"""Clicks a mouse button at a point of the X screen, as a person would.

WebKitWebDriver offers no pointer actions, so the checks press the button
through the X server's test extension (libXtst, which x11-utils brings).

    python3 x_click.py X Y BUTTON      (BUTTON 1 left, 3 right)
"""

import ctypes
import sys

x, y, button = (int(value) for value in sys.argv[1:4])
xlib = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
display = ctypes.c_void_p(display)
xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
xtst.XTestFakeButtonEvent(display, button, 1, 0)
xtst.XTestFakeButtonEvent(display, button, 0, 0)
xlib.XFlush(display)
xlib.XCloseDisplay(display)
