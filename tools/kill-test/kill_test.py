#!/usr/bin/env python3
"""Kills saving and publishing at random moments, and checks that nothing is lost, mixed or left behind.

After every kill each file present must be its old version or its complete new one, and a project file that is
still the old one must have its own copies. A project that is opened again afterwards must find the copies that
it names, and the next save or publish must leave no temporary file.

    tools/kill-test/kill_test.py [--tool build/tools/publish-project] [--kills 40] [--seed N]
"""

import argparse
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from xml.sax.saxutils import quoteattr

TEMPORARY_PREFIX = ".reelpost-"
VIDEO_NAMES = ["intro.mp4", "talk.mp4", "demo.flv", "outro.mp4"]
VIDEO_SIZE = 12 << 20


def media(kind, seed):
    """The least that passes for the kind of file, followed by bytes that differ from seed to seed."""
    head = b"FLV\x01\x05\x00\x00\x00\x09" if kind == ".flv" else b"\x00\x00\x00\x14ftypisom"
    return head + random.Random(seed).randbytes(VIDEO_SIZE)


def write_sources(folder, version):
    """Videos and a poster of one version, and a project that lists them with titles of that version."""
    folder.mkdir(parents=True)
    items = []
    for number, name in enumerate(VIDEO_NAMES):
        (folder / name).write_bytes(media(Path(name).suffix, f"{version}{number}"))
        items.append(f"<item StrFile={quoteattr(str(folder / name))} StrImage={quoteattr(str(folder / 'poster.png'))}"
                     f" StrTitle={quoteattr(version + ' ' + name)} StrDescription=''/>")
    (folder / "poster.png").write_bytes(b"\x89PNG\r\n\x1a\n" + version.encode())
    project = folder / "source.qrl"
    project.write_text("<config Version='1.0' bSavedFiles='False'><slideshow><slideshowStyle "
                       "slideshowName='Simplicity'/></slideshow><items>" + "".join(items) + "</items></config>")
    return project


def snapshot(folder):
    """Every file under the folder by its relative path, with a digest of its content."""
    files = {}
    for path in sorted(Path(folder).rglob("*")):
        if path.is_file() and not path.is_symlink():
            files[str(path.relative_to(folder))] = hashlib.sha256(path.read_bytes()).hexdigest()
    return files


def temporaries(folder):
    return [path for path in Path(folder).rglob("*") if path.name.startswith(TEMPORARY_PREFIX)]


def without_temporaries(files):
    return {name: digest for name, digest in files.items() if TEMPORARY_PREFIX not in name}


def run(tool, *arguments):
    for argument in arguments:
        if str(argument).endswith(".swf"):
            Path(argument).parent.mkdir(parents=True, exist_ok=True)
    subprocess.run([tool, *map(str, arguments)], check=True, stderr=subprocess.DEVNULL)


def timed(action):
    start = time.monotonic()
    action()
    return time.monotonic() - start


def kill_moment(kill, duration, rng):
    """Every other kill comes near the end, where the work is committed, which is over in an instant."""
    return rng.uniform(0, 1.1 * duration) if kill % 2 == 0 else rng.uniform(0.8 * duration, 1.1 * duration)


def run_killed(tool, arguments, moment):
    """Starts the tool and kills it after `moment` seconds; answers whether it had finished by then."""
    process = subprocess.Popen([tool, *map(str, arguments)], stderr=subprocess.DEVNULL)
    time.sleep(moment)
    finished = process.poll() is not None
    if not finished:
        process.send_signal(signal.SIGKILL)
    process.wait()
    return finished


class Checker:
    def __init__(self):
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def restore(folder, pristine):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(pristine, folder, symlinks=True, copy_function=shutil.copy2)


def kill_saving(tool, work, old, new, kills, rng, check):
    """Saves the new project over the old one, with copies, and kills the save."""
    for project, name in ((old, "old"), (new, "new")):
        run(tool, project, "--save", work / name / "demo.qrl", "--copy-media")
    expected = {name: snapshot(work / name) for name in ("old", "new")}
    target = work / "project"

    def save_over_old():
        restore(target, work / "old")
        return timed(lambda: run(tool, new, "--save", target / "demo.qrl", "--copy-media"))

    duration = sorted(save_over_old() for _ in range(3))[1]
    copies = {name: {path: digest for path, digest in files.items() if path.startswith("demo_files/")}
              for name, files in expected.items()}
    figures = {"finished": 0, "old": 0, "new": 0, "new file, copies waiting": 0, "temporaries left": 0}
    for kill in range(kills):
        restore(target, work / "old")
        if run_killed(tool, [new, "--save", target / "demo.qrl", "--copy-media"], kill_moment(kill, duration, rng)):
            figures["finished"] += 1
        found = without_temporaries(snapshot(target))
        figures["temporaries left"] += bool(temporaries(target))
        state = next((name for name in ("old", "new") if found.get("demo.qrl") == expected[name]["demo.qrl"]), None)
        if not check.expect(state is not None, f"save {kill}: the project file is neither the old nor the new one"):
            continue
        found_copies = {path: digest for path, digest in found.items() if path != "demo.qrl"}
        if state == "old":
            check.expect(found_copies == copies["old"], f"save {kill}: the old project lost its own copies")
        elif found_copies == copies["old"]:
            state = "new file, copies waiting"
        else:
            check.expect(found_copies == copies["new"], f"save {kill}: the new project has a mix of copies")
        figures[state] += 1

        # Publishing the project finds the copies that its file names and leaves nothing behind; so does saving.
        run(tool, target / "demo.qrl", work / "opened/player.swf")
        opened = without_temporaries(snapshot(target))
        check.expect(opened == expected["old" if state == "old" else "new"],
                     f"save {kill}: the project opened with copies that are not its own")
        check.expect(not temporaries(target), f"save {kill}: a temporary remained after the project was published")
        run(tool, new, "--save", target / "demo.qrl", "--copy-media")
        check.expect(snapshot(target) == expected["new"], f"save {kill}: the next save did not give the new project")
        check.expect(not temporaries(target), f"save {kill}: a temporary remained after the next save")
    return figures


def kill_publishing(tool, work, old, new, kills, rng, check):
    """Publishes the new project over the old one's site, and kills the publish."""
    for project, name in ((old, "old-site"), (new, "new-site")):
        run(tool, project, work / name / "player.swf")
    expected = {name: snapshot(work / name) for name in ("old-site", "new-site")}
    target = work / "site"

    def publish_over_old():
        restore(target, work / "old-site")
        return timed(lambda: run(tool, new, target / "player.swf"))

    duration = sorted(publish_over_old() for _ in range(3))[1]
    figures = {"finished": 0, "all old": 0, "all new": 0, "mixed": 0, "temporaries left": 0, "largest temporary": 0}
    for kill in range(kills):
        restore(target, work / "old-site")
        if run_killed(tool, [new, target / "player.swf"], kill_moment(kill, duration, rng)):
            figures["finished"] += 1
        left = temporaries(target)
        figures["temporaries left"] += bool(left)
        figures["largest temporary"] = max([figures["largest temporary"]] + [p.stat().st_size for p in left if p.is_file()])
        found = without_temporaries(snapshot(target))
        versions = set()
        for path, digest in found.items():
            old_digest, new_digest = expected["old-site"].get(path), expected["new-site"].get(path)
            if digest == new_digest and digest != old_digest:
                versions.add("new")
            elif digest == old_digest and digest != new_digest:
                versions.add("old")
            else:
                check.expect(digest in (old_digest, new_digest), f"publish {kill}: {path} is damaged")
        check.expect(set(found) <= set(expected["old-site"]) | set(expected["new-site"]),
                     f"publish {kill}: unknown files {sorted(set(found) - set(expected['new-site']))}")
        figures["mixed" if len(versions) > 1 else "all new" if versions == {"new"} else "all old"] += 1

        run(tool, new, target / "player.swf")
        check.expect(snapshot(target) == expected["new-site"], f"publish {kill}: the next publish left another site")
        check.expect(not temporaries(target), f"publish {kill}: a temporary remained after the next publish")
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tool", default="build/tools/publish-project")
    parser.add_argument("--kills", type=int, default=40)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    arguments = parser.parse_args()
    tool = str(Path(arguments.tool).resolve())
    rng = random.Random(arguments.seed)
    check = Checker()
    with tempfile.TemporaryDirectory(prefix="reelpost-kill-") as folder:
        work = Path(folder)
        old, new = write_sources(work / "sources/old", "old"), write_sources(work / "sources/new", "new")
        saving = kill_saving(tool, work, old, new, arguments.kills, rng, check)
        publishing = kill_publishing(tool, work, old, new, arguments.kills, rng, check)
    print(f"seed {arguments.seed}")
    print(f"saving, {arguments.kills} kills:", ", ".join(f"{key} {value}" for key, value in saving.items()))
    print(f"publishing, {arguments.kills} kills:", ", ".join(f"{key} {value}" for key, value in publishing.items()))
    for failure in check.failures:
        print("FAILED:", failure)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
