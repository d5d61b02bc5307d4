#!/usr/bin/env python3
"""Writes the seed corpora of font_fuzz (font_corpus/: the byte that picks the
loader, 0 FNT/FNX, 1 BDF, 2 TrueType, then the file), sound_fuzz
(sound_corpus/: 0 sound or 1 song, then the file) and debug_fuzz
(debug_corpus/: one command line each). The TrueType seed is the system
font cut to its first 4 KiB, which FreeType refuses only after its tables."""
import os, struct

here = os.path.dirname(os.path.abspath(__file__))

def write(folder, name, data):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), "wb") as f:
        f.write(data)

def fnx(depth, glyphs):
    """glyphs: {code: (w, h, xadv, yadv, xoff, yoff)}; rows follow the table."""
    head = b"fnx\x1a\x0d\x0a\x00" + bytes([depth])
    if depth == 8:
        head += bytes(i % 64 for i in range(768)) + bytes(576)
    table, rows = [], b""
    data_at = len(head) + 4 + 256 * 28
    for c in range(256):
        if c in glyphs:
            w, h, xa, ya, xo, yo = glyphs[c]
            size = h * ((w * depth + 7) // 8)
            table.append((w, h, xa, ya, xo, yo, data_at + len(rows)))
            rows += bytes((c + i) & 0xFF for i in range(size))
        else:
            table.append((0, 0, 0, 0, 0, 0, 0))
    body = b"".join(struct.pack("<7i", *e) for e in table)
    return head + struct.pack("<i", 0) + body + rows

write("font_corpus", "fnx1.bin", b"\x00" + fnx(1, {65: (8, 4, 9, 0, 0, 1), 98: (3, 6, 4, 0, 1, 0)}))
write("font_corpus", "fnx8.bin", b"\x00" + fnx(8, {65: (3, 3, 4, 0, 0, 0), 32: (0, 0, 3, 0, 0, 0)}))
write("font_corpus", "fnx32_extreme.bin",
      b"\x00" + fnx(32, {87: (1, 1, 0x7FFFFFF0, 0, 0x7FFFFFF0, 0x7FFFFFF0), 109: (1, 1, -0x7FFFFFF0, 0, 0, -0x7FFFFFF0)}))
write("font_corpus", "bdf.bin", b"\x01" + b"""STARTFONT 2.1
DWIDTH 6 0
STARTCHAR A
ENCODING 65
BBX 5 4 1 -1
BITMAP
F8
88
F8
88
ENDCHAR
STARTCHAR b
ENCODING 98
BBX 8 2
BITMAP
FF
81
ENDCHAR
STARTCHAR big
ENCODING -1 200
DWIDTH 2147483647 0
BBX 1 1 2147483647 -2147483647
BITMAP
80
ENDCHAR
ENDFONT
""")
with open(os.path.join(here, "..", "..", "assets", "font_system.ttf"), "rb") as f:
    write("font_corpus", "ttf_head.bin", b"\x02" + f.read(4096))

def wav(channels, rate, bits, frames):
    data = bytes((i * 37) & 0xFF for i in range(frames * channels * bits // 8))
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    return b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " + struct.pack("<I", 16) + fmt + \
        b"data" + struct.pack("<I", len(data)) + data

for pick, kind in ((0, "sound"), (1, "song")):
    write("sound_corpus", kind + "_wav.bin", bytes([pick]) + wav(1, 22050, 16, 64))
    write("sound_corpus", kind + "_stereo8.bin", bytes([pick]) + wav(2, 11025, 8, 32))
    write("sound_corpus", kind + "_no_channels.bin", bytes([pick]) + wav(0, 22050, 16, 0))
    write("sound_corpus", kind + "_short.bin", bytes([pick]) + b"RIFF")

commands = [
    "HELP", "INSTANCES", "GLOBALS", "LOCALS MAIN", "PRIVATES MAIN", "PUBLICS 65537",
    "BREAK", "BREAK MAIN", "BREAK 65537", "DELETE MAIN", "BREAKALL", "DELETEALLTYPES",
    "SHOW 1+2", "SHOW", "SHOWDEL 1", "SHOWDELALL", "VARS", "SHOW_COLOR 0ffh", "DEBUG_LEVEL",
    "STRINGS", "TRACE", "NEXTPROC", "NEXTFRAME", "go", "RUN MAIN", "RUN MAIN(1, 2)",
    "KILL MAIN", "SLEEPALL MAIN", "2*(3+4)-10h % 7o / 101b", "-(-5)", "1/0", "((1)",
    "MAIN.X", "65537.X", "A[0]", "A[1][2]", "S.B[3]", "S.C.D", "A[-1]", "A[99999]",
]
for i, c in enumerate(commands):
    write("debug_corpus", "cmd%02d.txt" % i, c.encode())
