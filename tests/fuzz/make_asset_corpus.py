#!/usr/bin/env python3
"""Writes the seed corpus of asset_fuzz into asset_corpus/: small valid files
of the engine's own formats, PCX and PNG, each behind the byte that picks its
loader (0 FPG, 1 MAP, 2 PAL, 3 PCX, 4 PNG, 5 JPEG, 6 WebP). The JPEG and WebP
seeds (jpeg_*.bin, webp_*.bin) were made once with libjpeg and libwebp."""
import os, struct, sys, zlib

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "asset_corpus")
os.makedirs(out, exist_ok=True)

def sig(letters, version=0):
    return letters.encode() + b"\x1a\x0d\x0a\x00" + bytes([version])

def name(text):
    return text.encode().ljust(32, b"\0")

pal_section = bytes(i % 64 for i in range(768)) + bytes(576)

def row_bytes(w, depth):
    return (w * depth + 7) // 8

def fpg_record(code, w, h, depth, points=((1, 1), (-1, -1))):
    r = struct.pack("<ii", code, 0) + name("g%d" % code) + bytes(12)
    r += struct.pack("<iii", w, h, len(points))
    for x, y in points:
        r += struct.pack("<hh", x, y)
    return r + bytes((code + i) & 0xff for i in range(h * row_bytes(w, depth)))

def map_file(letters, depth, w, h):
    m = sig(letters) + struct.pack("<HHi", w, h, 1234) + name("seed")
    if depth == 8:
        m += pal_section
    m += struct.pack("<H", 2) + struct.pack("<HHHH", 1, 2, 0xFFFF, 0xFFFF)
    return m + bytes(i & 0xff for i in range(h * row_bytes(w, depth)))

def pcx_file(w, h):
    hdr = bytes([10, 5, 1, 8]) + struct.pack("<hhhh", 0, 0, w - 1, h - 1)
    hdr = hdr.ljust(65, b"\0") + bytes([1]) + struct.pack("<h", w + 1)
    hdr = hdr.ljust(128, b"\0")
    line = bytes([0xC3, 7]) + bytes([0xC0, 1]) + bytes(range(1, w - 1))
    return hdr + line * h + bytes([12]) + bytes(range(256)) * 3

def png_file(w, h, depth, colour, raw_rows, plte=None):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    p = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, 0))
    if plte:
        p += chunk(b"PLTE", plte)
    data = b"".join(b"\0" + r for r in raw_rows)
    return p + chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b"")

seeds = {
    "fpg8.bin": b"\0" + sig("fpg") + pal_section + fpg_record(1, 3, 2, 8) + fpg_record(2, 5, 1, 8),
    "fpg16.bin": b"\0" + sig("f16") + fpg_record(10, 2, 2, 16) + fpg_record(999, 1, 1, 16),
    "fpg1.bin": b"\0" + sig("f01") + fpg_record(3, 10, 2, 1),
    "map32.bin": b"\1" + map_file("m32", 32, 3, 2),
    "map8.bin": b"\1" + map_file("map", 8, 4, 2),
    "pal.bin": b"\2" + sig("pal") + pal_section,
    "pcx.bin": b"\3" + pcx_file(6, 3),
    "png_p4.bin": b"\4" + png_file(5, 2, 4, 3, [b"\x01\x23\x40"] * 2, bytes(range(48))),
    "png_rgba.bin": b"\4" + png_file(2, 2, 8, 6, [bytes(range(8))] * 2),
    "png_g16.bin": b"\4" + png_file(2, 1, 16, 0, [b"\x12\x34\x56\x78"]),
}
for file_name, data in seeds.items():
    with open(os.path.join(out, file_name), "wb") as f:
        f.write(data)
print("wrote %d seeds to %s" % (len(seeds), out), file=sys.stderr)
