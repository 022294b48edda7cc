#!/usr/bin/env python3
"""The application itself on the seeded design-scale working copy, on a private X server and session bus.

    bench/app-design-scale.py APP SEEDER   (APP: a Release trellune-pro; SEEDER: a Release
                                            bench/trellune_bench_root_memory, which writes the
                                            working copy; two builds' apps compare on one file)

Prints, from the start of the process: when the tray icon appeared, when a click on it showed the
window; the longest stretch the main thread stayed runnable (state R in /proc, sampled every 5 ms:
busy or waiting for a core, so no event was handled) around each step, with how long it ran and how
long it waited for a core; the resident size once the
start settled (every thread quiet, the data loaded); the process's CPU time over 60 s of
idling, and over 60 s each of a running timer with the window open and closed (its block lists
empty, as the seeded settings leave them). Starting the timer saves the working copy and shares
the tree with the widget once; that one-off (from the click until both files landed and the
writers rested) is reported apart, so that neither minute holds it, and each minute names the
files written during it. A main thread blocked in a wait is not runnable, so waits on other
threads do not show in the stalls.
"""

import os
import subprocess
import sys
import tempfile
import time

from app_session import (Desktop, MainThreadSampler, file_stamps, process_cpu, resident_mb, run, stretch_text,
                         thread_stat, wait_for, wait_until_settled, written_since)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    app, seeder = (os.path.abspath(path) for path in sys.argv[1:])
    work = tempfile.mkdtemp(prefix="trellune-app-bench-")
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "Documents"))
    working_copy = os.path.join(home, "Documents", "SANDBOX_ITEM_v_6.plist")
    subprocess.run([seeder, "--write", working_copy], check=True)
    desktop = Desktop(work, home)
    env, tray_icon, window_shown = desktop.env, desktop.tray_icon, desktop.window_shown

    started = time.monotonic()
    process = subprocess.Popen([app], env=env)
    sampler = MainThreadSampler(process.pid)
    sampler.start()
    figures = []
    try:
        icon = wait_for(tray_icon, 120)
        figures.append(("tray icon shown", f"{time.monotonic() - started:.2f} s"))
        run("xdotool", "mousemove", "--window", icon, "5", "5", "click", "1", env=env)
        wait_for(window_shown, 120)
        figures.append(("window shown after a click as the icon appeared", f"{time.monotonic() - started:.2f} s"))
        wait_until_settled(process.pid, sampler, 180)
        start_stall = sampler.longest_stall(started, time.monotonic())
        figures.append(("start settled", f"{time.monotonic() - started:.2f} s"))
        figures.append(("longest main-thread stall during the start", stretch_text(*start_stall)))
        figures.append(("resident memory after the start", f"{resident_mb(process.pid):.0f} MB"))

        steps = [
            ("a task added (Ctrl+N, title, Return) and its save",
             [["xdotool", "key", "ctrl+n"], ["xdotool", "type", "--delay", "20", "Bench task"],
              ["xdotool", "key", "Return"]]),
            ("the timer started by a right-click on the icon, and its save",
             [["xdotool", "mousemove", "--window", icon, "5", "5", "click", "3"]]),
            ("a second right-click (the running interval recorded), and its save",
             [["xdotool", "mousemove", "--window", icon, "5", "5", "click", "3"]]),
        ]
        for name, commands in steps:
            begun = time.monotonic()
            for command in commands:
                run(*command, env=env)
            # The debounced save comes a second after the change.
            time.sleep(4)
            wait_for(lambda: sampler.idle_since(1), 60, 0.1)
            stall = sampler.longest_stall(begun, time.monotonic())
            figures.append((f"longest main-thread stall: {name}", stretch_text(*stall)))

        cpu = process_cpu(process.pid)
        time.sleep(60)
        figures.append(("process CPU over 60 s idle", f"{process_cpu(process.pid) - cpu:.2f} s"))

        shared_tree = os.path.join(home, "group", "groupStorage.plist")
        before = file_stamps(home)
        begun, cpu, main_cpu = time.monotonic(), process_cpu(process.pid), thread_stat(process.pid, process.pid)[1]
        run("xdotool", "mousemove", "--window", icon, "5", "5", "click", "3", env=env)  # the timer starts
        if not wait_for(window_shown, 2):
            run("xdotool", "mousemove", "--window", icon, "5", "5", "click", "1", env=env)
            wait_for(window_shown, 30)
        landed = wait_for(lambda: {working_copy, shared_tree} <= {os.path.join(home, name)
                                                                  for name in written_since(before, home)}, 120, 0.05)
        # The writers' completions and the widget reload a second after the share.
        time.sleep(2)
        figures.append(("the timer's start with the window opening: its save and share, once",
                        f"{process_cpu(process.pid) - cpu:.2f} s CPU ({thread_stat(process.pid, process.pid)[1] - main_cpu:.2f} s"
                        f" on the main thread), {time.monotonic() - begun:.1f} s until written"
                        + ("" if landed else " (the files were not both written)")))

        def running_minute(name):
            before, cpu = file_stamps(home), process_cpu(process.pid)
            time.sleep(60)
            written = written_since(before, home)
            figures.append((f"process CPU over 60 s, a timer running, {name}", f"{process_cpu(process.pid) - cpu:.2f} s"
                            f" (files written: {', '.join(written) or 'none'})"))

        running_minute("the window open")
        run("xdotool", "mousemove", "--window", icon, "5", "5", "click", "1", env=env)
        wait_for(lambda: not window_shown(), 30)
        time.sleep(2)
        running_minute("the window closed")
    finally:
        sampler.running = False
        process.terminate()
        process.wait(60)
        desktop.stop()
        subprocess.run(["rm", "-rf", work])
    for name, value in figures:
        print(f"{name}: {value}")


if __name__ == "__main__":
    main()
