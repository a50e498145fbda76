#!/usr/bin/env python3
"""Prints, as RGBA, the first lossless bitmap of an SWF file, decoded as the published file format describes it."""
import struct
import sys
import zlib

from swf_tags import movie_body, tags


def decode(code, tag):
    character, kind, width, height = struct.unpack_from("<HBHH", tag)
    with_alpha = code == 36
    offset = 7
    colors = 0
    if kind == 3:
        colors = tag[7] + 1
        offset = 8
    pixels = zlib.decompress(tag[offset:])
    out = bytearray()
    if kind == 3:
        entry = 4 if with_alpha else 3
        table = [pixels[i * entry:(i + 1) * entry] for i in range(colors)]
        stride = (width + 3) // 4 * 4
        rows = pixels[colors * entry:]
        for y in range(height):
            for x in range(width):
                color = table[rows[y * stride + x]]
                out += color[:3] + (color[3:] if with_alpha else b"\xff")
    elif kind == 4:
        stride = (width * 2 + 3) // 4 * 4
        for y in range(height):
            for x in range(width):
                value, = struct.unpack_from(">H", pixels, y * stride + x * 2)
                for shift in (10, 5, 0):
                    channel = value >> shift & 31
                    out.append(channel << 3 | channel >> 2)
                out.append(255)
    else:
        for i in range(width * height):
            a, r, g, b = pixels[i * 4:i * 4 + 4]
            out += bytes((r, g, b, a if with_alpha else 255))
    return out


with open(sys.argv[1], "rb") as file:
    body = movie_body(file.read())
for code, tag in tags(body):
    if code in (20, 36):
        sys.stdout.buffer.write(decode(code, tag))
        break
