#!/usr/bin/python3
# A window offering one URI list to drag, for the scenarios that drop onto the program:
# drag-source.py X Y URI... puts a 60 x 60 undecorated window at X, Y whose drag carries
# the URIs as text/uri-list, and prints "ready" once it is shown.
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

x, y, uris = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3:]
window = Gtk.Window(type=Gtk.WindowType.TOPLEVEL, title="drag-source")
window.set_decorated(False)
window.set_default_size(60, 60)
window.move(x, y)
box = Gtk.EventBox()
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new("text/uri-list", 0, 0)], Gdk.DragAction.COPY)
box.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(uris))
window.add(box)
window.connect("destroy", Gtk.main_quit)
window.connect("map-event", lambda *_: print("ready", flush=True))
window.show_all()
Gtk.main()
