#!/usr/bin/env python3
"""Puts a folder into a zip that the same files always make the same bytes:
the files in the order of their names, under one top folder, each dated
SOURCE_DATE_EPOCH (UTC; 1980 at the earliest, as zip dates go), mode 644,
with no extra field and no folder entry. Each FILE given after ZIP (the
licence, say) goes beside the folder's files, under its own name.

usage: site_zip.py FOLDER TOP ZIP [FILE...]
environment: SOURCE_DATE_EPOCH
"""
import os
import sys
import time
import zipfile

kEarliest = 315532800  # 1980-01-01, the first date a zip can hold


def main():
    folder, top, output = sys.argv[1:4]
    extras = {os.path.basename(path): path for path in sys.argv[4:]}
    stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), kEarliest))[:6]
    names = []
    for here, folders, files in os.walk(folder):
        names += [os.path.relpath(os.path.join(here, name), folder) for name in files]
    clash = set(names) & set(extras)
    if clash:
        print(f"site_zip.py: {', '.join(sorted(clash))} is in {folder} already", file=sys.stderr)
        return 1
    paths = {name: os.path.join(folder, name) for name in names}
    paths.update(extras)
    with zipfile.ZipFile(output, "w") as archive:
        for name in sorted(paths, key=lambda n: n.split(os.sep)):
            entry = zipfile.ZipInfo(top + "/" + name.replace(os.sep, "/"), date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, so that the mode below is read
            entry.external_attr = 0o100644 << 16
            with open(paths[name], "rb") as f:
                archive.writestr(entry, f.read(), compresslevel=9)
    return 0


if __name__ == "__main__":
    sys.exit(main())
