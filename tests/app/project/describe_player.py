"""Prints what a reader other than ours finds in a movie: stage, tag codes, and the embedded configuration."""
import re
import sys
import xml.etree.ElementTree as xml
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "swf"))
from check_copies import read_movie, zlib

path = Path(sys.argv[1])
data = path.read_bytes()
bits = "".join(f"{byte:08b}" for byte in zlib.decompress(data[8:])[:20])
width = int(bits[:5], 2)
(version, _, _), tags = read_movie(path)
print("stage", *(int(bits[5 + i * width :][:width], 2) for i in range(4)))
print("tags", data[:3].decode(), version, *(code for code, _ in tags))
for config in re.findall(rb"<config>.*?</config>", b"".join(body for _, body in tags), re.S):
    for option in xml.fromstring(config):
        print(f"{option.tag}={option.text or ''}")
