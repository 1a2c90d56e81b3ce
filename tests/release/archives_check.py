#!/usr/bin/env python3
"""Checks the archives of scripts/package.sh as a user unpacks them: each
holds one top folder named as the archive is, with the program, the
licence, the README and the changelog in it (and the manual page where it
applies); the site zip's files are plain files of mode 644; and a build
made with the project's address names it in each place a user reads.

usage: archives_check.py HOMEPAGE DIST   (run from the project's folder)
"""
import glob
import gzip
import io
import os
import sys
import tarfile
import unittest
import zipfile

kHomepage, kDist = sys.argv[1], sys.argv[2]
del sys.argv[1:3]


def project(name):
    with open(name, "rb") as f:
        return f.read()


def one(pattern):
    found = glob.glob(os.path.join(kDist, pattern))
    assert len(found) == 1, (pattern, found)
    return found[0]


def top_of(path, suffix):
    return os.path.basename(path)[:-len(suffix)] + "/"


class Archives(unittest.TestCase):
    def assert_one_top(self, names, top):
        self.assertEqual([n for n in names if not n.startswith(top)], [],
                         f"entries outside {top}")

    def assert_names_homepage(self, text, where):
        for address in (kHomepage + "/releases", kHomepage + "/issues"):
            self.assertIn(address, text, f"{where} does not name {address}")

    def test_tarballs(self):
        tarballs = sorted(glob.glob(os.path.join(kDist, "kakolink-*-Linux-*.tar.gz")))
        self.assertEqual(len(tarballs), 2)
        for path in tarballs:
            with self.subTest(tarball=os.path.basename(path)), tarfile.open(path) as archive:
                top = top_of(path, ".tar.gz")
                names = archive.getnames()
                self.assert_one_top([n + "/" if archive.getmember(n).isdir() else n
                                     for n in names], top)
                for name in ["bin/kakolink", "share/man/man1/kakolink.1.gz",
                             "share/doc/kakolink/copyright", "README.md", "LICENSE",
                             "CHANGELOG.md"]:
                    self.assertIn(top + name, names)
                read = lambda name: archive.extractfile(top + name).read()
                self.assertEqual(read("LICENSE"), project("LICENSE"))
                self.assertEqual(read("README.md"), project("README.md"))
                self.assertEqual(read("CHANGELOG.md"), project("CHANGELOG.md"))
                self.assertTrue(archive.getmember(top + "bin/kakolink").mode & 0o111)
                copyright = read("share/doc/kakolink/copyright").decode()
                self.assertIn("\nLicense: Expat\n", copyright)
                self.assertIn(f"\nSource: {kHomepage}\n", copyright)
                manual = gzip.decompress(read("share/man/man1/kakolink.1.gz")).decode()
                self.assert_names_homepage(manual, "the manual page")

    def test_windows_zip(self):
        path = one("kakolink-*-win64.zip")
        top = top_of(path, ".zip")
        with zipfile.ZipFile(path) as archive:
            names = archive.namelist()
            self.assert_one_top(names, top)
            self.assertEqual(sorted(names), sorted(top + n for n in [
                "CHANGELOG.txt", "LICENSE.txt", "README.txt", "kakolink.exe", "使い方.txt"]))
            self.assertEqual(archive.read(top + "LICENSE.txt").replace(b"\r\n", b"\n"),
                             project("LICENSE"))
            for note in ["README.txt", "使い方.txt"]:
                with self.subTest(note=note):
                    self.assert_names_homepage(archive.read(top + note).decode("utf-8-sig"), note)

    def test_site_zip(self):
        path = one("kakolink-*-site.zip")
        top = top_of(path, ".zip")
        with zipfile.ZipFile(path) as archive:
            entries = archive.infolist()
            self.assert_one_top([e.filename for e in entries], top)
            self.assertEqual(archive.read(top + "LICENSE"), project("LICENSE"))
            for entry in entries:
                with self.subTest(entry=entry.filename):
                    self.assertEqual(entry.external_attr >> 16, 0o100644, "not a file of mode 644")
            self.assert_names_homepage(archive.read(top + "index.html").decode(), "the site's page")

    def test_page(self):
        with open(one("kakolink-*.html"), encoding="utf-8") as f:
            page = f.read()
        for address in (kHomepage + "/releases", kHomepage + "/issues"):
            self.assertIn(f'<a href="{address}">{address}</a>', page)
        self.assertIn("MIT License", page)


if __name__ == "__main__":
    unittest.main(verbosity=1)
