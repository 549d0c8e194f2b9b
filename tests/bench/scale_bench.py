#!/usr/bin/env python3
"""Start-up time and peak memory as the module library grows.

Builds libraries of 1, 10 and 50 copies of the default library (every Bible,
book and commentary; each copy's title and abbreviation made distinct by
rewriting its header) and reports, per size, the median wall time, CPU time (user + system) and
peak memory (maximum resident set, from the kernel's accounting) of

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
    """(wall seconds, CPU seconds, peak KiB) of one run of cmd; stdout
    discarded. The peak comes from /usr/bin/time (the program's own maximum
    resident set: a child forked from this script would count the script's
    memory too); the CPU time (user + system, microseconds) from the kernel's
    accounting of /usr/bin/time and the program together."""
    out = env["QM_BENCH_TIME"]
    start = time.perf_counter()
    child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", out] + cmd, env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    err = child.stderr.read()
    child.stderr.close()
    code = os.waitstatus_to_exitcode(status)
    child.returncode = code
    if code != 0:
        sys.exit("failed (%d): %s\n%s" % (code, " ".join(cmd), err.decode(errors="replace")))
    with open(out) as f:
        peak = int(f.read().strip().splitlines()[-1])
    return wall, usage.ru_utime + usage.ru_stime, peak


def median_run(cmd, env, runs):
    timed(cmd, env)  # warm the page cache
    samples = [timed(cmd, env) for _ in range(runs)]
    return tuple(statistics.median(s[i] for s in samples) for i in range(3))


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
    print("%-7s %-8s %-36s %9s %9s %9s" % ("copies", "modules", "command", "wall ms", "CPU ms", "peak MB"))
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
            wall, cpu, peak = median_run(cmd, env, args.runs)
            print("%-7d %-8d %-36s %9.1f %9.1f %9.1f" % (copies, modules, label, wall * 1000, cpu * 1000, peak / 1024),
                  flush=True)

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
        ours.append(timed(search, env)[:2])
        theirs.append(timed(other, env)[:2])
    print('phrase search "love one another", whole process (medians of %d, run alternately):' % args.runs)
    for label, samples in (("quillmere-cli search KJV --mode phrase", ours),
                           ("diatheke -b engKJV2006eb -s phrase", theirs)):
        print("  %-40s wall %8.1f ms  CPU %8.1f ms" % (label, statistics.median(s[0] for s in samples) * 1000,
                                                       statistics.median(s[1] for s in samples) * 1000))
    for i, what in ((0, "wall"), (1, "CPU")):
        print("  ratio (%s): %.0fx" % (what, statistics.median(s[i] for s in theirs) /
                                        statistics.median(s[i] for s in ours)))


if __name__ == "__main__":
    main()
