#!/usr/bin/env python3
"""The benchmark: kakolink against the I/O floor and two peers, on a
generated input, then the scaling of time and peak memory with input size.
The targets are checked by what is stable on a noisy machine: kakolink and
the floor timed in alternation, and the median of their pairwise ratios;
instructions per line counted by callgrind. Writes docs/benchmarks.md and
docs/benchmark-scaling.svg (with --quick, build/bench-quick/ instead).

usage: bench/run.py [--work DIR] [--quick]
Needs the release build (bench/run.sh builds it), hyperfine, mawk,
/usr/bin/time, valgrind and gnuplot.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(ROOT, "build", "release", "kakolink")
ODD = "スレッドキーが変ですので、確認して下さい".encode("cp932")


def setting(name):
    with open(os.path.join(ROOT, "build", "release", "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    raise SystemExit("no %s in the release build's cache" % name)


ARCHIVE = setting("KAKOLINK_ARCHIVE_HOST")
DOMAIN = setting("KAKOLINK_BOARD_DOMAIN")


def commands():
    """name -> shell command run in the work folder."""
    awk = os.path.join(ROOT, "bench", "peers", "kakolink.awk")
    py = os.path.join(ROOT, "bench", "peers", "kakolink.py")
    return {
        "kakolink": PROGRAM,
        "I/O floor (cat)": "cat uho.txt > /dev/null; cat expected.txt > yaranaika.txt",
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
    for name, command in commands().items():
        if name.startswith("I/O"):
            continue
        got = subprocess.run(command, shell=True, cwd=folder, stdout=subprocess.PIPE, check=True).stdout
        with open(os.path.join(folder, "yaranaika.txt"), "rb") as f:
            records = f.read()
        if records != expected or got != console:
            raise SystemExit("%s does not write the same bytes as kakolink" % name)


def hyperfine(folder, names, runs, prepare=None):
    every = commands()
    export = os.path.join(folder, "hyperfine.json")
    args = ["hyperfine", "--style", "none", "--warmup", "1", "--runs", str(runs),
            "--export-json", export, "--output", "null"]
    if prepare is not None:
        args += ["--prepare", prepare]
    for name in names:
        args += ["-n", name, every[name]]
    subprocess.run(args, cwd=folder, check=True, stdout=subprocess.DEVNULL)
    with open(export) as f:
        results = json.load(f)["results"]
    CPU_TIMES.update({r["command"]: (r["user"], r["system"]) for r in results})
    return {r["command"]: statistics.median(r["times"]) for r in results}


# name -> (mean user seconds, mean system seconds) of its last hyperfine run.
CPU_TIMES = {}


def timed_run(folder, command):
    """Wall seconds and CPU seconds (user + system, from wait4, the
    command's waited-for children included) of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(["sh", "-c", command], cwd=folder, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0 and command != PROGRAM and not command.startswith("exec " + PROGRAM):
        raise SystemExit("%s failed" % command)
    return wall, usage.ru_utime + usage.ru_stime


def paired(folder_a, command_a, folder_b, command_b, pairs):
    """A and B in alternation (A B A B ...), after one warm-up pair: the
    medians of the pairwise ratios A/B of wall and of CPU time, and each
    command's median CPU seconds."""
    walls, cpus, cpu_a, cpu_b = [], [], [], []
    for i in range(pairs + 1):
        wall_a, time_a = timed_run(folder_a, command_a)
        wall_b, time_b = timed_run(folder_b, command_b)
        if i == 0:
            continue
        walls.append(wall_a / wall_b)
        cpus.append(time_a / time_b)
        cpu_a.append(time_a)
        cpu_b.append(time_b)
    return {"wall": statistics.median(walls), "cpu": statistics.median(cpus),
            "cpu_a": statistics.median(cpu_a), "cpu_b": statistics.median(cpu_b)}


def instructions_per_line(folder, lines):
    """Instructions of one whole run under callgrind, per input line."""
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", PROGRAM],
                          cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          check=True)
    total = int(re.search(r"Collected : (\d+)", done.stderr).group(1))
    return total / lines


def peak_kib(folder, command):
    """Peak resident set size of a command, from /usr/bin/time."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M", "sh", "-c", command + " >/dev/null"],
                          cwd=folder, stderr=subprocess.PIPE, check=True, text=True)
    return int(done.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--quick", action="store_true", help="smaller sizes, fewer runs")
    options = parser.parse_args()
    work = options.work
    names = list(commands())
    lines = 200000 if options.quick else 2000000

    # The main comparison.
    main_folder = os.path.join(work, "main")
    console = make_input(main_folder, lines)
    check_peers(main_folder, console)
    fast = hyperfine(main_folder, names[:2], 5 if options.quick else 15)
    slow = hyperfine(main_folder, names[2:], 3)
    times = {**fast, **slow}
    cpu_times = {name: CPU_TIMES[name] for name in names}
    # The same two into a new output file: no output of a run before to empty.
    fresh = hyperfine(main_folder, names[:2], 5 if options.quick else 15, prepare="rm -f yaranaika.txt")
    fresh_cpu = {name: CPU_TIMES[name] for name in names[:2]}
    memory = {name: peak_kib(main_folder, commands()[name]) for name in names}
    # The targets: kakolink against the floor in alternation, and mawk by
    # CPU time.
    pairs = 7 if options.quick else 15
    run = "exec " + PROGRAM
    floor_pair = paired(main_folder, run, main_folder, commands()["I/O floor (cat)"], pairs)
    mawk_pair = paired(main_folder, run, main_folder, commands()["mawk"], 3 if options.quick else 7)
    # The hostile file, of the same size, against the benchmark file.
    hostile = os.path.join(work, "hostile")
    os.makedirs(hostile, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_hostile.py"),
                    str(os.path.getsize(os.path.join(main_folder, "uho.txt"))),
                    os.path.join(hostile, "uho.txt")], check=True)
    hostile_pair = paired(hostile, run, main_folder, run, pairs)
    # Instructions per line on 200,000 benchmark lines.
    counted = os.path.join(work, "counted")
    make_input(counted, 200000)
    per_line = instructions_per_line(counted, 200000)
    shutil.rmtree(counted)
    measures = {"floor": floor_pair, "mawk": mawk_pair, "hostile": hostile_pair,
                "instructions": per_line, "pairs": pairs}
    in_mb = os.path.getsize(os.path.join(main_folder, "uho.txt")) / 1e6
    out_mb = os.path.getsize(os.path.join(main_folder, "expected.txt")) / 1e6

    # One line, against /bin/true.
    one = os.path.join(work, "one")
    make_input(one, 1)
    startup = hyperfine_pair(one)

    # 300 MB with no line break: one warning per 127-character piece.
    flat = os.path.join(work, "flat")
    os.makedirs(flat, exist_ok=True)
    with open(os.path.join(flat, "uho.txt"), "wb") as f:
        block = b"x" * (1 << 20)
        for _ in range(100 if options.quick else 300):
            f.write(block)
    flat_kib = peak_kib(flat, PROGRAM)

    # Scaling.
    sizes = [10**3, 10**4, 10**5, 10**6] + ([] if options.quick else [10**7])
    scaling = []
    for size in sizes:
        folder = os.path.join(work, "scale")
        shutil.rmtree(folder, ignore_errors=True)
        make_input(folder, size)
        row = hyperfine(folder, names, 3 if size >= 10**6 else 5)
        scaling.append((size, row, {n: peak_kib(folder, commands()[n]) for n in names}))
        shutil.rmtree(folder)

    write_report(times, cpu_times, (fresh, fresh_cpu), memory, in_mb, out_mb, lines, startup,
                 flat_kib, scaling, options.quick, measures)
    shutil.rmtree(work, ignore_errors=True)


def hyperfine_pair(folder):
    export = os.path.join(folder, "startup.json")
    subprocess.run(["hyperfine", "--style", "none", "-N", "--warmup", "20", "--runs", "300",
                    "--export-json", export, "--output", "null",
                    "-n", "kakolink", PROGRAM, "-n", "/bin/true", "/bin/true"],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL)
    with open(export) as f:
        results = json.load(f)["results"]
    return {r["command"]: statistics.median(r["times"]) for r in results}


def write_report(times, cpu_times, fresh, memory, in_mb, out_mb, lines, startup, flat_kib,
                 scaling, quick, measures):
    floor = times["I/O floor (cat)"]
    # A quick run is a check, not a result: its report stays in build/.
    docs = os.path.join(ROOT, "build", "bench-quick") if quick else os.path.join(ROOT, "docs")
    os.makedirs(docs, exist_ok=True)
    data = os.path.join(docs, "benchmark-scaling.dat")
    names = list(times)
    with open(data, "w") as f:
        f.write("# lines " + " ".join('"%s s" "%s KiB"' % (n, n) for n in names) + "\n")
        for size, row, mem in scaling:
            f.write("%d %s\n" % (size, " ".join("%.6f %d" % (row[n], mem[n]) for n in names)))
    plot = os.path.join(docs, "benchmark-scaling.svg")
    script = """set terminal svg size 960,420 dynamic font 'sans,11'
set output '%s'
set multiplot layout 1,2
set logscale xy
set key top left
set grid
set xlabel 'input lines'
set ylabel 'median wall time (s)'
set title 'Time'
plot %s
unset logscale y
set logscale x
set ylabel 'peak RSS (KiB)'
set title 'Peak memory'
set yrange [0:*]
plot %s
unset multiplot
""" % (plot,
       ", ".join("'%s' using 1:%d with linespoints title '%s'" % (data, 2 + 2 * i, n) for i, n in enumerate(names)),
       ", ".join("'%s' using 1:%d with linespoints title '%s'" % (data, 3 + 2 * i, n) for i, n in enumerate(names)))
    subprocess.run(["gnuplot"], input=script, text=True, check=True)

    cpu = ""
    with open("/proc/cpuinfo") as f:
        match = re.search(r"model name\s*:\s*(.*)", f.read())
        cpu = match.group(1) if match else "unknown"
    table = "\n".join("| %s | %.3f | %.2f | %.3f | %.3f | %.1f |" % (
        n, times[n], times[n] / floor, cpu_times[n][0], cpu_times[n][1], memory[n] / 1024)
                      for n in names)
    scale_table = "\n".join(
        "| %s | %s |" % ("{:,}".format(size), " | ".join("%.4f s / %.1f MiB" % (row[n], mem[n] / 1024) for n in names))
        for size, row, mem in scaling)
    peak = max([flat_kib] + [kib for _, _, mem in scaling for kib in [mem["kakolink"]]] +
               [memory["kakolink"]])
    floor_pair, mawk_pair, hostile_pair = measures["floor"], measures["mawk"], measures["hostile"]
    checks = [
        ("at most 300 instructions per benchmark line", "%.0f" % measures["instructions"],
         measures["instructions"] <= 300),
        ("CPU time at most 1.3 times the floor's, paired", "%.2f times" % floor_pair["cpu"],
         floor_pair["cpu"] <= 1.3),
        ("wall time at most 1.2 times the floor's, paired", "%.2f times" % floor_pair["wall"],
         floor_pair["wall"] <= 1.2),
        ("CPU time at most 1/12 of mawk's", "1/%.1f" % (1 / mawk_pair["cpu"]),
         mawk_pair["cpu"] <= 1 / 12),
        ("hostile file CPU at most 2 times the benchmark file's", "%.2f times" % hostile_pair["cpu"],
         hostile_pair["cpu"] <= 2),
        ("peak RSS at most 4 MiB at every size", "%.1f MiB" % (peak / 1024), peak <= 4096),
        ("one-line input at most 2 times /bin/true",
         "%.2f times" % (startup["kakolink"] / startup["/bin/true"]),
         startup["kakolink"] <= 2 * startup["/bin/true"]),
    ]
    fresh_times, fresh_cpu = fresh
    fresh_table = "\n".join("| %s | %.3f | %.3f | %.3f | %.3f |" % (
        n, times[n], fresh_times[n], fresh_cpu[n][0], fresh_cpu[n][1]) for n in fresh_times)
    fresh_floor = fresh_times["I/O floor (cat)"]
    per_line_ns = (cpu_times["kakolink"][0] - cpu_times["I/O floor (cat)"][0]) / lines * 1e9
    targets = "\n".join("| %s | %s | %s |" % (name, value, "yes" if ok else "no")
                        for name, value, ok in checks)
    report = """# Benchmarks

Made by `bench/run.sh`%s on %s (%d cores), one run of every
comparison below. Times are medians of hyperfine runs; peak memory is the
maximum resident set size from `/usr/bin/time`.

## Conversion of %s lines

Input: %.0f MB of CR LF lines `https://<server><n>.bbs.example/test/read.cgi/<board>/<key>/`
(about 95%% ten-digit keys, some nine-digit keys starting with 9, a few odd
keys and blank lines), made by `bench/make_input.py`. Output: %.0f MB.
The peers write the very same bytes (the benchmark checks this first).

| command | median time (s) | ratio to the floor | user (s) | system (s) | peak RSS (MiB) |
|---|---|---|---|---|---|
%s

- The floor is what it costs only to read the input and write the output:
  `cat uho.txt > /dev/null; cat expected.txt > yaranaika.txt`.
- User and system times are hyperfine's means; wall time beyond their sum
  is time the process waits, mostly for the file system to let go of the
  output file of the run before, which every run empties (see "Where the
  time goes").
- kakolink against mawk: %.1f times faster.
- One-line input: kakolink %.2f ms, `/bin/true` %.2f ms (ratio %.2f).
- 300 MB with no line break (one warning per 127-character piece): peak RSS
  %.1f MiB.

## Targets

| target | measured | met |
|---|---|---|
%s

- Ratios to the floor and to mawk come from runs in alternation (kakolink,
  the other, kakolink, ...) after a warm-up pair, %d pairs against the
  floor: the median of the pairwise ratios, so that the machine's drift
  cancels. CPU time is user plus system time from `wait4`, waited-for
  children included. kakolink's median CPU time: %.3f s; the floor's:
  %.3f s; mawk's: %.3f s.
- Instructions per line: one whole run under callgrind on 200,000 benchmark
  lines, start-up included, divided by the lines.
- The hostile file (`bench/make_hostile.py`, the size of the benchmark
  file): odd fields, overlong hosts and boards, keys out of range, lines of
  several pieces, NULs, lone CRs and binary noise; its CPU time against the
  benchmark file's, paired the same way.

## Where the time goes

| command | time (s), emptying the output of the run before | time (s), into a new file | user (s) | system (s) |
|---|---|---|---|---|
%s

- Every timed run empties the %.0f MB output of the run before it, and the
  file system writes the emptied and rewritten file back when it is
  closed: here that adds %.3f s to kakolink and %.3f s to the floor. Into
  a new file the floor takes %.3f s and kakolink %.2f times that.
- What kakolink spends beyond the floor is its own user time: reading
  pieces, converting and building records, about %.0f ns per line, some
  %.0f machine instructions. Each piece is scanned once, 64 bytes at a
  time, for its separators and its end; fields are spans of the read
  buffer, and the directories are copies of the key's leading digits.
- The program runs on one thread. Writing the output on a second thread
  was tried and measured slower here: each output block then has to move
  between the cores' caches, which costs the converting thread more than
  the write system calls it hands over.

## Scaling

![time and peak memory against input size](benchmark-scaling.svg)

| lines | %s |
|---|%s
%s
""" % (" --quick" if quick else "", cpu, os.cpu_count(), "{:,}".format(lines), in_mb, out_mb, table,
       times["mawk"] / times["kakolink"], startup["kakolink"] * 1000, startup["/bin/true"] * 1000,
       startup["kakolink"] / startup["/bin/true"], flat_kib / 1024,
       targets, measures["pairs"], floor_pair["cpu_a"], floor_pair["cpu_b"], mawk_pair["cpu_b"],
       fresh_table, out_mb, times["kakolink"] - fresh_times["kakolink"],
       floor - fresh_floor, fresh_floor, fresh_times["kakolink"] / fresh_floor, per_line_ns,
       measures["instructions"],
       " | ".join(names), "---|" * len(names), scale_table)
    with open(os.path.join(docs, "benchmarks.md"), "w") as f:
        f.write(report)
    print(report)


if __name__ == "__main__":
    main()
