"""Judges swf-copy with a reader of its own: check_copies.py SWF_COPY MOVIE...

Prints a line for each fault, and for each known tag that fell back to bytes in a movie of version 10 or lower.
"""
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

SPRITE, DO_ABC = 39, 82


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
    return data[3], list(tags(rest[(4 * (rest[0] >> 3) + 12) // 8 + 4 :]))


def same_code(before, after):
    """Identical, except that the count of an empty pool may go from 1 to 0."""
    changes = [(old, new) for old, new in zip(before, after) if old != new]
    return len(before) == len(after) and len(changes) <= 7 and all(change == (1, 0) for change in changes)


def faults(command, movie, folder):
    first, second = folder / "first.swf", folder / "second.swf"
    report = subprocess.run([*command, movie, first], capture_output=True, text=True, errors="replace")
    if report.returncode:
        yield report.stderr.strip()[:300]
        return
    (version, before), (_, after) = read_movie(movie), read_movie(first)
    if version <= 10:
        yield from report.stdout.splitlines()
    if [code for code, _ in before] != [code for code, _ in after]:
        yield "other tags"
    elif not all(same_code(old, new) for (code, old), (_, new) in zip(before, after) if code == DO_ABC):
        yield "other ActionScript 3 code"
    subprocess.run([*command, first, second], capture_output=True, check=True)
    if first.read_bytes() != second.read_bytes():
        yield "the copy of the copy differs"


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as scratch:
        for name in sys.argv[2:]:
            for options in [], ["--via-xml"]:
                for fault in faults([sys.argv[1], *options], Path(name), Path(scratch)):
                    print(Path(name).name, *options, fault)
