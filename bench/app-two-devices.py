#!/usr/bin/env python3
"""Two devices of one account, each the application itself in its own process, on its own private
X server, session bus and unlocked Secret Service, syncing through moto's object store and the fake
account service on 127.0.0.1.

    bench/app-two-devices.py APP SEEDER ACCOUNT_PEER [--profile] [--merge-only]
        APP:          a Release trellune-pro
        SEEDER:       a Release bench/trellune_bench_root_memory (writes device A's working copy)
        ACCOUNT_PEER: bench/trellune_bench_account_peer of a Release build with the tests
        --profile:    also samples the process with perf during each sync and names the
                      functions the main thread's longest stretch, and the whole process over the
                      sync, spent their time in (the sampling costs time: take the other figures
                      from a run without it)
        --merge-only: only the steps a merge needs: both logins, then B's edit and sync and A's
                      edit and merging sync (about half the time of a whole run)

Both run from one installation (APP beside share/trellune-pro, whose account.plist names the
peers). Device A starts on the seeded design-scale working copy, device B on an empty home; each
signs in to the account, made beforehand, from the settings window's account row with typed keys.
Measured on the device that syncs: A's first upload after its login; B's first sync (it takes the
whole tree); A's sync after one title edited in its task list (Ctrl+S) and B's sync taking it;
B's sync after a title edited there, and A's sync merging that change with one of its own (when a
sync every minute took B's edit first, A's sync only uploads: each device then edits once more, at
most twice). For each, from the key that starts it: the time until the merge base landed (the
sync's last copy on the disk; a merge writes it before and after its upload), the longest stretch
the main thread stayed runnable (sampled every 5 ms from /proc: busy or waiting for a core, so no
event was handled), the CPU time of the main thread and of the process, and the resident size, each
until 3 s after the merge base's last write with the main thread resting for 1 s.
"""

import os
import plistlib
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from app_session import (Desktop, MainThreadSampler, file_stamps, process_cpu, resident_mb, run, stretch_text,
                         thread_stat, wait_for, wait_until_settled, written_since)

EMAIL, PASSWORD = "devices@bench.example", "Bench-pw-2dev"
BUCKET = "trellune-bench"
REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A human's pause between a click and typing, and between keys.
PAUSE, KEY_DELAY_MS = 0.6, "40"
# The settings window's General section: its rows' column starts 48 px down (the tabs above it);
# the account row is the tenth, after rows 25, 25, 25, 25, 25, 25, 25, 69 and 25 px high (each 2 px
# taller), and its Login button is the row's first.
ACCOUNT_ROW_Y = 48 + sum(height + 2 for height in (25, 25, 25, 25, 25, 25, 25, 69, 25)) + (76 + 2) // 2
LOGIN_BUTTON_X = 40
# In the main window: the timer screen's task-list button; on the task list, a point of its
# selected "To Do" tab (coloured, where the timer screen is white), the middle of the first to-do
# row's title and the rows' height.
LIST_BUTTON = (27, 42)
TO_DO_TAB = (126, 37)
FIRST_ROW_TITLE, ROW_HEIGHT = (100, 110), 40


def python_with_moto():
    for python in ("python3", "/root/.pyenv/shims/python3"):
        if subprocess.run([python, "-c", "import moto"], capture_output=True).returncode == 0:
            return python
    sys.exit("no python3 with moto (tried python3 on PATH and /root/.pyenv/shims/python3)")


class LineReader(threading.Thread):
    """Keeps every line a child process prints."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream, self.lines = stream, []
        self.start()

    def run(self):
        for line in self.stream:
            self.lines.append(line.strip())


def install(work, app, account_plist):
    """bin/trellune-pro beside share/trellune-pro: the resources, those made at build time (the sounds
    too) and the account settings."""
    prefix = os.path.join(work, "prefix")
    shared = os.path.join(prefix, "share", "trellune-pro")
    shutil.copytree(os.path.join(REPOSITORY, "resources"), shared)
    build = os.path.dirname(os.path.dirname(app))
    for made in ("generated", "sounds"):
        shutil.copytree(os.path.join(build, made), shared, dirs_exist_ok=True)
    with open(os.path.join(shared, "account.plist"), "wb") as f:
        plistlib.dump(account_plist, f)
    installed = os.path.join(prefix, "bin", "trellune-pro")
    os.makedirs(os.path.dirname(installed))
    shutil.copy2(app, installed)
    return installed


class Device:
    def __init__(self, name, work, app, figures, profile):
        self.name, self.app, self.figures, self.profile = name, app, figures, profile
        self.work = os.path.join(work, name)
        self.home = os.path.join(self.work, "home")
        self.documents = os.path.join(self.home, "Documents")
        os.makedirs(self.documents)
        self.working_copy = os.path.join(self.documents, "SANDBOX_ITEM_v_6.plist")
        # The newsletter was offered already: its modal form would stop the first opening of the window.
        with open(os.path.join(self.home, "defaults.plist"), "wb") as f:
            plistlib.dump({"WAS": True}, f)
        self.desktop = self.process = self.sampler = None

    def start(self):
        self.desktop = Desktop(self.work, self.home, secrets=True)
        self.log = open(os.path.join(self.work, "app.log"), "w")
        self.process = subprocess.Popen([self.app], env=self.desktop.env, stdout=self.log, stderr=subprocess.STDOUT)
        self.sampler = MainThreadSampler(self.process.pid)
        self.sampler.start()
        icon = wait_for(self.desktop.tray_icon, 120)
        if not icon:
            raise RuntimeError(f"{self.name}: no tray icon")
        self.desktop.xdotool("mousemove", "--window", icon, "5", "5", "click", "1")
        if not wait_for(self.desktop.window_shown, 120):
            raise RuntimeError(f"{self.name}: the tray icon's click showed no window")
        self.main_window = self.desktop.focused_window("Trellune Pro")
        wait_until_settled(self.process.pid, self.sampler, 300)

    def stop(self):
        if self.sampler:
            self.sampler.running = False
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.log.close()
        if self.desktop:
            self.desktop.stop()

    def key(self, *keys):
        self.desktop.xdotool("key", *keys)
        time.sleep(PAUSE)

    def type(self, text):
        self.desktop.xdotool("type", "--delay", KEY_DELAY_MS, text)
        time.sleep(PAUSE)

    def click(self, window, x, y, count="1"):
        self.desktop.xdotool("mousemove", "--window", window, str(x), str(y), "click", "--repeat", count, "1")
        time.sleep(PAUSE)

    def activate_main_window(self):
        self.desktop.xdotool("windowactivate", "--sync", self.main_window)
        if not wait_for(lambda: self.desktop.focused_window("Trellune Pro") == self.main_window, 30, 0.1):
            raise RuntimeError(f"{self.name}: its main window did not take the focus")
        time.sleep(PAUSE)

    def showing_task_list(self):
        x, y = TO_DO_TAB
        pixel = run("import", "-window", self.main_window, "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-",
                    env=self.desktop.env)
        red, green, *_ = (int(value) for value in pixel.splitlines()[-1].split("(")[1].split(")")[0].split(","))
        return red > 200 and green < 180

    def open_task_list(self):
        """The main window shows the timer screen after the start and again after some syncs."""
        if self.showing_task_list():
            return
        self.click(self.main_window, *LIST_BUTTON)
        if not wait_for(self.showing_task_list, 30, 0.2):
            raise RuntimeError(f"{self.name}: the list button opened no task list")

    def fill_in_login(self):
        """Opens the settings (Ctrl+,), clicks the account row's Login and types the account into the
        login screen, whose e-mail field has the focus; Return will send it."""
        self.activate_main_window()
        self.key("ctrl+comma")
        settings = wait_for(lambda: self.desktop.focused_window("Settings — Trellune Pro"), 60, 0.1)
        if not settings:
            raise RuntimeError(f"{self.name}: Ctrl+, opened no settings window")
        time.sleep(PAUSE)
        self.click(settings, LOGIN_BUTTON_X, ACCOUNT_ROW_Y)
        if not wait_for(lambda: self.desktop.focused_window("Login — Trellune Pro"), 60, 0.1):
            raise RuntimeError(f"{self.name}: the account row's click opened no login screen")
        # Until the screen has slid in.
        time.sleep(1)
        self.type(EMAIL)
        self.key("Tab")
        self.type(PASSWORD)

    def edit_task_title(self, row, title):
        """Double-clicks a to-do row of the task list to edit its title, types a new one and ends
        with Return, and waits until the debounced save wrote it to the working copy (a binary
        property list keeps an ASCII text as it is)."""
        self.activate_main_window()
        self.open_task_list()
        before = file_stamps(self.documents)
        self.click(self.main_window, FIRST_ROW_TITLE[0], FIRST_ROW_TITLE[1] + row * ROW_HEIGHT, count="2")
        self.key("ctrl+a")
        self.type(title)
        self.key("Return")

        def saved():
            if "SANDBOX_ITEM_v_6.plist" not in written_since(before, self.documents):
                return False
            with open(self.working_copy, "rb") as f:
                return title.encode() in f.read()

        if not wait_for(saved, 60, 0.5):
            raise RuntimeError(f"{self.name}: the edit of row {row} was not saved")

    def synchronize(self):
        self.desktop.xdotool("key", "ctrl+s")

    def merge_base_written(self, before):
        """When the merge base was last written since the stamps (seconds of the wall clock); none."""
        written = [name for name in written_since(before, self.documents)
                   if name.startswith("LAST_LOADED_ITEM") and name.endswith(".plist") and ".bak." not in name]
        return max((os.stat(os.path.join(self.documents, name)).st_mtime_ns / 1e9 for name in written), default=None)

    def measure_sync(self, name, start_sync, limit=180):
        """Starts a sync and waits until its merge base landed for good (at most `limit` seconds: a
        sync every minute may have run just before, leaving this one nothing to do). The stretches
        and the CPU count until then; the next step waits until the process settled."""
        recording = os.path.join(self.work, f"sync-{len(self.figures)}.perf")
        recorder = subprocess.Popen(["perf", "record", "-q", "-k", "mono", "-F", "250", "--call-graph", "dwarf,8192",
                                     "-p", str(self.process.pid), "-o", recording],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) if self.profile else None
        if recorder:
            time.sleep(1)
        pid = self.process.pid
        before, begun, wall = file_stamps(self.documents), time.monotonic(), time.time()
        cpu, main_cpu = process_cpu(pid), thread_stat(pid, pid)[1]
        writes = set()

        def ended():
            """The merge base was written, not within the last 3 s, and the main thread rested for
            one: the sync has ended. A merge writes it twice, before and after its upload."""
            latest = self.merge_base_written(before)
            writes.add(latest)
            return latest is not None and time.time() - latest >= 3 and self.sampler.idle_since(1)

        start_sync()
        landed = wait_for(ended, limit, 0.1)
        writes.discard(None)
        finished, cpu, main_cpu = time.monotonic(), process_cpu(pid) - cpu, thread_stat(pid, pid)[1] - main_cpu
        stretch = self.sampler.longest_stretch(begun, finished)
        if landed:
            until = (f"{self.merge_base_written(before) - wall:.2f} s until the merge base landed"
                     f" (written {len(writes)} times)")
        else:
            until = f"no merge base written within {limit} s"
        self.figures.append((f"{self.name.upper()}: {name}",
                             f"{until}; longest main-thread stretch {stretch_text(stretch[1] - stretch[0], *stretch[2:])};"
                             f" CPU {main_cpu:.2f} s main thread, {cpu:.2f} s process;"
                             f" resident {resident_mb(pid):.0f} MB"))
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait()
            # Reported once the run ended: a report takes a minute, in which another device's
            # sync every minute would go on without the bench.
            self.figures.append(("  its longest main-thread stretch held",
                                 lambda: profile_of(recording, stretch[0], stretch[1], "--tid", str(pid))))
            self.figures.append(("  the whole process over the sync", lambda: profile_of(recording, begun, finished)))
        wait_until_settled(pid, self.sampler, 900)
        return len(writes)


def profile_of(recording, begun, ended, *only):
    """The functions the samples between two times (of the threads `only` names) spent their time
    in: the most time counting what they called (the application's own, prefixed ZK or KT), then
    the most time in themselves."""

    def report(*options):
        text = subprocess.run(["perf", "report", "-i", recording, "--stdio", "-q", "--sort", "symbol", "-g", "none",
                               "--percent-limit", "2", "--time", f"{begun:.6f},{ended:.6f}", *only, *options],
                              capture_output=True, text=True).stdout
        # "  45.10%  2.00%  [.] name" (with --children) or "  12.00%  [.] name"
        for line in text.splitlines():
            fields = line.split()
            marks = [index for index, field in enumerate(fields) if field in ("[.]", "[k]")]
            if marks:
                # The name, without the columns perf leaves empty ("-") after it; a template's
                # arguments cut short.
                name = " ".join(fields[marks[0] + 1:]).rstrip(" -")
                yield fields[0], name if len(name) <= 90 else name[:87] + "..."

    inclusive = [f"{share} {name}" for share, name in report("--children")
                 if name.startswith(("ZK", "KT"))][:8]
    itself = [f"{share} {name}" for share, name in report("--no-children")][:6]
    return f"inclusive: {'; '.join(inclusive) or 'none'} | self: {'; '.join(itself) or 'none'}"


def main():
    options = sys.argv[4:]
    profile, merge_only = "--profile" in options, "--merge-only" in options
    if len(sys.argv) < 4 or len(options) != profile + merge_only:
        sys.exit(__doc__)
    app, seeder, account_peer = (os.path.abspath(path) for path in sys.argv[1:4])
    # An interrupted run still ends its processes and removes its files.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("terminated"))
    work = tempfile.mkdtemp(prefix="trellune-two-devices-")
    peers, devices, figures = [], [], []
    try:
        moto = subprocess.Popen([python_with_moto(), os.path.join(REPOSITORY, "tests", "platform", "cloud",
                                                                  "moto_peer.py"), BUCKET],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        peers.append(moto)
        cloud = f"http://127.0.0.1:{moto.stdout.readline().strip()}"
        authority = os.path.join(work, "authority.pem")
        service = subprocess.Popen([account_peer, authority, EMAIL, PASSWORD], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, text=True)
        peers.append(service)
        account_host, *tokens = service.stdout.readline().split()
        requests = LineReader(service.stdout)
        settings = dict(zip(("AccountToken", "ChangePasswordToken", "DeleteAccountToken"), tokens),
                        AccountHost=account_host, ProductID="product.id", IdentityPoolId="us-east-1:pool",
                        ProviderName="login.provider", Bucket=BUCKET, CAFile=authority, S3Endpoint=cloud,
                        IdentityEndpoint=cloud)
        installed = install(work, app, settings)

        a, b = (Device(name, work, installed, figures, profile) for name in ("a", "b"))
        devices += [a, b]
        subprocess.run([seeder, "--write", a.working_copy], check=True, stdout=subprocess.DEVNULL)
        a.start()
        b.start()

        def logged_in():
            return "/aws/account/identity.php" in requests.lines

        def log_in(device, name):
            device.fill_in_login()
            requests.lines.clear()

            def send():
                device.desktop.xdotool("key", "Return")
                if not wait_for(logged_in, 60, 0.1):
                    raise RuntimeError(f"{device.name}: the login reached no account service: {requests.lines}")

            device.measure_sync(f"{name} (from the login's Return)", send, 900)

        log_in(a, "the first upload after its login")
        log_in(b, "a new device's first sync, which takes the whole tree")
        # Each edit on a task of its own, so that the merge joins two changes.
        titles = ["Edited-first-on-A", "Edited-on-B", "Edited-again-on-A"]
        if not merge_only:
            a.edit_task_title(0, titles[0])
            a.measure_sync("a sync after one edit (Ctrl+S)", a.synchronize)
            b.activate_main_window()
            b.measure_sync("a sync taking A's edit (Ctrl+S)", b.synchronize)
        b.edit_task_title(1, titles[1])
        b.measure_sync("a sync after one edit (Ctrl+S)", b.synchronize)
        a.edit_task_title(2, titles[2])
        # A sync every minute that takes B's edit before A's is only an upload (one write of the
        # merge base): then each device edits once more.
        for attempt in range(3):
            if attempt:
                titles += [f"Edited-on-B-{attempt}", f"Edited-on-A-{attempt}"]
                b.edit_task_title(1 + 2 * attempt, titles[-2])
                b.measure_sync("a sync after one edit (Ctrl+S)", b.synchronize)
                a.edit_task_title(2 + 2 * attempt, titles[-1])
            if a.measure_sync("a sync merging B's edit with its own (Ctrl+S)", a.synchronize) >= 2:
                break
        with open(a.working_copy, "rb") as f:
            merged = f.read()
        figures.append(("A's working copy after the merge holds the titles",
                        ", ".join(title for title in titles[merge_only:] if title.encode() in merged) or "none"))
    except Exception:
        # Kept for a look: each device's screen, output and files.
        for device in (device for device in devices if device.process):
            run("import", "-window", "root", os.path.join(device.work, "screen.png"), env=device.desktop.env)
        print(f"the run's files are kept in {work}", file=sys.stderr)
        work = None
        raise
    finally:
        for device in devices:
            device.stop()
        figures = [(name, value() if callable(value) else value) for name, value in figures]
        for peer in peers:
            peer.stdin.close()
            peer.wait(60)
        for name, value in figures:
            print(f"{name}: {value}")
        print(f"load average: {' '.join(f'{load:.2f}' for load in os.getloadavg())}")
        if work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
