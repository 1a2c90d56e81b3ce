#!/usr/bin/env python3
"""Checks HACKING.md's lists against what they describe: the presets table
against CMakePresets.json (every visible preset, and the kinds each has),
the CI stages table against kStages in .ci/run (the same stages, in the
same order), and the layout table against the folders of the source.

usage: hacking_check.py [SOURCE]   (the project's folder; . by default)
"""
import json
import os
import re
import sys
import unittest

kSource = sys.argv.pop(1) if len(sys.argv) > 1 else "."
kKinds = ["configure", "build", "test", "workflow", "package"]


def read(name):
    with open(os.path.join(kSource, name), encoding="utf-8") as f:
        return f.read()


def table(heading):
    """The rows of the first table under `## heading`, as lists of cells."""
    section = read("HACKING.md").split(f"\n## {heading}\n", 1)[1].split("\n## ", 1)[0]
    rows = [line for line in section.splitlines() if line.startswith("|")]
    return [[cell.strip() for cell in row.strip("|").split("|")] for row in rows[2:]]


def name(cell):
    found = re.fullmatch(r"`([^`]+)`", cell)
    return found.group(1) if found else cell


class Lists(unittest.TestCase):
    def test_presets(self):
        presets = json.loads(read("CMakePresets.json"))
        want = {}
        for kind in kKinds:
            for preset in presets.get(kind + "Presets", []):
                if not preset.get("hidden"):
                    want.setdefault(preset["name"], set()).add(kind)
        rows = table("Presets")
        listed = {name(row[0]): {kind for kind, mark in zip(kKinds, row[2:]) if mark}
                  for row in rows}
        self.assertEqual(len(listed), len(rows), "a preset listed twice")
        self.assertEqual(sorted(listed), sorted(want), "HACKING's presets differ")
        for preset, kinds in want.items():
            with self.subTest(preset=preset):
                self.assertEqual(listed[preset], kinds)

    def test_stages(self):
        stages = re.search(r"^kStages=\(([^)]*)\)", read(".ci/run"), re.M).group(1).split()
        self.assertEqual([name(row[0]) for row in table("CI stages")], stages)

    def test_layout_covers_every_folder(self):
        listed = {name(row[0]).rstrip("/") for row in table("Layout")}
        # Each top folder, and each folder of src/ (tests/ is one row, with
        # rows of its own for some of its folders).
        folders = set()
        for top in sorted(os.listdir(kSource)):
            if top in (".git", "build", "dist") or not os.path.isdir(os.path.join(kSource, top)):
                continue
            if top == "src":
                folders |= {f"{top}/{sub}" for sub in os.listdir(os.path.join(kSource, top))
                            if os.path.isdir(os.path.join(kSource, top, sub))
                            and sub not in ("__pycache__", "node_modules")}
            elif top == ".github":
                folders.add(".github/workflows")
            else:
                folders.add(top)
        self.assertEqual(sorted(folders - listed), [], "folders the layout table leaves out")


if __name__ == "__main__":
    unittest.main(verbosity=1)
