#!/usr/bin/env python3
"""Key-up to the whole text in another process's text field.

A dictation is a held right Alt (XTest) while espeak-ng speech plays into the
virtual microphone; the stand-in answers with a prepared text at once. The
time runs from the key-up (taken right after the server has the XTest
event) to the moment the Tk entry of another process reports that its
contents are the whole text. Median of 10 per text length. Then the same
with the stop command (`ormil --stop-dictation`, what a desktop's key binding
runs) in place of the key-up, timed from the command's launch, with the
command's own time from launch to exit: median of 5, 300 characters.

Run by bench/dictation_latency.sh inside scripts/with-test-env, which starts
the stand-in and Ormil and signs in. Arguments: stand-in base URL, debug log.
"""
import os
import statistics
import subprocess
import sys
import time

import benchlib
from dictation_key import key
from mixed_text import mixed_text

base, log_path, build = sys.argv[1], sys.argv[2], sys.argv[3]
ormil = os.path.join(build, "src", "ormil")


def control(path, body):
    benchlib.control(base, path, body)


def log_size():
    return os.path.getsize(log_path)


def wait_log(text, since, timeout=30):
    return benchlib.wait_log(log_path, text, since, timeout)


field = benchlib.Field()

speech = benchlib.speech()
fifo = os.environ["ORMIL_TEST_MIC_FIFO"]


def command(option):
    """Runs `ormil OPTION`; its launch time and its time to exit in ms."""
    start = time.monotonic()
    subprocess.run([ormil, option], check=True)
    return start, (time.monotonic() - start) * 1000


def dictate(text, by_command=False):
    """One dictation of `text`: the stop (key-up or command) to the whole text
    in ms, and the stop command's own time."""
    control("/__control/queue", {"path": "/transcribe", "json": {
        "success": True, "text": text, "word_count": 5,
        "weekly_words_used": 5, "weekly_words_limit": 100000}})
    field.clear()
    since = log_size()
    if by_command:
        command("--start-dictation")
    else:
        key(True)
    if not wait_log("[Audio] record() returned: true", since):
        sys.exit("the recording did not start")
    # The speech at the pace of a real microphone: 20 ms at a time.
    benchlib.speak(fifo, speech)
    time.sleep(0.3)
    own = None
    if by_command:
        up, own = command("--stop-dictation")
    else:
        up = key(False)
    done = field.wait_for(text, up)
    if done is None:
        last = field.last()
        with open(log_path, encoding="utf-8", errors="replace") as f:
            f.seek(since)
            sys.stderr.write(f.read()[-6000:])
        sys.exit(f"the text never arrived whole ({len(last)} of {len(text)} characters)")
    wait_log("show(idle)", since, timeout=10)
    time.sleep(1)
    return (done - up) * 1000, own


results = {}
for length in (300, 1500):
    text = mixed_text(length)
    times = [dictate(text)[0] for _ in range(10)]
    results[length] = times
    print(f"key-up to the whole text in a Tk entry of another process, {length} characters: "
          f"median {statistics.median(times):.0f} ms over {len(times)} runs "
          f"(min {min(times):.0f}, max {max(times):.0f}; goal 150 ms)", flush=True)
    if len(results) == 1:
        # The first dictation after start loads what the app opens on first
        # use; it should not be slower than the later ones.
        print(f"first dictation after start: {times[0]:.0f} ms, the later ones' median "
              f"{statistics.median(times[1:]):.0f} ms (goal: within 20 ms)", flush=True)

runs = [dictate(mixed_text(300), by_command=True) for _ in range(5)]
times = [t for t, _ in runs]
own = [o for _, o in runs]
print(f"X11, stop command to the whole text in a Tk entry, 300 characters: median "
      f"{statistics.median(times):.0f} ms over {len(runs)} runs (min {min(times):.0f}, "
      f"max {max(times):.0f}); the command from launch to exit: median "
      f"{statistics.median(own):.1f} ms (min {min(own):.1f}, max {max(own):.1f})", flush=True)

field.kill()
