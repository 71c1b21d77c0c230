#!/usr/bin/env python3
"""Dictations while another program holds the history store, beside the
same dictations with the store free.

Each dictation is a held right Alt (XTest) while espeak-ng speech plays into
the virtual microphone; the stand-in answers at once with a prepared text,
which Ormil pastes into a Tk entry of another process. For each: the time
from the key-up to the whole text in the entry, and the main thread's
longest stall from the key press until the dictation has ended (the pill
idle) and 0.5 s after (main_ping.py: _NET_WM_PING round trips to the main
window every 2 ms).

1. The store free: 5 dictations.
2. The store held by a python3 sqlite3 connection in BEGIN EXCLUSIVE (what a
   backup tool or a second sqlite3 shell does) through 5 dictations, then let
   go; then how long until every one of them is in the file.

Goal: the stall at most 16 ms and the paste as quick in both. Run by
bench/locked_store.sh inside scripts/with-test-env. Arguments: stand-in base
URL, debug log, the app's pid, the store file.
"""
import os
import sqlite3
import statistics
import sys
import time

import benchlib
import main_ping
from dictation_key import key
from mixed_text import mixed_text

base, log_path, app_pid, store = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
RUNS = 5


def log_size():
    return os.path.getsize(log_path)


def wait_log(text, since, timeout=30):
    return benchlib.wait_log(log_path, text, since, timeout)


def stored(texts):
    """How many of `texts` the store file holds (read as another program; the
    app keeps a dictation with the space it pastes after it)."""
    db = sqlite3.connect(f"file:{store}?mode=ro", uri=True, timeout=10)
    try:
        have = {row[0].strip() for row in db.execute("SELECT text FROM transcriptions")}
    finally:
        db.close()
    return sum(1 for t in texts if t.strip() in have)


pinger = main_ping.start(app_pid)
field = benchlib.Field()
speech = benchlib.speech()
fifo = os.environ["ORMIL_TEST_MIC_FIFO"]


def dictate(text):
    """One dictation: key-up to the whole text in ms, and the main thread's
    longest stall over it in ms."""
    benchlib.control(base, "/__control/queue", {"path": "/transcribe", "json": {
        "success": True, "text": text, "word_count": 5,
        "weekly_words_used": 5, "weekly_words_limit": 100000}})
    field.clear()
    since = log_size()
    start = key(True)
    if not wait_log("[Audio] record() returned: true", since):
        sys.exit("the recording did not start")
    benchlib.speak(fifo, speech)
    time.sleep(0.3)
    up = key(False)
    done = field.wait_for(text, up, timeout=120)
    if done is None:
        # Pasted, but not as said (a paste that took too long may come through
        # a poorer clipboard format): timed all the same, and counted.
        done = field.changed_to_length(len(text.strip()), up)
        if done is None:
            missing.append(text)
        else:
            garbled.append(field.last())
    if not wait_log("show(idle)", since, timeout=120):
        sys.exit("the dictation never ended")
    time.sleep(0.5)
    return None if done is None else (done - up) * 1000, pinger.longest(start, time.monotonic())


garbled = []
missing = []


def report(what, runs):
    pastes = [p for p, _ in runs if p is not None] or [float("nan")]
    stalls = [s for _, s in runs]
    print(f"{what}: key-up to the whole text median {statistics.median(pastes):.0f} ms "
          f"(max {max(pastes):.0f}; each {', '.join(f'{p:.0f}' for p in pastes)}); main "
          f"thread's longest stall median {statistics.median(stalls):.0f} ms, worst "
          f"{max(stalls):.0f} ms over {len(runs)} dictations (goal 16 ms)", flush=True)
    if garbled:
        print(f"  {len(garbled)} of them pasted not as said, e.g. {garbled[0]!r}", flush=True)
        garbled.clear()
    if missing:
        print(f"  {len(missing)} of them never pasted within 120 s", flush=True)
        missing.clear()


texts = [f"{mixed_text(200)} free {i}" for i in range(RUNS)]
report("store free", [dictate(t) for t in texts])

texts = [f"{mixed_text(200)} locked {i}" for i in range(RUNS)]
holder = sqlite3.connect(store, isolation_level=None, timeout=10)
holder.execute("BEGIN EXCLUSIVE")
try:
    runs = [dictate(t) for t in texts]
    during = stored(texts)
finally:
    holder.execute("ROLLBACK")
    holder.close()
released = time.monotonic()
report("store held with BEGIN EXCLUSIVE by another process", runs)
deadline = released + 120
while stored(texts) < RUNS and time.monotonic() < deadline:
    time.sleep(0.05)
landed = stored(texts)
print(f"in the store while it was held: {during} of {RUNS}; after it was let go: {landed} of "
      f"{RUNS} within {(time.monotonic() - released) * 1000:.0f} ms", flush=True)
pinger.running = False
field.kill()
