#!/usr/bin/env python3
"""Writes small CCF files from the published layout, for the tests.

Usage: ccf_fixtures.py DIR  -- writes every fixture below into DIR.
       ccf_fixtures.py big FILE BUTTONS [chain]  -- one large colour file
           (see big_tree), for the growth benchmarks.
Importable: build(desc) gives the bytes of one file, seal(data) fixes the
CRC offsets and the CRC after a test has changed bytes.

Nothing here comes from a real configuration: every name, code and layout
is made up for the tests.
"""
import binascii
import struct
import sys

GRAY_TIMERS = 0x00020001
GRAY_UDB = 0x00060001
COLOUR = 0x00060301
TIMERS_UDB = 0x00060201
GRAY = 0x00000001

CODE_A = [0x0000, 0x006D, 0x0002, 0x0000, 0x0026, 0x0026, 0x0072, 0x03DC]
CODE_B = [0x0000, 0x0073, 0x0001, 0x0000, 0x0010, 0x0200]
CODE_C = [0x0000, 0x006D, 0x0000, 0x0001, 0x0030, 0x0400]


def seal(data):
    data = bytearray(data)
    end = len(data) - 2
    struct.pack_into(">I", data, 16, end)
    struct.pack_into(">I", data, 40, end)
    struct.pack_into(">H", data, end, binascii.crc_hqx(bytes(data[:end]), 0))
    return bytes(data)


class _Writer:
    def __init__(self, capability, tonto=False):
        self.colour = bool(capability & 1 << 8)
        self.timers = bool(capability & 1 << 17)
        self.udb = bool(capability & 1 << 18)
        # Tonto keeps the attributes at 64 without timers too, after a zero word.
        self.attributes = 64 if self.timers or tonto else 60
        self.buf = bytearray(self.attributes)
        self.buf += struct.pack(">I", 0)  # attributes
        self.labels = {}
        self.fixups = []  # (position, label, or-mask)
        self.strings = {}

    def here(self):
        return len(self.buf)

    def put32(self, at, value):
        struct.pack_into(">I", self.buf, at, value)

    def later(self, at, label, mask=0):
        self.fixups.append((at, label, mask))

    def string(self, text):
        if text not in self.strings:
            self.strings[text] = self.here()
            self.buf += bytes([len(text)]) + text
        return self.strings[text]

    def device(self, desc):
        first_panel = 76 if self.colour else 60
        at = self.here()
        self.buf += bytes(first_panel + 4)
        self.labels["device:" + desc.get("id", desc["name"].decode("latin-1"))] = at
        self.put32(at + 4, self.string(desc["name"]))
        link = at + first_panel
        for panel in desc.get("panels", []):
            offset = self.panel(panel, at)
            self.put32(link, offset)
            link = offset
        return at

    def children(self, children, device):
        at = self.here()
        self.buf += bytes([len(children), len(children)]) + bytes(9 * len(children))
        for i, child in enumerate(children):
            record = at + 2 + 9 * i
            struct.pack_into(">hh", self.buf, record, 10 * i, -5 * i)
            if "children" in child:
                offset = self.frame(child, device)
                self.buf[record + 8] = 0
            else:
                offset = self.button(child, device)
                self.buf[record + 8] = 1
            self.put32(record + 4, offset)

    def panel(self, desc, device):
        at = self.here()
        self.buf += bytes(8)
        self.children(desc.get("children", []), device)
        mask = 0x80000000 if desc.get("hidden") else 0
        self.put32(at + 4, self.string(desc["name"]) | mask)
        return at

    def frame(self, desc, device):
        at = self.here()
        self.buf += bytes(21 if self.colour else 18)
        self.children(desc["children"], device)
        return at

    def button(self, desc, device):
        at = self.here()
        self.labels["button:" + desc["id"]] = at
        self.buf += struct.pack(">hh", 40, 20) + bytes(8) + b"\x11\x22"  # and a kept field
        self.put32(at + 8, self.string(desc["name"]))
        if "actions_of" in desc:
            self.later(at + 4, "actions:" + desc["actions_of"])
            return at
        actions = desc.get("actions", [])
        if not actions and not desc.get("empty_list"):
            return at
        lst = self.here()
        self.labels["actions:" + desc["id"]] = lst
        self.put32(at + 4, lst)
        self.buf += bytes([len(actions), len(actions)]) + bytes(9 * len(actions))
        for i, action in enumerate(actions):
            record = lst + 2 + 9 * i
            kind = action[0]
            if kind == "ir":
                self.buf[record] = 1
                self.later(record + 5, "ir:" + action[1])
            elif kind == "alias":
                self.buf[record] = 2
                self.later(record + 1, "device:" + action[1])
                self.later(record + 5, "button:" + action[2])
            elif kind == "raw":
                self.buf[record] = action[1]
                struct.pack_into(">II", self.buf, record + 1, action[2], action[3])
        return at

    def ir(self, name, desc):
        at = self.here()
        self.labels["ir:" + name] = at
        words = desc["words"]
        head = 12 if self.udb else 6
        self.buf += struct.pack(">HI", head + 2 * len(words), 0)
        self.later(at + 2, "string:" + desc.get("name", "Learned"))
        if self.udb:
            self.buf += bytes([1, 2, 3, 4, 5, 6])  # made-up, to show they are kept
        for word in words:
            self.buf += struct.pack(">H", word)


def build(desc):
    return build_labeled(desc)[0]


def build_labeled(desc):
    """desc: capability, home/devices/macros (lists of devices), ir (name ->
    {words, name}), tail (bytes after the objects, to make the length odd),
    tonto (the attributes at 64 as Tonto saves a file without timers).
    Gives the bytes and where each device, button, action list and IR
    object lies."""
    w = _Writer(desc["capability"], desc.get("tonto", False))
    version = w.string(b"Lumitel test 1")
    for field, key in ((48, "home"), (52, "devices"), (56, "macros")):
        link = field
        for device in desc.get(key, []):
            offset = w.device(device)
            w.put32(link, offset)
            link = offset
    for name, ir in desc.get("ir", {}).items():
        w.ir(name, ir)
    for name in {label[7:] for _, label, _ in w.fixups if label.startswith("string:")}:
        w.labels["string:" + name] = w.string(name.encode("latin-1"))
    w.buf += desc.get("tail", b"")
    for at, label, mask in w.fixups:
        w.put32(at, w.labels[label] | mask)
    struct.pack_into(">I", w.buf, 0, version)
    w.buf[8:16] = bytes([0x40, 0xA5, 0x5A, 0x40, 0x5F, 0x43, 0x43, 0x46])
    struct.pack_into(">HBBBBBB", w.buf, 20, 2026, 12, 22, 0, 11, 30, 5)
    w.buf[32:36] = b"CCF\0"
    struct.pack_into(">I", w.buf, 36, desc["capability"])
    struct.pack_into(">I", w.buf, 44, w.attributes)
    return seal(bytes(w.buf) + b"\0\0"), w.labels


def button(ident, name, *actions, **more):
    desc = {"id": ident, "name": name, "actions": list(actions)}
    desc.update(more)
    return desc


def home_tree(capability, tail=b"", tonto=False):
    """A whole tree: HOME, two devices (one with a hidden panel of learned
    codes and nested frames), a macro group; a shared IR object, aliases,
    duplicate names, buttons with several actions."""
    return {
        "capability": capability,
        "home": [{"id": "home", "name": b"HOME", "panels": [
            {"name": b"Start", "children": [button("h1", b"Lights", ("ir", "a"))]}]}],
        "devices": [
            {"id": "tv", "name": b"TV", "panels": [
                {"name": b"Main", "children": [
                    button("power", b"Power", ("ir", "a")),
                    {"children": [{"children": [button("deep", b"Deep", ("ir", "b"))]}]},
                    button("vol", b"Vol/+", ("raw", 4, 0, 500), ("ir", "c")),
                    button("two", b"Two", ("ir", "b"), ("ir", "c")),
                    button("alias", b"Alias", ("alias", "tv", "learned1")),
                    button("none", b"Nothing", ("raw", 8, 0, 0)),
                    button("same1", b"Same", ("ir", "b")),
                    button("same2", b"Same", ("ir", "c")),
                    button("sharer", b"Sharer", actions_of="deep"),
                    button("k", b"K\xfcche", ("ir", "d")),
                ]},
                {"name": b"Learned", "hidden": True, "children": [
                    button("learned1", b"L1", ("ir", "e")),
                ]},
            ]},
            {"id": "amp", "name": b"Amp", "panels": [
                {"name": b"Main", "children": [button("amp", b"On", ("ir", "f"))]}]},
        ],
        "macros": [{"id": "macro", "name": b"Macros", "panels": [
            {"name": b"All", "children": [button("m1", b"Go", ("raw", 3, 0, 0xBBBBBBBB))]}]}],
        "ir": {
            "a": {"words": CODE_A},  # shared by HOME/Start/Lights and TV/Main/Power
            "b": {"words": CODE_B},
            "c": {"words": CODE_C},
            "d": {"words": CODE_A},
            "e": {"words": CODE_B, "name": "Hidden"},
            "f": {"words": CODE_C},
        },
        "tail": tail,
        "tonto": tonto,
    }


def big_tree(buttons, chain=False):
    """A colour TSU6000 file with BUTTONS buttons D/Pn/Bk (200 a panel),
    each with an IR object of its own; with chain, every button but the
    last is an alias to the next one, so the aliases form one chain."""
    panels = []
    for first in range(0, buttons, 200):
        children = []
        for k in range(first, min(first + 200, buttons)):
            if chain and k + 1 < buttons:
                action = ("alias", "d", "b%d" % (k + 1))
            else:
                action = ("ir", "i%d" % k)
            children.append(button("b%d" % k, b"B%d" % k, action))
        panels.append({"name": b"P%d" % (first // 200), "children": children})
    ir = {}
    for k in range(buttons):
        if not chain or k + 1 == buttons:
            ir["i%d" % k] = {"words": [0x0000, 0x006D, 0x0002, 0x0000, 0x0026, 0x0026,
                                       0x0072, k & 0xFFFF]}
    return {"capability": COLOUR, "devices": [{"id": "d", "name": b"D", "panels": panels}],
            "ir": ir}


FIXTURES = {
    "gray_timers.ccf": home_tree(GRAY_TIMERS),
    "gray.ccf": home_tree(GRAY, tail=b"\x07"),  # odd length: the new object is padded
    "gray_udb.ccf": home_tree(GRAY_UDB),
    "colour.ccf": home_tree(COLOUR, tail=b"\x01\x02\x03"),
    "timers_udb.ccf": home_tree(TIMERS_UDB),
    "tonto.ccf": home_tree(GRAY, tail=b"\x05", tonto=True),
}


def _set(data, at, fmt, *values, sealed=True):
    data = bytearray(data)
    struct.pack_into(fmt, data, at, *values)
    return seal(data) if sealed else bytes(data)


def refusals():
    """Files that each break one rule of the reader: (name, bytes, what the
    error says). The CRC is made right again unless the rule is the CRC's."""
    data, at = build_labeled(home_tree(GRAY_TIMERS))
    end = len(data)
    dev, panel = at["device:tv"], None
    panel = struct.unpack_from(">I", data, dev + 60)[0]
    lst = at["actions:power"]
    vol = at["actions:vol"]
    ir = at["ir:a"]
    frame = struct.unpack_from(">I", data, panel + 10 + 9 + 4)[0]  # Main's second child
    hidden = struct.unpack_from(">I", data, panel)[0]
    yield "lzo", _set(data, 8, ">4s", b"MLZO", sealed=False), "offset 0x00000008: the file is compressed"
    yield "short", data[:60], "offset 0x00000000: the file has 60 bytes"
    yield "magic", _set(data, 12, ">B", 0), "offset 0x00000008: not a Pronto configuration file"
    yield "ccf_magic", _set(data, 32, ">4s", b"CCF1"), "offset 0x00000020: the magic \"CCF\\0\""
    yield "capability", _set(data, 36, ">I", 0x00020301), "offset 0x00000024: capability 0x00020301: not on the list"
    yield "later_layout", _set(data, 36, ">I", 0x00000A01), "later editor's device layout"
    yield "ng_layout", _set(data, 36, ">I", 0x00000B01), "offset 0x00000024: capability 0x00000B01"
    crc_at = bytearray(data)
    struct.pack_into(">I", crc_at, 16, end - 4)
    struct.pack_into(">H", crc_at, end - 2, binascii.crc_hqx(bytes(crc_at[:end - 2]), 0))
    yield "crc_offset_16", bytes(crc_at), "offset 0x00000010: the CRC offset is"
    crc_at = bytearray(data)
    struct.pack_into(">I", crc_at, 40, end)
    struct.pack_into(">H", crc_at, end - 2, binascii.crc_hqx(bytes(crc_at[:end - 2]), 0))
    yield "crc_offset_40", bytes(crc_at), "offset 0x00000028: the CRC offset is"
    yield "crc", _set(data, 100, ">B", data[100] ^ 1, sealed=False), "offset 0x%08X: the CRC is" % (end - 2)
    yield "trailing_byte", data + b"\0", "offset 0x00000010: the CRC offset is 0x%08X, expected the file length - 2 (0x%08X)" % (end - 2, end - 1)
    yield "attributes", _set(data, 44, ">I", 60), "offset 0x0000002C: the attributes offset is 0x0000003C"
    yield "timer_offset", _set(data, 60, ">I", end), "offset 0x0000003C: the first timer"
    yield "device_outside", _set(data, 52, ">I", end - 10), "offset 0x00000034: a device at"
    yield "device_loop", _set(data, at["device:amp"], ">I", dev), "offset 0x%08X: the device at 0x%08X is reached a second time" % (at["device:amp"], dev)
    yield "device_name", _set(data, dev + 4, ">I", end - 3), "the device's name at"
    yield "panel_loop", _set(data, hidden, ">I", panel), "the panel at 0x%08X is reached a second time" % panel
    yield "panel_outside", _set(data, dev + 60, ">I", 0x7FFFFFF0), "a panel at 0x7FFFFFF0"
    yield "hidden_name", _set(data, hidden + 4, ">I", 0x80000000 | end), "the panel's name at"
    yield "child_count", _set(data, panel + 9, ">B", 3), "offset 0x%08X: the child count is 10, its copy 3" % (panel + 8)
    yield "child_records", _set(data, hidden + 8, ">BB", 200, 200), "200 child records run past"
    yield "child_type", _set(data, panel + 10 + 8, ">B", 2), "child type 2 is neither"
    yield "frame_loop", _set(data, frame + 18 + 2 + 4, ">I", frame), "the frame at 0x%08X is reached a second time" % frame
    yield "frame_outside", _set(data, panel + 10 + 9 + 4, ">I", end - 12), "a frame at"
    yield "button_twice", _set(data, panel + 10 + 4, ">I", at["button:vol"]), "is placed a second time"
    yield "button_outside", _set(data, panel + 10 + 4, ">I", end - 4), "a button at"
    yield "action_count", _set(data, lst, ">B", 2), "offset 0x%08X: the action count is 2, its copy 1" % lst
    yield "actions_past", _set(data, lst, ">BB", 255, 255), "255 action records run past"
    yield "action_type", _set(data, lst + 2, ">B", 9), "action type 9 is not known"
    yield "ir_p1", _set(data, lst + 3, ">I", 1), "offset 0x%08X: an IR action's p1 is 0x00000001" % (lst + 3)
    yield "ir_outside", _set(data, lst + 7, ">I", end), "an IR object at"
    yield "ir_size_odd", _set(data, ir, ">H", 7), "offset 0x%08X: the IR object's size is 7" % ir
    yield "ir_size_short", _set(data, ir, ">H", 4), "the IR object's size is 4"
    yield "ir_size_past", _set(data, ir, ">H", 0xFFF0), "bytes run past the file's data"
    yield "alias_outside", _set(data, at["actions:alias"] + 7, ">I", end), "the alias's button at"
    yield "jump_outside", _set(data, at["actions:m1"] + 7, ">I", end + 100), "the jump's panel at"
    yield "action_type_zero", _set(data, vol + 2, ">B", 0), "action type 0 is not known"
    deep = bytearray(data)
    # 40 nested frames: deeper than any screen.
    chain = len(deep) - 2
    body = bytearray()
    for i in range(40):
        here = chain + len(body)
        body += bytes(18) + bytes([1, 1]) + bytes(4) + struct.pack(">I", here + 29) + b"\0"
    body += bytes(18) + bytes([0, 0])
    deep = deep[:-2] + body + b"\0\0"
    struct.pack_into(">I", deep, frame + 18 + 2 + 4, chain)
    yield "frames_deep", seal(deep), "frames nest deeper than 32"

    # Objects that share bytes: what is written into one would change the
    # other, unseen by a reader that never reads those bytes.
    k = at["actions:k"]
    amp = at["device:amp"]
    yield ("ir_in_device", _ir_in_device(data, at),
           "offset 0x%08X: the IR object at 0x%08X (14 bytes) overlaps the device at 0x%08X (64 bytes)"
           % (dev + 12, dev + 12, dev))
    grown, blob = _append(data, struct.pack(">HI4HHH", 14, 0, 0, 0x000A, 0, 0, 0x0000, 0x006D))
    grown = _set(grown, k + 7, ">I", blob, sealed=False)
    grown = _set(grown, at["actions:amp"] + 7, ">I", blob + 8)
    yield ("ir_over_ir", grown,
           "offset 0x%08X: the IR object at 0x%08X (10 bytes) overlaps the IR object at 0x%08X (14 bytes)"
           % (blob + 8, blob + 8, blob))
    yield ("name_in_ir", _set(data, at["button:k"] + 8, ">I", at["ir:b"] + 6),
           "the name at 0x%08X (1 bytes) overlaps the IR object at 0x%08X (%d bytes)"
           % (at["ir:b"] + 6, at["ir:b"], 6 + 2 * len(CODE_B)))
    yield ("name_in_header", _set(data, at["button:k"] + 8, ">I", 45),
           "offset 0x0000002D: the name at 0x0000002D (1 bytes) overlaps the header at 0x00000000 (68 bytes)")
    yield ("panel_in_device", _set(data, amp + 60, ">I", amp + 12),
           "offset 0x%08X: the panel at 0x%08X (8 bytes) overlaps the device at 0x%08X (64 bytes)"
           % (amp + 12, amp + 12, amp))

    # Tonto's layout without timers: the attributes at 64 after a zero word,
    # and nothing else.
    tonto, tat = build_labeled(home_tree(GRAY, tonto=True))
    yield ("tonto_timer_word", _set(tonto, 60, ">I", 0x100),
           "offset 0x0000003C: the word before the attributes at 0x00000040 is 0x00000100, expected 0")
    yield ("tonto_attributes_68", _set(tonto, 44, ">I", 68),
           "offset 0x0000002C: the attributes offset is 0x00000044, expected 0x0000003C for this "
           "capability (or 0x00000040 as Tonto saves it)")
    yield ("tonto_name_in_header", _set(tonto, tat["button:k"] + 8, ">I", 66),
           "the name at 0x00000042 (1 bytes) overlaps the header at 0x00000000 (68 bytes)")


def _append(data, blob):
    """data with blob (even-aligned) before the CRC, and blob's offset."""
    body = bytearray(data[:-2])
    if len(body) % 2:
        body += b"\0"
    at = len(body)
    return bytes(body + blob + b"\0\0"), at


def _ir_in_device(data, at):
    """An IR object planted in the bytes of a device record that no reader
    reads, and one button's only action pointed at it: the issue that the
    reader must refuse."""
    dev = at["device:tv"]
    planted = _set(data, dev + 12, ">HI4H", 14, 0, 0x0000, 0x006D, 0x0000, 0x0000, sealed=False)
    return _set(planted, at["actions:k"] + 7, ">I", dev + 12)


def main():
    if sys.argv[1] == "big":
        with open(sys.argv[2], "wb") as f:
            f.write(build(big_tree(int(sys.argv[3]), chain=sys.argv[4:] == ["chain"])))
        return
    out = sys.argv[1]
    for name, desc in FIXTURES.items():
        with open(f"{out}/{name}", "wb") as f:
            f.write(build(desc))
    # Just below and just above the model's memory once a code is appended.
    for name, capability, size in (("full_ts1000.ccf", GRAY_TIMERS, 380 * 1024 - 60),
                                   ("full_gray.ccf", GRAY, 380 * 1024 - 60)):
        desc = home_tree(capability)
        plain = len(build(desc))
        desc["tail"] = bytes(size - plain)
        with open(f"{out}/{name}", "wb") as f:
            f.write(build(desc))
    with open(f"{out}/refused.txt", "w") as index:
        for name, data, message in refusals():
            with open(f"{out}/refused_{name}.ccf", "wb") as f:
                f.write(data)
            index.write(f"{name}\t{message}\n")


if __name__ == "__main__":
    main()
