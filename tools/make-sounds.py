#!/usr/bin/env python3
"""Synthesises the built-in click and typing sound sets into resources/Sounds.

Each set is a folder ("click-<set>" or "typing-<set>") of a few short sounds, 48 kHz mono
16-bit linear PCM in "caf" files. Every sound is made here from noise bursts and damped
resonances; the output is deterministic, so running the script again gives the same files.

    tools/make-sounds.py [resources folder]
"""
import math
import os
import random
import struct
import sys

RATE = 48000
VARIATIONS = 3

# Click sets: (resonance Hz, resonance decay s, noise brightness 0-1, press level,
#              release delay s or 0 for none, release level, body Hz, body level)
CLICKS = {
    "classic":   (3200, 0.006, 0.6, 1.0, 0.085, 0.45, 900, 0.35),
    "office":    (2600, 0.005, 0.5, 0.9, 0.070, 0.30, 700, 0.25),
    "gaming":    (4200, 0.004, 0.8, 1.0, 0.045, 0.40, 1200, 0.20),
    "ergonomic": (1900, 0.009, 0.4, 1.0, 0.095, 0.50, 500, 0.50),
    "magic":     (5200, 0.003, 0.9, 0.8, 0.0, 0.0, 1500, 0.15),
    "trackpad":  (1300, 0.007, 0.2, 0.9, 0.0, 0.0, 220, 0.70),
    "quiet":     (1600, 0.004, 0.15, 0.5, 0.060, 0.15, 350, 0.40),
    "studio":    (3600, 0.004, 0.7, 1.0, 0.0, 0.0, 1000, 0.20),
    "light":     (6000, 0.0025, 1.0, 0.7, 0.050, 0.20, 1800, 0.10),
}

# Typing sets: (thump Hz, thump decay s, click Hz, click decay s, noise brightness, click level,
#               bottom-out delay s, bottom-out level, rattle level)
TYPING = {
    "macbook":    (260, 0.012, 2400, 0.004, 0.35, 0.45, 0.000, 0.00, 0.00),
    "office":     (190, 0.018, 2000, 0.006, 0.50, 0.60, 0.025, 0.35, 0.05),
    "lowprofile": (300, 0.010, 3200, 0.003, 0.70, 0.70, 0.012, 0.30, 0.00),
    "mechanical": (140, 0.030, 1700, 0.008, 0.45, 0.55, 0.030, 0.55, 0.05),
    "tactile":    (160, 0.028, 1900, 0.007, 0.50, 0.60, 0.018, 0.45, 0.05),
    "clicky":     (180, 0.022, 4200, 0.004, 0.90, 1.00, 0.020, 0.45, 0.05),
    "silent":     (120, 0.020, 900, 0.006, 0.10, 0.20, 0.030, 0.20, 0.00),
    "vintage":    (110, 0.040, 1400, 0.010, 0.55, 0.65, 0.040, 0.60, 0.30),
    "typewriter": (90, 0.060, 2800, 0.012, 0.80, 1.00, 0.050, 0.70, 0.45),
}


def noise_burst(rng, length, brightness):
    """White noise smoothed towards low frequencies when brightness is low."""
    out, last = [], 0.0
    keep = 1.0 - (0.15 + 0.85 * brightness)
    for _ in range(length):
        last = keep * last + (1.0 - keep) * rng.uniform(-1.0, 1.0)
        out.append(last)
    return out


def add(target, start, samples, level):
    for i, s in enumerate(samples):
        j = start + i
        if 0 <= j < len(target):
            target[j] += level * s


def resonance(freq, decay, length, phase=0.0):
    return [math.exp(-i / (RATE * decay)) * math.sin(2 * math.pi * freq * i / RATE + phase) for i in range(length)]


def decayed(samples, decay):
    return [s * math.exp(-i / (RATE * decay)) for i, s in enumerate(samples)]


def transient(rng, freq, decay, brightness, body_freq, body_level, length):
    out = [0.0] * length
    add(out, 0, decayed(noise_burst(rng, length, brightness), decay * 0.6), 0.8)
    add(out, 0, resonance(freq, decay, length, rng.uniform(0, math.pi)), 0.6)
    add(out, 0, resonance(body_freq, decay * 2.5, length), body_level)
    return out


def click(rng, params, variation):
    freq, decay, bright, press, rel_delay, rel_level, body, body_level = params
    wobble = 1.0 + 0.04 * (variation - 1)
    length = int(RATE * 0.2)
    out = [0.0] * length
    lead = int(RATE * 0.004)
    add(out, lead, transient(rng, freq * wobble, decay, bright, body * wobble, body_level, length), press)
    if rel_delay > 0:
        add(out, lead + int(RATE * rel_delay),
            transient(rng, freq * 1.1 * wobble, decay * 0.8, bright, body, body_level * 0.5, length), rel_level)
    return out


def key(rng, params, variation):
    thump, thump_decay, click_freq, click_decay, bright, click_level, bottom_delay, bottom_level, rattle = params
    wobble = 1.0 + 0.05 * (variation - 1)
    length = int(RATE * 0.22)
    out = [0.0] * length
    lead = int(RATE * 0.004)
    add(out, lead, decayed(noise_burst(rng, length, bright), click_decay), click_level)
    add(out, lead, resonance(click_freq * wobble, click_decay * 1.5, length, rng.uniform(0, math.pi)), click_level * 0.5)
    add(out, lead, resonance(thump * wobble, thump_decay, length), 0.8)
    if bottom_level > 0:
        start = lead + int(RATE * bottom_delay)
        add(out, start, resonance(thump * 1.6 * wobble, thump_decay * 0.7, length), bottom_level)
        add(out, start, decayed(noise_burst(rng, length, bright * 0.7), click_decay * 1.2), bottom_level * 0.6)
    if rattle > 0:
        add(out, lead + int(RATE * 0.012), resonance(click_freq * 0.37, 0.03, length, 1.0), rattle * 0.3)
    return out


def finish(samples):
    """Peak at -3 dBFS, a 5 ms fade at the end, as 16-bit little-endian integers."""
    peak = max(abs(s) for s in samples) or 1.0
    scale = 0.707 / peak
    fade = int(RATE * 0.005)
    out = []
    for i, s in enumerate(samples):
        left = len(samples) - 1 - i
        g = scale * (left / fade if left < fade else 1.0)
        out.append(max(-32768, min(32767, int(round(s * g * 32767)))))
    return out


def write_caf(path, samples):
    data = struct.pack("<%dh" % len(samples), *samples)
    desc = struct.pack(">d4sIIIII", float(RATE), b"lpcm", 2, 2, 1, 1, 16)  # little-endian integers
    with open(path, "wb") as f:
        f.write(b"caff" + struct.pack(">HH", 1, 0))
        f.write(b"desc" + struct.pack(">q", len(desc)) + desc)
        f.write(b"data" + struct.pack(">q", 4 + len(data)) + struct.pack(">I", 0) + data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    sounds = os.path.join(root, "Sounds")
    for group, sets, make in (("click", CLICKS, click), ("typing", TYPING, key)):
        for name, params in sets.items():
            folder = os.path.join(sounds, "%s-%s" % (group, name))
            os.makedirs(folder, exist_ok=True)
            for variation in range(VARIATIONS):
                rng = random.Random("%s-%s-%d" % (group, name, variation))
                write_caf(os.path.join(folder, "sound-%d.caf" % (variation + 1)), finish(make(rng, params, variation)))


if __name__ == "__main__":
    main()
