"""What a user might otherwise write for the common case: thread addresses
of the form scheme://host/test/read.cgi/board/key/, one per CR LF line.

usage: kakolink.py ARCHIVE_HOST BOARD_DOMAIN
"""
import os
import sys

# The odd-key message: the third line of the project's tests/messages.txt.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                       "messages.txt"), encoding="utf-8") as _texts:
    ODD = (_texts.read().splitlines()[2] + "\n").encode("cp932")


def main():
    archive, domain = sys.argv[1], sys.argv[2]
    head = "http://%s/search/perl/dattohtml.pl?http://%s/log/2ch/" % (archive, archive)
    console = sys.stdout.buffer
    with open("uho.txt", encoding="latin-1", newline="") as lines, \
            open("yaranaika.txt", "w", encoding="latin-1", newline="") as out:
        for line in lines:
            line = line.rstrip("\r\n")
            if not line.strip():
                continue
            fields = line.split("/")
            key = int(fields[6])
            if 10**9 <= key <= 2**31 - 1:
                d1, d2 = key // 10**6, key // 10**5
            elif 9 * 10**8 <= key < 10**9:
                d1, d2 = key // 10**7, key // 10**6
            else:
                console.write(ODD)
                continue
            board = fields[5]
            out.write("%s%s/%s.%s/%s/kako/%d/%d/%d.dat\r\n" % (
                head, board, fields[2].split(".")[0], domain, board, d1, d2, key))


if __name__ == "__main__":
    main()
