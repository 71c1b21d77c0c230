"""What the benches that drive the whole app share: the stand-in service's
control calls, waiting for a line of the app's debug log, speech fed to the
virtual microphone at a real microphone's pace, and the paste target."""
import json
import os
import subprocess
import sys
import threading
import time
import urllib.parse
import urllib.request


def control(base, path, body):
    """POSTs a control request (a queued answer, a token) to the stand-in."""
    req = urllib.request.Request(base + path, data=json.dumps(body).encode(), method="POST",
                                 headers={"Content-Type": "application/json"})
    urllib.request.urlopen(req).read()


def wait_log(log_path, text, since, timeout=30):
    """Whether `text` appears in the log after byte `since` within `timeout` s."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            f.seek(since)
            if text in f.read():
                return True
        time.sleep(0.01)
    return False


def speech():
    """A short phrase of espeak-ng speech as 16 kHz mono s16le."""
    return subprocess.run(
        "espeak-ng -s 160 --stdout 'testing one two three' | "
        "sox -t wav - -t raw -r 16000 -c 1 -b 16 -e signed-integer -L -",
        shell=True, check=True, capture_output=True).stdout


def speak(fifo, speech):
    """Writes 16 kHz mono s16le speech into the microphone's pipe 20 ms at a
    time, as fast as a real microphone delivers it."""
    with open(fifo, "wb") as mic:
        start = time.monotonic()
        for i in range(0, len(speech), 640):
            mic.write(speech[i:i + 640])
            mic.flush()
            pause = start + (i + 640) / 32000 - time.monotonic()
            if pause > 0:
                time.sleep(pause)


class Field:
    """The Tk entry of text_field.py in a process of its own, with every
    change of its contents and the time of it (CLOCK_MONOTONIC)."""

    def __init__(self):
        here = os.path.dirname(os.path.abspath(__file__))
        self.process = subprocess.Popen([sys.executable, os.path.join(here, "text_field.py")],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        encoding="utf-8")
        self.window = self.process.stdout.readline().split()[1]
        self.changes = []  # (time, contents)
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            _, at, text = (line.rstrip("\n").split(" ", 2) + [""])[:3]
            with self.lock:
                self.changes.append((float(at), urllib.parse.unquote(text)))

    def clear(self):
        """Empties the field (it does so itself when told: keys for it would
        reach Ormil too) and forgets the changes so far."""
        with self.lock:
            self.changes.clear()
        self.process.stdin.write("clear\n")
        self.process.stdin.flush()
        while True:
            with self.lock:
                if self.changes and self.changes[-1][1] == "":
                    return
            time.sleep(0.005)

    def wait_for(self, text, since, timeout=30):
        """When the field first held the whole `text` at or after `since`;
        None when it did not within `timeout` s."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                for at, contents in self.changes:
                    if contents.strip() == text.strip() and at >= since:
                        return at
            time.sleep(0.005)
        return None

    def changed_to_length(self, length, since):
        """When the field first held `length` characters (white space at the
        ends aside) at or after `since`; None if it never did."""
        with self.lock:
            for at, contents in self.changes:
                if len(contents.strip()) == length and at >= since:
                    return at
        return None

    def last(self):
        with self.lock:
            return self.changes[-1][1] if self.changes else ""

    def kill(self):
        self.process.kill()
