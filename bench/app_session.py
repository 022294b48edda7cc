"""What the benches that run the application itself share: a private desktop (X server, session bus,
window manager, tray and, when asked, an unlocked Secret Service), the main-thread sampler, the
process's figures from /proc, and the waits."""

import os
import subprocess
import threading
import time

TICKS = os.sysconf("SC_CLK_TCK")


def thread_stat(pid, tid):
    with open(f"/proc/{pid}/task/{tid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return fields[0], (int(fields[11]) + int(fields[12])) / TICKS  # state, CPU seconds


def thread_schedstat(pid, tid):
    """Seconds the thread ran and seconds it waited runnable for a core, to the nanosecond."""
    with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
        ran, waited = f.read().split()[:2]
    return int(ran) / 1e9, int(waited) / 1e9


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
    """Records (time, runnable, CPU, wait for a core) of the main thread until stopped. A stretch's
    CPU and wait tell a stretch the thread spent working from one the machine kept it waiting, and
    from one only as long as a late sample (a loaded machine delays this thread too)."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.samples, self.running = pid, [], True
        # Without the counters (a kernel built without them) every sample would fail and read as rest.
        thread_schedstat(os.getpid(), os.getpid())

    def run(self):
        while self.running:
            try:
                state = thread_stat(self.pid, self.pid)[0]
                ran, waited = thread_schedstat(self.pid, self.pid)
            except OSError:
                return
            self.samples.append((time.monotonic(), state == "R", ran, waited))
            time.sleep(0.005)

    def longest_stretch(self, start, end):
        """The longest runnable stretch between two times: (its start, its end, seconds of CPU, seconds
        waiting for a core)."""
        best, begun = (start, start, 0.0, 0.0), None
        for at, runnable, ran, waited in self.samples:
            if at < start or at > end:
                continue
            if runnable and begun is None:
                begun = (at, ran, waited)
            elif not runnable and begun is not None:
                if at - begun[0] > best[1] - best[0]:
                    best = (begun[0], at, ran - begun[1], waited - begun[2])
                begun = None
        return best

    def longest_stall(self, start, end):
        """The longest runnable stretch between two times: (wall seconds, CPU seconds, seconds waiting
        for a core)."""
        begun, ended, cpu, wait = self.longest_stretch(start, end)
        return ended - begun, cpu, wait

    def idle_since(self, seconds):
        now = time.monotonic()
        return all(not runnable for at, runnable, *_ in self.samples if at >= now - seconds)


def stretch_text(wall, cpu, wait):
    return f"{wall:.3f} s ({cpu:.3f} s CPU, {wait:.3f} s waiting for a core)"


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


def started_with_address(command, **options):
    """Starts a server that writes its address, one line, to a descriptor (command(fd) names it)."""
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(command(write_fd), pass_fds=[write_fd], **options)
    os.close(write_fd)
    with os.fdopen(read_fd) as lines:
        return server, lines.readline().strip()


class Desktop:
    """A private X server with a window manager and a tray, and a session bus, for one application
    process whose files lie in `home` (its TRELLUNE_HOME) below `work`. With `secrets`, a
    gnome-keyring on that bus holds an unlocked login keyring, as a desktop session's does."""

    def __init__(self, work, home, secrets=False):
        runtime = os.path.join(work, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.xvfb, display = started_with_address(
            lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", "1280x800x24"])
        # A desktop session has its bus: without one, each connection attempt would try to start one.
        bus, bus_address = started_with_address(
            lambda fd: ["dbus-daemon", "--session", "--nofork", f"--print-address={fd}"])
        self.env = dict(os.environ, DISPLAY=":" + display, DBUS_SESSION_BUS_ADDRESS=bus_address,
                        TRELLUNE_HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb")
        self.helpers = [bus]
        if secrets:
            # The keyring's files (and the throw-away password's) stay below the work folder.
            self.env.update(HOME=work, XDG_DATA_HOME=os.path.join(work, "data"),
                            XDG_CONFIG_HOME=os.path.join(work, "config"))
            keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                       env=self.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
            keyring.stdin.write(b"throw-away")
            keyring.stdin.close()
            self.helpers.append(keyring)
            wait_for(lambda: "org.freedesktop.secrets" in run(
                "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.ListNames", env=self.env), 30, 0.1)
        self.helpers.append(subprocess.Popen(["openbox"], env=self.env))
        wait_for(lambda: "window" in run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=self.env), 10)
        self.helpers.append(subprocess.Popen(["trayer", "--edge", "top", "--align", "right", "--widthtype",
                                              "request"], env=self.env))
        wait_for(lambda: '"panel"' in run("xwininfo", "-root", "-tree", env=self.env), 10)

    def xdotool(self, *arguments):
        return run("xdotool", *arguments, env=self.env).strip()

    def tray_icon(self):
        inside = False
        for line in run("xwininfo", "-root", "-tree", env=self.env).splitlines():
            inside = inside or '"panel"' in line
            if inside and '"Trellune Pro": ("trellune-pro"' in line:
                return line.split()[0]
        return None

    def focused_window(self, title):
        """The focused window when it has that title."""
        window = self.xdotool("getwindowfocus")
        return window if window and self.xdotool("getwindowname", window) == title else None

    def window_shown(self):
        return self.focused_window("Trellune Pro") is not None

    def stop(self):
        for helper in self.helpers + [self.xvfb]:
            helper.kill()
            helper.wait()
