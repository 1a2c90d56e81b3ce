#!/usr/bin/env python3
"""Writes a deterministic hostile input of about BYTES bytes to PATH: lines
that cost the converter most, in a mix. Odd fields (short lines, overlong
hosts and boards, keys out of range), lines longer than a piece, NULs, lone
CRs and binary noise.

usage: make_hostile.py BYTES PATH
"""
import argparse
import random


def hostile_line(rng):
    kind = rng.randrange(8)
    if kind == 0:  # too few fields
        return b"https://srv.bbs.example/test/read.cgi/%d" % rng.randrange(10**9)
    if kind == 1:  # host over 31 bytes
        return b"https://" + b"h" * rng.randint(32, 60) + b"/test/read.cgi/news/1234567890/"
    if kind == 2:  # board over 15 bytes
        return b"https://srv.bbs.example/test/read.cgi/" + b"b" * rng.randint(16, 40) + b"/1234567890/"
    if kind == 3:  # keys out of range
        return b"https://srv.bbs.example/test/read.cgi/news/%d/" % rng.randrange(2**31, 10**12)
    if kind == 4:  # longer than a piece: several pieces, fields in the second window
        return b"x" * rng.randint(60, 300) + b"/srv.bbs.example/t/r/news/1234567890"
    if kind == 5:  # NULs
        line = bytearray(b"https://srv.bbs.example/test/read.cgi/news/1234567890/")
        line[rng.randrange(len(line))] = 0
        return bytes(line)
    if kind == 6:  # lone CRs
        return b"https://srv.bbs.example/\rtest/read.cgi/news/\r1234567890/\r"
    return bytes(rng.randrange(256) for _ in range(rng.randint(1, 200))).replace(b"\x1a", b"")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("bytes", type=int, help="size to write, about")
    parser.add_argument("path", help="file to write")
    options = parser.parse_args()
    rng = random.Random(5)
    # A pool of lines, drawn from at random.
    pool = [hostile_line(rng) + b"\r\n" for _ in range(20000)]
    written = 0
    with open(options.path, "wb") as out:
        while written < options.bytes:
            batch = b"".join(rng.choices(pool, k=10000))[: options.bytes - written]
            out.write(batch)
            written += len(batch)


if __name__ == "__main__":
    main()
