#!/usr/bin/env python3
"""Makes the game's sound clips: content/sounds/OpenHex.wav, Upgrade.wav and NewBuild.wav.

Short, soft, bell-like tones synthesised from a few sine partials with quick attacks and
exponential decays, so they stay pleasant when played often. Mono, 16-bit, 44.1 kHz. The output is
deterministic; run `python3 tools/make_sounds.py` from the repository root (or give a folder) and
commit the files it writes.
"""

import math
import os
import struct
import sys
import wave

RATE = 44100
PEAK = 0.7  # of full scale, leaving headroom for overlapping sounds


def note(freq, start, length, level=1.0, decay=8.0, partials=((1.0, 1.0), (2.0, 0.35), (3.0, 0.12)),
         attack=0.006, glide=0.0):
    """A bell-ish note: sine partials (ratio, gain), a short attack, an exponential decay and an
    optional pitch glide (octaves over the note's length)."""
    return dict(freq=freq, start=start, length=length, level=level, decay=decay, partials=partials,
                attack=attack, glide=glide)


def render(notes, total):
    count = int(total * RATE)
    out = [0.0] * count
    for n in notes:
        first = int(n["start"] * RATE)
        span = int(n["length"] * RATE)
        phases = [0.0] * len(n["partials"])
        for i in range(span):
            k = first + i
            if k >= count:
                break
            t = i / RATE
            env = min(1.0, t / n["attack"]) * math.exp(-n["decay"] * t)
            # A soft release over the last 15 ms so no note ends in a click.
            env *= min(1.0, (span - i) / (0.015 * RATE))
            freq = n["freq"] * (2.0 ** (n["glide"] * t / n["length"]))
            value = 0.0
            for p, (ratio, gain) in enumerate(n["partials"]):
                phases[p] += 2.0 * math.pi * freq * ratio / RATE
                # Higher partials die away faster, as on a struck bar.
                value += gain * math.sin(phases[p]) * math.exp(-n["decay"] * (ratio - 1.0) * 0.6 * t)
            out[k] += n["level"] * env * value
    peak = max(abs(v) for v in out) or 1.0
    fade = int(0.01 * RATE)
    samples = []
    for i, v in enumerate(out):
        g = min(1.0, (count - i) / fade)
        samples.append(int(round(v / peak * PEAK * g * 32767)))
    return samples


def open_hex():
    # A bright two-note chime rising a fifth: a tile opens.
    return render([
        note(659.25, 0.00, 0.30, level=0.8, decay=9.0),   # E5
        note(987.77, 0.07, 0.33, level=1.0, decay=8.0),   # B5
    ], 0.42)


def upgrade():
    # A quick rising arpeggio with a sparkle on top: something got better.
    notes = [note(f, 0.065 * i, 0.36, level=0.8 + 0.06 * i, decay=7.0)
             for i, f in enumerate((523.25, 659.25, 783.99, 1046.5))]  # C5 E5 G5 C6
    notes.append(note(2093.0, 0.26, 0.3, level=0.25, decay=10.0, partials=((1.0, 1.0),)))
    return render(notes, 0.62)


def new_build():
    # A soft wooden knock sliding down, then a warm major third: a road or a flower is built.
    return render([
        note(330.0, 0.00, 0.09, level=0.9, decay=30.0, partials=((1.0, 1.0), (2.7, 0.3)), attack=0.002,
             glide=-0.6),
        note(392.0, 0.05, 0.35, level=0.7, decay=7.5),   # G4
        note(493.88, 0.05, 0.35, level=0.6, decay=7.5),  # B4
    ], 0.45)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("content", "sounds")
    os.makedirs(folder, exist_ok=True)
    for name, make in (("OpenHex", open_hex), ("Upgrade", upgrade), ("NewBuild", new_build)):
        path = os.path.join(folder, name + ".wav")
        write(path, make())
        print(path)


if __name__ == "__main__":
    main()
