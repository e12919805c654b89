#!/usr/bin/env python3
"""The real window's figures, measured the way a player meets them, on a virtual X server.

    xvfb-run -a -s "-screen 0 1280x1920x24" python3 bench/window_figures.py BUILD_DIR [WxH]
        [--cpus LIST] [--first-frame-only] [--runs N]

With the screen the window's own size, the window sits at (0, 0) and clicks land where they are
aimed. --cpus runs the game and the reference under `taskset -c LIST` (--cpus 0: one CPU).
Prints, each as a median of several runs or samples:
  - the first frame after start, the game's and a trivial SDL program's (galdren_bench
    --first-frame-reference) at the same size on the same display, timed in turns, and their
    ratio (with --first-frame-only, nothing else);
  - the CPU share of a core while the menu stands still;
  - on the busiest level (113, twelve letters placed, the coin store open): the CPU of a drawn
    frame (the game's own --verbose figure, taken while a held finger slides on and off the
    store's close button, so that every frame changes a little), the CPU share while nothing
    moves, and the peak RSS (the game's own figure and /usr/bin/time's);
  - the CPU share while the rewarded video plays with the window unmapped, then mapped again
    but without the keyboard focus.
Clicks go through the XTest extension with ctypes: nothing to install beyond Xvfb.
"""

import argparse
import ctypes
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ARGS = argparse.ArgumentParser()
ARGS.add_argument("build", nargs="?", default="build")
ARGS.add_argument("size", nargs="?", default="1280x1920")
ARGS.add_argument("--cpus", help="the CPUs to run on, as taskset -c takes them")
ARGS.add_argument("--first-frame-only", action="store_true")
ARGS.add_argument("--runs", type=int, default=5)
ARGS = ARGS.parse_args()
BUILD = ARGS.build
W, H = (int(v) for v in ARGS.size.split("x"))
PIN = ["taskset", "-c", ARGS.cpus] if ARGS.cpus else []
GAME = os.path.join(BUILD, "galdren-quiz")
BENCH = os.path.join(BUILD, "galdren_bench")
ENV = dict(os.environ, SDL_AUDIODRIVER="dummy")
ENV.pop("SDL_VIDEODRIVER", None)

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
if not display.value:
    sys.exit("no X display: run this under xvfb-run")


def move(x, y):
    xtest.XTestFakeMotionEvent(display, -1, int(x), int(y), 0)
    x11.XFlush(display)


def button(down):
    xtest.XTestFakeButtonEvent(display, 1, bool(down), 0)
    x11.XFlush(display)


def click(x, y):
    move(x, y)
    time.sleep(0.03)
    button(True)
    time.sleep(0.05)
    button(False)
    time.sleep(0.03)


# Content units to window pixels for the default device class at this size (320 x 512 units
# when the height is at most 1.72 widths, as at 1280 x 1920), letterboxed as the window does.
CONTENT_W, CONTENT_H = (320, 570) if H > 1.72 * W else (320, 512)
SCALE = H / CONTENT_H if W / H > CONTENT_W / CONTENT_H else W / CONTENT_W
ORIGIN_X = (W / SCALE - CONTENT_W) / 2
ORIGIN_Y = (H / SCALE - CONTENT_H) / 2


def at(cx, cy):
    return (cx + ORIGIN_X) * SCALE, (cy + ORIGIN_Y) * SCALE


def window_under_pointer():
    """The top-level window under the pointer: with no window manager, the game's own."""
    root, child = ctypes.c_ulong(), ctypes.c_ulong()
    xy = [ctypes.c_int() for _ in range(4)]
    mask = ctypes.c_uint()
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XQueryPointer(display, ctypes.c_ulong(x11.XDefaultRootWindow(display)), ctypes.byref(root),
                      ctypes.byref(child), *(ctypes.byref(v) for v in xy), ctypes.byref(mask))
    return ctypes.c_ulong(child.value)


def focus(window):
    """The keyboard focus to a window (0: to nothing), as a window manager would move it."""
    x11.XSetInputFocus(display, window, 0, 0)
    x11.XFlush(display)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_share(pid, seconds):
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def game_pid(timer_pid):
    for _ in range(100):
        out = subprocess.run(["pgrep", "-P", str(timer_pid)], capture_output=True, text=True)
        if out.stdout.strip():
            return int(out.stdout.split()[0])
        time.sleep(0.05)
    raise RuntimeError("the game did not start")


def wait_for(path, text, limit=30):
    until = time.monotonic() + limit
    while time.monotonic() < until:
        with open(path) as f:
            found = re.search(text, f.read())
        if found:
            return found
        time.sleep(0.02)
    raise RuntimeError(f"no {text!r} in {path}")


class Game:
    def __init__(self, level=None):
        self.dir = tempfile.mkdtemp(prefix="galdren-figures-")
        if level:
            with open(os.path.join(self.dir, "Vad.txt"), "w") as f:
                f.write('{"money":%d}' % level)
        self.log = os.path.join(self.dir, "output.txt")
        with open(self.log, "w") as out:
            self.timer = subprocess.Popen(
                PIN + ["/usr/bin/time", "-v", GAME, "--documents", self.dir, "--settings",
                 os.path.join(self.dir, "none.json"), "--pixels", f"{W}x{H}", "--verbose"],
                stdout=out, stderr=subprocess.STDOUT, env=ENV)
        self.pid = game_pid(self.timer.pid)

    def first_frame_ms(self):
        return int(wait_for(self.log, r"first frame (\d+) ms").group(1))

    def stop(self):
        os.kill(self.pid, signal.SIGTERM)
        self.timer.wait(30)
        with open(self.log) as f:
            said = f.read()
        shutil.rmtree(self.dir, ignore_errors=True)
        return said


def reference_first_frame_ms():
    out = subprocess.run(PIN + [BENCH, "--first-frame-reference", f"{W}x{H}"], capture_output=True,
                         text=True, env=ENV, timeout=30)
    return int(re.search(r"first frame (\d+) ms", out.stdout).group(1))


def main():
    mine, theirs = [], []
    menu_idle = None
    for _ in range(ARGS.runs):
        theirs.append(reference_first_frame_ms())
        game = Game()
        mine.append(game.first_frame_ms())
        if len(mine) == 1 and not ARGS.first_frame_only:
            time.sleep(2)
            menu_idle = cpu_share(game.pid, 10)
        game.stop()
    where = f" on CPUs {ARGS.cpus}" if ARGS.cpus else ""
    print(f"first frame at {W}x{H}{where}: game {statistics.median(mine)} ms {mine}, trivial SDL "
          f"program {statistics.median(theirs)} ms {theirs}: "
          f"{statistics.median(mine) / statistics.median(theirs):.2f} x")
    if ARGS.first_frame_only:
        return
    print(f"idle on the menu: {menu_idle:.2f} % of a core")

    game = Game(level=113)
    game.first_frame_ms()
    time.sleep(0.5)
    click(*at(160, 332.8))  # Play
    time.sleep(1.0)
    tiles = [(25.6 + 38.4 * (t % 7), 389.12 if t < 7 else 430.08) for t in range(12)]
    for x, y in tiles:
        click(*at(x, y))
        time.sleep(0.25)
    click(*at(289.33, 150))  # the coin store
    time.sleep(1.0)
    store_idle = cpu_share(game.pid, 10)
    # A finger held on the close button, sliding on and off it: every frame changes its face.
    x, y = at(40, 206)
    move(x, y)
    button(True)
    for i in range(600):
        move(x + (0 if i % 2 else 60 * SCALE), y)
        time.sleep(1 / 60)
    move(x + 60 * SCALE, y)
    button(False)
    time.sleep(0.5)
    said = game.stop()
    print(f"idle on level 113 with the coin store open: {store_idle:.2f} % of a core")
    for line in said.splitlines():
        if "window:" in line or "Maximum resident" in line:
            print(line.strip())
    hidden, unfocused = away_during_video()
    print(f"the rewarded video playing, the window unmapped: {hidden:.2f} % of a core; mapped "
          f"again without the focus: {unfocused:.2f} %")


def away_during_video():
    game = Game(level=1)
    game.first_frame_ms()
    time.sleep(0.5)
    click(*at(160, 332.8))  # Play
    time.sleep(1.0)
    window = window_under_pointer()
    focus(window)
    click(*at(300, 100))  # the video offer
    time.sleep(0.8)
    click(*at(160, 281))  # WATCH
    time.sleep(0.5)
    x11.XUnmapWindow(display, window)
    x11.XFlush(display)
    time.sleep(0.5)
    hidden = cpu_share(game.pid, 5)
    x11.XMapWindow(display, window)
    x11.XFlush(display)
    time.sleep(0.3)
    focus(window)
    time.sleep(0.3)
    focus(0)
    time.sleep(0.5)
    unfocused = cpu_share(game.pid, 5)
    game.stop()
    return hidden, unfocused


if __name__ == "__main__":
    main()
