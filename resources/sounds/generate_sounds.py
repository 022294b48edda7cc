#!/usr/bin/env python3
"""Synthesises the application's sounds (all 16-bit mono WAV) into a folder.

Writes the looped ticking, the single click, the bell, the blocked notice, the shortcut's "Ping", the archive "M4A.zip"
(M4A/Level 1..5/<key>.wav, louder by level) and sounds.json, which lists every key with its
duration and the peak of each level for the tests. Deterministic and offline.
"""
import io
import json
import math
import os
import struct
import sys
import wave
import zipfile

RATE = 22050
KEYS = ["Alarm clock", "Bongos", "Bottles", "Chimes", "Circles", "Complete", "Crystal", "Double",
        "Grig", "Jungle", "Magic", "Mechanical", "Meow", "Old telephone", "Reminder", "Ringing Bell",
        "Stroll", "Train whistle", "Trill", "Triple", "Trumpet", "Victory", "Waves", "Whistle", "Win",
        "Yeehaw"]
# Peak sample of each level, as a share of full scale.
LEVEL_PEAKS = [0.15, 0.3, 0.45, 0.65, 0.9]
FIXED_DATE = (1980, 1, 1, 0, 0, 0)


def wav_bytes(samples, peak):
    """Samples in -1..1 scaled so that the loudest one reaches `peak`."""
    top = max(abs(s) for s in samples) or 1.0
    scale = peak * 32767 / top
    data = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)
    return out.getvalue()


def tone(seconds, partials, decay, attack=0.005):
    """Sum of (frequency, amplitude) partials under a fast attack and exponential decay."""
    count = int(seconds * RATE)
    out = []
    for n in range(count):
        t = n / RATE
        envelope = min(1.0, t / attack) * math.exp(-t * decay)
        out.append(envelope * sum(a * math.sin(2 * math.pi * f * t) for f, a in partials))
    return out


def noise_burst(seconds, decay, seed):
    """A short decaying click from a fixed pseudo-random sequence."""
    state = seed
    out = []
    for n in range(int(seconds * RATE)):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((state / 0x3FFFFFFF - 1.0) * math.exp(-n / RATE * decay))
    return out


def pad(samples, seconds):
    return samples + [0.0] * (int(seconds * RATE) - len(samples))


def end_sound(index):
    """A short motif of its own for each key: 2 to 4 notes, then a ringing tail."""
    base = 330 * 2 ** ((index % 12) / 12)
    notes = 2 + index % 3
    note_length = 0.12 + 0.04 * (index % 4)
    steps = [0, 4, 7, 12, 7][: notes] if index % 2 == 0 else [12, 7, 4, 0][: notes]
    samples = []
    for step in steps:
        f = base * 2 ** (step / 12)
        samples += tone(note_length, [(f, 1.0), (2 * f, 0.3), (3 * f, 0.1)], 6.0)
    samples += tone(0.25, [(base, 0.6), (2 * base, 0.2)], 10.0)
    return samples


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)

    def write(name, samples, peak):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(wav_bytes(samples, peak))

    tick = [a + 0.5 * b for a, b in zip(noise_burst(0.03, 180, 7), tone(0.03, [(2000, 1.0)], 150))]
    write("clock-ticking-2.wav", pad(tick, 1.0), 0.8)
    write("clock-ticking-2-short.wav", pad(tick, 0.06), 0.8)
    write("kitchen_timer_bell_ring.wav",
          tone(1.5, [(880, 1.0), (2430, 0.5), (4400, 0.25), (5870, 0.1)], 3.0), 0.8)
    write("blocked.wav", tone(0.2, [(660, 1.0)], 8.0) + tone(0.3, [(440, 1.0)], 8.0), 0.7)
    write("Ping.wav", tone(0.35, [(1568, 1.0), (3136, 0.2)], 12.0), 0.7)

    durations = {}
    archive_path = os.path.join(folder, "M4A.zip")
    with zipfile.ZipFile(archive_path + ".part", "w", zipfile.ZIP_DEFLATED) as archive:
        def add(name, data, mode):
            info = zipfile.ZipInfo(name, FIXED_DATE)
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data)

        add("M4A/", b"", 0o40755)
        sounds = {key: end_sound(i) for i, key in enumerate(KEYS)}
        for level, peak in enumerate(LEVEL_PEAKS, start=1):
            add("M4A/Level %d/" % level, b"", 0o40755)
            for key in KEYS:
                add("M4A/Level %d/%s.wav" % (level, key), wav_bytes(sounds[key], peak), 0o100644)
        for key, samples in sounds.items():
            durations[key] = len(samples) / RATE
    os.replace(archive_path + ".part", archive_path)

    with open(os.path.join(folder, "sounds.json"), "w") as f:
        json.dump({"keys": KEYS, "durations": durations, "levelPeaks": LEVEL_PEAKS}, f, indent=1)


if __name__ == "__main__":
    main()
