#!/usr/bin/env python3
"""Writes a deterministic benchmark input of LINES CR LF lines to PATH:
about 95% ten-digit keys, some nine-digit keys starting with 9, a few odd
keys and blank lines.

usage: make_input.py LINES PATH
"""
import argparse
import random

SERVERS = ["ikura", "hayabusa", "egg", "kizuna", "mi", "nozomi", "lavender", "rosie"]
BOARDS = ["news", "poverty", "livejupiter", "tech", "morningcoffee", "newsplus", "mnewsplus", "river"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("lines", type=int, help="number of lines to write")
    parser.add_argument("path", help="file to write, e.g. uho.txt")
    options = parser.parse_args()
    lines, path = options.lines, options.path
    rng = random.Random(4)
    # A pool of distinct lines, drawn from at random: the program's work per
    # line does not depend on whether lines repeat.
    pool = []
    for _ in range(65536):
        pick = rng.random()
        if pick < 0.95:
            key = str(rng.randrange(10**9, 2**31 - 1))
        elif pick < 0.98:
            key = str(rng.randrange(9 * 10**8, 10**9))
        elif pick < 0.99:
            key = str(rng.randrange(1, 9 * 10**8))
        else:
            pool.append(b"\r\n")
            continue
        server = "%s%d" % (rng.choice(SERVERS), rng.randrange(100))
        pool.append(("https://%s.bbs.example/test/read.cgi/%s/%s/\r\n"
                     % (server, rng.choice(BOARDS), key)).encode())
    with open(path, "wb") as out:
        batch = 100000
        for start in range(0, lines, batch):
            out.write(b"".join(rng.choices(pool, k=min(batch, lines - start))))


if __name__ == "__main__":
    main()
