"""Instructions per benchmark line, on every processor the project is built
for: callgrind counts the native x86-64 builds, and a qemu-user trace that
logs one line per guest instruction counts the cross builds. Each count is
the difference between a run on SMALL lines and one on LARGE lines, divided
by the lines between: start-up and exit cancel out.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SMALL = 1
LARGE = 4001


def make_folder(parent, lines):
    folder = os.path.join(parent, str(lines))
    os.makedirs(folder, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_input.py"), str(lines),
                    os.path.join(folder, "uho.txt")], check=True)
    return folder


def callgrind(program, folder):
    """Instructions of one whole run under callgrind."""
    done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program],
                          cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          check=True)
    return int(re.search(r"Collected : (\d+)", done.stderr).group(1))


def qemu_trace(cpu, sysroot):
    """A counter of one whole run under qemu-user, single-stepped so that
    each executed instruction logs one "Trace" line."""
    def count(program, folder):
        log = os.path.join(folder, "trace.log")
        subprocess.run(["qemu-" + cpu, "-L", sysroot, "-singlestep", "-d", "nochain,exec", "-D", log,
                        program], cwd=folder, stdout=subprocess.DEVNULL, check=True)
        total = 0
        with open(log, "rb") as f:
            for line in f:
                if line.startswith(b"Trace"):
                    total += 1
        os.remove(log)
        return total
    return count


def per_line(count, program, small, large):
    return (count(program, large) - count(program, small)) / (LARGE - SMALL)


def builds():
    """(label, program, counter, what runs) for every build whose program
    exists; the x86-64 ones are named by the block index they choose."""
    found = []
    native = [("x86-64, block index chosen at start-up", "release"),
              ("x86-64, SSE2 pinned", "x86-sse2"),
              ("x86-64, portable code", "portable")]
    for label, preset in native:
        program = os.path.join(ROOT, "build", preset, "kakolink")
        if os.path.exists(program):
            found.append((label, program, callgrind, "callgrind"))
    cross = [("ARM64 (NEON)", "linux-arm64", "aarch64", "/usr/aarch64-linux-gnu"),
             ("s390x, big-endian (word at a time)", "linux-s390x", "s390x", "/usr/s390x-linux-gnu")]
    for label, preset, cpu, sysroot in cross:
        program = os.path.join(ROOT, "build", preset, "kakolink")
        if os.path.exists(program) and shutil.which("qemu-" + cpu):
            found.append((label, program, qemu_trace(cpu, sysroot), "qemu-%s trace" % cpu))
    return found


PROFILE = os.path.join(ROOT, "build", "profile", "kakolink")


def where(path):
    """A short name for a file callgrind names: a source file of the project
    by its path in the tree, any other file by its own name."""
    if "/./" in path:  # the build maps the source tree to "."
        return path.split("/./", 1)[1]
    return os.path.basename(path)


def callgrind_by_file(program, folder):
    """Instructions of one whole run by the file they were written in:
    inlined code counts where it is written, not where it is called."""
    out = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, program],
                   cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    text = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", "--auto=no", out],
                          stdout=subprocess.PIPE, text=True, check=True).stdout
    os.remove(out)
    counts = {}
    for line in text.splitlines():
        match = re.match(r"\s*([\d,]+) \([^)]*\)\s+(\S+?):", line)
        if match and match.group(2) != "???":
            name = where(match.group(2))
            counts[name] = counts.get(name, 0) + int(match.group(1).replace(",", ""))
    return counts


def count_by_file():
    """(file, instructions per line) for the x86-64 build that chooses its
    block index at start-up, the busiest first; the profile preset builds
    the same code with the debug information that names the files."""
    if not os.path.exists(PROFILE):
        return []
    with tempfile.TemporaryDirectory() as work:
        small = callgrind_by_file(PROFILE, make_folder(work, SMALL))
        large = callgrind_by_file(PROFILE, make_folder(work, LARGE))
    rows = [(name, (large[name] - small.get(name, 0)) / (LARGE - SMALL)) for name in large]
    return sorted((row for row in rows if row[1] >= 0.5), key=lambda row: -row[1])


def count_all():
    """label -> (instructions per line, how counted)."""
    results = {}
    with tempfile.TemporaryDirectory() as work:
        small = make_folder(work, SMALL)
        large = make_folder(work, LARGE)
        for label, program, counter, how in builds():
            results[label] = (per_line(counter, program, small, large), how)
    return results


if __name__ == "__main__":
    for label, (count, how) in count_all().items():
        print("%-40s %7.1f  (%s)" % (label, count, how))
    for name, count in count_by_file():
        print("  %-38s %7.1f" % (name, count))
