#!/usr/bin/env python3
"""Checks the forge workflows in .github/workflows against the project, as
far as can be checked without a forge to run them on: every action is
pinned by commit, each workflow runs the scripts the README documents for
its job, the release is built only for a tag of the project's version, and
the README's Download section names every file the release publishes.

usage: workflows_check.py [SOURCE]   (the project's folder; . by default)
"""
import os
import re
import sys
import unittest

kSource = sys.argv.pop(1) if len(sys.argv) > 1 else "."


def read(*parts):
    with open(os.path.join(kSource, *parts), encoding="utf-8") as f:
        return f.read()


def workflow(name):
    return read(".github", "workflows", name)


def commands(text):
    """The workflow's shell commands, the lines of its run: steps."""
    lines, block = [], None
    for line in text.splitlines():
        indent = len(line) - len(line.lstrip())
        if block is not None and (indent > block or not line.strip()):
            lines.append(line.strip())
            continue
        block = None
        found = re.match(r"\s*(?:- )?run: ?(.*)$", line)
        if found:
            if found.group(1) in ("|", ">"):
                block = indent
            else:
                lines.append(found.group(1))
    return [line for line in lines if line and not line.startswith("#")]


def scripts_named(text):
    return set(re.findall(r"(?:scripts/[\w.-]+\.sh|\.ci/run)\b", "\n".join(commands(text))))


class Workflows(unittest.TestCase):
    names = sorted(os.listdir(os.path.join(kSource, ".github", "workflows")))

    def test_the_three_workflows(self):
        self.assertEqual(self.names, ["ci.yml", "pages.yml", "release.yml"])

    def test_actions_pinned_by_commit(self):
        for name in self.names:
            for uses in re.findall(r"uses: *(\S+)(.*)", workflow(name)):
                with self.subTest(workflow=name, action=uses[0]):
                    self.assertRegex(uses[0], r"^[\w.-]+/[\w./-]+@[0-9a-f]{40}$",
                                     "an action not pinned by its full commit")
                    self.assertRegex(uses[1], r"# v\d", "no version named beside the commit")

    def test_scripts_exist_and_are_documented(self):
        readme = read("README.md")
        for name in self.names:
            for script in scripts_named(workflow(name)):
                with self.subTest(workflow=name, script=script):
                    self.assertTrue(os.access(os.path.join(kSource, script), os.X_OK) or
                                    script == ".ci/run", "not an executable script")
                    self.assertIn(f"`{script}`", readme, "a script the README does not name")

    def test_ci_runs_every_stage_on_debian_12(self):
        text = workflow("ci.yml")
        self.assertIn("bash .ci/run", commands(text), "CI runs not every stage")
        self.assertRegex(text, r"image: debian:12\b")
        self.assertRegex(text, r"(?m)^  push:|^on:.*push")
        self.assertIn("pull_request", text)

    def test_release_checks_the_tag_then_packages(self):
        text = workflow("release.yml")
        self.assertRegex(text, r'tags: \["v\*"\]')
        run = "\n".join(commands(text))
        check = run.find('scripts/check-tag.sh "$GITHUB_REF_NAME"')
        package = run.find("scripts/package.sh")
        self.assertGreaterEqual(check, 0, "the tag's version is not checked")
        self.assertGreater(package, check, "packages built before the tag is checked")
        self.assertIn("debian:12", run)
        # Every file of dist/, SHA256SUMS among them, as the release's assets.
        self.assertRegex(run, r"gh release create [^\n]*(\\\n[^\n]*)*\sdist/\*(\s|$)")
        self.assertIn("KAKOLINK_HOMEPAGE: ${{ github.server_url }}/${{ github.repository }}", text)

    def test_pages_publishes_the_site_folder(self):
        text = workflow("pages.yml")
        self.assertIn("scripts/site.sh", commands(text))
        site = re.search(r"the site: ([\w/.-]+)", read("scripts", "site.sh")).group(1)
        self.assertRegex(text, r"path: " + re.escape(site) + r"\n")
        self.assertIn("KAKOLINK_HOMEPAGE: ${{ github.server_url }}/${{ github.repository }}", text)


class Download(unittest.TestCase):
    def test_every_asset_named(self):
        # The files scripts/package.sh lists in its opening comment, and
        # their checksums: what the release publishes.
        header = read("scripts", "package.sh").split("\nset -eu")[0]
        assets = set(re.findall(r"kakolink[-_]<version>[\w.<>-]*", header))
        self.assertGreaterEqual(len(assets), 7, header)
        assets.add("SHA256SUMS")
        readme = read("README.md")
        download = readme.split("\n## Download\n")[1].split("\n## ")[0]
        for asset in sorted(assets):
            with self.subTest(asset=asset):
                self.assertIn(asset, download)


if __name__ == "__main__":
    unittest.main(verbosity=1)
