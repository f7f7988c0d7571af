#!/usr/bin/python3
"""A small GTK 3 text editor for the desktop tests: one editable text view holding TEXT, in a
window titled TITLE, that keeps the keyboard focus. With GDK_BACKEND=wayland it is a native
Wayland window, with GDK_BACKEND=x11 an X client (under XWayland in a Wayland desktop).
It prints "ready" once its window is mapped.

  text_editor.py TITLE TEXT
  text_editor.py --check     exits 0 when GTK 3 can be loaded
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

if sys.argv[1:] == ["--check"]:
    sys.exit(0)  # GTK is there
title, text = sys.argv[1], sys.argv[2]
window = Gtk.Window(title=title)
window.set_default_size(480, 200)
view = Gtk.TextView()
view.get_buffer().set_text(text)
window.add(view)
window.connect("destroy", Gtk.main_quit)


def mapped(*_):
    print("ready", flush=True)


window.connect("map-event", mapped)
window.show_all()
view.grab_focus()
Gtk.main()
