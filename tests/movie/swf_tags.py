"""Reads the tags of an SWF file, as the published file format lays them out."""
import struct
import zlib


def tags(body):
    position = 0
    while position + 2 <= len(body):
        code_and_length, = struct.unpack_from("<H", body, position)
        position += 2
        code, length = code_and_length >> 6, code_and_length & 0x3F
        if length == 0x3F:
            length, = struct.unpack_from("<I", body, position)
            position += 4
        yield code, body[position:position + length]
        position += length


def movie_body(data):
    if data[:3] == b"CWS":
        data = data[:8] + zlib.decompress(data[8:])
    rect_bits = data[8] >> 3
    return data[8 + (5 + 4 * rect_bits + 7) // 8 + 4:]
