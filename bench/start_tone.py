#!/usr/bin/env python3
"""Key press to the start tone's first sample on the speakers' monitor.

The monitor of the test environment's null sink ("ormil_speakers") is read by
a plain parec (its default, long latency, as any listener has it) with the
arrival time of every block. A sample's time is the arrival of its block
less the samples after it in the block, so the figure is when the tone came
out of the sink. Each press (right Alt through XTest; the time taken when
XSync returns) is held 1.2 s, a short dictation, and released; the start tone
(880 Hz) is the first sound after the press whose pitch is 880 Hz, the stop
tone (440 Hz) the first after the release.

Prints one line per press and, at the end, the figures over all runs of this
launch. Goal: under 100 ms for every press, the first after the launch too.

Run by bench/start_tone.sh inside scripts/with-test-env.
"""
import json
import os
import struct
import subprocess
import sys
import threading
import time

from dictation_key import key

RATE = 44100
PRESSES = int(os.environ.get("PRESSES", "5"))
HOLD = 1.2

blocks = []  # (arrival time, first sample index, samples)
lock = threading.Lock()


def read_monitor(proc):
    total = 0
    pending = b""
    fd = proc.stdout.fileno()
    while True:
        data = os.read(fd, 65536)
        if not data:
            return
        now = time.monotonic()
        pending += data
        n = len(pending) // 4
        samples = struct.unpack("<%df" % n, pending[:n * 4])
        pending = pending[n * 4:]
        with lock:
            blocks.append((now, total, samples))
        total += n


def sounds_after(t0):
    """(time, pitch) of each sound that begins after monotonic time t0: a run
    above the threshold that no 10 ms of quiet interrupts."""
    with lock:
        chunks = list(blocks)
    samples, times = [], []
    for arrival, first, block in chunks:
        end = first + len(block)
        samples.extend(block)
        times.extend(arrival - (end - (first + i)) / RATE for i in range(len(block)))
    out, last = [], None
    for i, v in enumerate(samples):
        if abs(v) <= 0.05 or times[i] < t0:
            continue
        if last is None or i - last > RATE // 100:
            head = samples[i:i + 2000]
            crossings = sum(1 for a, b in zip(head, head[1:]) if (a < 0) != (b < 0))
            out.append((times[i], crossings / 2 * RATE / len(head)))
        last = i
    return out


monitor = subprocess.Popen(["parec", "--device=ormil_speakers.monitor", "--raw",
                            "--format=float32le", "--rate=%d" % RATE, "--channels=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
threading.Thread(target=read_monitor, args=(monitor,), daemon=True).start()
time.sleep(0.5)
launch = sys.argv[1] if len(sys.argv) > 1 else "1"
for n in range(PRESSES):
    pressed = key(True)
    time.sleep(HOLD)
    released = key(False)
    time.sleep(2.5)  # the stop tone, and whatever the sink still holds
    sounds = sounds_after(pressed)
    start = next((t for t, f in sounds if abs(f - 880) < 60), None)
    stop = next((t for t, f in sounds if abs(f - 440) < 20 and t > released - 0.05), None)
    record = {"launch": launch, "press": n + 1,
              "start_ms": None if start is None else round((start - pressed) * 1000, 1),
              "stop_after_release_ms": None if stop is None else round((stop - released) * 1000, 1),
              "start_before_stop": start is not None and stop is not None and start < stop - 0.5}
    print(json.dumps(record), flush=True)
    time.sleep(1.0)
monitor.kill()
