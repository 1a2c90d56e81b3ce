#!/usr/bin/python3
"""The page in headless Chromium, driven by Selenium (Debian's
python3-selenium and chromium-driver): one case for each way in and out,
then the model check through the page's file input, each case against the
model of tests/e2e/model_check.py and against the native program.

usage: page_check.py PAGE NATIVE_PROGRAM [--cases N] [--seed S]
environment: KAKOLINK_ARCHIVE_HOST, KAKOLINK_BOARD_DOMAIN (the values both
were built with).
"""
import argparse
import base64
import hashlib
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import model_check  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ODD = "スレッドキーが変ですので、確認して下さい"
READ_FAILED = "uho.txtの読み込みに失敗したんです＞＜"


def browser(profile):
    options = webdriver.ChromeOptions()
    # As root, without the sandbox; no connection is tried at start.
    for flag in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--lang=en-US", "--window-size=900,1500",
                 "--user-data-dir=" + profile]:
        options.add_argument(flag)
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class Page:
    def __init__(self, driver, url):
        self.driver = driver
        self.driver.get(url)
        self.runs = 0

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def wait_done(self, seconds=120, digest=False):
        """The result of the next run: counts, odd lines (line, bytes),
        records bytes (with `digest`, their SHA-256 instead) and error."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.js("return document.body.dataset.runs || '0'") == str(self.runs + 1):
                self.runs += 1
                return self.result(digest)
            time.sleep(0.02)
        raise AssertionError("the page did not finish within %d s" % seconds)

    def result(self, digest):
        got = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const r = window.kakolinkResult;
            const toBase64 = (bytes) => {
              let text = "";
              for (let i = 0; i < bytes.length; i += 0x8000) {
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
              }
              return btoa(text);
            };
            const digest = arguments[0];
            const records = r.records ? r.records.arrayBuffer() : Promise.resolve(new ArrayBuffer(0));
            records.then(async (buffer) => done({
              counts: r.counts, error: r.error,
              records: digest
                ? Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", buffer)),
                             (b) => b.toString(16).padStart(2, "0")).join("")
                : toBase64(new Uint8Array(buffer)),
              odd: r.oddLines.map((o) => [o.line, toBase64(o.bytes)]),
            }));""", digest)
        if not digest:
            got["records"] = base64.b64decode(got["records"])
        got["odd"] = [(line, base64.b64decode(text)) for line, text in got["odd"]]
        return got

    def choose(self, path):
        # Emptied first, so that the same file chosen again is a change.
        self.js("document.getElementById('file').value = ''")
        self.driver.find_element("id", "file").send_keys(path)


def odd_pieces(raw):
    """(line number, bytes) of each odd piece, by the model."""
    found, line, begun = [], 0, False
    for piece, cut in model_check.pieces(raw):
        if not begun:
            line += 1
        begun = not piece.endswith(b"\n")
        if model_check.convert(piece, cut)[0] == "odd":
            found.append((line, piece))
    return found


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL: %s %s" % (name, detail))


def native_run(program, folder, raw):
    """The program's records for `raw`, run as the model check runs it."""
    return model_check.run([program], folder, raw, [])[1]


def cases(page, program, work, checks):
    """One case for each way in and out of the page."""
    d = page.driver
    with open(os.path.join(ROOT, "examples", "uho.txt"), "rb") as f:
        want_records = native_run(program, work, f.read())

    # The example: a result before anything is read.
    d.find_element("id", "example").click()
    got = page.wait_done()
    checks.check("example: records as the program writes them", got["records"] == want_records)
    checks.check("example: the odd line, by its number", [n for n, _ in got["odd"]] == [4],
                 repr(got["odd"]))
    checks.check("example: links shown",
                 len(d.find_elements("css selector", "#links a")) == want_records.count(b"\r\n"))
    checks.check("example: the program's own message",
                 ODD in d.find_element("id", "odd").text)
    first = d.find_element("css selector", "#links a")
    checks.check("example: links open in a new tab",
                 first.get_attribute("target") == "_blank" and
                 first.get_attribute("href") == want_records.split(b"\r\n")[0].decode())
    d.save_screenshot(os.path.join(work, "page.png"))

    # Paste: the text as its UTF-8 bytes, a long Japanese line cut into
    # pieces as the program cuts it.
    pasted = "メモ" * 30 + "\nhttps://srv.bbs.example/test/read.cgi/brd/1234567890/\n"
    area = d.find_element("id", "paste")
    area.clear()
    page.js("arguments[0].value = arguments[1]", area, pasted)
    d.find_element("id", "convert-paste").click()
    got = page.wait_done()
    raw = pasted.encode("utf-8")
    want = native_run(program, work, raw)
    checks.check("paste: records", got["records"] == want)
    checks.check("paste: odd pieces", got["odd"] == odd_pieces(raw), repr(got["odd"]))

    # A drop, of a file made by script.
    page.js("""
        const bytes = new TextEncoder().encode(arguments[0]);
        const data = new DataTransfer();
        data.items.add(new File([bytes], "uho.txt"));
        document.getElementById("drop").dispatchEvent(
            new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));""",
            "http://a.bbs.example/t/r/b/987654321\r\n")
    got = page.wait_done()
    checks.check("drop: records", got["records"].count(b"\r\n") == 1 and b"/98/987/" in got["records"])

    # The language: by the browser's (English here), and the switch.
    checks.check("language: the browser's", page.js("return document.documentElement.lang") == "en")
    d.find_element("id", "language").click()
    checks.check("language: switched", page.js("return document.documentElement.lang") == "ja" and
                 d.find_element("id", "example").text == "例で試す")
    d.find_element("id", "language").click()

    # The clipboard: every address, as saved.
    page.js("window.copied = null; navigator.clipboard.writeText = async (text) => { window.copied = text; };")
    d.find_element("id", "copy").click()
    deadline = time.monotonic() + 10
    while page.js("return window.copied") is None and time.monotonic() < deadline:
        time.sleep(0.02)
    checks.check("clipboard: every address", (page.js("return window.copied") or "").encode() ==
                 got["records"])

    # An unreadable file: a folder where a file was expected.
    folder = os.path.join(work, "folder")
    os.makedirs(folder, exist_ok=True)
    page.choose(folder)
    got = page.wait_done()
    error = d.find_element("id", "error")
    checks.check("unreadable file: the message", error.is_displayed() and
                 (READ_FAILED in error.text or "could not" in error.text), error.text)
    checks.check("unreadable file: counted as a failed read", got["counts"] is not None and
                 got["counts"]["readFailed"], repr(got["counts"]))

    # A large file: the progress bar moves, and the page answers while the
    # worker converts.
    big = os.path.join(work, "big")
    os.makedirs(big, exist_ok=True)
    subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_input.py"), "1600000",
                    os.path.join(big, "uho.txt")], check=True)
    page.js("""
        window.progressSeen = [];
        new MutationObserver(() => window.progressSeen.push(
            Number(document.getElementById("progress").getAttribute("value")))).observe(
            document.getElementById("progress"), { attributes: true, attributeFilter: ["value"] });""")
    page.choose(os.path.join(big, "uho.txt"))
    # The worker has 100 MB to read: the page answers a click long before.
    working = page.js("return document.body.dataset.state") == "working"
    d.find_element("id", "language").click()
    answered = working and page.js("return document.documentElement.lang") == "ja" and \
        page.js("return document.body.dataset.state") == "working"
    got = page.wait_done(digest=True)
    size = os.path.getsize(os.path.join(big, "uho.txt"))
    with open(os.path.join(big, "uho.txt"), "rb") as f:
        want = native_run(program, big, f.read())
    checks.check("large file: records", got["records"] == hashlib.sha256(want).hexdigest())
    seen = page.js("return window.progressSeen")
    checks.check("large file: the progress bar moves",
                 any(0 < value < size for value in seen) and seen[-1] == size, repr(seen[:20]))
    checks.check("large file (%d MB): the page answers while converting" % (size // 10**6),
                 answered)
    shutil.rmtree(big)


def model(page, program, work, count, seed, checks):
    """The model check through the file input."""
    rng = random.Random(seed)
    failures = 0
    for case in range(count):
        raw = model_check.big_input(rng) if case % 100 == 99 else model_check.generated_input(rng)
        rng.choice([[], [], ["x"], ["uho.txt", "-h"]])  # the arguments the program is given
        folder = os.path.join(work, "case%d" % case)
        os.mkdir(folder)
        native = native_run(program, folder, raw)
        _, want, _, _ = model_check.model(raw)
        page.choose(os.path.join(folder, "uho.txt"))
        got = page.wait_done()
        want_odd = odd_pieces(raw)
        problems = []
        if got["records"] != want:
            problems.append("records differ from the model")
        if got["records"] != native:
            problems.append("records differ from the program's")
        if got["counts"]["oddLines"] != len(want_odd):
            problems.append("%d odd lines, want %d" % (got["counts"]["oddLines"], len(want_odd)))
        if got["odd"] != want_odd[:len(got["odd"])] or len(got["odd"]) < min(len(want_odd), 2000):
            problems.append("odd lines differ")
        if got["error"] or got["counts"]["readFailed"]:
            problems.append("an error: %r" % got["error"])
        if problems:
            failures += 1
            print("FAIL model case %d (seed %d): %s; input %r" % (case, seed, ", ".join(problems),
                                                                  raw[:200]))
        shutil.rmtree(folder)
    checks.passed += count - failures
    checks.failed += failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1214)
    parser.add_argument("--screenshot", help="where to keep the example's screenshot")
    options = parser.parse_args()
    work = tempfile.mkdtemp()
    checks = Checks()
    driver = browser(os.path.join(work, "profile"))
    try:
        page = Page(driver, "file://" + os.path.abspath(options.page))
        cases(page, os.path.abspath(options.program), work, checks)
        if options.screenshot:
            shutil.copy(os.path.join(work, "page.png"), options.screenshot)
        model(page, os.path.abspath(options.program), work, options.cases, options.seed, checks)
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    print("page: %d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
