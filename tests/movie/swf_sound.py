#!/usr/bin/env python3
"""Takes the first DefineSound out of an SWF file, as the published file format lays it out.

Prints its format, rate code, sample size, channels and sample count, and writes its sound data to the second
argument: as it stands, or, when that name ends in .flv, as the one audio tag of an FLV file, which other programs
can decode.
"""
import struct
import sys

from swf_tags import movie_body, tags


def flv(flags, data):
    header = b"FLV\x01\x04" + struct.pack(">I", 9) + struct.pack(">I", 0)
    size = len(data) + 1
    tag = bytes([8]) + size.to_bytes(3, "big") + b"\0\0\0\0" + b"\0\0\0" + bytes([flags]) + data
    return header + tag + struct.pack(">I", len(tag))


with open(sys.argv[1], "rb") as file:
    body = movie_body(file.read())
for code, tag in tags(body):
    if code != 14:
        continue
    flags = tag[2]
    kind, rate, size, channels = flags >> 4, flags >> 2 & 3, flags >> 1 & 1, flags & 1
    samples, = struct.unpack_from("<I", tag, 3)
    data = tag[7 + (2 if kind == 2 else 0):]
    print(kind, rate, size, channels, samples)
    with open(sys.argv[2], "wb") as out:
        out.write(flv(flags, data) if sys.argv[2].endswith(".flv") else data)
    break
