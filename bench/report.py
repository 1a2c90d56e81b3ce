"""Writing the benchmark's results: docs/benchmarks.md (build/bench-quick/
for a quick run), with each target and whether this run met it. It says
only what the run measured.
"""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FLOOR = "I/O floor (cat)"

# The page's targets, in one engine on the benchmark file: its time at most
# these times its floor's and the older build's page's, paired, and its peak
# memory over its rest at most the output's size and this much more.
PAGE_ENGINE = "chromium"
PAGE_OVER_FLOOR = 1.25
PAGE_OLD = "61fc965"
PAGE_OVER_OLD = 0.8
PAGE_MEMORY_OVER_OUTPUT_MIB = 64


def cpu_name():
    with open("/proc/cpuinfo") as f:
        match = re.search(r"model name\s*:\s*(.*)", f.read())
    return match.group(1) if match else "unknown"


def targets(r):
    """(target, measured, met) for each target of the benchmark."""
    counts = r["instructions"]
    checks = []
    for label, limit in [("x86-64, block index chosen at start-up", 300),
                         ("x86-64, SSE2 pinned", 340),
                         ("ARM64 (NEON)", 350),
                         ("s390x, big-endian (word at a time)", 680),
                         ("x86-64, portable code", 480)]:
        if label in counts:
            value = counts[label][0]
            checks.append(("%s: at most %d instructions per line" % (label, limit), "%.0f" % value,
                           value <= limit))
    hostile_pair = r["hostile"]
    startup = r["startup"]
    against = r["against"]
    if against is not None:
        pair = against["pair"]
        checks += [
            ("CPU time at most 1.03 times the earlier build's, paired",
             "%.3f times" % pair["cpu"], pair["cpu"] <= 1.03),
            ("wall time at most 1.05 times the earlier build's, paired",
             "%.3f times" % pair["wall"], pair["wall"] <= 1.05),
        ]
    checks += page_targets(r)
    checks += [
        ("hostile file CPU at most 1.5 times the benchmark file's",
         "%.2f times" % hostile_pair["cpu"], hostile_pair["cpu"] <= 1.5),
        ("peak RSS at most 4 MiB at every size", "%.1f MiB" % (r["peak"] / 1024),
         r["peak"] <= 4096),
        ("one-line input at most 1.3 times the start-up floor",
         "%.2f times" % startup["ratios"]["kakolink"], startup["ratios"]["kakolink"] <= 1.3),
    ]
    return checks


def page_targets(r):
    """(target, measured, met) for the page, where it was measured in
    PAGE_ENGINE."""
    in_page = (r["page"] or {}).get(PAGE_ENGINE)
    if in_page is None:
        return []
    engine = ENGINE_NAMES[PAGE_ENGINE]
    checks = [("the page's time at most %.2f times its floor's in %s, paired"
               % (PAGE_OVER_FLOOR, engine),
               "%.2f times" % in_page["floor"]["ratio"],
               in_page["floor"]["ratio"] <= PAGE_OVER_FLOOR)]
    old = in_page.get("old")
    if old is not None:
        label = "the page's time at most %.2f times the %s page's in %s, paired" % (
            PAGE_OVER_OLD, PAGE_OLD, engine)
        checks.append((label, "%.2f times" % old["ratio"], old["ratio"] <= PAGE_OVER_OLD)
                      if "ratio" in old else (label, "not run: " + old["failed"], False))
    limit = r["out_mb"] * 1e6 / 1024 + PAGE_MEMORY_OVER_OUTPUT_MIB * 1024
    peak = in_page["memory"]["page"]["peak_kib"]
    checks.append(("the page's peak memory in %s at most the output's size plus %d MiB"
                   % (engine, PAGE_MEMORY_OVER_OUTPUT_MIB),
                   "%.0f MiB" % (peak / 1024), peak <= limit))
    return checks


def markdown_table(header, rows):
    """A Markdown table of `header` and `rows`, each a list of cells."""
    lines = ["| %s |" % " | ".join(header), "|%s" % ("---|" * len(header))]
    lines += ["| %s |" % " | ".join(str(cell) for cell in row) for row in rows]
    return "\n".join(lines)


ENGINE_NAMES = {"chromium": "Chromium", "firefox": "Firefox", "webkit": "WebKitGTK"}


def page_section(r):
    """The page's section of the report: in each engine, its time against
    its floor's and the older page's, and its memory, from bench/page.py."""
    in_page = r["page"]
    if not in_page:
        return ""

    def mib(kib):
        return "%.0f" % (kib / 1024)

    def paired(engine, pair):
        return [engine, "%.3f" % pair["a"], "%.3f" % pair["b"], "%.2f" % pair["ratio"],
                "%.2f–%.2f" % (pair["ratios"][0], pair["ratios"][-1]), str(len(pair["ratios"]))]

    floor_rows, old_rows, memory_rows = [], [], []
    for engine, e in in_page.items():
        name = "%s %s" % (ENGINE_NAMES.get(engine, engine), e.get("version", ""))
        floor_rows.append(paired(name, e["floor"]))
        old = e.get("old")
        if old is not None:
            old_rows.append(paired(name, old) if "ratio" in old else
                            [name, "", "", "", "not timed: " + old["failed"], ""])
        m = e["memory"]
        memory_rows.append([name, mib(m["page"]["rest_kib"]), mib(m["page"]["peak_kib"]),
                            mib(m["floor"]["peak_kib"]),
                            mib(m["old"]["peak_kib"]) if "old" in m else ""])
    spread = ["lowest–highest ratio", "pairs"]
    floor_table = markdown_table(
        ["engine", "the page (s)", "its floor (s)", "the page / its floor, paired"] + spread,
        floor_rows)
    old_section = ""
    if old_rows:
        old_table = markdown_table(
            ["engine", "the page (s)", "the %s page (s)" % PAGE_OLD,
             "the page / the %s page, paired" % PAGE_OLD] + spread, old_rows)
        old_section = f"""
Against the page of {PAGE_OLD} (`--old-page`), the same way; where that page
cannot convert the file, what it gave:

{old_table}
"""
    memory_table = markdown_table(
        ["engine", "at rest (MiB)", "the page's peak over its rest (MiB)",
         "the floor's (MiB)", "the %s page's (MiB)" % PAGE_OLD], memory_rows)
    return f"""
## In a browser

The page (`build/web/kakolink.html`) on the benchmark file, from the File
given to its input to a ready yaranaika.txt link, as the page times it
itself, in each engine that `bench/page.py` found here: Chromium and
WebKitGTK through WebDriver, Firefox through WebDriver BiDi. Each run is on
a page loaded afresh (in Chromium, after a garbage collection that lets go
of the runs before). The page takes turns with its floor in one browser,
after a warm-up pair, every other pair in the other order; the figures are
median seconds and the median of the pairwise ratios. The floor is the
built page with its engine replaced by `bench/floor_worker.js`, after the
page's own worker: it converts nothing, and writes as many bytes as the
program would to the worker's own sink, in the program's blocks: the same
reading, the same messages, the same records' form.

{floor_table}
{old_section}
Memory: the proportional set sizes summed over the benchmark's own
browser's processes (the tree under its WebDriver, or under the Node.js
process that drives Firefox), in a browser started for the run: at rest
after the page's first load, and the peak over that rest during the first
run and once it is over, the higher of two such runs, for {r["out_mb"]:.0f} MB of output.

{memory_table}
"""


def write(r, quick):
    """Writes the report of the results `r` (see run.py) and prints it."""
    docs = os.path.join(ROOT, "build", "bench-quick") if quick else os.path.join(ROOT, "docs")
    os.makedirs(docs, exist_ok=True)
    times, cpu_times, memory = r["times"], r["cpu_times"], r["memory"]
    names = list(times)
    floor = times[FLOOR]
    table = "\n".join("| %s | %.3f | %.2f | %.3f | %.3f | %.1f |" % (
        n, times[n], times[n] / floor, cpu_times[n][0], cpu_times[n][1], memory[n] / 1024)
        for n in names)
    count_table = "\n".join("| %s | %.0f | %s |" % (label, value, how)
                            for label, (value, how) in r["instructions"].items())
    scale_table = "\n".join("| %s | %s | %.2f | %.2f |" % (
        "{:,}".format(row["size"]),
        " | ".join("%.4f s / %.1f MiB" % (row["times"][n], row["memory"][n] / 1024) for n in names),
        row["pair"]["cpu"], row["pair"]["wall"]) for row in r["scaling"])
    file_table = "\n".join("| `%s` | %.1f |" % (name, value) for name, value in r["by_file"])
    file_total = sum(value for _, value in r["by_file"])
    target_table = "\n".join("| %s | %s | %s |" % (name, value, "yes" if ok else "no")
                             for name, value, ok in targets(r))
    fresh_times, fresh_cpu = r["fresh"]
    fresh_table = "\n".join("| %s | %.3f | %.3f | %.3f | %.3f |" % (
        n, times[n], fresh_times[n], fresh_cpu[n][0], fresh_cpu[n][1]) for n in fresh_times)
    fresh_floor = fresh_times[FLOOR]
    lines = r["lines"]
    per_line_ns = (cpu_times["kakolink"][0] - cpu_times[FLOOR][0]) / lines * 1e9
    startup = r["startup"]
    floor_pair, mawk_pair = r["floor"], r["mawk"]
    against = r["against"]
    earlier_startup = ""
    if "earlier build" in startup["ratios"]:
        earlier_startup = "; the earlier build's ratio, in the same rounds: %.2f" % (
            startup["ratios"]["earlier build"])
    against_section = ""
    if against is not None:
        noise, pair = against["noise"], against["pair"]
        against_section = f"""
## Against an earlier build

This build against the release program of {against["commit"][:12]} (`bench/run.sh --against REVISION`
builds it in a worktree of its own), on the benchmark file, in
alternation, {against["pairs"]} pairs after a warm-up pair: the medians of the
pairwise ratios. The earlier build against itself first, the same way,
shows the machine's noise.

| pair | CPU | wall |
|---|---|---|
| earlier build / earlier build (the noise) | {noise["cpu"]:.3f} | {noise["wall"]:.3f} |
| this build / earlier build | {pair["cpu"]:.3f} | {pair["wall"]:.3f} |
"""
    page = page_section(r)
    report = f"""# Benchmarks

Made by `bench/run.sh`{" --quick" if quick else ""} on {cpu_name()} ({os.cpu_count()} cores), one run of every
comparison below. Times are medians of hyperfine runs; peak memory is the
maximum resident set size from `/usr/bin/time`. The block index that
kakolink chose at start-up on this machine: {r["indexer"]}.

## Conversion of {lines:,} lines

Input: {r["in_mb"]:.0f} MB of CR LF lines `https://<server><n>.bbs.example/test/read.cgi/<board>/<key>/`
(about 95% ten-digit keys, some nine-digit keys starting with 9, a few odd
keys and blank lines), made by `bench/make_input.py`. Output: {r["out_mb"]:.0f} MB.
The peers write the very same bytes (the benchmark checks this first).

| command | median time (s) | ratio to the floor | user (s) | system (s) | peak RSS (MiB) |
|---|---|---|---|---|---|
{table}

- The floor is what it costs only to read the input and write the output:
  `cat uho.txt > /dev/null; cat expected.txt > yaranaika.txt`.
- User and system times are hyperfine's means; wall time beyond their sum
  is time the process waits.
- kakolink against mawk: {times["mawk"] / times["kakolink"]:.1f} times faster; its CPU time
  is 1/{1 / mawk_pair["cpu"]:.1f} of mawk's, paired, and {floor_pair["cpu"]:.2f} times the floor's
  (wall {floor_pair["wall"]:.2f} times), paired as below.
- One-line input: kakolink {startup["times"]["kakolink"] * 1000:.2f} ms, the start-up floor
  {startup["times"]["start-up floor"] * 1000:.2f} ms (ratio {startup["ratios"]["kakolink"]:.2f}, the median of eight rounds of
  hyperfine that run them all in turn){earlier_startup}; `/bin/true` {startup["times"]["/bin/true"] * 1000:.2f} ms.
  The floor (`bench/startup_floor.cpp`) reads uho.txt, creates or empties
  yaranaika.txt, writes kakolink's own record into it and exits: what any
  program doing this job must do.
- 300 MB with no line break (one warning per 127-character piece): peak RSS
  {r["flat_kib"] / 1024:.1f} MiB.

## Instructions per line, on every processor

| build | instructions per benchmark line | counted by |
|---|---|---|
{count_table}

- Each count is the difference between a whole run on 4,001 benchmark
  lines and one on a single line, divided by 4,000: start-up and exit
  cancel out. The cross builds run under qemu-user, single-stepped, which
  logs one line per instruction executed (`bench/instructions.py`).
- The x86-64 build chooses its block index at start-up; pinned to SSE2 it
  is the `x86-sse2` preset. The portable build is the `portable` preset:
  the word-at-a-time code of every stage, as s390x runs it.

### By source file, x86-64

| file | instructions per line |
|---|---|
{file_table}
| all of the above | {file_total:.1f} |

- The build that chooses its block index at start-up (here {r["indexer"]}), counted by
  callgrind in the `profile` preset: the same code, with the debug
  information that names the file each instruction was written in.
  Inlined code counts where it is written, not where it is called; files
  under half an instruction per line are left out.
- The files not in the tree are inlined from system headers:
  `string_fortified.h` is the C library's `memcpy`, which the compiler
  turns into the moves that build each record; `avx2intrin.h` and
  `avxintrin.h` are the AVX2 intrinsics of the block index's AVX2 pass
  (`block_index_avx2.cpp`); `emmintrin.h` the SSE2 intrinsics that find
  the dots of a host and count the digits of a key (`text_scan.cpp`);
  `bit` is `std::countr_zero`.
- Stage 1 is the block index (`src/reading/block_index*.cpp` and the
  intrinsics it uses); stage 2 is the reader (`src/reading/text_input.cpp`),
  which cuts pieces from the index's bits and hands each its slashes; the
  fields are found from those (`src/conversion/thread_link.cpp`).

{against_section}{page}
## Targets

| target | measured | met |
|---|---|---|
{target_table}

- Ratios to the floor, to mawk and to an earlier build come from runs in
  alternation after a warm-up pair, every other pair in the other order
  (kakolink, the other; the other, kakolink; ...), {r["pairs"]} pairs against the
  floor: the median of the pairwise ratios, so that the machine's drift
  and what one run leaves to the next cancel. CPU time is user plus system time from `wait4`, waited-for
  children included. kakolink's median CPU time: {floor_pair["cpu_a"]:.3f} s; the floor's:
  {floor_pair["cpu_b"]:.3f} s; mawk's: {mawk_pair["cpu_b"]:.3f} s.
- The hostile file (`bench/make_hostile.py`, the size of the benchmark
  file): odd fields, overlong hosts and boards, keys out of range, lines of
  several pieces, NULs, lone CRs and binary noise; its CPU time against the
  benchmark file's, paired the same way.

## Where the time goes

| command | time (s), emptying the output of the run before | time (s), into a new file | user (s) | system (s) |
|---|---|---|---|---|
{fresh_table}

- Every timed run but those into a new file empties the {r["out_mb"]:.0f} MB output of the run
  before it: emptying it adds {times["kakolink"] - fresh_times["kakolink"]:.3f} s to kakolink and {floor - fresh_floor:.3f} s to the floor. Into
  a new file the floor takes {fresh_floor:.3f} s and kakolink {fresh_times["kakolink"] / fresh_floor:.2f} times that.
- kakolink's user time beyond the floor's, per line: {per_line_ns:.0f} ns.

## Scaling

| lines | {" | ".join(names)} | kakolink CPU / floor, paired | kakolink wall / floor, paired |
|---|{"---|" * len(names)}---|---|
{scale_table}

- The paired ratios at each size come from kakolink and the floor in
  alternation, as for the targets.
"""
    with open(os.path.join(docs, "benchmarks.md"), "w") as f:
        f.write(report)
    print(report)
