#!/usr/bin/env python3
"""Draws the balance timeline of a run (hexhive --timeline FILE.csv) as one PNG of 1200 x 900
pixels: the wallet and the income, the map, the levels bought, and the bees in the air, over game
time. It marks when the map was fully bought and shades the longest wait between two purchases.

usage: python3 tools/plot_timeline.py FILE.csv OUT.png

Needs matplotlib (Debian: python3-matplotlib; tools/setup.sh lists it). Installs nothing."""

import csv
import os
import sys

WIDTH_IN, HEIGHT_IN, DPI = 12, 9, 100  # 1200 x 900 pixels
COLUMNS = ["time", "coins", "earnedLastMinute", "tilesOpened", "tilesWaiting", "nodes", "connections",
           "nodeLevels", "incomeLevel", "speedLevel", "beesInFlight", "logicMsMean", "logicMsMax"]


def fail(message):
    print(f"plot_timeline.py: {message}", file=sys.stderr)
    sys.exit(2)


def read_timeline(path):
    try:
        with open(path, newline="") as f:
            rows = list(csv.DictReader(f))
    except OSError as e:
        fail(f"cannot read {path}: {e.strerror}")
    if not rows:
        fail(f"{path} has no rows")
    missing = [c for c in COLUMNS if c not in rows[0]]
    if missing:
        fail(f"{path} lacks the columns {', '.join(missing)}")
    data = {c: [] for c in COLUMNS}
    for n, row in enumerate(rows, start=2):
        for c in COLUMNS:
            try:
                data[c].append(float(row[c]))
            except (TypeError, ValueError):
                fail(f"{path}:{n}: {c} is not a number")
    return data


def purchases(d, keys):
    """Game seconds at which one of the counts rose: something was bought."""
    times = []
    for i in range(1, len(d["time"])):
        if any(d[k][i] > d[k][i - 1] for k in keys):
            times.append(d["time"][i])
    return times


def main(argv):
    if len(argv) != 3:
        fail("usage: plot_timeline.py FILE.csv OUT.png")
    d = read_timeline(argv[1])
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        fail("needs matplotlib: apt-get install python3-matplotlib (tools/setup.sh lists it)")

    minutes = [t / 60.0 for t in d["time"]]
    fig, axes = plt.subplots(4, 1, figsize=(WIDTH_IN, HEIGHT_IN), dpi=DPI, sharex=True)
    fig.suptitle(f"Hexhive balance timeline: {os.path.basename(argv[1])}", fontsize=11)

    ax = axes[0]
    ax.plot(minutes, d["coins"], color="#d4a017", label="coins in the wallet")
    ax.plot(minutes, d["earnedLastMinute"], color="#2e8b57", label="earned in the last minute")
    ax.set_ylabel("coins")
    # Early coins are tens, late ones millions: linear near zero, logarithmic above.
    ax.set_yscale("symlog", linthresh=100)
    ax.legend(loc="upper left", fontsize=8)

    ax = axes[1]
    for key, colour, label in [("tilesOpened", "#6b8e23", "tiles opened"), ("tilesWaiting", "#cd853f", "tiles waiting"),
                               ("nodes", "#c71585", "nodes"), ("connections", "#4169e1", "connections")]:
        ax.plot(minutes, d[key], color=colour, label=label)
    ax.set_ylabel("map")
    ax.legend(loc="upper left", fontsize=8)

    ax = axes[2]
    ax.plot(minutes, d["nodeLevels"], color="#8b4513", label="sum of node levels")
    ax.set_ylabel("node levels")
    ax2 = ax.twinx()
    ax2.step(minutes, d["incomeLevel"], color="#2e8b57", where="post", label="income upgrade")
    ax2.step(minutes, d["speedLevel"], color="#1e90ff", where="post", label="speed upgrade")
    ax2.set_ylabel("upgrade level")
    lines = ax.get_legend_handles_labels()
    lines2 = ax2.get_legend_handles_labels()
    ax.legend(lines[0] + lines2[0], lines[1] + lines2[1], loc="upper left", fontsize=8)

    ax = axes[3]
    ax.plot(minutes, d["beesInFlight"], color="#444444", label="bees in flight")
    ax.set_ylabel("bees")
    ax2 = ax.twinx()
    ax2.plot(minutes, d["logicMsMax"], color="#b22222", linewidth=0.6, label="frame logic, max ms")
    ax2.set_ylabel("ms")
    lines = ax.get_legend_handles_labels()
    lines2 = ax2.get_legend_handles_labels()
    ax.legend(lines[0] + lines2[0], lines[1] + lines2[1], loc="upper left", fontsize=8)
    ax.set_xlabel("game minutes")

    # When the map stopped growing, and the longest stretches without a purchase: while the map
    # still grew, and over the whole run.
    final = d["tilesOpened"][-1]
    full = next(t for t, v in zip(d["time"], d["tilesOpened"]) if v >= final)
    grown = purchases(d, ["tilesOpened", "connections"])
    bought = purchases(d, ["tilesOpened", "connections", "nodeLevels", "incomeLevel", "speedLevel"])
    for a in axes:
        a.axvline(full / 60.0, color="#6b8e23", linestyle="--", linewidth=1)
        a.grid(True, alpha=0.3)
    axes[1].annotate(f"last tile at {full / 60.0:.1f} min ({final:.0f} opened)", (full / 60.0, final),
                     textcoords="offset points", xytext=(5, -12), fontsize=8)
    notes = []
    for label, times, colour in [("for the map to grow (a tile or a connection)", [t for t in grown if t <= full], "#ffa500"),
                                 ("for any purchase", bought, "#ff6f6f")]:
        if len(times) < 2:
            continue
        gap, start = max((b - a, a) for a, b in zip(times, times[1:]))
        for a in axes:
            a.axvspan(start / 60.0, (start + gap) / 60.0, color=colour, alpha=0.25)
        notes.append(f"longest wait {label}: {gap:.0f} s from {start / 60.0:.1f} min")
    if notes:
        axes[0].set_title("; ".join(notes), fontsize=9)

    fig.tight_layout()
    try:
        fig.savefig(argv[2], dpi=DPI)
    except OSError as e:
        fail(f"cannot write {argv[2]}: {e.strerror}")


if __name__ == "__main__":
    main(sys.argv)
