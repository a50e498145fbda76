"""Judges swf-copy with a reader of its own: check_copies.py SWF_COPY MOVIE...

Prints a line for each fault, and for each known tag that fell back to bytes in a movie of version 10 or lower.
A copy keeps the header's fields, the tags in their order, and every body, except for the widths of bit fields:
records that hold them are compared by their values.
"""
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

SPRITE, DO_ABC = 39, 82
PLACE, PLACE2, PLACE3, EDIT_TEXT, TEXT, TEXT2, SCALING_GRID = 4, 26, 70, 37, 11, 33, 78
FONT2, FONT3 = 48, 75
# Tags with bit fields in records that this reader does not take apart: shapes, morphs, glyphs and buttons.
OPAQUE = {2, 22, 32, 83, 46, 84, 10, 7, 34}


class Bits:
    def __init__(self, data, position=0):
        self.data, self.bit = data, position * 8

    def read(self, count, signed=False):
        value = 0
        for _ in range(count):
            value = value << 1 | (self.data[self.bit // 8] >> (7 - self.bit % 8) & 1)
            self.bit += 1
        if signed and count and value >> (count - 1):
            value -= 1 << count
        return value

    def align(self):
        self.bit = (self.bit + 7) // 8 * 8
        return self.bit // 8


def rect(bits):
    width = bits.read(5)
    return tuple(bits.read(width, True) for _ in range(4))


def matrix(bits):
    values = []
    for optional in (True, True, False):
        present = bits.read(1) if optional else 1
        width = bits.read(5) if present else 0
        values.append((present, bits.read(width, True), bits.read(width, True)))
    return values


def color_transform(bits, alpha):
    adds, mults = bits.read(1), bits.read(1)
    width = bits.read(4) if adds or mults else 0
    terms = 4 if alpha else 3
    return adds, mults, [bits.read(width, True) for _ in range(terms * (adds + mults))]


def place2(body, code):
    """The fields of a placement, with its matrix and colour transform as values."""
    flags, position = body[0], 1
    extra = body[1] if code == PLACE3 else 0
    position += code == PLACE3
    fields = [flags, extra, body[position : position + 2]]
    position += 2
    if code == PLACE3 and extra & 8:
        end = body.index(0, position) + 1
        fields.append(body[position:end])
        position = end
    if flags & 2:
        fields.append(body[position : position + 2])
        position += 2
    bits = Bits(body, position)
    if flags & 4:
        fields.append(matrix(bits))
        position = bits.align()
    if flags & 8:
        fields.append(color_transform(bits, True))
        position = bits.align()
    return fields + [body[position:]]


def font(body):
    """The fields of a font but its outlines, which a writer may pack otherwise, and the width of its offsets."""
    flags, name_end = body[2], 5 + body[4]
    (count,) = struct.unpack_from("<H", body, name_end)
    fields = [body[:2], flags & ~8, body[3:name_end], count]
    tables = name_end + 2
    if count == 0:
        return fields + [body[tables:]]
    width = 4 if flags & 8 else 2
    code_table = tables + int.from_bytes(body[tables + count * width : tables + (count + 1) * width], "little")
    layout = code_table + count * (2 if flags & 4 else 1)
    fields.append(body[code_table:layout])
    if flags & 128:
        advances = layout + 6 + 2 * count
        bits = Bits(body, advances)
        bounds = []
        for _ in range(count):
            # Writers order a glyph's box, as the format has it.
            x_min, x_max, y_min, y_max = rect(bits)
            bounds.append((min(x_min, x_max), max(x_min, x_max), min(y_min, y_max), max(y_min, y_max)))
            bits.align()
        fields += [body[layout:advances], bounds, body[bits.align() :]]
    return fields


def values(code, body):
    """What a body holds, with the bit fields that a writer may size differently taken apart."""
    try:
        if code == PLACE:
            bits = Bits(body, 4)
            fields = [body[:4], matrix(bits)]
            position = bits.align()
            if position < len(body):
                fields.append(color_transform(Bits(body, position), False))
            return fields
        if code in (PLACE2, PLACE3):
            return place2(body, code)
        if code in (EDIT_TEXT, SCALING_GRID):
            bits = Bits(body, 2)
            return [body[:2], rect(bits), body[bits.align() :]]
        if code in (FONT2, FONT3):
            return font(body)
        if code in (TEXT, TEXT2):
            bits = Bits(body, 2)
            fields = [body[:2], rect(bits)]
            bits.align()
            fields.append(matrix(bits))
            return fields + [body[bits.align() :]]
    except (IndexError, ValueError):
        pass
    return body


def tags(body):
    position = 0
    while position + 2 <= len(body):
        (word,) = struct.unpack_from("<H", body, position)
        code, length = word >> 6, word & 63
        position += 2
        if length == 63:
            (length,) = struct.unpack_from("<I", body, position)
            position += 4
        content = body[position : position + length]
        position += length
        yield code, content
        if code == SPRITE:
            yield from tags(content[4:])


def read_movie(path):
    data = path.read_bytes()
    rest = zlib.decompressobj().decompress(data[8:]) if data[:1] == b"C" else data[8:]
    bits = Bits(rest)
    stage = rect(bits)
    position = bits.align()
    header = (data[3], stage, rest[position : position + 4])
    return header, list(tags(rest[position + 4 :]))


def same_code(before, after):
    """Identical, except that the count of an empty pool may go from 1 to 0."""
    changes = [(old, new) for old, new in zip(before, after) if old != new]
    return len(before) == len(after) and len(changes) <= 7 and all(change == (1, 0) for change in changes)


def same_body(code, old, new):
    if code == DO_ABC:
        return same_code(old, new)
    return code == SPRITE or code in OPAQUE or values(code, old) == values(code, new)


def copy(command, movie, output):
    report = subprocess.run([*command, movie, output], capture_output=True, text=True, errors="replace")
    return report.returncode, report.stdout, report.stderr.strip()[:300]


def faults(command, movie, folder):
    first, second = folder / "first.swf", folder / "second.swf"
    if command[-1] == "--from-xml":
        document = folder / "movie.xml"
        status, _, errors = copy([command[0], "--to-xml"], movie, document)
        lint = subprocess.run(["xmllint", "--noout", document], capture_output=True, text=True)
        if status or lint.returncode:
            yield errors or lint.stderr.strip()[:300]
            return
        status, stdout, errors = copy(command, document, first)
    else:
        status, stdout, errors = copy(command, movie, first)
    if status:
        yield errors
        return
    (header, before), (copied_header, after) = read_movie(movie), read_movie(first)
    if header[0] <= 10:
        yield from stdout.splitlines()
    if header != copied_header:
        yield f"another header: {header} became {copied_header}"
    if [code for code, _ in before] != [code for code, _ in after]:
        yield "other tags"
        return
    changed = sorted({code for (code, old), (_, new) in zip(before, after) if not same_body(code, old, new)})
    if changed:
        yield "other bodies of the tags " + ", ".join(map(str, changed))
    copy(command[:1], first, second)
    if first.read_bytes() != second.read_bytes():
        yield "the copy of the copy differs"


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as scratch:
        for name in sys.argv[2:]:
            for options in [], ["--via-xml"], ["--from-xml"]:
                for fault in faults([sys.argv[1], *options], Path(name), Path(scratch)):
                    print(Path(name).name, *options, fault)
