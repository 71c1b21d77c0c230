#!/usr/bin/env python3
"""The stop command to the whole text in a Wayland field, on KWin, mutter or sway.

Ormil: `ormil --start-dictation`, espeak-ng speech into the virtual
microphone, `ormil --stop-dictation` (what a desktop's key binding runs); the
stand-in answers with a prepared text at once. The time runs from the stop
command's launch to the moment the Wayland-native Qt field of another process
holds the whole text; beside it the command's own time from launch to exit,
and where the rest goes, from the app's debug log. On GNOME a first dictation,
not counted, lets the driver answer the desktop's remote-interaction dialog.
On KWin also the bound key's release (from the test driver's return, once the
desktop has the event) to the whole text. On sway, wtype typing the same text
for comparison. Median of 5 per text length (ORMIL_BENCH_RUNS asks for more).
Last, the command alone: 20 stop commands with nothing recording, launch to
exit, and the machine's load average, which the figures depend on.

Run by bench/wayland_dictation.sh inside scripts/with-wayland-env, which starts
the stand-in and Ormil and signs in. Arguments: stand-in base URL, debug log,
build folder.
"""
import difflib
import os
import statistics
import subprocess
import sys
import threading
import time
import urllib.parse

import benchlib
from mixed_text import mixed_text

base, log_path, build = sys.argv[1], sys.argv[2], sys.argv[3]
desktop = os.environ["ORMIL_WAYLAND_DESKTOP"]
name = {"kde": "KWin", "gnome": "mutter", "sway": "sway"}[desktop]
here = os.path.dirname(os.path.abspath(__file__))
ormil = os.path.join(build, "src", "ormil")
RUNS = int(os.environ.get("ORMIL_BENCH_RUNS", "5"))  # at least 5


def wait_log(text, since, timeout=30):
    return benchlib.wait_log(log_path, text, since, timeout)


env = dict(os.environ, QT_QPA_PLATFORM="wayland", ORMIL_PEER_APP_ID="org.ormil.bench")
field = subprocess.Popen([os.path.join(build, "tests", "peers", "ormil-textfield-peer")],
                         stdout=subprocess.PIPE, text=True, encoding="utf-8", env=env)
changes = []  # (time, contents)
focused = threading.Event()
lock = threading.Lock()


def read_field():
    for line in field.stdout:
        at = time.monotonic()
        line = line.rstrip("\n")
        if line == "focused":
            focused.set()
        elif line == "unfocused":
            focused.clear()
        elif line.startswith("text"):
            with lock:
                changes.append((at, urllib.parse.unquote(line[5:])))


threading.Thread(target=read_field, daemon=True).start()
if not focused.wait(30):
    sys.exit("the field never got the focus")

speech = subprocess.run(
    "espeak-ng -s 160 --stdout 'testing one two three' | "
    "sox -t wav - -t raw -r 16000 -c 1 -b 16 -e signed-integer -L -",
    shell=True, check=True, capture_output=True).stdout
fifo = os.environ["ORMIL_TEST_MIC_FIFO"]


def current():
    with lock:
        return changes[-1][1] if changes else ""


def clear_field():
    """Select all and delete from the user's keyboard, until the field is empty."""
    while current() != "":
        keys(["+29", "30", "-29", "14"])
        end = time.monotonic() + 5
        while current() != "" and time.monotonic() < end:
            time.sleep(0.01)
    with lock:
        changes.clear()


def keys(specs):
    """Keys as the user presses them, through the desktop's test driver."""
    if desktop == "gnome":
        driver = [os.path.join(here, "..", "tests", "peers", "mutter_keys.py")]
    elif desktop == "kde":
        driver = [os.path.join(build, "tests", "peers", "ormil-kwin-fake-keys")]
    else:
        driver = [os.path.join(build, "tests", "peers", "ormil-virtual-keys")]
    subprocess.run(driver + specs, check=True)


def command(option):
    """Runs `ormil OPTION`; its time from launch to exit in ms."""
    start = time.monotonic()
    subprocess.run([ormil, option], check=True)
    return (time.monotonic() - start) * 1000


def log_times(since, marks):
    """The log's wall-clock time (seconds of the day) of the first line after
    byte `since` containing each mark."""
    with open(log_path, encoding="utf-8", errors="replace") as f:
        f.seek(since)
        lines = f.read().splitlines()
    found = {}
    for line in lines:
        if not line.startswith("["):
            continue
        h, m, s = line[1:13].split(":")
        at = int(h) * 3600 + int(m) * 60 + float(s)
        for mark in marks:
            if mark not in found and mark in line:
                found[mark] = at
    return found


def seconds_of_day():
    t = time.localtime()
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec + (time.time() % 1)


# Where the time after the command goes: the app's log lines.
# The paste follows the text by the keystroke's fixed wait and the chord.
MARKS = [("command taken", "[Hotkey] Command --stop-"),
         ("released", "[Hotkey] RELEASED"),
         ("recording stopped", "[Hotkey] Stopping recording"),
         ("audio sent", "[Audio] Sending "),
         ("text back", "[Transcription] Success")]


def ormil_run(text, answer_dialog=False, key=None):
    """Stop command (or, with `key`, the bound key's release: a Linux key
    code held through the desktop's test driver) to the whole text in the
    field; the command's own time (None for a key) and the log's steps."""
    benchlib.control(base, "/__control/queue", {"path": "/transcribe", "json": {
        "success": True, "text": text, "word_count": 5,
        "weekly_words_used": 5, "weekly_words_limit": 100000}})
    clear_field()
    since = os.path.getsize(log_path)
    if key:
        keys([f"+{key}"])
    else:
        command("--start-dictation")
    if not wait_log("[Audio] record() returned: true", since):
        sys.exit("the recording did not start")
    benchlib.speak(fifo, speech)
    time.sleep(0.3)
    stop_wall = seconds_of_day()
    up = time.monotonic()
    if key:
        # From the driver's return: it waits until the desktop has the event.
        keys([f"-{key}"])
        stop_wall, up, own = seconds_of_day(), time.monotonic(), None
    else:
        own = command("--stop-dictation")
    if answer_dialog:
        # The desktop asks once; the driver answers as the user would.
        end = time.monotonic() + 30
        while focused.is_set() and time.monotonic() < end:
            time.sleep(0.01)
        keys(["answer-dialog"])
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        with lock:
            done = next((at for at, c in changes if c.strip() == text.strip()), None)
        if done is not None:
            wait_log("show(idle)", since, timeout=10)
            found = log_times(since, [m for _, m in MARKS])
            steps = {label: (found[m] - stop_wall) * 1000 for label, m in MARKS if m in found}
            return (done - up) * 1000, own, steps
        time.sleep(0.005)
    with open(log_path, encoding="utf-8", errors="replace") as f:
        f.seek(since)
        sys.stderr.write(f.read()[-6000:])
    sys.exit(f"the text never arrived whole ({len(current())} of {len(text)} characters)")


def wtype_run(text):
    clear_field()
    start = time.monotonic()
    subprocess.run(["wtype", text], check=True)
    # Settled: no change for a second after wtype ended.
    while True:
        with lock:
            last = changes[-1][0] if changes else start
        if time.monotonic() - last > 1.0:
            break
        time.sleep(0.05)
    got = current()
    matched = sum(b.size for b in difflib.SequenceMatcher(None, text, got, autojunk=False)
                  .get_matching_blocks())
    return (last - start) * 1000, len(text) - matched, len(got) - matched


if desktop == "gnome":
    ormil_run("first paste, allowed by the user", answer_dialog=True)
for length in (300, 1500):
    text = mixed_text(length)
    runs = [ormil_run(text) for _ in range(RUNS)]
    times = [t for t, _, _ in runs]
    own = [o for _, o, _ in runs]
    print(f"{name}, stop command to the whole text in a Wayland field, {length} characters: "
          f"median {statistics.median(times):.0f} ms over {RUNS} runs "
          f"(min {min(times):.0f}, max {max(times):.0f}; goal 80 ms); every letter there",
          flush=True)
    print(f"{name}, the stop command from launch to exit: median {statistics.median(own):.1f} ms "
          f"(min {min(own):.1f}, max {max(own):.1f})", flush=True)
    steps = []
    for label, _ in MARKS:
        at = [s[label] for _, _, s in runs if label in s]
        if at:
            steps.append(f"{label} {statistics.median(at):.0f}")
    print(f"{name}, after the command's launch (log, ms, median): " + ", ".join(steps), flush=True)
    if desktop == "sway":
        typed = [wtype_run(text) for _ in range(RUNS)]
        wt = [t for t, _, _ in typed]
        lost = [n for _, n, _ in typed]
        extra = [n for _, _, n in typed]
        print(f"sway, wtype typing the same {length} characters: median "
              f"{statistics.median(wt):.0f} ms (min {min(wt):.0f}, max {max(wt):.0f}); letters "
              f"lost per run {lost}, letters wrong or extra per run {extra}", flush=True)

if desktop == "kde":
    # The key the desktop bound for the default dictation hotkey (a lone
    # right-hand modifier it cannot bind exactly): its release stops.
    with open(log_path, encoding="utf-8", errors="replace") as f:
        bound = next((line.strip() for line in f if "[Hotkey] Desktop bound: dictation=" in line),
                     "")
    MENU = 127
    for length in (300, 1500):
        text = mixed_text(length)
        runs = [ormil_run(text, key=MENU) for _ in range(RUNS)]
        times = [t for t, _, _ in runs]
        steps = []
        for label, _ in MARKS:
            at = [s[label] for _, _, s in runs if label in s]
            if at:
                steps.append(f"{label} {statistics.median(at):.0f}")
        print(f"KWin, key-up of the bound key to the whole text in a Wayland field, {length} "
              f"characters: median {statistics.median(times):.0f} ms over {RUNS} runs "
              f"(min {min(times):.0f}, max {max(times):.0f}; goal 80 ms); every letter there; "
              f"after the release (log, ms, median): {', '.join(steps)}", flush=True)
    print(f"KWin, the keys bound: {bound.split('Desktop bound: ', 1)[-1]}", flush=True)

# The command alone: the launch's whole cost, with nothing recording.
# Beside it /bin/true, the least any launch costs on this machine now.
alone = [command("--stop-dictation") for _ in range(20)]
floor = []
for _ in range(20):
    start = time.monotonic()
    subprocess.run(["/bin/true"], check=True)
    floor.append((time.monotonic() - start) * 1000)
load = ", ".join(f"{x:.1f}" for x in os.getloadavg())
print(f"{name}, `ormil --stop-dictation` with nothing recording, launch to exit: median "
      f"{statistics.median(alone):.1f} ms over {len(alone)} runs (min {min(alone):.1f}, "
      f"max {max(alone):.1f}); /bin/true {statistics.median(floor):.1f} ms; load average "
      f"{load} on {os.cpu_count()} cores", flush=True)

field.kill()
