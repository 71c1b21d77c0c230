#!/usr/bin/env python3
"""The main thread's longest stall during a whole dictation, and with the
sound server stopped at the key press.

The main thread is observed from outside (main_ping.py): the longest round
trip of a _NET_WM_PING to the main window over a span.

1. A whole dictation: key down, the speech at the pace of a real microphone,
   key up, the upload to the stand-in (which answers at once) and the paste
   into a Tk entry of another process; median and worst over 5 runs.
2. The sound server stopped (SIGSTOP) just before the key press, held 1 s,
   released, then 5 s more for the recorder to give up; the server is let go
   (SIGCONT) after that. Median and worst over 3 runs.

Goal for both: at most 16 ms. Run by bench/main_stall.sh inside
scripts/with-test-env. Arguments: stand-in base URL, debug log, the app's pid.
"""
import os
import signal
import statistics
import sys
import time

import benchlib
import main_ping
from dictation_key import key

base, log_path, app_pid = sys.argv[1], sys.argv[2], int(sys.argv[3])


def control(path, body):
    benchlib.control(base, path, body)


def log_size():
    return os.path.getsize(log_path)


def wait_log(text, since, timeout=30):
    return benchlib.wait_log(log_path, text, since, timeout)


def sound_server_pid():
    """This test environment's own PulseAudio (its socket is in our
    XDG_RUNTIME_DIR), never another one running on the machine."""
    socket = os.environ["XDG_RUNTIME_DIR"] + "/pulse/native"
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read().split(b"\0")
        except OSError:
            continue
        if cmd and cmd[0].endswith(b"pulseaudio") and any(socket.encode() in a for a in cmd):
            return int(pid)
    sys.exit("no sound server of this environment")


pinger = main_ping.start(app_pid)

field = benchlib.Field()
speech = benchlib.speech()
fifo = os.environ["ORMIL_TEST_MIC_FIFO"]
text = "Testing one two three, " * 20

stalls = []
for run in range(5):
    control("/__control/queue", {"path": "/transcribe", "json": {
        "success": True, "text": text, "word_count": 5,
        "weekly_words_used": 5, "weekly_words_limit": 100000}})
    since = log_size()
    start = time.monotonic()
    key(True)
    if not wait_log("[Audio] record() returned: true", since):
        sys.exit("the recording did not start")
    benchlib.speak(fifo, speech)
    time.sleep(0.3)
    key(False)
    if not wait_log("show(idle)", since, timeout=30):
        sys.exit("the dictation never ended")
    time.sleep(0.3)
    stalls.append(pinger.longest(start, time.monotonic()))
    time.sleep(0.5)
print(f"whole dictation: main thread's longest stall median {statistics.median(stalls):.0f} ms, "
      f"worst {max(stalls):.0f} ms over {len(stalls)} runs (goal 16 ms)", flush=True)

pulse = sound_server_pid()
stalls = []
for run in range(3):
    since = log_size()
    start = time.monotonic()
    os.kill(pulse, signal.SIGSTOP)
    try:
        key(True)
        time.sleep(1.0)
        key(False)
        time.sleep(5.0)
        stalls.append(pinger.longest(start, time.monotonic()))
    finally:
        os.kill(pulse, signal.SIGCONT)
    wait_log("show(idle)", since, timeout=15)
    time.sleep(2.0)
print(f"sound server stopped at the press: main thread's longest stall median "
      f"{statistics.median(stalls):.0f} ms, worst {max(stalls):.0f} ms over {len(stalls)} runs "
      f"(goal 16 ms)", flush=True)
pinger.running = False
field.kill()
