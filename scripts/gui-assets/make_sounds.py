#!/usr/bin/python3
"""Makes the payment notice sound vorn_payment.wav beside this script: two soft
bell tones, mono, 16-bit PCM, 22050 Hz, 0.75 s.  Usage: make_sounds.py [folder]"""
import math
import os
import struct
import sys
import wave

RATE = 22050
SECONDS = 0.75


def sample(i):
    t = i / RATE
    tone = 880.0 if t < 0.3 else 1318.5
    start = 0.0 if t < 0.3 else 0.3
    envelope = math.exp(-6.0 * (t - start)) * min(1.0, (t - start) * 200.0)
    return 0.45 * envelope * math.sin(2 * math.pi * tone * t)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with wave.open(os.path.join(out, "vorn_payment.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = int(RATE * SECONDS)
        w.writeframes(b"".join(struct.pack("<h", int(32767 * sample(i))) for i in range(frames)))


if __name__ == "__main__":
    main()
