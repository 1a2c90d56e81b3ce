#!/usr/bin/env python3
"""Puts a folder into a zip that the same files always make the same bytes:
the files in the order of their names, under one top folder, each dated
SOURCE_DATE_EPOCH (UTC; 1980 at the earliest, as zip dates go), mode 644,
with no extra field and no folder entry.

usage: site_zip.py FOLDER TOP ZIP
environment: SOURCE_DATE_EPOCH
"""
import os
import sys
import time
import zipfile

kEarliest = 315532800  # 1980-01-01, the first date a zip can hold


def main():
    folder, top, output = sys.argv[1:]
    stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), kEarliest))[:6]
    names = []
    for here, folders, files in os.walk(folder):
        names += [os.path.relpath(os.path.join(here, name), folder) for name in files]
    with zipfile.ZipFile(output, "w") as archive:
        for name in sorted(names, key=lambda n: n.split(os.sep)):
            entry = zipfile.ZipInfo(top + "/" + name.replace(os.sep, "/"), date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, so that the mode below is read
            entry.external_attr = 0o100644 << 16
            with open(os.path.join(folder, name), "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
