#!/usr/bin/python3
"""The page's worker fed in chunks of every size (worker_check.mjs, in
Node.js): the model check's inputs, lines cut at 127 bytes on the edges
of the chunks that browsers read, and lines past 127 bytes, each against
the native program, and the counts and odd lines against the model.

usage: chunk_check.py PAGE NATIVE_PROGRAM [--cases N] [--seed S]
environment: KAKOLINK_ARCHIVE_HOST, KAKOLINK_BOARD_DOMAIN.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import model_check  # noqa: E402
from page_check import model_run  # noqa: E402


def edge_inputs(rng):
    """A line cut at 127 bytes, its key running to the cut, placed across
    the edges of the chunks browsers read (32 KiB to 2 MiB)."""
    cut = b"x" * 82 + b" https://news.bbs.example/test/read.cgi/poverty/9876543210/\r\n"
    tail = b"https://srv.bbs.example/test/read.cgi/brd/1234567890/\r\n"
    for edge in [32768, 65536, 524288, 2097152]:
        for before in [1, 64, 126, 127, 128]:
            yield b"\n" * (edge - before) + cut + tail
    for _ in range(4):
        yield b"".join(model_check.address(rng).encode("latin-1") + b"\r\n" for _ in range(3000))


def long_lines():
    """Lines that run past 127 bytes, each one line for the counts: an
    address of exactly 127 bytes, then its line break alone; blanks; and
    a line of two odd pieces."""
    address = b"https://srv.bbs.example/test/read.cgi/brd/1234567890/"
    exact = b"h" * (127 - len(address)) + address
    yield exact + b"\r\n"
    yield exact + b"\r\n" + exact
    yield b" " * 127 + b"\r\n" + b" " * 300 + b"\r\n\r\n" + exact + b"   \r\n"
    yield b"y" * 200 + b"\r\n" + b"y" * 254 + b"\r\n" + exact + b"y" * 127 + b"\r\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("--cases", type=int, default=200)
    parser.add_argument("--seed", type=int, default=3127)
    options = parser.parse_args()
    rng = random.Random(options.seed)
    inputs = [model_check.generated_input(rng) for _ in range(options.cases)]
    inputs += list(edge_inputs(rng)) + list(long_lines())
    work = tempfile.mkdtemp()
    try:
        folders = []
        for number, raw in enumerate(inputs):
            folder = os.path.join(work, "case%d" % number)
            os.mkdir(folder)
            model_check.run([os.path.abspath(options.program)], folder, raw, [])
            rows, counts = model_run(raw)
            with open(os.path.join(folder, "odd.txt"), "w") as f:
                f.write("".join("%d %s\n" % (line, reason) for line, reason, _ in rows))
            with open(os.path.join(folder, "counts.json"), "w") as f:
                json.dump(counts, f)
            folders.append(folder)
        return subprocess.run(["node", os.path.join(HERE, "worker_check.mjs"), options.page,
                               str(options.seed)] + folders).returncode
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
