#!/usr/bin/python3
"""The page in a real browser engine (browsers.py): a case for each way in
and out, the first view, the faults a browser can meet, and the model check
through the page's file input and its Save link, each result against the
model of tests/e2e/model_check.py and the native program.

usage: page_check.py --browser ENGINE PAGE NATIVE_PROGRAM [--cases N] [--seed S]
       [--modules DIR] [--only CASE,...]
  ENGINE: chromium, chromium-nosimd (the portable form), firefox or webkit
  DIR: where npm put axe-core and puppeteer-core (tests/web/package.json)
environment: KAKOLINK_ARCHIVE_HOST, KAKOLINK_BOARD_DOMAIN (the values both
were built with).
"""
import argparse
import base64
import collections
import hashlib
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, HERE)
import browsers  # noqa: E402
import model_check  # noqa: E402
import policy  # noqa: E402

ODD = model_check.MESSAGES[2]
READ_FAILED = model_check.MESSAGES[4]
# The example the page carries (its "Try the example" button).
with open(os.path.join(ROOT, "examples", "uho.txt"), "rb") as f:
    EXAMPLE = f.read()
ADDRESS = "https://srv.bbs.example/test/read.cgi/brd/%d/"
# The page's screenshots, after the example: the README shows the wide one,
# the site's manifest names both.
SCREENSHOTS = os.path.join(ROOT, "src", "web", "site")
kScreenshots = [("screenshot-wide.png", 1280, 800), ("screenshot-narrow.png", 390, 844)]

# A script for the page: the end of each file it reads is held back until
# window.releaseEnd() is called; every byte before it is read as usual.
HOLD_END = """
    const stream = Blob.prototype.stream;
    Blob.prototype.stream = function () {
      const reader = stream.call(this).getReader();
      return new ReadableStream({
        async pull(controller) {
          const chunk = await reader.read();
          if (!chunk.done) return controller.enqueue(chunk.value);
          await new Promise((resolve) => { window.releaseEnd = resolve; });
          controller.close();
        },
        cancel: (reason) => reader.cancel(reason),
      });
    };
"""

options = None  # the command line, for the test cases
# Chromium starts at most ten downloads a second from a page and drops the
# next one without a word: no download, no console message. A user never
# saves that fast, but the model check does, so the Save clicks of every
# browser in this process are kept under that rate (when the last ten are).
kDownloadsPerSecond = 10
save_clicks = collections.deque(maxlen=kDownloadsPerSecond)


def model_run(raw):
    """What the page gives for `raw`, by the model: (line number, reason,
    bytes) of each odd piece, and the counts. The counts count lines,
    however many pieces a line is read in: a line is odd when a piece of it
    is, blank when every piece of it is."""
    rows, line, begun = [], 0, False
    counts = {"records": 0, "oddLines": 0, "oddPieces": 0, "blankLines": 0}
    odd = blank = False  # the line's pieces so far
    for piece, cut in model_check.pieces(raw):
        if not begun:
            line += 1
            odd, blank = False, True
        begun = not piece.endswith(b"\n")
        kind, reason = model_check.convert(piece, cut)
        if kind == "record":
            counts["records"] += 1
        elif kind == "odd":
            rows.append((line, reason, piece))
            counts["oddPieces"] += 1
            counts["oddLines"] += not odd
            odd = True
        blank = blank and kind == "blank"
        counts["blankLines"] += blank and not begun
    counts["blankLines"] += blank and begun
    return rows, counts


def odd_rows(raw):
    """(line number, reason, bytes) of each odd piece, by the model."""
    return model_run(raw)[0]


def odd_pieces(raw):
    """(line number, bytes) of each odd piece, by the model."""
    return [(line, piece) for line, _, piece in odd_rows(raw)]


def short_patience(html):
    """The page with the worker's patience cut to half a second."""
    mark = "const kWorkerPatience = 20000;"
    assert mark in html, "the page's patience is not " + mark
    return html.replace(mark, "const kWorkerPatience = 500;")


def broken_engine(html):
    """An edit: the page with a WebAssembly that no browser compiles."""
    return re.sub(r'(<script type="text/plain" id="engine-(simd|portable)">)[A-Za-z0-9+/=]+',
                  r"\g<1>%s" % base64.b64encode(bytes.fromhex("0061736d01000000ff")).decode(), html)


def sink_forms(forms):
    """An edit: the page with its records' forms narrowed to `forms`, in
    order of choice (storage, picked, blobs)."""
    def edit(html):
        mark = 'const kSinkForms = ["storage", "picked", "blobs"];'
        assert mark in html, "the page's forms are not " + mark
        return html.replace(mark, "const kSinkForms = %s;" % json.dumps(forms))
    return edit


def mib(size):
    return "%.1f MiB" % (size / 1048576)


def native_run(folder, raw):
    """The program's records for `raw`, run as the model check runs it."""
    return model_check.run([options.program], folder, raw, [])[1]


# Notes every request and everything else that the page's content security
# policy refused, in window.kakolinkRefused: from the start of each document
# where the engine can run a script there first (browsers.preload), else
# from when the page has loaded.
kWatchPolicy = """
if (!window.kakolinkRefused) {
  window.kakolinkRefused = [];
  document.addEventListener("securitypolicyviolation", (event) => {
    window.kakolinkRefused.push(event.effectiveDirective + " " + event.blockedURI);
  });
}"""


class Page:
    """The page in one browser, and what its runs give."""

    def __init__(self, browser, url):
        self.browser = browser
        self.url = url
        browser.preload(kWatchPolicy)
        self.load()

    def load(self, url=None):
        self.browser.get(url or self.url)
        self.browser.js(kWatchPolicy)
        self.runs = 0

    def refused(self):
        """What the policy refused in this document, and forgets it."""
        return self.js("const seen = window.kakolinkRefused || []; window.kakolinkRefused = []; "
                       "return seen;")

    def js(self, script, *args):
        return self.browser.js(script, *args)

    def wait_done(self, seconds=180):
        """Waits, in the page, for the next run to end."""
        self.runs += 1
        ended = self.js("""
            const want = String(arguments[0]);
            return new Promise((resolve) => {
              const check = () => { if (document.body.dataset.runs === want) resolve(true); };
              new MutationObserver(check).observe(document.body, { attributes: true });
              setTimeout(() => resolve(false), arguments[1] * 1000);
              check();
            });""", self.runs, seconds)
        if not ended:
            raise AssertionError("no run ended within %d s: %r" % (seconds, self.text("status")))

    def result(self, digest=False):
        """The last run's counts, odd lines (line, bytes), error, and the
        bytes of the Save link's file (with `digest`, their SHA-256)."""
        got = self.js("""
            const r = window.kakolinkResult;
            const toBase64 = (bytes) => {
              let text = "";
              for (let i = 0; i < bytes.length; i += 0x8000) {
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
              }
              return btoa(text);
            };
            const records = r.records ? r.records.arrayBuffer() : Promise.resolve(null);
            return records.then(async (buffer) => ({
              counts: r.counts, error: r.error, form: r.form, outcome: r.outcome,
              records: buffer === null ? null : arguments[0]
                ? Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", buffer)),
                             (b) => b.toString(16).padStart(2, "0")).join("")
                : toBase64(new Uint8Array(buffer)),
              odd: r.oddLines.map((o) => [o.line, toBase64(o.bytes)]),
              reasons: r.oddLines.map((o) => o.reason),
            }));""", digest)
        if got["records"] is not None and not digest:
            got["records"] = base64.b64decode(got["records"])
        got["odd"] = [(line, base64.b64decode(text)) for line, text in got["odd"]]
        return got

    def saved(self):
        """The file that the Save link saves: downloaded where the browser
        can be given a folder for it, else read from the Blob it names."""
        folder = self.browser.download_dir
        records = self.result()["records"]
        if folder is None:
            return records
        for name in os.listdir(folder):
            os.remove(os.path.join(folder, name))
        if len(save_clicks) == save_clicks.maxlen:
            time.sleep(max(0, save_clicks[0] + 1.05 - time.monotonic()))
        self.browser.click("save")
        save_clicks.append(time.monotonic())
        path = os.path.join(folder, "yaranaika.txt")
        deadline = time.monotonic() + 60
        # The browser writes into a file of another name (Firefox puts an
        # empty one of the right name beside it), then renames it: the
        # download is over once only the file itself is left, as long as
        # the Blob it saves.
        while (os.listdir(folder) != ["yaranaika.txt"] or
               os.path.getsize(path) != len(records)):
            if time.monotonic() > deadline:
                raise AssertionError("no whole yaranaika.txt downloaded: %r" % os.listdir(folder))
            time.sleep(0.01)
        with open(path, "rb") as f:
            return f.read()

    def sink_files(self):
        """[name, size] of each file in the origin's private file system,
        or None where the page has none."""
        return self.js("""
            if (!navigator.storage || !navigator.storage.getDirectory) return null;
            return navigator.storage.getDirectory().then(async (directory) => {
              const files = [];
              for await (const [name, handle] of directory.entries()) {
                if (handle.kind === "file") files.push([name, (await handle.getFile()).size]);
              }
              return files.sort();
            }, () => null);""")

    def wait_ready(self):
        """Waits for the worker to be up: its sink's form. A page whose
        worker is not up within a minute fails the case, never hangs it."""
        sink = self.js("""return new Promise((resolve) => {
            const check = () => document.body.dataset.sink ? resolve(document.body.dataset.sink)
                                                           : setTimeout(check, 10);
            setTimeout(() => resolve(null), 60000);
            check(); });""")
        if sink is None:
            raise AssertionError("the worker was not up within 60 s: %r" % self.text("error"))
        return sink

    def stored_language(self, want, seconds=10):
        """Loads the page until a new document of it finds `want` stored as
        its language (None: nothing). Chromium hands a document's storage
        to the next document of its origin on its own time, which a busy
        machine can make later than the next load: a change is only known
        kept once a new document sees it, within `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            self.load()
            got = self.js("try { return localStorage.getItem('kakolink-language'); } "
                          "catch (error) { return 'refused'; }")
            if got == want or time.monotonic() > deadline:
                return got

    def choose(self, path):
        # Emptied first, so that the same file chosen again is a change.
        self.js("document.getElementById('file').value = ''")
        self.browser.choose("file", path)

    def give(self, raw, work, name="uho.txt"):
        """`raw` through the file input."""
        path = os.path.join(work, name)
        with open(path, "wb") as f:
            f.write(raw)
        self.choose(path)

    def text(self, id):
        return self.js("return document.getElementById(arguments[0]).textContent", id)

    def shown(self, id):
        """Whether the element takes space on the page."""
        return self.js("return document.getElementById(arguments[0]).getClientRects().length > 0",
                       id)


def start_browser():
    """A scratch folder, and the browser of the command line with its
    profile and download folder in it."""
    work = tempfile.mkdtemp()
    os.makedirs(os.path.join(work, "downloads"))
    return work, browsers.start(options.browser, os.path.join(work, "profile"),
                                os.path.join(work, "downloads"), options.modules)


def restart_if_crashed(test):
    """After a case: where the browser no longer answers (WebKit deletes its
    session once its web process has crashed, and every later command then
    fails), the case fails, saying so, and its class is given a new browser,
    so that the crash fails that case alone."""
    try:
        test.browser.js("return true")
        return
    except Exception as error:  # whatever the driver raises for a dead session
        # The driver's message alone, without the stack it may append.
        said = (getattr(error, "msg", None) or str(error)).strip().split("\n")[0] or \
            type(error).__name__
    cls = type(test)
    try:
        cls.browser.quit()
    except Exception:
        pass  # the session is gone already; the driver's own process stops
    cls.browser = browsers.start(options.browser, tempfile.mkdtemp(dir=cls.work),
                                 os.path.join(cls.work, "downloads"), options.modules)
    if getattr(test, "page", None) is not None:
        test.page.browser = cls.browser
    raise AssertionError("the browser's engine crashed or stopped answering (%s); "
                         "the next case runs in a new browser" % said)


class PageTest(unittest.TestCase):
    """The page's cases, in one browser for the whole class."""

    # The form of the records each engine takes from a file:// address:
    # Chromium has no private file system there.
    kForms = {"chromium": "blobs", "chromium-nosimd": "blobs", "firefox": "storage",
              "webkit": "blobs"}

    @classmethod
    def setUpClass(cls):
        cls.work, cls.browser = start_browser()
        cls.page = Page(cls.browser, "file://" + os.path.abspath(options.page))

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=self.work)
        self.addCleanup(restart_if_crashed, self)
        self.addCleanup(self.forget_language)
        self.page.load()

    def forget_language(self):
        """The language a case chose is not kept for the next case."""
        kept = self.page.js("""try {
            const kept = localStorage.getItem('kakolink-language');
            localStorage.removeItem('kakolink-language');
            return kept;
          } catch (error) { return null; }""")
        if kept is not None:
            self.page.stored_language(None)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        # The page fetches nothing and runs only its own script: its
        # policy refused nothing.
        self.assertEqual(self.page.refused(), [], "refused by the content security policy")

    def convert(self, raw):
        """`raw` through the file input: the result, and the native records."""
        self.page.give(raw, self.folder)
        self.page.wait_done()
        return self.page.result(), native_run(self.folder, raw)

    def load_variant(self, name, edit):
        """The built page with `edit` (a function of its text) made to it,
        loaded from a file of its own: the page's faults put in on purpose.
        Its policy names its script, as edited, by its hash again."""
        with open(options.page, encoding="utf-8") as f:
            built = f.read()
        html = policy.rehashed(built, edit(built))
        path = os.path.join(self.folder, name + ".html")
        with open(path, "w", encoding="utf-8") as f:
            f.write(html)
        self.page.load("file://" + path)

    def test_first_view(self):
        page = self.page
        if options.browser == "chromium-nosimd":
            self.assertEqual(page.js("return document.body.dataset.engine"), "portable")
        # Nothing of a result shows before there is one: no empty heading,
        # no idle progress bar.
        for id in ["save", "copy", "failure", "odd", "links-note", "odd-note", "result-heading",
                   "progress", "source", "to-odd", "input-notes", "odd-heading", "links-heading"]:
            with self.subTest(hidden=id):
                self.assertFalse(page.shown(id), "shown before any run")
        # Every control by Tab, each with an outline that shows it.
        controls = page.js("""
            return Array.from(document.querySelectorAll("button, input, textarea, a[href], label.button"))
              .filter((e) => e.getClientRects().length > 0 || e.id === "file")
              .filter((e) => e.tagName !== "LABEL").map((e) => e.id);""")
        # From the page's heading, as a user who clicked it would.
        page.js("const h = document.querySelector('h1'); h.tabIndex = -1; h.focus(); "
                "h.removeAttribute('tabindex');")
        reached = {}
        for _ in range(len(controls)):
            self.browser.press_tab()
            focus = page.js("""
                const active = document.activeElement;
                // The file input is hidden behind its label, which shows its focus.
                const shown = active.id === "file" ? document.querySelector("label[for=file]") : active;
                const style = getComputedStyle(shown);
                return [active.id, style.outlineStyle, parseFloat(style.outlineWidth)];""")
            if focus[0]:
                reached[focus[0]] = focus[1] != "none" and focus[2] >= 2
        for id in controls:
            with self.subTest(focus=id):
                self.assertIn(id, reached, "not reached by Tab")
                self.assertTrue(reached[id], "no visible outline on focus")
        # An icon for the browser's tab and bookmarks: the single file draws
        # its own, since it loads nothing.
        icon = page.js("const link = document.querySelector('link[rel=icon]'); "
                       "return link ? link.href : null")
        self.assertRegex(icon or "", "^data:image/svg" if page.url.startswith("file:") else ".",
                         "no icon")
        self.check_targets()
        self.check_axe()
        errors = self.browser.errors()
        if errors is not None:
            self.assertEqual(errors, [], "console errors on load")

    def check_targets(self):
        small = self.page.js("""
            return Array.from(document.querySelectorAll("button, label.button, a.button, #links a"))
              .filter((e) => e.getClientRects().length > 0)
              .map((e) => [e.id || e.textContent.slice(0, 30), e.getBoundingClientRect()])
              .filter(([, box]) => box.width < 44 || box.height < 44)
              .map(([id, box]) => `${id}: ${box.width}x${box.height}`);""")
        self.assertEqual(small, [], "touch targets under 44x44 CSS px")

    def check_axe(self):
        with open(os.path.join(options.modules, "node_modules", "axe-core", "axe.min.js")) as f:
            axe = f.read()
        self.page.js(axe + "\nwindow.axe = axe; return true;")
        violations = self.page.js("""
            return axe.run(document, { resultTypes: ["violations"] }).then((r) =>
              r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));""")
        self.assertEqual(violations, [], "axe-core")

    def test_example(self):
        page = self.page
        want = native_run(self.folder, EXAMPLE)
        self.browser.click("example")
        page.wait_done()
        got = page.result()
        self.assertEqual(page.saved(), want)
        self.assertEqual([n for n, _ in got["odd"]], [4])
        links = page.js("return Array.from(document.querySelectorAll('#links a'), "
                        "(a) => [a.href, a.target])")
        self.assertEqual(links, [[line.decode(), "_blank"] for line in want.split(b"\r\n")[:-1]])
        self.assertIn(ODD, page.text("odd"))
        self.assertEqual(page.text("status"), "Done: 3 addresses, 1 odd line, 0 blank lines.")
        # Every link and odd line is shown: no note says more were kept.
        self.assertFalse(page.shown("links-note") or page.shown("odd-note"))
        self.check_axe()

    def settled_screenshot(self, path):
        """A screenshot of the page once it draws the same twice in a row.
        Chromium's scroll bars are drawn as they are: its protocol's
        setting that hides them takes effect only at the next resize, so
        a resize still on its way made the shot depend on the machine's
        load."""
        last = None
        deadline = time.monotonic() + 10
        while True:
            self.browser.screenshot(path)
            with open(path, "rb") as f:
                made = f.read()
            if made == last or time.monotonic() > deadline:
                return
            last = made
            time.sleep(0.2)

    def test_screenshots(self):
        # The README's picture and the installed app's screenshots are the
        # page itself after the example, wide and narrow, as this Chromium
        # draws it: a page that looks otherwise fails until they are made
        # again (--screenshots src/web/site). Another Chromium draws its
        # own pixels, so only the one they were made with compares them.
        if options.browser != "chromium":
            self.skipTest("the screenshots are Chromium's")
        page = self.page
        made_with = os.path.join(SCREENSHOTS, "screenshots.txt")
        # The same Chromium with the same fonts draws the same pixels.
        fonts = subprocess.run(["fc-list"], capture_output=True, check=True).stdout
        fonts = hashlib.sha256(b"\n".join(sorted(fonts.splitlines()))).hexdigest()[:16]
        version = "Chromium %s, fonts %s" % (self.browser.driver.capabilities["browserVersion"], fonts)
        if not options.screenshots:
            with open(made_with) as f:
                if f.read().strip() != version:
                    self.skipTest("the screenshots were not made with " + version)
        for name, width, height in kScreenshots:
            with self.subTest(screenshot=name):
                self.browser.size(width, height)
                try:
                    page.load()
                    self.browser.click("example")
                    page.wait_done()
                    path = os.path.join(self.work, name)
                    self.settled_screenshot(path)
                finally:
                    self.browser.size(900, 1500)
                with open(path, "rb") as f:
                    made = f.read()
                if options.screenshots:
                    shutil.copy(path, os.path.join(options.screenshots, name))
                    continue
                with open(os.path.join(SCREENSHOTS, name), "rb") as f:
                    self.assertTrue(f.read() == made, "the page no longer looks like %s: make "
                                    "the screenshots again with --screenshots src/web/site" % name)
        if options.screenshots:
            with open(os.path.join(options.screenshots, "screenshots.txt"), "w") as f:
                f.write(version + "\n")

    def test_paste(self):
        # The text as its UTF-8 bytes, a long Japanese line cut into pieces
        # as the program cuts it.
        page = self.page
        pasted = "メモ" * 30 + "\n" + ADDRESS % 1234567890 + "\n"
        page.js("document.getElementById('paste').value = arguments[0]", pasted)
        self.browser.click("convert-paste")
        page.wait_done()
        got = page.result()
        raw = pasted.encode("utf-8")
        self.assertEqual(got["records"], native_run(self.folder, raw))
        self.assertEqual(got["odd"], odd_pieces(raw))

    def test_drop(self):
        # A file dropped anywhere converts: on the zone, beside it, on the
        # text field. While a file is dragged over the page, the zone shows
        # that a drop goes there. Text dropped on the text field is the
        # browser's to put in; no drop opens a file in place of the page.
        page = self.page
        page.js("""
            window.dragged = (type, id, what) => {
              const data = new DataTransfer();
              if (what === "file") data.items.add(new File([new TextEncoder().encode(arguments[0])], "uho.txt"));
              else data.setData("text/plain", "dropped text");
              const target = id ? document.getElementById(id) : document.body;
              const event = new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true });
              target.dispatchEvent(event);
              return [event.defaultPrevented, document.getElementById("drop").classList.contains("over")];
            };""", "http://a.bbs.example/t/r/b/987654321\r\n")
        want = native_run(self.folder, b"http://a.bbs.example/t/r/b/987654321\r\n")
        self.assertEqual(page.js("return [dragged('dragenter', 'paste', 'file'), "
                                 "dragged('dragover', 'paste', 'file'), "
                                 "dragged('dragleave', 'paste', 'file')]"),
                         [[False, True], [True, True], [False, False]], "the zone's highlight")
        for id in ["drop", None, "paste", "intro"]:
            with self.subTest(on=id):
                self.assertEqual(page.js("return [dragged('dragenter', arguments[0], 'file'), "
                                         "dragged('drop', arguments[0], 'file')]", id),
                                 [[False, True], [True, False]])
                page.wait_done()
                self.assertEqual(page.result()["records"], want)
        self.assertEqual(page.js("return [dragged('dragover', 'paste', 'text')[0], "
                                 "dragged('dragover', null, 'text')[0]]"), [False, True],
                         "text dragged over the field or beside it")

    def test_language(self):
        page = self.page
        self.assertEqual(page.js("return document.documentElement.lang"), "en")
        self.browser.click("language")
        self.assertEqual(page.js("return document.documentElement.lang"), "ja")
        self.assertEqual(page.text("example"), "例で試す")
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.text("status"),
                         "完了: アドレス 3 件、変換できなかった行 1 件、空行 0 件。")

    def test_language_kept(self):
        # The language chosen holds across a reload, where the browser
        # keeps the page's storage; where it refuses it, the page goes on
        # in the browser's language, and the choice holds for the visit.
        page = self.page
        # The reload, in a browser of its own. In the one the cases share,
        # Chromium under load lost this choice when the case before had
        # just removed its own: it commits the storage writes of documents
        # in different processes in no set order, and the removal came
        # last. No user meets that: nothing but the tests removes the choice.
        work, browser = start_browser()
        try:
            own = Page(browser, page.url)
            self.assertEqual(own.js("return document.documentElement.lang"), "en")
            browser.click("language")
            self.assertEqual(own.stored_language("ja"), "ja")
            self.assertEqual(own.js("return document.documentElement.lang"), "ja")
            self.assertEqual(own.text("example"), "例で試す")
        finally:
            browser.quit()
            shutil.rmtree(work, ignore_errors=True)
        self.load_variant("refused", lambda html: html.replace(
            '<script type="module">\n', '<script type="module">\nObject.defineProperty(window, '
            '"localStorage", { get() { throw new DOMException("refused", "SecurityError"); } });\n',
            1))
        self.assertEqual(page.js("return document.documentElement.lang"), "en")
        self.browser.click("language")
        self.assertEqual(page.js("return document.documentElement.lang"), "ja")
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.text("status"),
                         "完了: アドレス 3 件、変換できなかった行 1 件、空行 0 件。")
        errors = self.browser.errors()
        if errors is not None:
            self.assertEqual(errors, [], "console errors with the storage refused")

    def test_plurals(self):
        # English plurals by the browser's rules, and by the page's own
        # where the browser has none.
        page = self.page
        for variant in ["rules", "none"]:
            with self.subTest(plurals=variant):
                if variant == "none":
                    self.load_variant("plurals", lambda html: html.replace(
                        '<script type="module">\n',
                        '<script type="module">\ndelete Intl.PluralRules;\n', 1))
                got, _ = self.convert((ADDRESS % 1234567890).encode() + b"\r\nx\r\n")
                self.assertEqual(page.text("status"),
                                 "Done: 1 address, 1 odd line, 0 blank lines.")
                self.assertEqual(page.text("to-odd"), "1 line needs fixing")
                got, _ = self.convert(b"x\r\n\r\ny\r\n\r\n")
                self.assertEqual(page.text("status"),
                                 "Done: 0 addresses, 2 odd lines, 2 blank lines.")
                self.assertEqual(page.text("to-odd"), "2 lines need fixing")

    def test_same_file_again(self):
        # The same file chosen again, fixed in between, converts again.
        page = self.page
        path = os.path.join(self.folder, "uho.txt")
        for raw in [b"x/y\r\n", (ADDRESS % 1234567890).encode() + b"\r\n"]:
            with open(path, "wb") as f:
                f.write(raw)
            self.browser.choose("file", path)
            page.wait_done(30)
            self.assertEqual(page.result()["records"], native_run(self.folder, raw))

    def test_input_notes(self):
        # Input that is not what it seems is told what it is and how to
        # save it; the conversion is the program's all the same. An input
        # that is what it seems has no note.
        page = self.page
        one = (ADDRESS % 1234567890).encode()
        two = (ADDRESS % 987654321).encode()
        text = (ADDRESS % 1234567890) + "\r\n"
        for raw, notes in [
                (b"\xff\xfe" + text.encode("utf-16-le"), ["utf16"]),
                (b"\xfe\xff" + text.encode("utf-16-be"), ["utf16"]),
                (text.encode("utf-16-le"), ["utf16"]),
                (text.encode("utf-16-be"), ["utf16"]),
                (b"\xef\xbb\xbf" + one + b"\r\n" + two + b"\r\n", ["utf8Bom"]),
                (b"\xef\xbb\xbf" + one + b" " + two + b" " + one, ["utf8Bom", "noLineEnd"]),
                (one + b"\r" + two + b"\r", ["loneCr"]),
                (one + b" " + two + b" " + one, ["noLineEnd"]),
                # What is what it seems: one line without a line end, a CR
                # at the end, CR LF, Shift_JIS, NULs not in every other byte.
                (one, []), (one + b"\r", []), (one + b"\r\n" + two, []),
                ("変なアドレス\r\n".encode("cp932") + one, []),
                (b"\0\0\0\0" + one + b"\r\n", []), (b"", [])]:
            with self.subTest(raw=raw[:12], notes=notes):
                got, want = self.convert(raw)
                self.assertEqual(got["records"], want)
                self.assertEqual(page.js("return Array.from(document.querySelectorAll("
                                         "'#input-notes p'), (p) => p.dataset.note)"), notes)
                self.assertEqual(page.shown("input-notes"), notes != [])
        self.convert(text.encode("utf-16-le"))
        self.assertTrue(page.text("input-notes").startswith(
            "This file is UTF-16 (Unicode), which kakolink does not read: save it as Shift_JIS or "
            "UTF-8 in your editor"), page.text("input-notes"))
        self.browser.click("language")
        self.assertIn("Shift_JIS か UTF-8 で保存し直して", page.text("input-notes"))
        # Pasted text with no line end is told so, as pasted text.
        page.js("document.getElementById('paste').value = arguments[0]",
                (one + b" " + two + b" " + one).decode())
        self.browser.click("language")
        self.browser.click("convert-paste")
        page.wait_done()
        self.assertTrue(page.text("input-notes").startswith("The pasted text has no line end"),
                        page.text("input-notes"))

    def test_copy(self):
        # Every address, as saved; the write is asked for within the click,
        # which a browser that wants the user's gesture (Safari) requires.
        page = self.page
        self.browser.click("example")
        page.wait_done()
        page.js("""
            window.copied = null;
            window.inClick = false;
            window.addEventListener("click", () => { window.inClick = true; }, true);
            window.addEventListener("click", () => { window.inClick = false; });
            const keep = (how, text) => { window.copied = { how: how, inClick: window.inClick, text: text }; };
            // The write ends when the test lets it: the button says it is
            // under way until then, and that it is done after.
            let end = null;
            window.endCopy = () => end();
            const ended = new Promise((resolve) => { end = resolve; });
            navigator.clipboard.write = (items) => {
              const item = items[0];
              keep("write", null);
              const copied = window.copied;
              return Promise.resolve(item.getType("text/plain"))
                .then((blob) => blob.text()).then((text) => { copied.text = text; }).then(() => ended);
            };
            navigator.clipboard.writeText = (text) => { keep("writeText", text); return ended; };""")
        self.browser.click("copy")
        copied = page.js("""
            return new Promise((resolve) => {
              const check = () => window.copied && window.copied.text !== null ? resolve(window.copied)
                                                                                : setTimeout(check, 10);
              check();
            });""")
        self.assertTrue(copied["inClick"], "the clipboard was written after the click: %r" % copied)
        self.assertEqual(copied["text"].encode(), page.saved())
        self.assertEqual(page.text("copy"), "Copying…")
        page.js("window.endCopy();")
        self.assertEqual(page.js("""return new Promise((resolve) => {
            const check = () => document.getElementById("copy").textContent === "Copied"
              ? resolve("Copied") : setTimeout(check, 10);
            setTimeout(() => resolve(document.getElementById("copy").textContent), 5000);
            check(); });"""), "Copied")

    def test_unreadable_file(self):
        # A folder where a file was expected (where the driver can give
        # one), and a file gone once chosen: the program's own message.
        page = self.page
        gone = os.path.join(self.folder, "gone.txt")
        for kind in ["folder", "gone"]:
            if kind == "folder" and options.browser == "firefox":
                continue  # Firefox's driver gives files only
            with self.subTest(kind=kind):
                if kind == "folder":
                    page.choose(self.folder)
                else:
                    with open(gone, "wb") as f:
                        f.write((ADDRESS % 1234567890).encode() * 100)
                    # The page is shown the file only once it is gone.
                    page.js("window.hold = (event) => event.stopImmediatePropagation(); "
                            "window.addEventListener('change', window.hold, true);")
                    page.choose(gone)
                    os.remove(gone)
                    page.js("window.removeEventListener('change', window.hold, true); "
                            "document.getElementById('file').dispatchEvent(new Event('change'));")
                page.wait_done()
                got = page.result()
                self.assertEqual(page.text("error"), READ_FAILED + " (the file could not be read "
                                 "to its end; what was read is converted below).")
                self.assertTrue(page.shown("error"))
                self.assertFalse(page.shown("retry"), "a retry offered for the file's own fault")
                self.assertTrue(got["counts"]["readFailed"])
                self.assertEqual(got["records"], b"")

    def test_empty_and_no_records(self):
        # Nothing to convert, as the program sees it: no error, and the
        # empty yaranaika.txt that the program writes can be saved.
        page = self.page
        for raw, status in [(b"", "Done: 0 addresses, 0 odd lines, 0 blank lines."),
                            (b"\r\n \r\nx/y\r\n", "Done: 0 addresses, 1 odd line, 2 blank lines.")]:
            with self.subTest(raw=raw):
                got, _ = self.convert(raw)
                self.assertEqual(page.text("status"), status)
                self.assertFalse(got["error"] or got["counts"]["readFailed"], repr(got))
                self.assertFalse(page.shown("failure"))
                self.assertTrue(page.shown("save"))
                self.assertFalse(page.shown("copy"), "Copy offered with nothing to copy")
                self.assertEqual(page.saved(), b"")

    def test_counts_and_odd_lines(self):
        # Line numbers count lines, not pieces; a long line gives several
        # pieces of one number. A Shift_JIS line shows decoded.
        page = self.page
        sjis = "変なアドレス".encode("cp932")
        raw = (b"\r\n" + (ADDRESS % 1234567890).encode() + b"\r\n" + sjis + b"\r\n  \r\n" +
               b"y" * 200 + b"\r\n" + (ADDRESS % 987654321).encode())
        got, want = self.convert(raw)
        self.assertEqual(got["records"], want)
        self.assertEqual(page.text("status"), "Done: 2 addresses, 2 odd lines, 2 blank lines.")
        rows = page.js("return Array.from(document.querySelectorAll('#odd tbody tr'), "
                       "(r) => Array.from(r.cells, (c) => c.textContent))")
        self.assertEqual([row[:3] for row in rows], [["3", "変なアドレス", ODD],
                                                      ["5", "y" * 127, ODD], ["5", "y" * 73, ODD]])
        self.assertEqual(got["odd"], odd_pieces(raw))

    def test_reasons(self):
        # Each odd line says why it is odd, in the page's language, beside
        # the program's own message: a line of each reason, as the model
        # names them.
        page = self.page
        lines = [b"x/y", b"http://" + b"h" * 32 + b"/t/r/b/1234567890",
                 b"http://a.bbs.example/t/r/" + b"b" * 16 + b"/1234567890",
                 b"http://.../t/r/b/1234567890",
                 b"http://a.bbs.example/" + b"t" * 91 + b"/r/b/1234567890" + b"5",
                 b"http://a.bbs.example/" + b"t" * 80 + b"/r/b/" + b"1234567890" * 3,
                 b"http://a.bbs.example/t/r/b/x", b"http://a.bbs.example/t/r/b/-1234567890",
                 b"http://a.bbs.example/t/r/b/12345", b"http://a.bbs.example/t/r/b/3000000000"]
        raw = b"".join(line + b"\r\n" for line in lines)
        got, _ = self.convert(raw)
        want = [reason for _, reason, _ in odd_rows(raw)]
        self.assertEqual(len(set(want)), 9, "not every reason: %r" % want)
        self.assertEqual(got["reasons"], want)
        said = """return Array.from(document.querySelectorAll('#odd tbody tr'), (r) =>
                    [r.cells[2].textContent, r.cells[2].lang, r.cells[3].textContent]);"""
        english = page.js(said)
        self.assertEqual({(message, lang) for message, lang, _ in english}, {(ODD, "ja")})
        self.assertEqual(len({why for _, _, why in english}), 9, repr(english))
        self.assertIn("127", english[4][2])
        self.assertIn("2147483647", english[-1][2])
        self.browser.click("language")
        japanese = page.js(said)
        self.assertTrue(all(re.search("[ぁ-んァ-ン]", why) for _, _, why in japanese),
                        repr(japanese))
        self.assertEqual(len({why for _, _, why in japanese}), 9)

    def test_display_limits(self):
        # 3,000 links and 2,000 odd lines shown; the notes say so, and the
        # saved file holds every record.
        page = self.page
        raw = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\nodd\r\n" for i in range(3100))
        got, want = self.convert(raw)
        self.assertEqual(page.saved(), want)
        self.assertEqual(page.js("return document.querySelectorAll('#links li').length"), 3000)
        self.assertEqual(page.text("links-note"),
                         "The first 3,000 are shown; Save gives all 3,100.")
        self.assertEqual(page.js("return document.querySelectorAll('#odd tbody tr').length"), 2000)
        self.assertEqual(page.text("odd-note"), "The first 2,000 of 3,100 are shown.")
        self.assertEqual(got["odd"], odd_pieces(raw)[:2000])

    def big_file(self):
        """A file of 2 million lines, 127 MB of them, made once: 290 MB of
        records, past any one part of them."""
        big = os.path.join(self.work, "big.txt")
        if not os.path.exists(big):
            subprocess.run([sys.executable, os.path.join(ROOT, "bench", "make_input.py"), "2000000",
                            big], check=True)
        return big

    def test_second_file_during_run(self):
        # A file given while another converts replaces it: only its own
        # result shows, and the first never finishes later.
        page = self.page
        small = ((ADDRESS % 1234567890) + "\r\nodd\r\n" + ADDRESS % 987654321).encode()
        page.choose(self.big_file())
        running = page.js("""return new Promise((resolve) => {
                     const check = () => Number(document.getElementById("progress").getAttribute("value")) > 0
                       ? resolve(document.body.dataset.state) : requestAnimationFrame(check);
                     check(); });""")
        self.assertEqual(running, "working", "the first file was done before the second came")
        got, want = self.convert(small)
        self.assertEqual(got["records"], want)
        self.assertEqual(got["counts"], {"records": 2, "oddLines": 1, "oddPieces": 1,
                                         "blankLines": 0, "readFailed": False})
        self.assertEqual(page.text("status"), "Done: 2 addresses, 1 odd line, 0 blank lines.")
        # Another run: had the first gone on, its end would count as this one.
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.text("status"), "Done: 3 addresses, 1 odd line, 0 blank lines.")

    def test_large_file(self):
        # At least 100 MB: the progress bar moves and ends full, the page
        # answers while the worker converts, and the file is the program's.
        page = self.page
        big = self.big_file()
        size = os.path.getsize(big)
        # The file's end is held back from the page until the test has
        # clicked: the whole run takes under a second here, less than the
        # driver's round trips take on a busy machine, so the run could end
        # before the click. All before the end is read, taken and converted.
        page.js(HOLD_END + """
            window.progressSeen = [];
            new MutationObserver(() => window.progressSeen.push(
                Number(document.getElementById("progress").getAttribute("value")))).observe(
                document.getElementById("progress"), { attributes: true, attributeFilter: ["value"] });""")
        page.choose(big)
        working = page.js("return document.body.dataset.state") == "working"
        # The progress text, once a chunk has been taken.
        status = page.js("""return new Promise((resolve) => {
            const check = () => /^Converting… [0-9.]+ MiB of [0-9.]+ MiB$/.test(
                document.getElementById("status").textContent) &&
              Number(document.getElementById("progress").getAttribute("value")) > 0
              ? resolve(document.getElementById("status").textContent)
              : document.body.dataset.state === "working" ? requestAnimationFrame(check)
                                                          : resolve(null);
            check(); });""")
        self.assertIsNotNone(status, "no progress text while converting")
        self.assertTrue(page.shown("progress"), "no progress bar while converting")
        self.assertTrue(status.endswith(" of %.1f MiB" % (size / 1048576)), status)
        self.browser.click("language")
        answered = working and page.js("return document.documentElement.lang") == "ja" and \
            page.js("return document.body.dataset.state") == "working"
        page.js("""return new Promise((resolve) => {
            const release = () => window.releaseEnd ? resolve(window.releaseEnd()) : setTimeout(release, 10);
            release(); });""")
        page.wait_done()
        got = page.result(digest=True)
        with open(big, "rb") as f:
            want = native_run(self.folder, f.read())
        self.assertEqual(got["records"], hashlib.sha256(want).hexdigest())
        self.assertFalse(page.shown("progress"), "the progress bar stays once the run is done")
        seen = page.js("return window.progressSeen")
        self.assertTrue(any(0 < value < size for value in seen), repr(seen[:20]))
        self.assertEqual(seen[-1], size)
        self.assertTrue(answered, "the page did not answer while converting %d MB" % (size // 10**6))
        self.assertEqual(got["form"], self.kForms[options.browser])
        # Copy, on records far past what a clipboard is for, says why not.
        if page.shown("copy"):
            page.js("window.copied = false; navigator.clipboard.write = navigator.clipboard.writeText = "
                    "() => { window.copied = true; return Promise.resolve(); };")
            self.browser.click("language")
            self.browser.click("copy")
            self.assertEqual(page.text("error"), "The result is %s, too large for the clipboard (Copy "
                             "takes up to 16.0 MiB): save it with Save yaranaika.txt instead." %
                             mib(len(want)))
            self.assertFalse(page.shown("retry"))
            self.assertFalse(page.js("return window.copied"), "hundreds of megabytes copied")

    def test_input_ends_early(self):
        # A Ctrl-Z in the first megabytes ends the input: the bar ends full.
        page = self.page
        line = (ADDRESS % 1234567890).encode() + b"\r\n"
        raw = line * 40000 + b"\x1a" + line * 40000
        got, want = self.convert(raw)
        self.assertEqual(got["records"], want)
        value, maximum = page.js("const p = document.getElementById('progress'); "
                                 "return [p.getAttribute('value'), p.getAttribute('max')]")
        self.assertEqual((value, maximum), (str(len(raw)), str(len(raw))))

    def test_piece_across_a_chunk(self):
        # A 127-byte piece cut across the edge of the 2 MiB that a browser
        # reads at once (in 32, 64 or 512 KiB): its key runs to the cut.
        line = b"x" * 82 + b" https://news.bbs.example/test/read.cgi/poverty/9876543210/\r\n"
        raw = b"\n" * 2097025 + line + (ADDRESS % 1234567890).encode() + b"\r\n"
        got, want = self.convert(raw)
        self.assertEqual(got["records"], want)
        self.assertEqual(got["odd"], odd_pieces(raw))

    def test_phone(self):
        # On a phone and on a laptop's screen the result is brought into view
        # when it ends, its heading at the top on a phone: what it was made
        # from, its status, the way to the lines to fix and what to do with
        # it (Share on the site, where the browser shares), and the lines to
        # fix before the thousands of addresses.
        page = self.page
        for width, height in [(390, 844), (1280, 800)]:
            with self.subTest(size=(width, height)):
                self.browser.size(width, height)
                try:
                    page.load()
                    self.browser.click("example")
                    page.wait_done()
                    height = page.js("return window.innerHeight")
                    box = lambda id: page.js("const box = document.getElementById(arguments[0])"
                                             ".getBoundingClientRect(); return [box.top, box.bottom]",
                                             id)
                    ids = ["result-heading", "source", "status", "to-odd", "save", "copy"]
                    if page.js("return !!document.getElementById('share') && "
                               "!document.getElementById('share').hidden"):
                        ids.append("share")
                    for id in ids:
                        # A fraction of a pixel above: where a scroll to it lands.
                        self.assertTrue(-1 <= box(id)[0] and box(id)[1] <= height,
                                        "#%s at %r, not all in view" % (id, box(id)))
                    if width < 600:
                        self.assertLess(box("result-heading")[0], 30, "the result's heading is "
                                        "not at the top")
                    self.assertEqual(page.text("source"), "From the example (uho.txt)")
                    above = page.js("return document.getElementById('odd').getBoundingClientRect()"
                                    ".top < document.getElementById('links').getBoundingClientRect().top")
                    self.assertTrue(above, "the odd lines come after the addresses")
                    self.check_targets()
                    # The status's way to the lines to fix: the table comes
                    # into view, its heading at the top and focused.
                    self.assertEqual(page.text("to-odd"), "1 line needs fixing")
                    self.browser.click("to-odd")
                    self.assertTrue(-1 <= box("odd-heading")[0] and box("odd")[1] <= height,
                                    "the odd lines at %r, %r, not in view" % (box("odd-heading"),
                                                                              box("odd")))
                    self.assertEqual(page.js("return document.activeElement.id"), "odd-heading")
                finally:
                    self.browser.size(900, 1500)

    def test_input_named(self):
        # The result names what it was made from: the file's name and size,
        # or the pasted text.
        page = self.page
        page.give(b"x" * 1500, self.folder, "list.txt")
        page.wait_done()
        self.assertEqual(page.text("source"), "From list.txt (1 KiB)")
        page.give(b"x\n", self.folder, "one.txt")
        page.wait_done()
        self.assertEqual(page.text("source"), "From one.txt (2 bytes)")
        page.js("document.getElementById('paste').value = 'x'")
        self.browser.click("convert-paste")
        page.wait_done()
        self.assertEqual(page.text("source"), "From the pasted text (1 byte)")
        self.browser.click("language")
        self.assertEqual(page.text("source"), "入力: 貼り付けたテキスト（1 バイト）")

    def test_narrow_layout(self):
        # 500 CSS px wide: no line of the input widens the page, punctuation
        # and full-width text included, and the text field is 16 px at
        # least, so that a phone does not zoom into it.
        page = self.page
        self.browser.size(500, 900)
        try:
            for line in [b"/" * 127, b"." * 127, "\uff01".encode("utf-8") * 42,
                         b"https://" + b"x" * 119]:
                with self.subTest(line=line[:12]):
                    self.convert(line + b"\r\n")
                    wide = page.js("return [document.documentElement.scrollWidth, "
                                   "document.documentElement.clientWidth]")
                    self.assertLessEqual(wide[0], wide[1], "the page scrolls sideways")
            size = page.js("return parseFloat(getComputedStyle(document.getElementById('paste'))"
                           ".fontSize)")
            self.assertGreaterEqual(size, 16, "a text field under 16 px")
        finally:
            self.browser.size(900, 1500)

    def test_broken_engine(self):
        # A WebAssembly the browser cannot compile: the page says so and
        # offers a retry, never a silent wait.
        page = self.page
        self.load_variant("broken", broken_engine)
        self.browser.click("example")
        page.wait_done()
        self.assertTrue(page.text("error").startswith("The converter could not start ("),
                        page.text("error"))
        self.assertTrue(page.text("error").endswith(
            "Try again; if it fails again, use another browser or the kakolink program."))
        self.assertFalse(page.text("status").startswith("Done"), page.text("status"))
        self.assertTrue(page.shown("retry"))

    def test_silent_worker(self):
        # A worker that never answers is given up once the page's patience
        # (cut short here) runs out.
        page = self.page
        self.load_variant("silent", lambda html: re.sub(
            r'(<script type="text/plain" id="worker-source">).*?(</script>)',
            lambda m: m.group(1) + "onmessage = () => {};" + m.group(2),
            short_patience(html), flags=re.S))
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.text("error"), "The converter could not start (the converter stopped "
                         "answering). Try again; if it fails again, use another browser or the "
                         "kakolink program.")
        self.assertTrue(page.shown("retry"))

    def test_result_unreadable(self):
        # Records the browser cannot read back (its storage for them broken,
        # as Chromium's runs out on a big file): an error and a retry, with
        # nothing to save, once the page's patience (cut short here) is over.
        page = self.page
        self.load_variant("stuck", short_patience)
        page.js("Blob.prototype.arrayBuffer = () => new Promise(() => {});")
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.text("error"), "The addresses were converted, but the browser lost "
                         "them before they were kept (the browser cannot read the result back): "
                         "there is nothing to save. Try again; if it happens again, use another "
                         "browser or the kakolink program.")
        self.assertEqual(page.text("status"), "")
        self.assertTrue(page.shown("retry"))
        self.assertFalse(page.shown("save"), "a result that cannot be read offered for saving")

    def test_policy(self):
        # What the page's content security policy keeps out, put in the
        # page: a script not its own, a <base>, an image from elsewhere
        # and a form that sends; none takes effect, and each is told.
        page = self.page
        self.load_variant("injected", lambda html: html.replace(
            "<title>", '<base href="http://127.0.0.1:9/"><script>window.kakolinkInjected = true;'
            "</script><title>", 1))
        self.assertEqual(page.js("return [window.kakolinkInjected === undefined, "
                                 "document.baseURI === location.href]"), [True, True])
        page.refused()
        page.js("""
            new Image().src = "http://127.0.0.1:9/image.png";
            const form = document.createElement("form");
            Object.assign(form, { action: "http://127.0.0.1:9/", method: "post" });
            document.body.append(form);
            // Firefox throws as well as refusing.
            try { form.submit(); } catch (error) {}""")
        refused = page.js("""return new Promise((resolve) => {
            const check = () => window.kakolinkRefused.length >= 2
              ? resolve(window.kakolinkRefused) : setTimeout(check, 10);
            check(); setTimeout(() => resolve(window.kakolinkRefused), 10000); });""")
        self.assertEqual(sorted(entry.split(" ")[0] for entry in refused),
                         ["form-action", "img-src"], repr(refused))
        page.refused()
        # What the console said of them is no error of another case.
        self.browser.errors()
        # Its own script still runs.
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.text("status"), "Done: 3 addresses, 1 odd line, 0 blank lines.")
    def test_read_back_held(self):
        # A run's result is shown and saved only for its own run: the first
        # file's read-back is held while a second file converts, and the
        # first never shows over the second once it is let go.
        page = self.page
        first = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\n" for i in range(3)) + b"odd\r\n"
        second = b"".join((ADDRESS % (2000000000 + i)).encode() + b"\r\n" for i in range(7))
        page.js("""
            const original = Blob.prototype.arrayBuffer;
            window.held = null;
            // The first read of more than a byte: the read-back of the
            // records, not a part's last byte (Blobs), which is read first.
            Blob.prototype.arrayBuffer = function () {
              if (window.held !== null || this.size <= 1) return original.call(this);
              const blob = this;
              return new Promise((resolve) => {
                window.held = () => resolve(original.call(blob));
              });
            };""")
        page.give(first, self.folder, "first.txt")
        self.assertTrue(page.js("""return new Promise((resolve) => {
            const check = () => window.held !== null ? resolve(true) : setTimeout(check, 5);
            setTimeout(() => resolve(false), 20000);
            check(); });"""), "the first run's read-back never began")
        got, want = self.convert(second)
        self.assertEqual(got["records"], want)
        page.js("window.held();")
        # The first run's read-back, let go, has time to do harm.
        time.sleep(1)
        self.assertEqual(page.text("status"), "Done: 7 addresses, 0 odd lines, 0 blank lines.")
        self.assertEqual(page.js("return Array.from(document.querySelectorAll('#links a'), "
                                 "(a) => a.textContent)"),
                         [line.decode() for line in want.split(b"\r\n")[:-1]])
        self.assertFalse(page.shown("odd"), "the first file's odd line shows")
        self.assertEqual(page.saved(), want)
        self.assertEqual(page.js("return document.body.dataset.runs"), "1")

    # What a user of the page meets around a run: the runs that follow one
    # another, a worker that falls silent, the engine, the records let go,
    # the view during and after a run, and the page's small promises.

    def until(self, condition, seconds=20):
        """Waits, in the page, until the script `condition` is true."""
        return self.page.js("""return new Promise((resolve) => {
            const check = () => (%s) ? resolve(true) : setTimeout(check, 10);
            setTimeout(() => resolve(false), arguments[0] * 1000);
            check(); });""" % condition, seconds)

    def test_run_after_early_end(self):
        # A Ctrl-Z a megabyte into an 8 MiB file ends that run while more
        # of the file is on its way: the next file's result is its own.
        page = self.page
        line = (ADDRESS % 1234567890).encode() + b"\r\n"
        raw = line * 20000 + b"\x1a" + (line + b"odd\r\n") * 150000
        got, want = self.convert(raw)
        self.assertEqual(got["records"], want)
        second = b"".join((ADDRESS % (2000000000 + i)).encode() + b"\r\n" for i in range(7))
        got, want = self.convert(second)
        self.assertEqual(got["records"], want)
        self.assertEqual(page.text("status"), "Done: 7 addresses, 0 odd lines, 0 blank lines.")
        self.assertFalse(got["error"] or page.shown("failure"), page.text("error"))

    def test_late_answer(self):
        # The first file's last answer comes only once the second file is
        # chosen (the answers held back here, then let go in order): the
        # page shows and saves the second file's result, never the first's.
        page = self.page
        mark = "if (worker === controller.worker) onWorkerMessage(event.data);"
        self.load_variant("late", lambda html: html.replace(mark, """
            if (event.data.type === "done") {
              window.held.push(() => { %s });
              return;
            }
            %s""" % (mark, mark), 1))
        page.js("window.held = [];")
        first = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\n" for i in range(3)) + b"odd\r\n"
        second = b"".join((ADDRESS % (2000000000 + i)).encode() + b"\r\n" for i in range(7))
        page.give(first, self.folder, "first.txt")
        self.assertTrue(self.until("window.held.length === 1"), "the first run never ended")
        page.give(second, self.folder, "second.txt")
        self.assertTrue(self.until("window.held.length === 2"), "the second run never ended")
        page.js("for (const answer of window.held) answer();")
        page.wait_done()
        want = native_run(self.folder, second)
        self.assertEqual(page.text("status"), "Done: 7 addresses, 0 odd lines, 0 blank lines.")
        self.assertEqual(page.js("return document.querySelectorAll('#links a').length"), 7)
        self.assertFalse(page.shown("odd"), "the first file's odd line shows")
        self.assertEqual(page.saved(), want)
        self.assertEqual(page.js("return document.body.dataset.runs"), "1")

    def test_worker_falls_silent(self):
        # A worker that is up but takes no chunk, or hears no end: the page
        # says so once its patience (cut to 3 s here) is over, and Try
        # again converts. While the worker takes nothing, the page reads no
        # more than a few megabytes ahead of it.
        page = self.page
        self.load_variant("silent-run", lambda html: html.replace(
            "const kWorkerPatience = 20000;", "const kWorkerPatience = 3000;"))
        variant = page.js("return location.href")
        raw = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\nodd\r\n"
                       for i in range(200000))  # 11.4 MiB
        want = hashlib.sha256(native_run(self.folder, raw)).hexdigest()
        for dropped in ["chunk", "end"]:
            with self.subTest(dropped=dropped):
                page.load(variant)
                page.wait_ready()
                page.js("""
                    window.given = 0;
                    window.post = Worker.prototype.postMessage;
                    Worker.prototype.postMessage = function (message, transfer) {
                      if (message && message.type === "chunk") window.given += message.length;
                      if (message && message.type === arguments[0]) return;
                      return window.post.call(this, message, transfer);
                    };""".replace("arguments[0]", json.dumps(dropped)))
                page.give(raw, self.folder)
                page.wait_done(60)
                if dropped == "chunk":
                    given = page.js("return window.given")
                    self.assertTrue(0 < given <= 8 * 1048576,
                                    "%s read ahead of a worker that took nothing" % mib(given))
                self.assertEqual(page.text("error"), "The conversion stopped (the converter "
                                 "stopped answering); nothing of this run is kept.")
                self.assertFalse(page.text("status").startswith("Converting"), page.text("status"))
                self.assertTrue(page.shown("retry"))
                self.assertFalse(page.shown("save"))
                page.js("Worker.prototype.postMessage = window.post;")
                self.browser.click("retry")
                page.wait_done(60)
                got = page.result(digest=True)
                self.assertEqual((got["outcome"], got["records"]), ("done", want))
                self.assertTrue(page.text("status").startswith("Done: 200,000 addresses"),
                                page.text("status"))

    def test_engine_fails_at_once(self):
        # An engine that cannot start is told as the page opens, before
        # any input is given.
        page = self.page
        self.load_variant("broken-at-once", broken_engine)
        self.assertTrue(self.until("document.getElementById('error').textContent !== ''"),
                        "no word of the engine without an input")
        self.assertTrue(page.text("error").startswith("The converter could not start ("),
                        page.text("error"))
        # The result's part shows it, heading and all, though no run began.
        self.assertTrue(page.shown("failure") and page.shown("retry") and
                        page.shown("result-heading"))
        self.assertEqual(page.js("return document.body.dataset.runs"), None)

    # The engine's form each browser runs: SIMD wherever the browser has it.
    kEngines = {"chromium": "simd", "chromium-nosimd": "portable", "firefox": "simd",
                "webkit": "simd"}

    def test_engine_form(self):
        page = self.page
        page.wait_ready()
        self.assertEqual(page.js("return document.body.dataset.engine"),
                         self.kEngines[options.browser])

    def test_old_records_let_go(self):
        # Once a new run begins, the last run's Save address gives nothing:
        # its records are let go, not kept beside the new ones. The test
        # reads an address through fetch, which the page's own policy lets
        # it do here alone.
        page = self.page
        self.load_variant("fetching", lambda html: html.replace(
            "default-src 'none';", "default-src 'none'; connect-src blob:;", 1))
        self.browser.click("example")
        page.wait_done()
        fetch = """return fetch(arguments[0]).then((r) => r.arrayBuffer())
                     .then((b) => b.byteLength, () => null);"""
        old = page.js("return document.getElementById('save').href")
        self.assertEqual(page.js(fetch, old), len(page.result()["records"]))
        got, want = self.convert((ADDRESS % 1234567890).encode() + b"\r\n")
        self.assertEqual(got["records"], want)
        new = page.js("return document.getElementById('save').href")
        self.assertNotEqual(new, old)
        self.assertIsNone(page.js(fetch, old), "the last run's records are still given")
        self.assertEqual(page.js(fetch, new), len(want))

    def test_during_a_run(self):
        # On a phone, with a result shown: while the next file converts, no
        # link, Save, Copy or odd line of the last result is shown, sizes
        # under a mebibyte are in KiB, and the result is brought back into
        # view at the end though the user scrolled up meanwhile.
        page = self.page
        self.browser.size(390, 844)
        try:
            page.load()
            self.browser.click("example")
            page.wait_done()
            page.js(HOLD_END)
            raw = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\nodd\r\n" for i in range(5000))
            page.give(raw, self.folder)
            status = "Converting… %d KiB of %d KiB" % (round(len(raw) / 1024), round(len(raw) / 1024))
            self.assertTrue(self.until("window.releaseEnd && document.getElementById('status')"
                                       ".textContent === %s" % json.dumps(status)),
                            page.text("status"))
            self.assertEqual(page.js("return document.querySelectorAll('#links a').length"), 0)
            for id in ["save", "copy", "odd", "links-note", "odd-note", "failure"]:
                with self.subTest(shown=id):
                    self.assertFalse(page.shown(id), "the last result's %s shows" % id)
            page.js("window.scrollTo(0, 0);")
            in_view = """const box = document.getElementById('status').getBoundingClientRect();
                         return 0 <= box.top && box.bottom <= window.innerHeight;"""
            self.assertFalse(page.js(in_view), "the result is in view from the top")
            page.js("window.releaseEnd();")
            page.wait_done()
            self.assertEqual(page.text("status"),
                             "Done: 5,000 addresses, 5,000 odd lines, 0 blank lines.")
            self.assertTrue(page.js(in_view), "the result is not brought into view")
        finally:
            self.browser.size(900, 1500)

    def test_notes_shown(self):
        # The notes show when more was kept than shown, and only then.
        page = self.page
        for links, odd, shown in [(3000, 2000, False), (3001, 2001, True)]:
            with self.subTest(links=links, odd=odd):
                raw = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\n" for i in range(links))
                raw += b"odd\r\n" * odd
                self.convert(raw)
                self.assertEqual((page.shown("links-note"), page.shown("odd-note")), (shown, shown))
                if shown:
                    self.assertEqual(page.text("links-note"),
                                     "The first 3,000 are shown; Save gives all 3,001.")
                    self.assertEqual(page.text("odd-note"), "The first 2,000 of 2,001 are shown.")

    def test_copied_goes_back(self):
        # "Copied" is said for a moment, then the button's label is back.
        page = self.page
        self.browser.click("example")
        page.wait_done()
        page.js("navigator.clipboard.write = navigator.clipboard.writeText = "
                "() => Promise.resolve();")
        self.browser.click("copy")
        copy = "document.getElementById('copy').textContent === %s"
        self.assertTrue(self.until(copy % '"Copied"', 5), page.text("copy"))
        self.assertTrue(self.until(copy % '"Copy all addresses"', 10), page.text("copy"))

    def test_drop_highlight(self):
        # The drop zone is marked while a file is dragged over it, and no
        # longer once it is dropped.
        page = self.page
        look = page.js("""
            const zone = document.getElementById("drop");
            const data = new DataTransfer();
            data.items.add(new File(["x/y\\r\\n"], "uho.txt"));
            const style = () => getComputedStyle(zone).borderTopColor;
            const send = (type) => zone.dispatchEvent(
                new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
            const before = style();
            send("dragover");
            const over = style();
            send("drop");
            return [before, over, style()];""")
        self.assertNotEqual(look[1], look[0], "no mark while dragged over")
        self.assertEqual(look[2], look[0], "still marked after the drop")
        page.wait_done()

    def test_languages_named(self):
        # The language button is marked in the language it offers, and the
        # result's links open with no tie to the page.
        page = self.page
        button = "const b = document.getElementById('language'); return [b.textContent, b.lang];"
        # The page in English, whatever language an earlier case left kept.
        if page.js("return document.documentElement.lang") != "en":
            self.browser.click("language")
        self.assertEqual(page.js(button), ["日本語", "ja"])
        self.browser.click("language")
        self.assertEqual(page.js(button), ["English", "en"])
        self.browser.click("example")
        page.wait_done()
        rels = page.js("return Array.from(document.querySelectorAll('#links a'), (a) => a.rel)")
        self.assertEqual(rels, ["noopener noreferrer"] * 3)

    def test_records_file(self):
        # Storage: the records are one file of the page's, which a second
        # run empties and fills again, and which a reload leaves to no one.
        page = self.page
        if page.wait_ready() != "storage":
            self.skipTest("%s has no private file system at %s" % (options.browser, page.url))
        others = page.sink_files()
        first = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\n" for i in range(500))
        second = (ADDRESS % 1234567890).encode() + b"\r\n"
        for raw in [first, second]:
            got, want = self.convert(raw)
            self.assertEqual(got["records"], want)
            files = [f for f in page.sink_files() if f not in others]
            self.assertEqual([size for _, size in files], [len(want)], repr(files))
        page.load()
        page.wait_ready()
        left = page.js("""return new Promise((resolve) => {
            const deadline = Date.now() + 15000;
            const check = () => navigator.storage.getDirectory().then(async (directory) => {
              const names = [];
              for await (const name of directory.keys()) names.push(name);
              if (!names.includes(arguments[0]) || Date.now() > deadline) resolve(names);
              else setTimeout(check, 50);
            });
            check(); });""", files[0][0])
        self.assertNotIn(files[0][0], left, "the last visit's records are left behind")

    def test_quota(self):
        # Storage with too little room (Chromium's protocol sets the
        # origin's quota): the page says how much the records needed, and
        # never Done; nothing is offered to save, and the room is given back.
        page = self.page
        if options.browser != "chromium" or page.wait_ready() != "storage":
            self.skipTest("an origin's quota is set through Chromium's own protocol")
        driver = self.browser.driver
        origin = page.js("return location.origin")
        raw = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\n" for i in range(60000))
        want = native_run(self.folder, raw)
        driver.execute_cdp_cmd("Storage.overrideQuotaForOrigin",
                               {"origin": origin, "quotaSize": len(want) // 2})
        try:
            page.give(raw, self.folder)
            page.wait_done()
            error = page.text("error")
            self.assertTrue(error.startswith("The result needs %s, more than this browser lets the "
                                             "page keep (" % mib(len(want))), error)
            self.assertTrue(error.endswith("Free some disk space and try again, or use the "
                                           "kakolink program."), error)
            self.assertEqual(page.text("status"), "")
            self.assertFalse(page.shown("save") or page.shown("copy"))
            self.assertTrue(page.shown("retry"))
            self.assertEqual([size for name, size in page.sink_files()
                              if name.startswith("kakolink-records-")], [0])
        finally:
            driver.execute_cdp_cmd("Storage.overrideQuotaForOrigin", {"origin": origin})
        self.browser.click("retry")
        page.wait_done()
        self.assertEqual(page.saved(), want)

    def test_picked_file(self):
        # Where the browser has a save dialog and no storage, the user may
        # pick the file first (here a file handle given in the dialog's
        # place): the records stream into it. A dialog declined leaves the
        # usual form.
        page = self.page
        if options.browser != "chromium" or not page.url.startswith("http"):
            self.skipTest("a file handle to give in the dialog's place needs Chromium over http")
        self.load_variant("picked", sink_forms(["picked", "blobs"]))
        self.assertEqual(page.wait_ready(), "blobs")
        page.js("""
            window.showSaveFilePicker = async (options) => {
              if (window.decline) throw new DOMException("The user aborted a request.", "AbortError");
              window.suggested = options.suggestedName;
              const directory = await navigator.storage.getDirectory();
              return directory.getFileHandle("picked.txt", { create: true });
            };""")
        self.assertTrue(page.shown("pick"))
        self.browser.click("pick")
        self.assertEqual(page.js("""return new Promise((resolve) => {
            const check = () => window.suggested ? resolve(window.suggested) : setTimeout(check, 5);
            check(); });"""), "yaranaika.txt")
        page.js("return new Promise((resolve) => setTimeout(resolve, 100))")
        self.assertEqual(page.text("status"), "The next result goes to picked.txt, the file you "
                         "chose. Now choose, drop or paste the input.")
        page.choose(self.big_file())
        page.wait_done()
        got = page.result(digest=True)
        with open(self.big_file(), "rb") as f:
            want = native_run(self.folder, f.read())
        self.assertEqual(got["form"], "picked")
        self.assertEqual(got["records"], hashlib.sha256(want).hexdigest())
        self.assertTrue(page.text("status").endswith(
            "The result is written to picked.txt, the file you chose."), page.text("status"))
        self.assertEqual(page.text("links-note"), "The first 3,000 are shown; picked.txt, the file "
                         "you chose, holds all %s." % format(want.count(b"\n"), ","))
        self.assertIn(["picked.txt", len(want)], page.sink_files())
        # Declined: the next run's records take the usual form.
        page.js("window.decline = true;")
        self.browser.click("pick")
        got, want = self.convert((ADDRESS % 1234567890).encode())
        self.assertEqual((got["form"], got["records"]), ("blobs", want))
        self.assertEqual(page.text("status"), "Done: 1 address, 0 odd lines, 0 blank lines.")

    def test_read_stalls(self):
        # A browser that stops giving the file's bytes (Chromium's store of
        # Blobs, overrun) ends the reading as an error of reading, once the
        # read's patience (cut short here) is over: never a silent wait.
        page = self.page
        mark = "const kReadPatience = 20000;"
        self.load_variant("stalled", lambda html: html.replace(mark, "const kReadPatience = 500;"))
        page.js("""
            for (const kind of ["ReadableStreamDefaultReader", "ReadableStreamBYOBReader"]) {
              if (!self[kind]) continue;
              const read = self[kind].prototype.read;
              let reads = 0;
              self[kind].prototype.read = function (...args) {
                return ++reads === 1 ? read.apply(this, args) : new Promise(() => {});
              };
            }""")
        raw = b"".join((ADDRESS % (1000000000 + i)).encode() + b"\r\n" for i in range(40000))
        page.give(raw, self.folder)
        page.wait_done(60)
        given = page.js("return window.kakolinkResult.stalled")
        self.assertEqual(page.text("error"), "The browser stopped giving the file's bytes after %s: "
                         "what came before is converted below. Try again, or use another browser "
                         "or the kakolink program." % ("%d KiB" % round(given / 1024) if given < 1048576
                                                       else mib(given)))
        self.assertTrue(page.shown("retry"))
        got, _ = page.result(), None
        self.assertTrue(got["counts"]["readFailed"])
        self.assertEqual(got["records"], native_run(self.folder, raw[:given]))

    def test_without_javascript(self):
        if options.browser != "chromium":
            self.skipTest("scripts are turned off through Chromium's own protocol")
        driver = self.browser.driver
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            self.page.load()
            self.assertIn("This page needs JavaScript", driver.find_element("tag name", "body").text)
            self.assertFalse(driver.find_element("id", "example").is_displayed(),
                             "an empty button shows")
        finally:
            driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})

    def test_model(self):
        """The model check through the file input and the Save link."""
        rng = random.Random(options.seed)
        failures = []
        for case in range(options.cases):
            raw = model_check.big_input(rng) if case % 100 == 99 else model_check.generated_input(rng)
            folder = os.path.join(self.folder, "case%d" % case)
            os.mkdir(folder)
            native = native_run(folder, raw)
            _, want, _, _ = model_check.model(raw)
            self.page.give(raw, folder)
            self.page.wait_done()
            got = self.page.result()
            saved = self.page.saved()
            rows, want_counts = model_run(raw)
            want_odd = [(line, piece) for line, _, piece in rows]
            problems = []
            if saved != want:
                problems.append("saved bytes differ from the model")
            if saved != native:
                problems.append("saved bytes differ from the program's")
            counts = dict(got["counts"])
            counts.pop("readFailed")
            if counts != want_counts:
                problems.append("counts %r, want %r" % (counts, want_counts))
            if got["odd"] != want_odd[:2000]:
                problems.append("odd lines differ")
            if got["reasons"] != [reason for _, reason, _ in rows[:2000]]:
                problems.append("reasons differ")
            if got["error"] or got["counts"]["readFailed"]:
                problems.append("an error: %r" % got["error"])
            if problems:
                failures.append("case %d (seed %d): %s; input %r" % (
                    case, options.seed, ", ".join(problems), raw[:200]))
            shutil.rmtree(folder)
        self.assertEqual(failures, [], "\n".join(failures))
        self.assertEqual(self.page.result()["form"], self.kForms[options.browser])


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("--browser", default="chromium")
    parser.add_argument("--modules", default=os.path.join(HERE))
    parser.add_argument("--cases", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1214)
    parser.add_argument("--screenshots",
                        help="the folder to write the page's screenshots into, in place of "
                             "comparing them with those of src/web/site")
    parser.add_argument("--only", help="the cases to run, by comma (test_example,test_paste)")
    options, rest = parser.parse_known_args()
    options.page = os.path.abspath(options.page)
    options.program = os.path.abspath(options.program)
    options.modules = os.path.abspath(options.modules)
    loader = unittest.TestLoader()
    if options.only:
        suite = unittest.TestSuite(PageTest(name) for name in options.only.split(","))
    elif options.browser == "chromium-nosimd":
        # The portable form: the first view and the model check.
        suite = unittest.TestSuite([PageTest("test_first_view"), PageTest("test_example"),
                                    PageTest("test_model")])
    else:
        suite = loader.loadTestsFromTestCase(PageTest)
    print("page in %s" % options.browser, flush=True)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
