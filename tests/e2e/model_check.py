#!/usr/bin/env python3
"""Differential check: runs the built program on generated inputs and
compares console bytes, yaranaika.txt bytes and exit status with a model
written from the rules of the tool, independently of its code.

usage: model_check.py [--cases N] [--seed S] PROGRAM [EMULATOR...]
environment: KAKOLINK_ARCHIVE_HOST, KAKOLINK_BOARD_DOMAIN,
KAKOLINK_CONSOLE_CRLF=1 where console line breaks are CR LF.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ARCHIVE = os.environ["KAKOLINK_ARCHIVE_HOST"].encode()
DOMAIN = os.environ["KAKOLINK_BOARD_DOMAIN"].encode()
BRK = b"\r\n" if os.environ.get("KAKOLINK_CONSOLE_CRLF") == "1" else b"\n"
# The program's console texts, one a line, in the order of tests/messages.txt:
# the input and the output that cannot be opened, the odd key, the failed
# write and the failed read.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "messages.txt"),
          encoding="utf-8") as _texts:
    MESSAGES = _texts.read().splitlines()
MSG_IN, MSG_OUT, MSG_ODD = (text.encode("cp932") for text in MESSAGES[:3])
BLANK = b" \t\n\v\f\r"
KEY = re.compile(rb"[ \t\n\v\f\r]*([+-]?)([0-9]*)")


def pieces(raw):
    """The pieces the program reads: text up to 0x1A, CR before LF
    dropped, split after each LF and after 127 characters. Each comes with
    whether it was cut at 127 characters with a digit next."""
    data = raw.split(b"\x1a", 1)[0]
    text = data.replace(b"\r\n", b"\n")  # also turns \r\r\n into \r\n
    out, piece = [], bytearray()
    for at, byte in enumerate(text):
        piece.append(byte)
        if byte == 0x0A or len(piece) == 127:
            cut = byte != 0x0A and text[at + 1:at + 2].isdigit()
            out.append((bytes(piece), cut))
            piece.clear()
    if piece:
        out.append((bytes(piece), False))
    return out


def convert(piece, cut):
    """('blank', None), ('odd', the reason's name) or ('record', bytes) for
    one piece. The reason is the first of these that applies: fewer than
    six fields, a long host, a long board, a host of dots, a key cut, no key
    (zero), a negative key, a key too short or too large."""
    seen = piece.split(b"\0", 1)[0]
    if all(c in BLANK for c in seen):
        return "blank", None
    fields = [f for f in seen.split(b"/") if f][:6]
    if len(fields) < 6:
        return "odd", "fields"
    host, board = fields[1], fields[4]
    labels = [label for label in host.split(b".") if label]
    if len(host) > 31:
        return "odd", "host"
    if len(board) > 15:
        return "odd", "board"
    if not labels:
        return "odd", "dots"
    match = KEY.match(fields[5])
    sign, digits = match.groups()
    key = int(digits or b"0") * (-1 if sign == b"-" else 1)
    # A key whose digits run to a cut with a digit next is only the start
    # of a longer key; one of more than eleven digits is too large whatever
    # follows.
    if cut and seen == piece and digits and seen.endswith(fields[5]) \
            and len([f for f in seen.split(b"/") if f]) == 6 and match.end() == len(fields[5]) \
            and len(digits.lstrip(b"0")) <= 11:
        return "odd", "cut"
    if key >= 10**9 and key <= 2**31 - 1:
        dir1, dir2 = key // 10**6, key // 10**5
    elif 9 * 10**8 <= key < 10**9:
        dir1, dir2 = key // 10**7, key // 10**6
    elif key == 0:
        return "odd", "key"
    elif key < 0:
        return "odd", "sign"
    elif key < 10**9:
        return "odd", "short"
    else:
        return "odd", "large"
    return "record", b"".join([
        b"http://", ARCHIVE, b"/search/perl/dattohtml.pl?http://", ARCHIVE,
        b"/log/2ch/", board, b"/", labels[0], b".", DOMAIN, b"/", board,
        b"/kako/", b"%d/%d/%d.dat\r\n" % (dir1, dir2, key)])


def model(raw):
    console, records = bytearray(), bytearray()
    for piece, cut in pieces(raw):
        kind, record = convert(piece, cut)
        if kind == "odd":
            console += MSG_ODD + BRK
        elif kind == "record":
            records += record
    return bytes(console), bytes(records), 0, b""


# ---- generated inputs ------------------------------------------------------

def key_text(rng):
    return rng.choice([
        lambda: str(rng.randrange(10**9, 2**31)),
        lambda: str(rng.randrange(9 * 10**8, 10**9)),
        lambda: str(rng.randrange(0, 9 * 10**8)),
        lambda: str(rng.randrange(2**31, 10**12)),  # beyond 32 bits
        lambda: str(2**32 + rng.randrange(10**9, 2**31)),  # would wrap to valid
        lambda: "-" + str(rng.randrange(0, 2**32)),
        lambda: rng.choice([" ", "\t", "+", "00", " +"]) + str(rng.randrange(10**9, 2**31)),
        lambda: "2147483647", lambda: "2147483648", lambda: "-2147483648",
        lambda: rng.choice(["", "abc", "x123", "+", "-", "1e9"]),
        lambda: str(rng.randrange(10**9, 2**31)) + rng.choice(["abc", ".html", "?x"]),
        # Odd, but a valid key once the last digit is cut off.
        lambda: str(rng.randrange(9 * 10**8, 10**9)) + str(rng.randrange(10)),
        lambda: str(rng.randrange(10**9, 2**31)) + str(rng.randrange(10)),
    ])()


def word(rng, low, high, alphabet="abcdefghijklmnopqrstuvwxyz0123456789"):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def address(rng):
    host = rng.choice([
        lambda: word(rng, 1, 8) + ".bbs.example",
        lambda: "." + word(rng, 1, 8) + ".x.example",
        lambda: word(rng, 29, 33, "ab."),
        lambda: "." * rng.randint(1, 4),
        lambda: word(rng, 1, 5) + rng.choice([" ", "\r", "\0"]) + "y",
    ])()
    board = rng.choice([lambda: word(rng, 1, 8), lambda: word(rng, 13, 17)])()
    sep = lambda: "/" * rng.choice([1, 1, 1, 2, 3])
    parts = [rng.choice(["http:", "https:", "ttp:", "x"]), "", host, "test",
             "read.cgi", board, key_text(rng)]
    line = parts[0] + sep() + sep().join(parts[2:])
    if rng.random() < 0.15:
        # Padding that puts the 127-character cut inside the key, at its
        # end, or just after it.
        line = "x" * max(0, 126 - len(line) + rng.randint(-1, 3)) + " " + line
    if rng.random() < 0.3:
        line += "/" + rng.choice(["", "50", "l10", "1-100"])
    cut = rng.random()
    if cut < 0.1:
        line = line[: rng.randrange(len(line) + 1)]
    elif cut < 0.15:
        line += word(rng, 60, 300)
    return line


def generated_input(rng):
    kind = rng.randrange(6)
    if kind == 0:
        return bytes(rng.randrange(256) for _ in range(rng.randrange(2000)))
    if kind == 1:
        return bytes(rng.choice(b"\r\n\0\x1a/a1 ") for _ in range(rng.randrange(600)))
    lines = []
    for _ in range(rng.randrange(1, 40)):
        choice = rng.random()
        if choice < 0.1:
            lines.append(rng.choice(["", " ", "\t\v\f", "\r"]))
        elif choice < 0.15:
            lines.append(word(rng, 100, 400, "ab/1\r"))
        else:
            lines.append(address(rng))
    data = b"".join(line.encode("latin-1") + rng.choice([b"\n", b"\r\n", b"\r\n", b"\r\r\n", b"\r"])
                    for line in lines)
    if kind == 2 and data:
        data = data[:-rng.choice([1, 2])]
    if kind == 3 and data:
        spot = rng.randrange(len(data))
        data = data[:spot] + rng.choice([b"\x1a", b"\0", b"\r"]) + data[spot:]
    return data


def big_input(rng):
    """Inputs past several read blocks, to cross block boundaries."""
    lines = [address(rng).encode("latin-1") for _ in range(200)]
    return b"".join(rng.choice(lines) + b"\r\n" for _ in range(rng.randrange(3000, 8000)))


# ---- running ---------------------------------------------------------------

def run(command, folder, raw, args):
    with open(os.path.join(folder, "uho.txt"), "wb") as f:
        f.write(raw)
    done = subprocess.run(command + args, cwd=folder, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    try:
        with open(os.path.join(folder, "yaranaika.txt"), "rb") as f:
            records = f.read()
    except FileNotFoundError:
        # Every run leaves the file; a run that did not is reported with
        # what it said, as a failure of this case.
        records = None
    # The program never writes to the error stream; a sanitizer report does.
    return done.stdout, records, done.returncode, done.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1214)
    parser.add_argument("command", nargs="+")
    options = parser.parse_args()
    program = os.path.abspath(options.command[0])
    command = options.command[1:] + [program]
    rng = random.Random(options.seed)
    failures = 0
    root = tempfile.mkdtemp()
    try:
        for case in range(options.cases):
            raw = big_input(rng) if case % 100 == 99 else generated_input(rng)
            args = rng.choice([[], [], ["x"], ["uho.txt", "-h"]])
            folder = os.path.join(root, str(case))
            os.mkdir(folder)
            got = run(command, folder, raw, args)
            want = model(raw)
            if got != want:
                failures += 1
                with open(os.path.join(root, "failed-%d.bin" % case), "wb") as f:
                    f.write(raw)
                print("FAIL case %d (seed %d): %s" % (case, options.seed, ", ".join(
                    name for name, g, w in zip(["console", "yaranaika.txt", "status", "error stream"], got, want)
                    if g != w)))
                print("  input: %r" % raw[:300])
                print("  exit status %d (want %d), yaranaika.txt %s, error stream: %r" % (
                    got[2], want[2], "missing" if got[1] is None else "%d bytes" % len(got[1]),
                    got[3][:300]))
                # What the program said: an empty console where a message
                # was due tells a run that never started from one that did.
                print("  console: %r" % got[0][:300])
                print("  wanted:  %r" % want[0][:300])
            else:
                shutil.rmtree(folder)
    finally:
        if failures == 0:
            shutil.rmtree(root)
        else:
            print("failing inputs kept in", root)
    print("model_check: %d passed, %d failed" % (options.cases - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
