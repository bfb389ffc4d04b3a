#!/usr/bin/env python3
"""Draws the strip background templates of the channel forms as PNG files beside this script.

Each template is a vertical shade of its kind's colour with a light top edge and a dark base
line (its last row, which the background builder keeps at the bottom when it stretches or tiles
the body). Run it again after changing a colour; the PNG files are what the program embeds.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# name, width, height, colour (r, g, b)
FLAT = {
    "flat_unassigned": (58, 58, 62), "flat_input": (70, 78, 96), "flat_aux": (92, 74, 50),
    "flat_group": (60, 90, 64), "flat_matrix": (96, 62, 88), "flat_cg": (64, 86, 98),
    "flat_assigned": (118, 108, 60), "flat_solo": (100, 96, 52), "flat_multi": (76, 64, 100),
    "flat_soft": (84, 84, 84), "flat_talkback": (98, 58, 58), "flat_nodal": (54, 94, 92),
}
MINI = {
    "InChanMini": (70, 78, 96), "AssignedMini": (118, 108, 60), "BussMini": (60, 90, 64),
    "AuxMini": (92, 74, 50), "MatrixMini": (96, 62, 88), "CGMini": (64, 86, 98),
    "TalkbackMini": (98, 58, 58), "BlankMini": (40, 40, 40), "MultiMini": (76, 64, 100),
    "SoloMini": (100, 96, 52), "SoftMini": (84, 84, 84),
}
OTHER = [
    ("BridgeFull", 86, 332, (48, 52, 60)), ("BridgeMaster", 69, 165, (60, 52, 48)),
    ("BridgeFull_Sv3", 86, 332, (52, 48, 60)), ("MatrixInput13", 58, 40, (96, 62, 88)),
    ("MatrixInSends13", 58, 60, (86, 56, 80)), ("SocketInChannel40", 42, 45, (66, 84, 70)),
    ("SocketOutChannel80", 42, 45, (84, 70, 66)), ("SocketChannelAssigned", 42, 45, (118, 108, 60)),
    ("SocketChannelDisabled", 42, 45, (120, 120, 124)), ("VantleGate", 85, 74, (40, 66, 72)),
    ("VantleCompressor", 85, 71, (72, 56, 40)), ("VantleEQ", 85, 76, (44, 56, 80)),
    ("VantlePreAmp", 85, 27, (80, 44, 44)), ("VantleFilters", 85, 52, (56, 72, 44)),
]


def shade(c, f):
    return tuple(max(0, min(255, int(round(v * f)))) for v in c)


def picture(w, h, colour):
    rows = []
    for y in range(h):
        if y == h - 1:
            px = shade(colour, 0.45)          # base line
        elif y == 0:
            px = shade(colour, 1.35)          # light top edge
        else:
            px = shade(colour, 1.1 - 0.25 * y / max(1, h - 2))
        row = []
        for x in range(w):
            # darker side edges, so that neighbouring strips stay apart
            p = shade(px, 0.7) if x in (0, w - 1) and y != h - 1 else px
            row.append(p)
        rows.append(row)
    return rows


# The surround joystick's pictures (its 55 x 37 track): the speakers of the widest buss mode as
# dots, the LFE as a bar at the bottom centre, lit where the LFE goes. Name: speakers, then LFE.
PAN_SIZE = (55, 37)
PAN_SPEAKERS = {"L": (4, 4), "C": (27, 3), "R": (50, 4), "S": (27, 33), "Ls": (4, 32), "Rs": (50, 32)}
PAN = {
    "PanBackground40": (("L", "C", "R", "S"), None),
    "PanBackground50": (("L", "C", "R", "Ls", "Rs"), False),
    "PanBackground01": ((), True),
    "PanBackground51": (("L", "C", "R", "Ls", "Rs"), True),
}


def pan_picture(speakers, lfe):
    w, h = PAN_SIZE
    field, grid, lit, dim = (24, 28, 34), (44, 50, 60), (120, 200, 255), (70, 78, 90)
    rows = [[field for _ in range(w)] for _ in range(h)]
    for x in range(w):
        rows[h // 2][x] = grid
    for y in range(h):
        rows[y][w // 2] = grid
    for name, (cx, cy) in PAN_SPEAKERS.items():
        colour = lit if name in speakers else None
        if colour is None:
            continue
        for y in range(cy - 2, cy + 3):
            for x in range(cx - 2, cx + 3):
                if 0 <= x < w and 0 <= y < h and abs(x - cx) + abs(y - cy) <= 3:
                    rows[y][x] = colour
    if lfe is not None:
        colour = lit if lfe else dim
        for y in range(h - 5, h - 3):
            for x in range(w // 2 - 6, w // 2 + 7):
                rows[y][x] = colour
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for p in row for v in (*p, 255)) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    items = [(n, 85, 27, c) for n, c in FLAT.items()] + [(n, 14, 230, c) for n, c in MINI.items()] + OTHER
    for name, w, h, c in items:
        write_png(os.path.join(HERE, name + ".png"), picture(w, h, c))
    for name, (speakers, lfe) in PAN.items():
        write_png(os.path.join(HERE, name + ".png"), pan_picture(speakers, lfe))


if __name__ == "__main__":
    main()
