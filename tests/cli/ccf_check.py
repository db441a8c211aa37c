#!/usr/bin/env python3
"""A second CCF reader, written apart from the product's, that checks what
lumitel-cli ccf writes.

  ccf_check.py codes FILE
      the file's buttons, one line each: PATH<TAB>codes (aliases followed)
  ccf_check.py patch IN OUT [PATH=WORDS ...]
      OUT must be IN with exactly the named buttons' codes changed (WORDS
      the new code, words joined by '.'), every other button's codes as
      before, and bytes changed only at the CRC offsets, IR actions' p2,
      objects written over in place and the tail.
Exit 0 when all holds, else 1 with what failed on stderr.
"""
import binascii
import struct
import sys

MAGIC = bytes([0x40, 0xA5, 0x5A, 0x40, 0x5F, 0x43, 0x43, 0x46])
KNOWN = {0x00020001, 0x00060001, 0x00060301, 0x00060201, 0x00000001}


class Bad(Exception):
    pass


def name_text(raw):
    out = ""
    for b in raw:
        c = chr(b)
        if c in "\\/":
            out += "\\" + c
        elif 0x20 <= b < 0x7F:
            out += c
        else:
            out += "\\x%02X" % b
    return out


class File:
    def __init__(self, data):
        self.data = data
        if len(data) < 66 or data[8:16] != MAGIC or data[32:36] != b"CCF\0":
            raise Bad("no CCF magic")
        end = len(data) - 2
        (self.cap,) = struct.unpack_from(">I", data, 36)
        if self.cap not in KNOWN:
            raise Bad("capability %08X" % self.cap)
        for at in (16, 40):
            if struct.unpack_from(">I", data, at)[0] != end:
                raise Bad("CRC offset at %d" % at)
        if struct.unpack_from(">H", data, end)[0] != binascii.crc_hqx(data[:end], 0):
            raise Bad("CRC")
        self.end = end
        timers = bool(self.cap & 1 << 17)
        # The published place, or 64 after a zero word as Tonto saves a file
        # without timers.
        (self.attributes,) = struct.unpack_from(">I", data, 44)
        if self.attributes not in ((64,) if timers else (60, 64)):
            raise Bad("attributes at %d" % self.attributes)
        if not timers and self.attributes == 64 and struct.unpack_from(">I", data, 60)[0]:
            raise Bad("a timer word in a layout without timers")
        self.extents = {}  # (start, kind) -> end, each object once
        self.claim(0, self.attributes + 4, "header")
        self.udb = bool(self.cap & 1 << 18)
        colour = bool(self.cap & 1 << 8)
        self.first_panel = 76 if colour else 60
        self.frame_head = 21 if colour else 18
        self.buttons = {}  # offset -> (path, [(record offset, type, p1, p2)])
        self.order = []
        self.ir = {}  # offset -> (size, words)
        for field in (48, 52, 56):
            at = self.u32(field)
            seen = set()
            while at:
                if at in seen:
                    raise Bad("device loop")
                seen.add(at)
                self.device(at)
                at = self.u32(at)
        last_end, last = 0, None
        for (start, kind), end in sorted(self.extents.items()):
            if start < last_end:
                raise Bad("the %s at %d overlaps the %s at %d" % (kind, start, last[1], last[0]))
            if end > last_end:
                last_end, last = end, (start, kind)

    def claim(self, start, size, kind):
        self.extents[(start, kind)] = start + size
    def u32(self, at):
        if at + 4 > self.end:
            raise Bad("read past the data at %d" % at)
        return struct.unpack_from(">I", self.data, at)[0]

    def u8(self, at):
        if at >= self.end:
            raise Bad("read past the data at %d" % at)
        return self.data[at]

    def string(self, at):
        if at == 0:
            return b""
        n = self.u8(at)
        if at + 1 + n > self.end:
            raise Bad("string past the data")
        self.claim(at, 1 + n, "name")
        return self.data[at + 1:at + 1 + n]

    def device(self, at):
        self.claim(at, self.first_panel + 4, "device")
        name = self.string(self.u32(at + 4))
        panel = self.u32(at + self.first_panel)
        seen = set()
        while panel:
            if panel in seen:
                raise Bad("panel loop")
            seen.add(panel)
            field = self.u32(panel + 4)
            self.claim(panel, 8, "panel")
            prefix = name_text(name) + "/" + name_text(self.string(field & 0x7FFFFFFF))
            self.children(panel + 8, prefix, at, 0)
            panel = self.u32(panel)

    def children(self, at, prefix, device, depth):
        if depth > 40:
            raise Bad("deep frames")
        n = self.u8(at)
        if self.u8(at + 1) != n:
            raise Bad("child counts at %d" % at)
        self.claim(at, 2 + 9 * n, "child list")
        for i in range(n):
            rec = at + 2 + 9 * i
            offset, kind = self.u32(rec + 4), self.u8(rec + 8)
            if kind == 0:
                self.claim(offset, self.frame_head, "frame")
                self.children(offset + self.frame_head, prefix, device, depth + 1)
            elif kind == 1:
                self.button(offset, prefix)
            else:
                raise Bad("child type")

    def button(self, at, prefix):
        path = prefix + "/" + name_text(self.string(self.u32(at + 8)))
        self.claim(at, 12, "button")
        lst = self.u32(at + 4)
        actions = []
        if lst:
            n = self.u8(lst)
            if self.u8(lst + 1) != n:
                raise Bad("action counts")
            self.claim(lst, 2 + 9 * n, "action list")
            for i in range(n):
                rec = lst + 2 + 9 * i
                kind = self.u8(rec)
                p1, p2 = self.u32(rec + 1), self.u32(rec + 5)
                actions.append((rec, kind, p1, p2))
                if kind == 1:
                    self.read_ir(p2)
        self.buttons[at] = (path, actions)
        self.order.append(at)

    def read_ir(self, at):
        (size,) = struct.unpack_from(">H", self.data, at)
        head = 12 if self.udb else 6
        if at + size > self.end or size < head or (size - head) % 2:
            raise Bad("IR object at %d" % at)
        self.claim(at, size, "IR object")
        self.string(struct.unpack_from(">I", self.data, at + 2)[0])
        words = struct.unpack_from(">%dH" % ((size - head) // 2), self.data, at + head)
        self.ir[at] = (size, list(words))

    def codes(self, at, seen=None):
        seen = seen if seen is not None else set()
        if at in seen:
            return []
        seen.add(at)
        out = []
        for _, kind, _, p2 in self.buttons[at][1]:
            if kind == 1:
                out.append(self.ir[p2][1])
            elif kind == 2 and p2 in self.buttons:
                out += self.codes(p2, seen)
        return out

    def by_path(self):
        return {self.buttons[b][0]: b for b in self.order}


def a_ir_of(f, record):
    for _, actions in f.buttons.values():
        for rec, kind, _, p2 in actions:
            if rec == record:
                return p2
    raise Bad("no action at %d" % record)


def words_text(words):
    return ".".join("%04X" % w for w in words)


def patch(before, after, expected):
    a, b = File(before), File(after)
    if a.order != b.order:
        return "the tree changed"
    paths = a.by_path()
    changed_records = set()
    for path, words in expected.items():
        if path not in paths:
            return "no button " + path
        got = b.codes(paths[path])
        if words not in got:
            return "%s: %s not among %s" % (path, words_text(words), got)
    for at in a.order:
        path, old_actions = a.buttons[at]
        new_actions = b.buttons[at][1]
        if [x[:3] for x in old_actions] != [x[:3] for x in new_actions]:
            return path + ": actions changed"
        for old, new in zip(old_actions, new_actions):
            if old[3] != new[3]:
                if old[1] != 1:
                    return path + ": a non-IR action's p2 changed"
                changed_records.add(old[0])
        if path not in expected and a.codes(at) != b.codes(at):
            return path + ": codes changed"
    allowed = [(16, 20), (40, 44)]
    for rec in changed_records:
        allowed.append((rec + 5, rec + 9))
    # In place: an object referenced from one place only, its words changed.
    for offset, (size, _) in a.ir.items():
        if before.count(struct.pack(">I", offset)) == 1 and b.ir.get(offset, (0,))[0] == size:
            allowed.append((offset + 6, offset + size))
    for i in range(len(before) - 2):
        if before[i] != after[i] and not any(lo <= i < hi for lo, hi in allowed):
            return "byte %d (0x%X) changed" % (i, i)
    for rec in changed_records:
        (p2,) = struct.unpack_from(">I", after, rec + 5)
        if p2 < len(before) - 2 or p2 % 2:
            return "a new object at %d is not in the even-aligned tail" % p2
        if b.udb and after[p2 + 6:p2 + 12] != bytes(6):
            return "the new object at %d has UDB bytes other than zeros" % p2
        if struct.unpack_from(">I", after, p2 + 2) != struct.unpack_from(">I", before, a_ir_of(a, rec) + 2):
            return "the new object at %d has another name than the old one" % p2
    return None


def main():
    args = sys.argv[1:]
    try:
        if args[0] == "codes":
            f = File(open(args[1], "rb").read())
            for at in f.order:
                print(f.buttons[at][0] + "\t" + " ".join(words_text(c) for c in f.codes(at)))
            return 0
        if args[0] == "patch":
            before = open(args[1], "rb").read()
            after = open(args[2], "rb").read()
            expected = {}
            for item in args[3:]:
                path, words = item.rsplit("=", 1)
                expected[path] = [int(w, 16) for w in words.split(".")]
            problem = patch(before, after, expected)
            if problem:
                print("ccf_check: " + problem, file=sys.stderr)
                return 1
            return 0
    except Bad as e:
        print("ccf_check: bad file: %s" % e, file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
