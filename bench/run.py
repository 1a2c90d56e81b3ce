#!/usr/bin/env python3
"""The benchmark: kakolink against the I/O floor and two peers, on a
generated input, then the scaling of time and peak memory with input size.
The targets are checked by what is stable on a noisy machine: kakolink and
the floor timed in alternation, and the median of their pairwise ratios
(timing.py); instructions per line counted on every processor
(instructions.py). Writes docs/benchmarks.md (with --quick,
build/bench-quick/benchmarks.md instead; report.py).

usage: bench/run.py [--work DIR] [--quick] [--against REVISION] [--old-page PAGE]
Needs the release build (bench/run.sh builds it and the others it counts),
hyperfine, mawk, /usr/bin/time, valgrind and qemu-user. With
--against, the release program of an earlier revision is built in a
worktree of its own and timed against this one in alternation, after
being timed against itself for the machine's noise. The page, where it is
built, is timed against its floor in each browser engine found here
(bench/page.py), and with --old-page against another build's page.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

import json

import instructions
import report
import timing

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(ROOT, "build", "release", "kakolink")
STARTUP_FLOOR = os.path.join(ROOT, "build", "release", "bench", "kakolink_startup_floor")
PAGE = os.path.join(ROOT, "build", "web", "kakolink.html")
FLOOR = "I/O floor (cat)"
# The odd-key message: the third line of tests/messages.txt.
with open(os.path.join(ROOT, "tests", "messages.txt"), encoding="utf-8") as _texts:
    ODD = _texts.read().splitlines()[2].encode("cp932")


def setting(name):
    with open(os.path.join(ROOT, "build", "release", "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    raise SystemExit("no %s in the release build's cache" % name)


ARCHIVE = setting("KAKOLINK_ARCHIVE_HOST")
DOMAIN = setting("KAKOLINK_BOARD_DOMAIN")


def ours():
    """kakolink and the I/O floor: name -> shell command run in the work
    folder."""
    return {
        "kakolink": PROGRAM,
        FLOOR: "cat uho.txt > /dev/null; cat expected.txt > yaranaika.txt",
    }


def peers():
    """The peers, which write the same bytes: name -> shell command."""
    awk = os.path.join(ROOT, "bench", "peers", "kakolink.awk")
    py = os.path.join(ROOT, "bench", "peers", "kakolink.py")
    return {
        "mawk": "mawk -v archive=%s -v domain=%s -v \"odd=$(cat odd.txt)\" -f %s uho.txt"
                % (ARCHIVE, DOMAIN, awk),
        "python3": "python3 %s %s %s" % (py, ARCHIVE, DOMAIN),
    }


def make_input(folder, lines):
    os.makedirs(folder, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_input.py"),
                    str(lines), os.path.join(folder, "uho.txt")], check=True)
    with open(os.path.join(folder, "odd.txt"), "wb") as f:
        f.write(ODD)
    # The floor writes the same bytes as kakolink, taken from its own run.
    console = subprocess.run([PROGRAM], cwd=folder, stdout=subprocess.PIPE, check=True).stdout
    shutil.copy(os.path.join(folder, "yaranaika.txt"), os.path.join(folder, "expected.txt"))
    return console


def check_peers(folder, console):
    """The peers must write the very bytes kakolink writes, on this input."""
    with open(os.path.join(folder, "expected.txt"), "rb") as f:
        expected = f.read()
    for name, command in peers().items():
        got = subprocess.run(command, shell=True, cwd=folder, stdout=subprocess.PIPE, check=True).stdout
        with open(os.path.join(folder, "yaranaika.txt"), "rb") as f:
            records = f.read()
        if records != expected or got != console:
            raise SystemExit("%s does not write the same bytes as kakolink" % name)


def chosen_indexer():
    """The block index the release build chooses on this machine, as its
    unit tests report it."""
    tests = os.path.join(ROOT, "build", "release", "tests", "kakolink_unit_tests")
    if not os.path.exists(tests):
        return "unknown (the release build has no tests)"
    done = subprocess.run([tests, "--gtest_filter=BlockIndex.Table"], stdout=subprocess.PIPE,
                          text=True, check=True)
    return re.search(r"chosen at start-up: (\w+)", done.stdout).group(1)


def build_revision(revision):
    """The release program of `revision`, built in a worktree under build/."""
    commit = subprocess.run(["git", "rev-parse", "--verify", revision + "^{commit}"], cwd=ROOT,
                            stdout=subprocess.PIPE, text=True, check=True).stdout.strip()
    tree = os.path.join(ROOT, "build", "against", commit[:12])
    if not os.path.exists(tree):
        subprocess.run(["git", "worktree", "add", "--detach", tree, commit], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--preset", "release"], cwd=tree, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "kakolink"], cwd=tree,
                   check=True, stdout=subprocess.DEVNULL)
    return commit, os.path.join(tree, "build", "release", "kakolink")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--quick", action="store_true", help="smaller sizes, fewer runs")
    parser.add_argument("--against", metavar="REVISION",
                        help="an earlier revision to time this build against")
    parser.add_argument("--old-page", metavar="PAGE",
                        help="the page of %s, built elsewhere, to time the page against"
                        % report.PAGE_OLD)
    options = parser.parse_args()
    work = options.work
    every = {**ours(), **peers()}
    names = list(every)
    lines = 200000 if options.quick else 2000000
    floor_command = every[FLOOR]

    # The main comparison.
    main_folder = os.path.join(work, "main")
    console = make_input(main_folder, lines)
    check_peers(main_folder, console)
    runs = 5 if options.quick else 15
    fast, fast_cpu = timing.hyperfine(main_folder, ours(), runs)
    slow, slow_cpu = timing.hyperfine(main_folder, peers(), 3)
    times = {**fast, **slow}
    cpu_times = {**fast_cpu, **slow_cpu}
    # The same two into a new output file: no output of a run before to empty.
    fresh = timing.hyperfine(main_folder, ours(), runs, prepare="rm -f yaranaika.txt")
    memory = {name: timing.peak_kib(main_folder, every[name]) for name in names}
    # The targets: kakolink against the floor in alternation, and mawk by
    # CPU time.
    pairs = 7 if options.quick else 15
    run = "exec " + PROGRAM
    floor_pair = timing.paired(main_folder, run, main_folder, floor_command, pairs)
    mawk_pair = timing.paired(main_folder, run, main_folder, every["mawk"], 3 if options.quick else 7)
    # The hostile file, of the same size, against the benchmark file.
    hostile = os.path.join(work, "hostile")
    os.makedirs(hostile, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_hostile.py"),
                    str(os.path.getsize(os.path.join(main_folder, "uho.txt"))),
                    os.path.join(hostile, "uho.txt")], check=True)
    hostile_pair = timing.paired(hostile, run, main_folder, run, pairs)

    # The page, where it is built, on the benchmark file against its floor
    # (and the older page, where one is given), in each engine found here.
    in_page = None
    if os.path.exists(PAGE):
        command = ["/usr/bin/python3", os.path.join(ROOT, "bench", "page.py"), PAGE, main_folder,
                   str(3 if options.quick else 15)]
        if options.old_page:
            command += ["--old", options.old_page]
        done = subprocess.run(command, stdout=subprocess.PIPE, text=True, check=True)
        in_page = json.loads(done.stdout)

    # An earlier build on the benchmark file: first against itself, which
    # is the machine's noise, then this build against it.
    against = None
    if options.against:
        commit, earlier = build_revision(options.against)
        earlier_run = "exec " + earlier
        earlier_pairs = 9 if options.quick else 101
        against = {"commit": commit, "pairs": earlier_pairs,
                   "noise": timing.paired(main_folder, earlier_run, main_folder, earlier_run,
                                          earlier_pairs),
                   "pair": timing.paired(main_folder, run, main_folder, earlier_run,
                                         earlier_pairs)}

    # One line, against the floor of start-up (and the earlier build's,
    # where there is one).
    one = os.path.join(work, "one")
    make_input(one, 1)
    starters = {"kakolink": PROGRAM}
    if against is not None:
        starters["earlier build"] = earlier
    startup = timing.startup(one, starters, {"start-up floor": STARTUP_FLOOR,
                                             "/bin/true": "/bin/true"})

    # 300 MB with no line break: one warning per 127-character piece.
    flat = os.path.join(work, "flat")
    os.makedirs(flat, exist_ok=True)
    with open(os.path.join(flat, "uho.txt"), "wb") as f:
        block = b"x" * (1 << 20)
        for _ in range(100 if options.quick else 300):
            f.write(block)
    flat_kib = timing.peak_kib(flat, PROGRAM)

    # Scaling, with kakolink against the floor in alternation at each size.
    sizes = [10**3, 10**4, 10**5, 10**6] + ([] if options.quick else [10**7])
    scaling = []
    for size in sizes:
        folder = os.path.join(work, "scale")
        shutil.rmtree(folder, ignore_errors=True)
        make_input(folder, size)
        row_times, _ = timing.hyperfine(folder, every, 3 if size >= 10**6 else 5)
        scaling.append({"size": size, "times": row_times,
                        "memory": {n: timing.peak_kib(folder, every[n]) for n in names},
                        "pair": timing.paired(folder, run, folder, floor_command,
                                              5 if size >= 10**7 else 9)})
        shutil.rmtree(folder)

    peak = max([flat_kib, memory["kakolink"]] + [row["memory"]["kakolink"] for row in scaling])
    results = {
        "times": times, "cpu_times": cpu_times, "fresh": fresh, "memory": memory,
        "lines": lines, "startup": startup, "flat_kib": flat_kib, "scaling": scaling,
        "floor": floor_pair, "mawk": mawk_pair, "hostile": hostile_pair, "pairs": pairs,
        "against": against, "page": in_page,
        "peak": peak, "indexer": chosen_indexer(),
        "instructions": instructions.count_all(),
        "by_file": instructions.count_by_file(),
        "in_mb": os.path.getsize(os.path.join(main_folder, "uho.txt")) / 1e6,
        "out_mb": os.path.getsize(os.path.join(main_folder, "expected.txt")) / 1e6,
    }
    report.write(results, options.quick)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
