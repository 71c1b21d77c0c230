"""The main thread of the running app observed from outside: its main window
is sent a _NET_WM_PING every 2 ms and the reply (which only the main
thread's event loop sends) is timed; the longest round trip over a span is
the main thread's longest stall of that span, to within the 2 ms step.
Shared by the benches that measure stalls (main_stall.py, locked_store.py).
"""
import ctypes
import subprocess
import sys
import threading
import time

x11 = ctypes.CDLL("libX11.so.6")
x11.XInitThreads()
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY = (1 << 19) | (1 << 17)


class Pinger:
    """Pings `window` every 2 ms on its own display connection; keeps
    (sent time, round trip) of every answered ping."""

    def __init__(self, window):
        self.dpy = x11.XOpenDisplay(None)
        self.window = window
        self.root = x11.XDefaultRootWindow(self.dpy)
        self.protocols = x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping = x11.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        x11.XSelectInput(self.dpy, self.root, SUBSTRUCTURE_NOTIFY)
        self.lock = threading.Lock()
        self.sent = {}
        self.samples = []
        self.running = True
        threading.Thread(target=self.run, daemon=True).start()

    def send(self, serial):
        ev = XEvent()
        ev.xclient.type = CLIENT_MESSAGE
        ev.xclient.window = self.window
        ev.xclient.message_type = self.protocols
        ev.xclient.format = 32
        ev.xclient.data[0] = self.ping
        ev.xclient.data[1] = serial
        ev.xclient.data[2] = self.window
        x11.XSendEvent(self.dpy, self.window, 0, 0, ctypes.byref(ev))
        x11.XFlush(self.dpy)

    def run(self):
        serial, next_send = 1, time.monotonic()
        ev = XEvent()
        while self.running:
            now = time.monotonic()
            if now >= next_send:
                self.sent[serial] = now
                self.send(serial)
                serial += 1
                next_send = now + 0.002
            while x11.XPending(self.dpy):
                x11.XNextEvent(self.dpy, ctypes.byref(ev))
                if (ev.type == CLIENT_MESSAGE and ev.xclient.data[0] == self.ping
                        and ev.xclient.data[1] in self.sent):
                    t0 = self.sent.pop(ev.xclient.data[1])
                    with self.lock:
                        self.samples.append((t0, time.monotonic() - t0))
            time.sleep(0.0005)

    def longest(self, start, end):
        """The longest round trip of the pings sent in [start, end], and any
        ping of that span still unanswered counted up to now."""
        now = time.monotonic()
        with self.lock:
            rt = [r for t, r in self.samples if start <= t <= end]
        pending = [now - t for t in list(self.sent.values()) if start <= t <= end]
        return max(rt + pending + [0.0]) * 1000



def main_window(app_pid):
    """The X window of the app's visible main window."""
    return int(subprocess.run(["xdotool", "search", "--pid", str(app_pid), "--onlyvisible",
                               "--name", "^Ormil$"], check=True, capture_output=True,
                              text=True).stdout.split()[0])


def start(app_pid):
    """A Pinger of the app's main window, once the window answers."""
    pinger = Pinger(main_window(app_pid))
    time.sleep(0.5)
    with pinger.lock:
        if not pinger.samples:
            sys.exit("the main window does not answer _NET_WM_PING")
    return pinger
