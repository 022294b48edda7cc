#!/usr/bin/env python3
"""The application itself on the seeded design-scale working copy, on a private X server and session bus.

    bench/app-design-scale.py APP SEEDER   (APP: a Release trellune-pro; SEEDER: a Release
                                            bench/trellune_bench_root_memory, which writes the
                                            working copy; two builds' apps compare on one file)

Prints, from the start of the process: when the tray icon appeared, when a click on it showed the
window; the longest stretch the main thread stayed runnable (state R in /proc, sampled every 5 ms:
busy or waiting for a core, so no event was handled) around each step; the resident size once the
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
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")


def thread_stat(pid, tid):
    with open(f"/proc/{pid}/task/{tid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return fields[0], (int(fields[11]) + int(fields[12])) / TICKS  # state, CPU seconds


def process_cpu(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class MainThreadSampler(threading.Thread):
    """Records (time, runnable, CPU) of the main thread until stopped."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.samples, self.running = pid, [], True

    def run(self):
        while self.running:
            try:
                state, cpu = thread_stat(self.pid, self.pid)
            except OSError:
                return
            self.samples.append((time.monotonic(), state == "R", cpu))
            time.sleep(0.005)

    def longest_stall(self, start, end):
        """The longest runnable stretch between two times: (wall seconds, CPU seconds)."""
        best, begun = (0.0, 0.0), None
        for at, runnable, cpu in self.samples:
            if at < start or at > end:
                continue
            if runnable and begun is None:
                begun = (at, cpu)
            elif not runnable and begun is not None:
                best = max(best, (at - begun[0], cpu - begun[1]))
                begun = None
        return best

    def idle_since(self, seconds):
        now = time.monotonic()
        return all(not runnable for at, runnable, _ in self.samples if at >= now - seconds)


def file_stamps(folder):
    """Each file below the folder with what an atomic replacement or a write changes."""
    stamps = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            try:
                status = os.stat(path)
            except OSError:
                continue
            stamps[path] = (status.st_ino, status.st_mtime_ns, status.st_size)
    return stamps


def written_since(before, folder):
    """The names (relative to the folder) of the files created or changed since the stamps."""
    after = file_stamps(folder)
    return sorted(os.path.relpath(path, folder) for path, stamp in after.items() if before.get(path) != stamp)


def wait_for(predicate, timeout, step=0.01):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def wait_until_settled(pid, sampler, timeout):
    """Until the main thread rested and the whole process (the load runs on the cache's queue) used
    under 2 % of a core, both for 2 s."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        cpu = process_cpu(pid)
        time.sleep(2)
        if sampler.idle_since(2) and process_cpu(pid) - cpu < 0.04:
            return


def run(*command, env):
    return subprocess.run(command, env=env, capture_output=True, text=True).stdout


def started_with_address(command):
    """Starts a server that writes its address, one line, to a descriptor (command(fd) names it)."""
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(command(write_fd), pass_fds=[write_fd])
    os.close(write_fd)
    with os.fdopen(read_fd) as lines:
        return server, lines.readline().strip()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    app, seeder = (os.path.abspath(path) for path in sys.argv[1:])
    work = tempfile.mkdtemp(prefix="trellune-app-bench-")
    home, runtime = os.path.join(work, "home"), os.path.join(work, "run")
    os.makedirs(os.path.join(home, "Documents"))
    os.makedirs(runtime, mode=0o700)
    working_copy = os.path.join(home, "Documents", "SANDBOX_ITEM_v_6.plist")
    subprocess.run([seeder, "--write", working_copy], check=True)

    xvfb, display = started_with_address(lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", "1280x800x24"])
    # A desktop session has its bus: without one, each connection attempt would try to start one.
    bus, bus_address = started_with_address(
        lambda fd: ["dbus-daemon", "--session", "--nofork", f"--print-address={fd}"])
    env = dict(os.environ, DISPLAY=":" + display, DBUS_SESSION_BUS_ADDRESS=bus_address, TRELLUNE_HOME=home,
               XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
    helpers = [bus, subprocess.Popen(["openbox"], env=env)]
    wait_for(lambda: "window" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=env), 10)
    helpers.append(subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request"],
                                    env=env))
    wait_for(lambda: '"panel"' in run("xwininfo", "-root", "-tree", env=env), 10)

    def tray_icon():
        inside = False
        for line in run("xwininfo", "-root", "-tree", env=env).splitlines():
            inside = inside or '"panel"' in line
            if inside and '"Trellune Pro": ("trellune-pro"' in line:
                return line.split()[0]
        return None

    def window_shown():
        window = run("xdotool", "getwindowfocus", env=env).strip()
        return window and run("xdotool", "getwindowname", window, env=env).strip() == "Trellune Pro"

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
        figures.append(("longest main-thread stall during the start", f"{start_stall[0]:.3f} s ({start_stall[1]:.2f} s CPU)"))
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
            figures.append((f"longest main-thread stall: {name}", f"{stall[0]:.3f} s ({stall[1]:.2f} s CPU)"))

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
        for helper in helpers + [xvfb]:
            helper.kill()
        subprocess.run(["rm", "-rf", work])
    for name, value in figures:
        print(f"{name}: {value}")


if __name__ == "__main__":
    main()
