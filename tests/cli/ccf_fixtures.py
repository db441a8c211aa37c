#!/usr/bin/env python3
"""Writes small CCF files from the published layout, for the tests.

Usage: ccf_fixtures.py DIR  -- writes every fixture below into DIR.
Importable: build(spec) gives the bytes of one file, seal(data) fixes the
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
    def __init__(self, capability):
        self.colour = bool(capability & 1 << 8)
        self.timers = bool(capability & 1 << 17)
        self.udb = bool(capability & 1 << 18)
        self.buf = bytearray(64 if self.timers else 60)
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

    def device(self, spec):
        first_panel = 76 if self.colour else 60
        at = self.here()
        self.buf += bytes(first_panel + 4)
        self.labels["device:" + spec.get("id", spec["name"].decode("latin-1"))] = at
        self.put32(at + 4, self.string(spec["name"]))
        link = at + first_panel
        for panel in spec.get("panels", []):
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

    def panel(self, spec, device):
        at = self.here()
        self.buf += bytes(8)
        self.children(spec.get("children", []), device)
        mask = 0x80000000 if spec.get("hidden") else 0
        self.put32(at + 4, self.string(spec["name"]) | mask)
        return at

    def frame(self, spec, device):
        at = self.here()
        self.buf += bytes(21 if self.colour else 18)
        self.children(spec["children"], device)
        return at

    def button(self, spec, device):
        at = self.here()
        self.labels["button:" + spec["id"]] = at
        self.buf += struct.pack(">hh", 40, 20) + bytes(8) + b"\x11\x22"  # and a kept field
        self.put32(at + 8, self.string(spec["name"]))
        if "actions_of" in spec:
            self.later(at + 4, "actions:" + spec["actions_of"])
            return at
        actions = spec.get("actions", [])
        if not actions and not spec.get("empty_list"):
            return at
        lst = self.here()
        self.labels["actions:" + spec["id"]] = lst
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

    def ir(self, name, spec):
        at = self.here()
        self.labels["ir:" + name] = at
        words = spec["words"]
        head = 12 if self.udb else 6
        self.buf += struct.pack(">HI", head + 2 * len(words), 0)
        self.later(at + 2, "string:" + spec.get("name", "Learned"))
        if self.udb:
            self.buf += bytes([1, 2, 3, 4, 5, 6])  # made-up, to show they are kept
        for word in words:
            self.buf += struct.pack(">H", word)


def build(spec):
    """spec: capability, home/devices/macros (lists of devices), ir (name ->
    {words, name}), tail (bytes after the objects, to make the length odd)."""
    w = _Writer(spec["capability"])
    version = w.string(b"Lumitel test 1")
    for field, key in ((48, "home"), (52, "devices"), (56, "macros")):
        link = field
        for device in spec.get(key, []):
            offset = w.device(device)
            w.put32(link, offset)
            link = offset
    for name, ir in spec.get("ir", {}).items():
        w.ir(name, ir)
    for name in {label[7:] for _, label, _ in w.fixups if label.startswith("string:")}:
        w.labels["string:" + name] = w.string(name.encode("latin-1"))
    w.buf += spec.get("tail", b"")
    for at, label, mask in w.fixups:
        w.put32(at, w.labels[label] | mask)
    struct.pack_into(">I", w.buf, 0, version)
    w.buf[8:16] = bytes([0x40, 0xA5, 0x5A, 0x40, 0x5F, 0x43, 0x43, 0x46])
    struct.pack_into(">HBBBBBB", w.buf, 20, 2026, 12, 22, 0, 11, 30, 5)
    w.buf[32:36] = b"CCF\0"
    struct.pack_into(">I", w.buf, 36, spec["capability"])
    struct.pack_into(">I", w.buf, 44, 64 if w.timers else 60)
    return seal(bytes(w.buf) + b"\0\0")


def button(ident, name, *actions, **more):
    spec = {"id": ident, "name": name, "actions": list(actions)}
    spec.update(more)
    return spec


def home_tree(capability, tail=b""):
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
    }


FIXTURES = {
    "gray_timers.ccf": home_tree(GRAY_TIMERS),
    "gray.ccf": home_tree(GRAY, tail=b"\x07"),  # odd length: the new object is padded
    "gray_udb.ccf": home_tree(GRAY_UDB),
    "colour.ccf": home_tree(COLOUR, tail=b"\x01\x02\x03"),
    "timers_udb.ccf": home_tree(TIMERS_UDB),
}


def main():
    out = sys.argv[1]
    for name, spec in FIXTURES.items():
        with open(f"{out}/{name}", "wb") as f:
            f.write(build(spec))


if __name__ == "__main__":
    main()
