#!/usr/bin/env python3
"""Codes as a receiver learns them, in every form, through lumitel-cli decode.

Each telegram's Pronto code (from encode) is turned into timings, changed
as learning receivers change them, written in each form by its own public
documentation (not by lumitel-cli), and decoded. Learned-looking variants
must read back as the telegram; near misses must be refused.

Usage: learned_variants.py LUMITEL-CLI-COMMAND...
Prints one line per failure and exits 1 when there is any.
"""
import base64
import json
import random
import subprocess
import sys

PRONTO_CLOCK = 0.241246  # microseconds per frequency-word unit
TICK = 8192 / 269  # Broadlink's duration unit in microseconds
CARRIER = 38029  # what the forms that state one write, for frequency word 006D

cli = sys.argv[1:]
failures = []

TELEGRAMS = [
    ["1/0/1", "0010", "1"],
    ["--ng", "1/2/3", "5001", "-273,15"],
    # NG's fixed texts in four frames, where the edges sit furthest off.
    ["--ng", "8/0/3", "6001", "100"],
    ["--repeat", "15/7/255", "0070", "200"],
]


def run(args, stdin=None):
    done = subprocess.run(cli + args, input=stdin, capture_output=True, text=True)
    return done.returncode, done.stdout.replace("\r", ""), done.stderr.replace("\r", "")


def pronto_timings(args):
    """The code's durations in microseconds, and its summary as decode reads it."""
    rc, code, _ = run(["encode"] + args)
    words = [int(w, 16) for w in code.split()]
    period = words[1] * PRONTO_CLOCK
    rc, out, err = run(["decode", "--json", code.strip()])
    summary = json.loads(out)["summary"]
    return [w * period for w in words[4:]], summary


# --- what receivers do to a code, in microseconds -------------------------


def jitter(us, seed, fraction=0.03):
    rnd = random.Random(seed)
    return [d * (1 + rnd.uniform(-fraction, fraction)) for d in us]


def clock(us, factor):
    return [d * factor for d in us]


def stretch(us, mark):
    """Bursts `mark` µs longer, spaces as much shorter (negative: the reverse)."""
    return [d + (mark if i % 2 == 0 else -mark) for i, d in enumerate(us)]


def no_final_space(us):
    return us[:-1]


def edge_off(us, start, index):
    """The end of burst `index` moved to half a cell past the grid line nearest
    it (counted from its frame's start); its space takes up the change."""
    cell = 999.3
    at = sum(us[start : index + 1]) / cell
    move = (round(at) + 0.5 - at) * cell
    us = list(us)
    us[index] += move
    us[index + 1] -= move
    return us


def drop_pulse(us, index):
    """Burst `index` lost: the spaces on both sides run together."""
    return us[: index - 1] + [us[index - 1] + us[index] + us[index + 1]] + us[index + 2 :]


def frame_starts(us):
    """Indices of the bursts that begin a frame: a byte frame lasts 13 cells
    (Standard) or 15 (NG), its gap 3 or 5 cells after its closing cell."""
    cell = 999.3
    starts, t = [0], 0.0
    gap = None
    for i in range(1, len(us), 2):
        t += us[i - 1] + us[i]
        if gap is None and us[i] > 2.5 * cell:
            gap = round(us[i] / cell)  # the lead byte's: 3 or 5
        if gap is not None and len(starts) < 6 and round(t / cell) >= 10 + gap:
            starts.append(i + 1)
            t = 0.0
    return starts


def variants(us):
    """(name, durations, accepted) for one code."""
    starts = frame_starts(us)
    trailer = starts[5]
    closing = trailer + 8  # the trailer 0xAA: 2, 1 x 8 runs, its closing cell the ninth
    yield "exact", us, True
    for seed in (1, 2, 3):
        yield f"jitter 3 % (seed {seed})", jitter(us, seed), True
    yield "clock 5 % slow", clock(us, 1.05), True
    yield "clock 5 % fast", clock(us, 0.95), True
    yield "bursts 100 µs long, spaces 100 µs short", stretch(us, 100), True
    yield "bursts 100 µs short, spaces 100 µs long", stretch(us, -100), True
    yield "no final space", no_final_space(us), True
    yield "all at once", jitter(no_final_space(stretch(clock(us, 1.05), 100)), 4), True
    yield "all at once, the reverse", jitter(no_final_space(stretch(clock(us, 0.95), -100)), 5), True
    yield "a cell 20 % long", clock(us, 1.2), False
    yield "a cell 20 % short", clock(us, 0.8), False
    yield "an edge half a cell off", edge_off(us, 0, 0), False
    yield "the trailer's closing burst missing", drop_pulse(us, closing), False
    yield "frame 3's first burst missing", drop_pulse(us, starts[2]), False
    yield "cut short after frame 4", us[: starts[4]], False
    yield "cut short in the trailer", us[: trailer + 5], False


# --- the forms, each as its public documentation writes it ----------------


def pairs_only(us):
    """Forms of on/off pairs: a missing final space is a long one."""
    return us if len(us) % 2 == 0 else us + [25980]


def pronto_text(us):
    us = pairs_only(us)
    period = 0x6D * PRONTO_CLOCK
    words = [max(1, min(0xFFFF, round(d / period))) for d in us]
    return " ".join(f"{w:04X}" for w in [0, 0x6D, len(words) // 2, 0] + words)


def raw_text(us):
    return " ".join(("+" if i % 2 == 0 else "-") + str(max(1, round(d))) for i, d in enumerate(us))


def globalcache_text(us):
    # iTach API: sendir,<module>:<port>,<ID>,<freq>,<repeat>,<offset>,<on1>,<off1>,...
    periods = [max(1, round(d * CARRIER / 1e6)) for d in pairs_only(us)]
    return f"sendir,1:1,1,{CARRIER},1,1," + ",".join(map(str, periods))


def broadlink_text(us):
    # 0x26 (infrared), repeat byte, length little-endian, durations in ticks
    # (0x00 and two bytes big-endian above 255), the end marker 00 0D 05.
    body = bytearray()
    ends = len(us) % 2 == 0
    for d in us[:-1] if ends else us:
        ticks = max(1, round(d / TICK))
        body += bytes([0, ticks >> 8, ticks & 0xFF]) if ticks > 255 else bytes([ticks])
    if ends:
        body += b"\x00\x0d\x05"
    packet = bytes([0x26, 0, len(body) & 0xFF, len(body) >> 8]) + body
    return "b64:" + base64.b64encode(packet).decode()


def lirc_document(codes):
    # lircd.conf(5): a raw remote; each code ends with a pulse, the gap follows.
    out = ["begin remote", "  name  learned", "  flags RAW_CODES", f"  frequency {CARRIER}",
           "  gap   25980", "  begin raw_codes"]
    for name, us in codes:
        values = us if len(us) % 2 == 1 else us[:-1]
        out.append(f"    name {name}")
        out.append("      " + " ".join(str(max(1, round(d))) for d in values))
    out += ["  end raw_codes", "end remote", ""]
    return "\n".join(out)


def flipper_document(codes):
    out = ["Filetype: IR signals file", "Version: 1"]
    for name, us in codes:
        out += ["#", f"name: {name}", "type: raw", f"frequency: {CARRIER}", "duty_cycle: 0.330000",
                "data: " + " ".join(str(max(1, round(d))) for d in us)]
    return "\n".join(out) + "\n"


def esphome_document(codes):
    out = ["button:"]
    for name, us in codes:
        values = ", ".join(str(max(1, round(d)) * (1 if i % 2 == 0 else -1)) for i, d in enumerate(us))
        out += ["  - platform: template", f'    name: "{name}"', "    on_press:",
                "      - remote_transmitter.transmit_raw:", f"          carrier_frequency: {CARRIER}Hz",
                f"          code: [{values}]"]
    return "\n".join(out) + "\n"


def ucremote_document(codes):
    # Unfolded Circle's Bulk Import: "key","format","code", one quoted row per code.
    out = ['"key","format","code"']
    out += [f'"{name}","PRONTO","{pronto_text(us)}"' for name, us in codes]
    return "\n".join(out) + "\n"


LINE_FORMS = {"pronto": pronto_text, "raw": raw_text, "globalcache": globalcache_text,
              "broadlink": broadlink_text}
DOCUMENT_FORMS = {"lirc": lirc_document, "flipper": flipper_document,
                  "esphome": esphome_document, "ucremote": ucremote_document}


def main():
    cases = []  # (name, durations, accepted, summary)
    for number, args in enumerate(TELEGRAMS, 1):
        us, summary = pronto_timings(args)
        for k, (what, changed, accepted) in enumerate(variants(us)):
            cases.append((f"t{number}_v{k}", f"{' '.join(args)}: {what}", changed, accepted, summary))
    for form in list(LINE_FORMS) + list(DOCUMENT_FORMS):
        if form in LINE_FORMS:
            text = "".join(LINE_FORMS[form](us) + "\n" for _, _, us, _, _ in cases)
        else:
            text = DOCUMENT_FORMS[form]([(name, us) for name, _, us, _, _ in cases])
        rc, out, err = run(["decode", "--json", "--format", form], text)
        results = [json.loads(line) for line in out.splitlines() if line.strip()]
        if len(results) != len(cases):
            failures.append(f"{form}: {len(results)} results for {len(cases)} codes: {err[:300]}")
            continue
        for (name, what, _, accepted, summary), got in zip(cases, results):
            if form in DOCUMENT_FORMS and got.get("name") != name:
                failures.append(f"{form} {what}: named {got.get('name')!r}, expected {name}")
            if accepted and not (got["valid"] and got["summary"] == summary):
                message = got.get("error", {}).get("message", got.get("summary"))
                failures.append(f"{form} {what}: not read back: {message}")
            if not accepted and got["valid"]:
                failures.append(f"{form} {what}: read as {got['summary']}, expected a refusal")
            if not accepted and not got["valid"] and not got.get("error", {}).get("message"):
                failures.append(f"{form} {what}: refused without a message")
        bad = sum(1 for c in cases if not c[3])
        if rc != (1 if bad else 0):
            failures.append(f"{form}: exit {rc}")
    for line in failures:
        print("FAIL:", line)
    if failures:
        sys.exit(1)
    print(f"learned variants: {len(cases)} codes in each of {len(LINE_FORMS) + len(DOCUMENT_FORMS)} forms read as expected")


main()
