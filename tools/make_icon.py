#!/usr/bin/env python3
"""Draws Tolvo's icon, a small tree, and writes it as uncompressed RGBA TIFF files.

    tools/make_icon.py res

writes res/Tolvo_small.tif (32 x 32) and res/Tolvo.tif (64 x 64). The older edition's
plug-in folder has them under the names tolvo_small.tif and tolvo.tif (see
cmake/CopyResources.cmake): one name a picture here, so that the repository can be checked
out on file systems that ignore case.
"""
import math
import struct
import sys


def tree(size):
    s = size / 32.0
    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = (x + 0.5) / s, (y + 0.5) / s  # in 32-unit icon space
            colour = (0, 0, 0, 0)
            # trunk: a tapering column with two short limbs
            half = 2.2 - (py - 17) * 0.05
            if 14 <= py <= 29 and abs(px - 16) <= half:
                colour = (120, 78, 40, 255)
            for cx, cy, r, shade in ((16, 11, 8.5, 0), (10, 15, 6, 18), (22, 15, 6, 10), (16, 6, 5.5, -14)):
                d = math.hypot(px - cx, py - cy)
                if d <= r:
                    light = max(0.0, 1.0 - d / r) * 40
                    colour = (int(52 + light + shade * 0.3), int(140 + light + shade), int(60 + light * 0.5), 255)
            if 28.5 <= py <= 30 and 9 <= px <= 23:
                colour = (86, 62, 36, 200)  # ground
            row.append(colour)
        pixels.append(row)
    return pixels


def tiff(pixels):
    height, width = len(pixels), len(pixels[0])
    data = b"".join(bytes(c) for row in pixels for c in row)
    entries = [
        (256, 3, 1, width),            # image width
        (257, 3, 1, height),           # image length
        (258, 3, 4, None),             # bits per sample: 8, 8, 8, 8
        (259, 3, 1, 1),                # no compression
        (262, 3, 1, 2),                # RGB
        (273, 4, 1, None),             # strip offset
        (277, 3, 1, 4),                # samples per pixel
        (278, 3, 1, height),           # rows per strip
        (279, 4, 1, len(data)),        # strip byte count
        (284, 3, 1, 1),                # contiguous
        (338, 3, 1, 2),                # extra sample: unassociated alpha
    ]
    ifd_offset = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_offset = ifd_offset + ifd_size
    data_offset = bits_offset + 8
    out = bytearray(b"II*\x00" + struct.pack("<I", ifd_offset))
    out += struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            out += struct.pack("<HHII", tag, kind, count, bits_offset)
        elif tag == 273:
            out += struct.pack("<HHII", tag, kind, count, data_offset)
        elif kind == 3:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHHH", 8, 8, 8, 8)
    out += data
    return bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "res"
    for name, size in (("Tolvo_small.tif", 32), ("Tolvo.tif", 64)):
        with open(f"{folder}/{name}", "wb") as f:
            f.write(tiff(tree(size)))


if __name__ == "__main__":
    main()
