"""What the GTK peers share: one line per event on standard output, and a
window that tells its focus and key presses and quits the main loop when
closed."""
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def tell_focus_and_keys(window):
    """"focused" and "unfocused" as the window gets and loses the keyboard,
    "key <GDK key value, hex>" for every key press it gets (the widget still
    gets the key)."""
    def tell_key(_window, event):
        say(f"key {event.keyval:x}")
        return False

    window.connect("focus-in-event", lambda *_: say("focused"))
    window.connect("focus-out-event", lambda *_: say("unfocused"))
    window.connect("key-press-event", tell_key)
    window.connect("destroy", Gtk.main_quit)
