#!/usr/bin/env python3
"""Runs the program with its standard output on a pseudo-terminal and on a
pipe, and checks how its message reaches each: as text a UTF-8 terminal
shows, and as the Shift_JIS bytes wherever it is not shown as text.

usage: terminal_check.py PROGRAM [EMULATOR...]
environment: KAKOLINK_CONSOLE_CRLF=1 for the Windows program, whose console
under Wine is its own: there the text only has to be among what reaches
the terminal.
"""
import os
import pty
import select
import subprocess
import sys
import tempfile

TEXT = "uho.txtのファイルオープンに失敗したんです＞＜"
WINDOWS = os.environ.get("KAKOLINK_CONSOLE_CRLF") == "1"


def run_on_terminal(command, folder, locale, **categories):
    """Everything the program writes to a terminal, and its exit status.
    With categories (LC_CTYPE=..., say), those alone name the locale."""
    master, slave = pty.openpty()
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_") and k != "LANG"}
    env.update(categories or {"LC_ALL": locale, "LANG": locale})
    process = subprocess.Popen(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=slave,
                               stderr=subprocess.DEVNULL, env=env)
    os.close(slave)
    seen = bytearray()
    while True:
        ready, _, _ = select.select([master], [], [], 30)
        if not ready:
            break
        try:
            chunk = os.read(master, 4096)
        except OSError:  # the terminal closed with the program
            break
        if not chunk:
            break
        seen += chunk
    os.close(master)
    return bytes(seen), process.wait(timeout=30)


def main():
    program = os.path.abspath(sys.argv[1])
    command = sys.argv[2:] + [program]
    failures = []
    with tempfile.TemporaryDirectory() as folder:  # no uho.txt: one message
        seen, status = run_on_terminal(command, folder, "C.UTF-8")
        if WINDOWS:
            ok = TEXT.encode("utf-8") in seen
        else:
            # The terminal turns the LF into CR LF.
            ok = seen == TEXT.encode("utf-8") + b"\r\n"
        if not ok or status != 1:
            failures.append("UTF-8 terminal: status %d, %r" % (status, seen[:200]))

        if not WINDOWS:
            seen, status = run_on_terminal(command, folder, "C")
            if seen != TEXT.encode("cp932") + b"\r\n" or status != 1:
                failures.append("terminal of another character set: status %d, %r" % (status, seen))
            # The character set is LC_CTYPE's alone: a category the program
            # does not use may name a locale that is not installed.
            seen, status = run_on_terminal(command, folder, None, LC_CTYPE="C.UTF-8",
                                           LC_MESSAGES="xx_XX.UTF-8")
            if seen != TEXT.encode("utf-8") + b"\r\n" or status != 1:
                failures.append("UTF-8 LC_CTYPE, other categories unusable: status %d, %r"
                                % (status, seen[:200]))

        done = subprocess.run(command, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, env=dict(os.environ, LC_ALL="C.UTF-8"))
        want = TEXT.encode("cp932") + (b"\r\n" if WINDOWS else b"\n")
        if done.stdout != want or done.returncode != 1:
            failures.append("pipe: status %d, %r" % (done.returncode, done.stdout))
    for failure in failures:
        print("FAIL:", failure)
    print("terminal_check: %d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
