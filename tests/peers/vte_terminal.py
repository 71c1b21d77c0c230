#!/usr/bin/python3
"""A terminal (GTK 3 and VTE, the widget of GNOME's terminals) in a process
of its own, for tests that paste into a terminal.

Prints one line each: "focused" when its window gets the keyboard focus,
"unfocused" when it loses it, "key <GDK key value, hex>" for every key press
its window gets, and "text <input>" after every input the
terminal sends on to its program (all of it so far, percent-encoded so a
line stays one line): a paste sends the pasted text, a Control-V the control
character U+0016. No program runs in it: what it would be sent is the
point. End of input quits.
"""
import sys
import urllib.parse

import gi

from gtk_peer import say, tell_focus_and_keys

gi.require_version("Gtk", "3.0")
gi.require_version("Vte", "2.91")
from gi.repository import GLib, Gtk, Vte  # noqa: E402


sent = []
window = Gtk.Window(title="VTE terminal")
window.set_default_size(480, 200)
terminal = Vte.Terminal()
window.add(terminal)


def commit(_terminal, text, _size):
    sent.append(text)
    say("text " + urllib.parse.quote("".join(sent), safe=""))


terminal.connect("commit", commit)
tell_focus_and_keys(window)


def command(source, _condition):
    if not source.readline():
        Gtk.main_quit()
        return False
    return True


GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
window.show_all()
terminal.grab_focus()
Gtk.main()
