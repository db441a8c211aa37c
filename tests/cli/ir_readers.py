#!/usr/bin/env python3
"""Readers of the export formats, written from each format's own public
documentation and independent of lumitel-cli's parser: each reads the
export on stdin, works out what the sender sends, and compares it with the
timings of the Pronto code given as argument.

Usage: ir_readers.py FORMAT "PRONTO CODE" TIMES [LIRC-SIMSEND-OUTPUT]
Exit 0 when they agree; else one line on stdout saying where not.
"""
import base64
import csv
import io
import re
import sys

import yaml

PRONTO_CLOCK = 0.241246  # microseconds per frequency-word unit
TICK = 8192 / 269  # Broadlink's duration unit in microseconds


def pronto(code):
    words = [int(w, 16) for w in code.split()]
    period = words[1] * PRONTO_CLOCK
    once, repeat = words[2], words[3]
    bursts = words[4:]
    assert len(bursts) == 2 * (once + repeat)
    return 1e6 / period, period, bursts[: 2 * once], bursts[2 * once :]


def fail(text):
    print(text)
    sys.exit(1)


def compare(got, want, slack, what):
    if len(got) != len(want):
        fail(f"{what}: {len(got)} durations, expected {len(want)}")
    for i, (g, w) in enumerate(zip(got, want)):
        if abs(g - w) > slack:
            fail(f"{what}: duration {i + 1} is {g}, expected {w:.1f} (within {slack})")


def main():
    fmt, code, times = sys.argv[1], sys.argv[2], int(sys.argv[3])
    text = sys.stdin.read()
    hz, period, once, repeat = pronto(code)
    us = lambda periods: [p * period for p in periods]
    sent = us(once + repeat * times)  # what a sender without a repeat count sends

    if fmt == "raw":
        tokens = text.split()
        for i, t in enumerate(tokens):
            if not re.fullmatch(r"[+-][0-9]+", t) or (t[0] == "+") != (i % 2 == 0):
                fail(f"raw: token {i + 1} {t!r}")
        compare([int(t[1:]) for t in tokens], sent, 0.5, "raw")
    elif fmt == "lirc":
        # irsimsend's output: lirc's own parser read the lircd.conf.
        lines = open(sys.argv[4]).read().split("\n")
        got = [int(l.split()[1]) for l in lines if l]
        kinds = [l.split()[0] for l in lines if l]
        if kinds != ["pulse", "space"] * (len(kinds) // 2):
            fail("lirc: pulses and spaces do not alternate")
        compare(got, sent, 0.5, "lirc")
    elif fmt == "globalcache":
        # iTach API: sendir,<module>:<port>,<ID>,<freq>,<repeat>,<offset>,<on1>,<off1>,...
        f = text.strip().split(",")
        if f[0] != "sendir" or not re.fullmatch(r"[0-9]+:[0-9]+", f[1]):
            fail(f"globalcache: head {f[:2]}")
        freq, count, offset = int(f[3]), int(f[4]), int(f[5])
        values = [int(v) for v in f[6:]]
        if not 15000 <= freq <= 500000 or not 1 <= count <= 50 or offset % 2 != 1:
            fail(f"globalcache: freq {freq} count {count} offset {offset}")
        if len(values) % 2 or len(values) // 2 >= 260 or min(values) < 1:
            fail("globalcache: the on/off values")
        if abs(freq - hz) > 0.5:
            fail(f"globalcache: frequency {freq}, carrier {hz:.1f}")
        # The first send is all of it, every further one from OFFSET.
        played = values + values[offset - 1 :] * (count - 1)
        want = once + repeat * (times if repeat else 1)
        compare(played, want, 0, "globalcache")
    elif fmt == "broadlink":
        if not text.startswith("b64:"):
            fail("broadlink: no b64: prefix for Home Assistant")
        packet = base64.b64decode(text.strip()[4:], validate=True)
        if packet[0] != 0x26:
            fail(f"broadlink: type {packet[0]:#x}")
        reps = packet[1]
        length = packet[2] | packet[3] << 8
        data = packet[4 : 4 + length]
        if len(packet) != 4 + length:
            fail("broadlink: length")
        got, i = [], 0
        while i < len(data):
            if data[i] == 0:  # a long value: 0x00 then two bytes, big-endian
                got.append(data[i + 1] << 8 | data[i + 2])
                i += 3
            else:
                got.append(data[i])
                i += 1
        if got[-1] != 0x0D05:
            fail("broadlink: no end marker 00 0D 05")
        one = once + repeat * times if once else repeat
        if (reps + 1) * (len(one)) != len(once + repeat * times):
            fail(f"broadlink: repeat byte {reps}")
        # The final space of each send is the end marker.
        compare([g * TICK for g in got[:-1]], us(one[:-1]), TICK / 2 + 0.5, "broadlink")
    elif fmt == "flipper":
        lines = text.split("\n")
        if lines[0] != "Filetype: IR signals file" or lines[1] != "Version: 1":
            fail("flipper: header")
        keys = dict(l.split(": ", 1) for l in lines[2:] if ": " in l)
        if keys.get("type") != "raw" or not 0 < float(keys["duty_cycle"]) <= 1:
            fail("flipper: type or duty_cycle")
        if abs(int(keys["frequency"]) - hz) > 0.5:
            fail("flipper: frequency")
        data = [int(v) for v in keys["data"].split()]
        if len(data) > 1024:
            fail("flipper: more than 1024 timings")
        compare(data, sent, 0.5, "flipper")
    elif fmt == "esphome":
        actions = yaml.safe_load(text)
        raw = actions[0]["remote_transmitter.transmit_raw"]
        m = re.fullmatch(r"([0-9.]+)\s*(Hz|kHz)", str(raw["carrier_frequency"]))
        if not m:
            fail(f"esphome: carrier_frequency {raw.get('carrier_frequency')!r}")
        freq = float(m.group(1)) * (1000 if m.group(2) == "kHz" else 1)
        if abs(freq - hz) > 0.5:
            fail("esphome: carrier_frequency")
        codes = raw["code"]
        if any((c > 0) != (i % 2 == 0) for i, c in enumerate(codes)):
            fail("esphome: signs")
        repeat = raw.get("repeat", {})
        n = repeat.get("times", 1)
        # Between its repeats ESPHome waits wait_time (a time with its unit,
        # 25ms unless given) after the code's own final space.
        wait = str(repeat.get("wait_time", "25ms"))
        m = re.fullmatch(r"([0-9.]+)\s*(us|ms|s)", wait)
        if not m:
            fail(f"esphome: wait_time {wait!r}")
        wait_us = float(m.group(1)) * {"us": 1, "ms": 1e3, "s": 1e6}[m.group(2)]
        played = []
        for k in range(n):
            one = [abs(c) for c in codes]
            if k + 1 < n:
                one[-1] += wait_us
            played += one
        compare(played, sent, 0.5, "esphome")
    elif fmt == "ucremote":
        # A codeset as Unfolded Circle's Bulk Import takes it and the
        # published codesets (github mattgruter/unfoldedcircle-ircodes) are
        # written: the header "key","format","code", every field quoted, one
        # row per code, format PRONTO, the code's words in upper case.
        lines = text.split("\n")
        if lines[0] != '"key","format","code"':
            fail(f"ucremote: header {lines[0]!r}")
        rows = list(csv.reader(io.StringIO(text)))
        if len(rows) != 2 or any(len(r) != 3 for r in rows):
            fail(f"ucremote: {len(rows) - 1} rows")
        if not re.fullmatch(r'"[^"]+","PRONTO","[0-9A-F]{4}( [0-9A-F]{4})*"', lines[1]):
            fail(f"ucremote: row {lines[1]!r}")
        key, form, words = rows[1]
        if words.split() != [w.upper() for w in code.split()]:
            fail("ucremote: the code is not the Pronto code")
    else:
        fail(f"unknown format {fmt}")


main()
