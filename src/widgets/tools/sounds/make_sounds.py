#!/usr/bin/env python3
"""Synthesises the timer's six chimes as short mono WAV files beside this script."""
import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    with wave.open(os.path.join(HERE, name + '.wav'), 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b''.join(struct.pack('<h', int(32767 * 0.8 * s / peak)) for s in samples))


def bell(freqs, length, decay, start=0.0, attack=0.004):
    out = [0.0] * int(RATE * length)
    for i in range(len(out)):
        t = i / RATE - start
        if t < 0:
            continue
        env = min(1.0, t / attack) * math.exp(-t * decay)
        out[i] = env * sum(a * math.sin(2 * math.pi * f * t) for f, a in freqs)
    return out


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def pluck(f, start, length):
    out = [0.0] * int(RATE * length)
    for i in range(len(out)):
        t = i / RATE - start
        if t < 0:
            continue
        env = min(1.0, t / 0.003) * math.exp(-t * 14)
        out[i] = env * sum(math.sin(2 * math.pi * f * k * t) / k for k in (1, 3, 5))
    return out


write('glass', bell([(1568, 1.0), (3136, 0.35), (4704, 0.12), (2349, 0.2)], 0.8, 6.0))
write('ping', bell([(1760, 1.0), (3520, 0.15)], 0.6, 8.0))
write('hero', mix(*[bell([(f, 1.0), (2 * f, 0.3), (3 * f, 0.1)], 0.85, 7.0, start=k * 0.09)
                    for k, f in enumerate([523.25, 659.25, 783.99, 1046.5])]))
sub = bell([(440, 1.0), (880, 0.25)], 0.9, 4.0, attack=0.02)
write('submarine', [s * (1 + 0.25 * math.sin(2 * math.pi * 6 * i / RATE)) for i, s in enumerate(sub)])
write('funk', mix(pluck(392, 0.0, 0.55), pluck(523.25, 0.14, 0.55)))
random.seed(7)
breath, low = [], 0.0
for i in range(int(RATE * 0.7)):
    t = i / RATE
    low += 0.08 * (random.uniform(-1, 1) - low)
    env = math.sin(math.pi * min(1.0, t / 0.7)) ** 1.5
    breath.append(env * (0.7 * low + 0.5 * math.sin(2 * math.pi * 311 * t) * math.exp(-t * 2)))
write('blow', breath)
