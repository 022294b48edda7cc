#!/usr/bin/env python3
"""The desktop widget at design scale: trellune-widget --trace, offscreen, over a group folder whose
groupStorage.plist is the seeded design-scale tree (trellune_bench_root_memory --write). Per run, from
the process's start: the wall time until the first timeline's entry is shown (its --trace line), the
longest stretch the main thread stayed runnable (state R in /proc every 5 ms) with its CPU and its wait
for a core, the CPU of the main thread and of the process, and the resident size once the process
settled (main thread resting and the process under 2 % of a core, both for 2 s).

    widget-design-scale.py <folder of trellune-widget> <groupStorage.plist> [runs]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from app_session import MainThreadSampler, process_cpu, resident_mb, thread_stat, wait_until_settled  # noqa: E402


def one_run(host, share):
    with tempfile.TemporaryDirectory() as home:
        os.makedirs(os.path.join(home, "group"))
        shutil.copyfile(share, os.path.join(home, "group", "groupStorage.plist"))
        env = dict(os.environ, TRELLUNE_HOME=home, QT_QPA_PLATFORM="offscreen")
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        started = time.monotonic()
        widget = subprocess.Popen([host, "--trace"], env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        try:
            sampler = MainThreadSampler(widget.pid)
            sampler.start()
            first = widget.stdout.readline()
            shown = time.monotonic() - started
            if not first:
                raise RuntimeError("the widget showed no entry")
            wait_until_settled(widget.pid, sampler, 120)
            settled = time.monotonic()
            sampler.running = False
            sampler.join()
            stall, stall_cpu, stall_wait = sampler.longest_stall(started, settled)
            return {
                "first entry s": shown,
                "longest main stretch ms": stall * 1000,
                "its CPU ms": stall_cpu * 1000,
                "its wait for a core ms": stall_wait * 1000,
                "main CPU s": thread_stat(widget.pid, widget.pid)[1],
                "process CPU s": process_cpu(widget.pid),
                "resident MB": resident_mb(widget.pid),
            }
        finally:
            widget.kill()
            widget.wait()


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    host = os.path.join(sys.argv[1], "trellune-widget")
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    results = []
    for run in range(runs):
        load = os.getloadavg()[0]
        figures = one_run(host, sys.argv[2])
        figures["load before"], figures["load after"] = load, os.getloadavg()[0]
        results.append(figures)
        print(f"run {run + 1}: " + ", ".join(f"{name} {value:.2f}" for name, value in figures.items()), flush=True)
    for name in results[0]:
        values = sorted(r[name] for r in results)
        print(f"{name}: min {values[0]:.2f} median {values[len(values) // 2]:.2f}")


if __name__ == "__main__":
    main()
