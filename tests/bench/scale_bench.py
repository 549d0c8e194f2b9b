#!/usr/bin/env python3
"""Start-up time and peak memory as the module library grows.

Builds libraries of 1, 10 and 50 copies of the default library (every Bible,
book and commentary; each copy's title and abbreviation made distinct by
rewriting its header) and reports, per size, the median wall time and peak
memory (maximum resident set, from /usr/bin/time) of

  quillmere-cli read KJV "John 3:16"
  quillmere --exit-after-startup           (QT_QPA_PLATFORM=offscreen)

and then times the phrase search "love one another" as a whole process
against diatheke on the KJV SWORD module Debian ships, the two run
alternately. Without diatheke that comparison is skipped with a message.

Usage: tests/bench/scale_bench.py [--build DIR] [--library DIR] [--runs N]
                                  [--sizes 1,10,50] [--work DIR]
Defaults: build/ of this tree, its built library (build/share/quillmere/
library, else build/library), 7 runs, the work folder under $TMPDIR.
Benchmarks only: nothing here asserts a time.
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Header fields (offset, width including the length byte) of the title and
# abbreviation of each module kind, by extension.
HEADER_FIELDS = {
    ".qmb": ((0, 41), (41, 7)),
    ".qmk": ((0, 51), (51, 11)),
    ".qmc": ((0, 51), (51, 11)),
}
MODULE_FOLDERS = ("Bibles", "Books", "Commentaries")


def short_string(data, offset, width):
    n = min(data[offset], width - 1)
    return data[offset + 1:offset + 1 + n]


def put_short_string(data, offset, width, value):
    value = value[:width - 1]
    data[offset] = len(value)
    data[offset + 1:offset + width] = value + b"\0" * (width - 1 - len(value))


def make_library(source, target, copies):
    """target gets source's support files and copies x every module."""
    if os.path.isdir(target):
        return
    source = os.path.abspath(source)
    os.makedirs(target)
    for name in os.listdir(source):
        path = os.path.join(source, name)
        if os.path.isfile(path):
            os.symlink(path, os.path.join(target, name))
    for folder in MODULE_FOLDERS:
        src_folder = os.path.join(source, folder)
        dst_folder = os.path.join(target, folder)
        os.makedirs(dst_folder)
        if not os.path.isdir(src_folder):
            continue
        for name in sorted(os.listdir(src_folder)):
            stem, ext = os.path.splitext(name)
            path = os.path.join(src_folder, name)
            if ext.lower() not in HEADER_FIELDS:
                continue
            os.symlink(path, os.path.join(dst_folder, name))  # copy 1: the module itself
            if copies == 1:
                continue
            with open(path, "rb") as f:
                original = f.read()
            (title_at, title_w), (abbrev_at, abbrev_w) = HEADER_FIELDS[ext.lower()]
            title = short_string(original, title_at, title_w)
            abbrev = short_string(original, abbrev_at, abbrev_w)
            for k in range(2, copies + 1):
                data = bytearray(original)
                suffix = str(k).encode()
                put_short_string(data, title_at, title_w, title[:title_w - 2 - len(suffix)] + b" " + suffix)
                put_short_string(data, abbrev_at, abbrev_w, abbrev[:abbrev_w - 1 - len(suffix)] + suffix)
                with open(os.path.join(dst_folder, "%s%d%s" % (stem, k, ext)), "wb") as f:
                    f.write(data)


def timed(cmd, env):
    """(wall seconds, peak KiB) of one run of cmd; stdout discarded."""
    fmt = "%M"
    start = time.perf_counter()
    r = subprocess.run(["/usr/bin/time", "-f", fmt, "-o", env["QM_BENCH_TIME"]] + cmd, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if r.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (r.returncode, " ".join(cmd), r.stderr.decode(errors="replace")))
    with open(env["QM_BENCH_TIME"]) as f:
        peak = int(f.read().strip().splitlines()[-1])
    return wall, peak


def median_run(cmd, env, runs):
    timed(cmd, env)  # warm the page cache
    samples = [timed(cmd, env) for _ in range(runs)]
    return statistics.median(s[0] for s in samples), statistics.median(s[1] for s in samples)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--library")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--sizes", default="1,10,50")
    ap.add_argument("--work")
    args = ap.parse_args()

    library = args.library
    if library is None:
        for candidate in (os.path.join(args.build, "share", "quillmere", "library"),
                          os.path.join(args.build, "library")):
            if os.path.isfile(os.path.join(candidate, "pmap.dat")):
                library = candidate
                break
    if library is None:
        sys.exit("no built library found; build first (scripts/build) or pass --library")
    cli = os.path.join(args.build, "bin", "quillmere-cli")
    gui = os.path.join(args.build, "bin", "quillmere")
    for program in (cli, gui):
        if not os.access(program, os.X_OK):
            sys.exit("missing %s; build first (scripts/build)" % program)

    work = args.work or tempfile.mkdtemp(prefix="qm-scale-")
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env["QT_QPA_PLATFORM"] = "offscreen"
    env["XDG_DATA_HOME"] = os.path.join(work, "data")
    env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
    env["QM_BENCH_TIME"] = os.path.join(work, "time.out")
    env.pop("QUILLMERE_HOME", None)

    print("library: %s\nruns: %d (medians)\n" % (library, args.runs))
    print("%-7s %-9s %-44s %10s %10s" % ("copies", "modules", "command", "wall ms", "peak MB"))
    for copies in [int(s) for s in args.sizes.split(",")]:
        home = os.path.join(work, "lib%d" % copies)
        make_library(library, home, copies)
        modules = sum(len(os.listdir(os.path.join(home, f))) for f in MODULE_FOLDERS)
        commands = [
            ('quillmere-cli read KJV "John 3:16"', [cli, "--home", home, "read", "KJV", "John 3:16"]),
            ("quillmere --exit-after-startup",
             [gui, "--home", home, "--settings", os.path.join(work, "settings%d.ini" % copies),
              "--exit-after-startup"]),
        ]
        for label, cmd in commands:
            wall, peak = median_run(cmd, env, args.runs)
            print("%-7d %-9d %-44s %10.1f %10.1f" % (copies, modules, label, wall * 1000, peak / 1024), flush=True)

    # Phrase search, whole process, alternately with diatheke.
    print()
    search = [cli, "--home", os.path.join(work, "lib%d" % int(args.sizes.split(",")[0])), "search", "KJV",
              "--mode", "phrase", "love one another"]
    diatheke = shutil.which("diatheke")
    if diatheke is None:
        print("phrase search: diatheke is not installed (Debian package diatheke); comparison skipped")
        return
    other = [diatheke, "-b", "engKJV2006eb", "-s", "phrase", "-k", "love one another"]
    probe = subprocess.run(other, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
    if probe.returncode != 0 or b"John" not in probe.stdout:
        print("phrase search: diatheke has no engKJV2006eb module (Debian package sword-text-kjv); "
              "comparison skipped")
        return
    ours, theirs = [], []
    timed(search, env)
    for _ in range(args.runs):
        ours.append(timed(search, env)[0])
        theirs.append(timed(other, env)[0])
    a, b = statistics.median(ours), statistics.median(theirs)
    print('phrase search "love one another", whole process (medians of %d, run alternately):' % args.runs)
    print("  quillmere-cli search KJV --mode phrase: %8.1f ms" % (a * 1000))
    print("  diatheke -b engKJV2006eb -s phrase:    %8.1f ms" % (b * 1000))
    print("  ratio: %.0fx" % (b / a))


if __name__ == "__main__":
    main()
