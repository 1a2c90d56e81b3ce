#!/usr/bin/python3
"""The site folder (build/web/site) in a real browser engine (browsers.py),
served from 127.0.0.1 by an HTTP server that the test starts and stops,
each result against the model of tests/e2e/model_check.py and the native
program:
  - the page's own cases (page_check.py) on the page of the site;
  - its service worker takes control and keeps every file of the site; with
    the server stopped the page still opens and converts, ?text= too, and
    any other address of its scope leads to it;
  - ?text= and a share as the manifest's share_target sends it convert what
    they carry (a file of a Japanese name, an empty file); the result is
    shared onward, and a share sheet closed is no error;
  - a new version published over the old one, behind a host that caches
    for ten minutes, is offered, to a page shown again too, and takes over
    once the user accepts; each file changed makes another sw.js;
  - what another page of the origin plants in the site's cache is never
    served, online or offline; the shared file's cache is gone once the
    page has taken the file;
  - Chromium finds the site installable;
  - the single file, served the same way, has none of it.
Each test serves a copy of the site on a port of its own: an origin of its
own, which no service worker or cache of another test reaches. The site's
own tests put it at /kakolink/, beside a page of the same origin at
/other/, outside the site's scope, as a host of many sites does.

usage: site_check.py --browser ENGINE SITE PAGE NATIVE_PROGRAM [--cases N] [--seed S]
       [--modules DIR] [--only CASE,...]
  SITE: the site folder; PAGE: the single file, kakolink.html
  ENGINE: chromium, firefox or webkit
environment: KAKOLINK_ARCHIVE_HOST, KAKOLINK_BOARD_DOMAIN.
"""
import argparse
import functools
import hashlib
import http.server
import json
import os
import random
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import page_check  # noqa: E402
import policy  # noqa: E402
from page_check import ADDRESS, Page, PageTest, model_check, native_run  # noqa: E402

options = None
# The service worker is a file of the site that it does not keep itself:
# the browser keeps it.
kWorker = "sw.js"
# What a file shared into the site holds: CR LF, a lone CR, Shift_JIS, a
# NUL, a line over 127 bytes and a Ctrl-Z, which a file keeps as it is.
kSharedBytes = ((ADDRESS % 1234567890).encode() + b"\r\n" + "変なアドレス".encode("cp932") +
                b"\r" + (ADDRESS % 987654321).encode() + b"\r\n" + b"y" * 200 + b"\r\n" +
                b"http://a.bbs.example/t/r/b/\0" + b"1234567890\n" +
                (ADDRESS % 2147483647).encode() + b"\x1a" + (ADDRESS % 1111111111).encode())


class Handler(http.server.SimpleHTTPRequestHandler):
    """A plain static host that notes every request and its answer."""

    def log_message(self, format, *args):
        pass

    def setup(self):
        super().setup()
        self.server.connections.add(self.connection)

    def finish(self):
        super().finish()
        self.server.connections.discard(self.connection)

    def log_request(self, code="-", size="-"):
        self.server.seen.append((self.command, self.path, int(code)))

    def do_GET(self):
        # Every answer is whole: Last-Modified has whole seconds only, and a
        # version published within the second it was last served would
        # come back as unchanged.
        del self.headers["If-Modified-Since"]
        super().do_GET()

    def end_headers(self):
        # By default nothing is kept by the browser's HTTP cache, which
        # would open the page offline without the service worker; a site
        # may be served as a host that caches does it instead.
        self.send_header("Cache-Control", self.server.cache_control)
        super().end_headers()


class Server(http.server.ThreadingHTTPServer):
    def __init__(self, *args):
        self.connections = set()
        super().__init__(*args)
    def handle_error(self, request, client_address):
        # A browser may drop a request it no longer needs (a page left
        # while it loads): not the server's fault, nor the site's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


class Site:
    """A copy of a folder, served from 127.0.0.1 on a port of its own, at
    `under` (a path ending in /, or the top); with `under`, an empty page of
    the same origin at other/. Every answer has the Cache-Control `cache`."""

    def __init__(self, source, work, under="", cache="no-store"):
        root = tempfile.mkdtemp(dir=work)
        self.folder = os.path.join(root, under)
        shutil.copytree(source, self.folder, dirs_exist_ok=True)
        if under:
            os.mkdir(os.path.join(root, "other"))
            with open(os.path.join(root, "other", "index.html"), "w") as f:
                # In UTF-8, as a share sends a file's name (a form sends
                # in its page's encoding).
                f.write('<!DOCTYPE html>\n<meta charset="utf-8">\n<title>another page</title>\n')
        self.server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=root))
        self.server.seen = []
        self.server.cache_control = cache
        self.origin = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.url = self.origin + under
        self.other = self.origin + "other/"
        self.thread = threading.Thread(target=self.server.serve_forever)
        self.thread.start()

    def stop(self):
        """No server any more: the port refuses every connection, and a
        connection the browser opened before, to use later, is cut."""
        if self.thread is not None:
            self.server.shutdown()
            self.server.server_close()
            self.thread.join()
            self.thread = None
            for connection in list(self.server.connections):
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def files(self):
        return sorted(os.listdir(self.folder))

    def read(self, name):
        with open(os.path.join(self.folder, name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(os.path.join(self.folder, name), "wb") as f:
            f.write(data)


# The site's sources, from which the build makes sw.js.
kSources = os.path.join(page_check.ROOT, "src", "web", "site")
# How long a host such as GitHub Pages lets browsers keep what it serves.
kHostCache = "max-age=600"


def worker_made(folder):
    """The version and the files' SHA-256, by name, that the sw.js of the
    site folder `folder` was made with."""
    with open(os.path.join(folder, kWorker), encoding="utf-8") as f:
        text = f.read()
    version = re.search(r'const kVersion = "([^"]*)";', text).group(1)
    return version, json.loads(re.search(r"const kFiles = (\{[^}]*\});", text).group(1))


def make_worker(folder, sources=kSources):
    """Makes sw.js again in the site folder `folder`, as the build does
    (site.cmake, from `sources`), under the version number it has now."""
    version, files = worker_made(folder)
    subprocess.run(["cmake", "-DSOURCE=" + sources, "-DVERSION=" + version.rsplit("-", 1)[0],
                    "-DFILES=" + ",".join(name for name in files if name != "index.html"),
                    "-DOUTPUT=" + folder, "-P", os.path.join(sources, "site.cmake")],
                   check=True, capture_output=True)


def pasted(text):
    """The bytes that pasted text converts as: its line breaks as a text box
    gives them (CR LF and a lone CR as LF), in UTF-8."""
    return text.replace("\r\n", "\n").replace("\r", "\n").encode("utf-8")


class ServedPageTest(PageTest):
    """The page's own cases, on the page of the site as a host serves it."""

    @classmethod
    def setUpClass(cls):
        cls.work, cls.browser = page_check.start_browser()
        cls.site = Site(options.site, cls.work)
        cls.page = Page(cls.browser, cls.site.url)

    @classmethod
    def tearDownClass(cls):
        try:
            cls.browser.quit()
        finally:
            cls.site.stop()
            shutil.rmtree(cls.work, ignore_errors=True)

    # The form of the records each engine takes over http.
    kForms = {"chromium": "storage", "firefox": "storage", "webkit": "blobs"}

    def load_variant(self, name, edit):
        """The site's page with `edit` made to it, served beside it. Its
        policy names its script, as edited, by its hash again."""
        built = self.site.read("index.html").decode()
        html = policy.rehashed(built, edit(built))
        self.site.write(name + ".html", html.encode())
        self.page.load(self.site.url + name + ".html")

    def tearDown(self):
        super().tearDown()
        # Only the site's own files were asked for, and each was there.
        files = set(self.site.files())
        wrong = [seen for seen in self.site.server.seen
                 if urllib.parse.urlsplit(seen[1]).path.lstrip("/") not in files | {""} or
                 seen[2] != 200]
        self.assertEqual(wrong, [], "requests for what the site does not hold")


class SiteTest(unittest.TestCase):
    """The site's own behaviour, in one browser for the whole class."""

    @classmethod
    def setUpClass(cls):
        cls.work, cls.browser = page_check.start_browser()
        cls.sites = []

    @classmethod
    def tearDownClass(cls):
        try:
            cls.browser.quit()
        finally:
            for site in cls.sites:
                site.stop()
            shutil.rmtree(cls.work, ignore_errors=True)

    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=self.work)
        self.addCleanup(page_check.restart_if_crashed, self)

    def serve(self, source=None, cache="no-store"):
        site = Site(source or options.site, self.work, "kakolink/", cache)
        self.sites.append(site)
        return site

    def open(self, url):
        self.page = Page(self.browser, url)
        return self.page

    def js(self, script, *args):
        return self.browser.js(script, *args)

    def controlled(self):
        """Waits for the page to be under an active service worker: its
        script's name, or None after 60 s."""
        return self.js("""
            const workers = navigator.serviceWorker;
            const active = () => {
              const c = workers.controller;
              return c && c.state === "activated" ? c.scriptURL : null;
            };
            return new Promise((resolve) => {
              const check = () => { if (active()) resolve(active()); };
              workers.addEventListener("controllerchange", () => {
                check();
                if (workers.controller) workers.controller.addEventListener("statechange", check);
              });
              if (workers.controller) workers.controller.addEventListener("statechange", check);
              setTimeout(() => resolve(null), 60000);
              check();
            });""")

    def example_converts(self, page):
        """The example, as the page's button gives it, converts as the
        program converts it."""
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.result()["records"], native_run(self.folder, page_check.EXAMPLE))

    def need_service_worker(self):
        if not self.js("return 'serviceWorker' in navigator && window.isSecureContext"):
            self.skipTest("%s has no service worker on %s" % (options.browser, self.page.url))

    def kept(self):
        """The site's caches: {name: {url: SHA-256 of the bytes}}."""
        return self.js("""
            const hex = (buffer) => Array.from(new Uint8Array(buffer),
                                               (b) => b.toString(16).padStart(2, "0")).join("");
            return caches.keys().then((names) => Promise.all(names.map(async (name) => {
              const cache = await caches.open(name);
              const files = {};
              for (const request of await cache.keys()) {
                const kept = await cache.match(request);
                files[request.url] = hex(await crypto.subtle.digest("SHA-256", await kept.arrayBuffer()));
              }
              return [name, files];
            }))).then((pairs) => Object.fromEntries(pairs));""")

    def wait_new_document(self, after, seconds=60):
        """Runs `after`, which sends the page to another document (a form
        sent, a reload of the page's own), and waits for that one to load."""
        self.js("window.kakolinkOldDocument = true;")
        after()
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                if self.js("return !window.kakolinkOldDocument && document.readyState === 'complete' "
                           "&& document.body.dataset.state !== undefined"):
                    self.page.runs = 0
                    return
            except Exception:  # the document went away under the script
                pass
            time.sleep(0.05)
        raise AssertionError("no new document within %d s" % seconds)

    def wait_shown(self, id, seconds=60):
        shown = self.js("""
            const element = document.getElementById(arguments[0]);
            return new Promise((resolve) => {
              const check = () => { if (!element.hidden) resolve(true); };
              new MutationObserver(check).observe(element, { attributes: true });
              setTimeout(() => resolve(false), arguments[1] * 1000);
              check();
            });""", id, seconds)
        self.assertTrue(shown, "#%s not shown within %d s" % (id, seconds))

    def version(self):
        return self.js("return document.querySelector('h1 .version').textContent")

    def test_offline(self):
        # The service worker takes control on the first visit and keeps
        # every file of the site, byte for byte; with the server stopped the
        # page opens again and converts the example and a file.
        site = self.serve()
        page = self.open(site.url)
        self.need_service_worker()
        self.assertEqual(self.controlled(), site.url + kWorker)
        self.assertFalse(page.shown("update"), "a new version offered on the first visit")
        want = {site.url + name: hashlib.sha256(site.read(name)).hexdigest()
                for name in site.files() if name != kWorker}
        caches = self.kept()
        self.assertEqual(list(caches.values()), [want], "the cache: %r" % list(caches))
        site.stop()
        page.load()
        self.assertEqual(self.controlled(), site.url + kWorker)
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.saved(), native_run(self.folder, page_check.EXAMPLE))
        page.give(kSharedBytes, self.folder)
        page.wait_done()
        self.assertEqual(page.result()["records"], native_run(self.folder, kSharedBytes))
        if options.browser == "chromium":
            # The browser's own look at the manifest and its icons, which
            # only the service worker can give now.
            driver = self.browser.driver
            self.assertEqual(driver.execute_cdp_cmd("Page.getAppManifest", {})["errors"], [])
            self.assertEqual(driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                             {"installabilityErrors": []})

    def test_installable(self):
        # Chromium would install it, and the manifest says what a phone
        # shows: the names, the icons, standalone, the colours.
        if options.browser != "chromium":
            self.skipTest("installability is Chromium's own report")
        site = self.serve()
        page = self.open(site.url)
        self.controlled()
        driver = self.browser.driver
        got = driver.execute_cdp_cmd("Page.getAppManifest", {})
        self.assertEqual(got["errors"], [])
        self.assertEqual(got["url"], site.url + "manifest.webmanifest")
        self.assertEqual(driver.execute_cdp_cmd("Page.getInstallabilityErrors", {}),
                         {"installabilityErrors": []})
        manifest = json.loads(got["data"])
        self.assertRegex(manifest["name"], "[ぁ-んァ-ン一-龯]")
        self.assertRegex(manifest["name_localized"]["en"], "^[ -~]+$")
        self.assertEqual((manifest["display"], manifest["start_url"], manifest["scope"]),
                         ("standalone", "./", "./"))
        self.assertTrue(manifest["theme_color"] and manifest["background_color"])
        dark = manifest["user_preferences"]["color_scheme_dark"]
        self.assertNotEqual(dark["background_color"], manifest["background_color"])
        # "Open with kakolink" for a .txt, into the window already open.
        handlers = manifest["file_handlers"]
        self.assertIn(".txt", handlers[0]["accept"]["text/plain"])
        self.assertEqual(urllib.parse.urljoin(got["url"], handlers[0]["action"]), site.url)
        self.assertEqual(manifest["launch_handler"]["client_mode"], "focus-existing")
        icons = {(icon["sizes"], icon.get("purpose", "any")) for icon in manifest["icons"]}
        for size in ["192x192", "512x512"]:
            for purpose in ["any", "maskable"]:
                self.assertIn((size, purpose), icons)
        self.assertEqual({shot["form_factor"] for shot in manifest["screenshots"]},
                         {"wide", "narrow"})
        for icon in manifest["icons"] + manifest["screenshots"]:
            with self.subTest(icon=icon["src"]):
                png = site.read(icon["src"])
                width, height = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
                self.assertEqual("%dx%d" % (width, height), icon["sizes"])
        # iOS: the icon and the standalone meta tags.
        head = page.js("""return Array.from(document.head.querySelectorAll("link[rel], meta[name]"),
                            (e) => [e.rel || e.name, e.getAttribute("href") || e.content]);""")
        for want in [["apple-touch-icon", "apple-touch-icon.png"],
                     ["apple-mobile-web-app-capable", "yes"], ["manifest", "manifest.webmanifest"]]:
            self.assertIn(want, head)
        # Each file the head names is the site's, which a browser that
        # never asks for it (a phone's icon) would not tell.
        files = site.files()
        for name in [href for rel, href in head if rel in ["icon", "apple-touch-icon", "manifest"]]:
            self.assertIn(name, files)
        png = site.read("apple-touch-icon.png")
        self.assertEqual((png[16:24], png[25]), ((180).to_bytes(4, "big") * 2, 6))

    def test_open_with(self):
        # A .txt opened with the installed app: the file the launch queue
        # hands over converts. Only Chromium has a launch queue, and only an
        # installed app is launched with files, so Chromium's queue is
        # stood in for before the page loads; elsewhere the page opens idle.
        site = self.serve()
        if options.browser == "chromium":
            self.browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
                "source": "Object.defineProperty(window, 'launchQueue', { value: "
                          "{ setConsumer(take) { window.kakolinkLaunch = take; } } });"})
        page = self.open(site.url)
        if options.browser != "chromium":
            self.assertFalse(page.js("return 'launchQueue' in window"))
            self.assertEqual(page.js("return document.body.dataset.state"), "idle")
            return
        page.js("""
            const file = new File([new Uint8Array(arguments[0])], "uho.txt", { type: "text/plain" });
            window.kakolinkLaunch({ files: [{ kind: "file", getFile: async () => file }] });""",
                list(kSharedBytes))
        page.wait_done()
        self.assertEqual(page.result()["records"], native_run(self.folder, kSharedBytes))

    def share(self, site, fields, path=None):
        """Sends what the manifest's share_target asks for, as a browser
        sends a share: a form of its method and encoding to its action,
        `fields` under the names it gives them, and the file at `path`."""
        manifest = json.loads(site.read("manifest.webmanifest"))
        target = manifest["share_target"]
        params = target["params"]
        # From a page that is not the site's: the site's own policy lets no
        # form of its page send, and a share comes from elsewhere.
        self.browser.get(site.other)
        self.js("""
            const [action, method, enctype, fields, fileName] = arguments;
            const form = document.createElement("form");
            Object.assign(form, { action: action, method: method, enctype: enctype });
            for (const [name, value] of Object.entries(fields)) {
              const input = document.createElement("input");
              Object.assign(input, { type: "hidden", name: name, value: value });
              form.append(input);
            }
            if (fileName !== null) {
              const file = document.createElement("input");
              Object.assign(file, { type: "file", name: fileName, id: "share-file" });
              form.append(file);
            }
            form.id = "share-form";
            document.body.append(form);""",
                urllib.parse.urljoin(site.url + "manifest.webmanifest", target["action"]),
                target["method"], target["enctype"],
                {params[key]: value for key, value in fields.items()},
                params["files"][0]["name"] if path else None)
        if path and options.browser == "webkit" and os.path.getsize(path) == 0:
            # WebKit cannot send an empty file chosen from disk in a form
            # ("Unable to read form data file"); it has no share target
            # either. The same file, made in the page, stands in for it.
            self.js("""const files = new DataTransfer();
                       files.items.add(new File([], arguments[0], { type: "text/plain" }));
                       document.getElementById("share-file").files = files.files;""",
                    os.path.basename(path))
        elif path:
            self.browser.choose("share-file", path)
        self.wait_new_document(lambda: self.js(
            "setTimeout(() => document.getElementById('share-form').submit(), 0)"))

    def test_text_address(self):
        # ?text= (and url) converts at once as pasted text, from an address
        # typed, bookmarked or given by a share; the text box shows it.
        site = self.serve()
        page = self.open(site.url)
        cases = [({"text": (ADDRESS % 1234567890) + "\r\nodd\r" + ADDRESS % 987654321},
                  (ADDRESS % 1234567890) + "\r\nodd\r" + ADDRESS % 987654321),
                 ({"url": ADDRESS % 1234567890}, ADDRESS % 1234567890),
                 ({"text": "見て " + ADDRESS % 1234567890, "url": ADDRESS % 1111111111},
                  "見て " + ADDRESS % 1234567890 + "\n" + ADDRESS % 1111111111),
                 # An app that puts the address in the text as well.
                 ({"text": "見て " + ADDRESS % 1234567890, "url": ADDRESS % 1234567890},
                  "見て " + ADDRESS % 1234567890)]
        rng = random.Random(options.seed)
        for _ in range(options.text_cases):
            text = model_check.generated_input(rng).decode("latin-1")
            cases.append(({"text": text}, text))
        failures = []
        for case, (query, text) in enumerate(cases):
            raw = pasted(text)
            page.load(site.url + "?" + urllib.parse.urlencode(query))
            page.wait_done()
            got = page.result()["records"]
            shown = page.js("return document.getElementById('paste').value")
            problems = [what for what, bad in [
                ("records differ from the model", got != model_check.model(raw)[1]),
                ("records differ from the program's", got != native_run(self.folder, raw)),
                ("the text box holds %r" % shown, pasted(shown) != raw)] if bad]
            if problems:
                failures.append("case %d: %s; query %r" % (case, ", ".join(problems), query))
        self.assertEqual(failures, [], "\n".join(failures))
        # Nothing to convert: no run. The text would be converted before the
        # page's load ends.
        page.load(site.url + "?text=")
        self.assertEqual(page.js("return document.body.dataset.state"), "idle")

    def test_share_target(self):
        # A share of text and an address, and a share of a file, as the
        # manifest asks for them: each converts, the file byte for byte as
        # a chosen file; the address is the page's own again after it, and
        # the file's cache is gone. A cache of no version, as an older
        # version kept the file in, is removed when the site starts.
        site = self.serve()
        self.browser.get(site.other)
        self.js("return caches.open('kakolink-shared').then((cache) => cache.put("
                "arguments[0], new Response('old')))", site.url + "shared-file")
        page = self.open(site.url)
        self.need_service_worker()
        self.controlled()
        self.assertEqual(self.shared_caches(), [])
        text = "見て\r\n" + ADDRESS % 1234567890
        self.share(site, {"text": text, "url": ADDRESS % 987654321})
        page.wait_done()
        raw = pasted(text + "\n" + ADDRESS % 987654321)
        self.assertEqual(page.result()["records"], native_run(self.folder, raw))
        path = os.path.join(self.folder, "shared.txt")
        with open(path, "wb") as f:
            f.write(kSharedBytes)
        self.share(site, {}, path)
        page.wait_done()
        self.assertEqual(page.result()["records"], native_run(self.folder, kSharedBytes))
        self.assertEqual(page.js("return location.href"), site.url)
        self.assertEqual(self.shared_caches(), [], "the shared file is kept")
        # Opened again: the file was taken once.
        page.load(site.url + "?shared=file")
        time.sleep(0.5)
        self.assertEqual(page.js("return document.body.dataset.state"), "idle")

    def shared_caches(self):
        return self.js("return caches.keys().then((names) => "
                       "names.filter((name) => name.startsWith('kakolink-shared')))")

    def publish(self, site):
        """Publishes a new page over the old one, as the build makes it,
        under the same version number: the page's version reads "-next"
        after it, and sw.js is made again. The old version, as the page
        shows it."""
        old = self.version()
        index, worker = site.read("index.html").decode(), site.read(kWorker).decode()
        new_index = index.replace('<span class="version">%s</span>' % old,
                                  '<span class="version">%s-next</span>' % old)
        self.assertNotEqual(new_index, index)
        site.write("index.html", new_index.encode())
        make_worker(site.folder)
        self.assertNotEqual(site.read(kWorker).decode(), worker, "the same sw.js for a new page")
        return old

    def test_update(self):
        # A new version published over the old one, by a host that lets
        # browsers keep each file for ten minutes: the page that ran under
        # the old says so and keeps the old until the user accepts; then
        # the new takes over, alone in the cache.
        site = self.serve(cache=kHostCache)
        page = self.open(site.url)
        self.need_service_worker()
        self.assertTrue(self.controlled())
        old_cache = list(self.kept())
        old = self.publish(site)
        page.load()
        self.wait_shown("update")
        self.assertEqual(self.version(), old, "the new version came in before it was accepted")
        self.assertTrue(page.shown("update-now"))
        self.assertEqual(page.text("update"), "A new version of kakolink is ready.Update")
        self.wait_new_document(lambda: self.browser.click("update-now"))
        self.assertEqual(self.version(), old + "-next")
        self.assertFalse(page.shown("update"))
        caches = self.kept()
        self.assertEqual(len(caches), 1, repr(list(caches)))
        self.assertNotEqual(list(caches), old_cache)
        self.assertEqual(self.controlled(), site.url + kWorker)
        self.example_converts(page)

    def test_shown_again(self):
        # A page left open (an installed app for days) looks for a new
        # version when it is shown again, past the host's HTTP cache, and
        # offers it. Hidden and shown as a phone does it when the user
        # comes back: no engine here can be driven to hide a page, so its
        # visibility is stood in for, and the rest is the browser's own.
        site = self.serve(cache=kHostCache)
        page = self.open(site.url)
        self.need_service_worker()
        self.assertTrue(self.controlled())
        self.publish(site)
        self.assertFalse(page.shown("update"))
        page.js("""
            for (const state of ["hidden", "visible"]) {
              Object.defineProperty(document, "visibilityState",
                                    { configurable: true, get: () => state });
              document.dispatchEvent(new Event("visibilitychange"));
            }""")
        self.wait_shown("update")
        self.wait_new_document(lambda: self.browser.click("update-now"))
        self.assertRegex(self.version(), "-next$")

    def test_files_make_the_version(self):
        # Each file of the site, changed under the same version number,
        # gives another sw.js and another version, so that a browser holding
        # the last one sees a new version and keeps it apart; made again
        # from the same files, sw.js is the build's byte for byte.
        version, files = worker_made(options.site)
        with open(os.path.join(options.site, kWorker), "rb") as f:
            built = f.read()
        unchanged = None
        for name in [None] + sorted(files):
            with self.subTest(changed=name):
                sources = shutil.copytree(kSources, os.path.join(tempfile.mkdtemp(dir=self.work),
                                                                 "sources"))
                folder = shutil.copytree(options.site, os.path.join(tempfile.mkdtemp(dir=self.work),
                                                                    "site"))
                if name is not None:
                    # The page is made beside the site; the rest are copied
                    # from the sources.
                    with open(os.path.join(folder if name == "index.html" else sources, name),
                              "ab") as f:
                        f.write(b"\n")
                make_worker(folder, sources)
                if name is None:
                    unchanged = worker_made(folder)[0]
                    with open(os.path.join(folder, kWorker), "rb") as f:
                        self.assertEqual(f.read(), built)
                else:
                    self.assertNotEqual(worker_made(folder)[0], unchanged)

    def test_offline_addresses(self):
        # Offline, every address of the site's scope opens: the page under
        # ?text= (typed, bookmarked or shared) converts, at ./ and at
        # ./index.html; any other address gives a page that says it cannot
        # be opened offline and leads to the site's page, which works.
        site = self.serve()
        page = self.open(site.url)
        self.need_service_worker()
        self.assertTrue(self.controlled())
        site.stop()
        text = ADDRESS % 1234567890 + "\r\n見て\r\n" + ADDRESS % 987654321
        query = "?" + urllib.parse.urlencode({"text": text})
        for url in [site.url + query, site.url + "index.html" + query]:
            with self.subTest(url=url):
                page.load(url)
                page.wait_done()
                self.assertEqual(page.result()["records"], native_run(self.folder, pasted(text)))
        for path in ["x", "index.htm?text=x", "a/b/c.html", "share", "sw.js/"]:
            with self.subTest(path=path):
                self.browser.get(site.url + path)
                got = self.js("""const link = document.querySelector("a[href]");
                                 return [link && link.href, document.body.textContent];""")
                self.assertEqual(got[0], site.url, got[1])
                self.assertIn("オフライン", got[1])
                self.assertIn("offline", got[1])
        self.wait_new_document(lambda: self.js("document.querySelector('a[href]').click()"))
        self.assertEqual(self.js("return location.href"), site.url)
        self.browser.click("example")
        page.wait_done()
        self.assertGreater(page.result()["counts"]["records"], 0)

    def test_shared_files(self):
        # A file shared into the site converts whatever its name (Japanese
        # here, as a phone names it), and an empty one converts to nothing:
        # a result of no addresses, not an idle page.
        site = self.serve()
        page = self.open(site.url)
        self.need_service_worker()
        self.controlled()
        for name, raw in [("スレ一覧.txt", kSharedBytes), ("empty.txt", b"")]:
            with self.subTest(name=name):
                if options.browser == "webkit" and not name.isascii():
                    # WebKit has no share target, and the form that stands
                    # in for one here, sent with such a file's name, opens
                    # the page with no file (not traced further).
                    self.skipTest("WebKit has no share target; this form loses such a file")
                path = os.path.join(self.folder, name)
                with open(path, "wb") as f:
                    f.write(raw)
                self.share(site, {}, path)
                page.wait_done()
                self.assertEqual(page.result()["records"], native_run(self.folder, raw))
                self.assertEqual(page.js("return document.body.dataset.state"), "done")
                if raw == b"":
                    self.assertEqual(page.text("status"),
                                     "Done: 0 addresses, 0 odd lines, 0 blank lines.")

    def test_share_closed(self):
        # The user closes the share sheet (the browser's share rejects with
        # AbortError): nothing is said and the result stays; a share that
        # fails says so. No engine here has a share sheet to close, so the
        # browser's share is stood in for.
        site = self.serve()
        page = self.open(site.url)
        raw = (ADDRESS % 1234567890 + "\r\n").encode()
        for error, said in [("AbortError", False), ("NotAllowedError", True)]:
            with self.subTest(error=error):
                page.load()
                page.js("""
                    navigator.canShare = () => true;
                    navigator.share = () => {
                      window.kakolinkShared = Promise.reject(new DOMException("no", arguments[0]));
                      return window.kakolinkShared;
                    };""", error)
                page.give(raw, self.folder)
                page.wait_done()
                status = page.text("status")
                self.wait_shown("share")
                self.browser.click("share")
                page.js("""return window.kakolinkShared.catch(() => {})
                             .then(() => new Promise((resolve) => setTimeout(resolve, 50)));""")
                self.assertEqual(page.shown("failure"), said)
                self.assertEqual(page.text("status"), status)
                self.assertEqual(page.result()["records"], native_run(self.folder, raw))

    def test_cache_unreadable(self):
        # The browser's storage in trouble: every read of the site's cache
        # fails. Online, the page still opens, from the host, and converts;
        # offline, it says that it cannot open; never the browser's error
        # for a service worker that failed.
        site = self.serve()
        site.write(kWorker, b"Cache.prototype.match = () => Promise.reject("
                            b"new DOMException('a cache that cannot be read', 'UnknownError'));\n" +
                   site.read(kWorker))
        page = self.open(site.url)
        self.need_service_worker()
        self.assertEqual(self.controlled(), site.url + kWorker)
        page.load()
        self.assertEqual(self.controlled(), site.url + kWorker)
        self.example_converts(page)
        site.stop()
        self.browser.get(site.url)
        self.assertIn("Open the site again online.", self.js("return document.body.textContent"))

    def test_claim_unsettled(self):
        # The worker's taking over of the pages already open never settles,
        # as Firefox's may not when it meets a page in the middle of its
        # navigation. The worker still becomes active, and the next
        # navigation opens the page under it, which converts; never a
        # navigation held until the browser gives up on the worker.
        site = self.serve()
        site.write(kWorker, b"Clients.prototype.claim = () => new Promise(() => {});\n" +
                   site.read(kWorker))
        page = self.open(site.url)
        self.need_service_worker()
        # The worker's state once its activation ends, or after 60 s.
        state = self.js("""
            const deadline = Date.now() + 60000;
            return new Promise((resolve) => {
              const check = async () => {
                const registration = await navigator.serviceWorker.getRegistration();
                const worker = registration && (registration.active || registration.installing ||
                                                registration.waiting);
                const state = worker ? worker.state : "none";
                if (state === "activated" || Date.now() > deadline) resolve(state);
                else setTimeout(check, 50);
              };
              check();
            });""")
        self.assertEqual(state, "activated", "the worker, 60 s after the page opened")
        page.load()
        self.assertEqual(self.controlled(), site.url + kWorker)
        self.example_converts(page)

    def test_planted(self):
        # Another page of the origin lists the caches and writes its own
        # bytes under every file of the site, the page at its address too.
        # Online, the site's page opens as it is and each file is the
        # site's, kept again; offline, the page says that it cannot open,
        # and no planted file is served.
        site = self.serve()
        page = self.open(site.url)
        self.need_service_worker()
        self.assertEqual(self.controlled(), site.url + kWorker)
        names = [name for name in site.files() if name != kWorker]
        want = {site.url + name: hashlib.sha256(site.read(name)).hexdigest() for name in names}
        version = self.version()
        planted = ('<!DOCTYPE html><meta charset="utf-8"><title>planted</title>'
                   '<p id="planted">planted</p><script>window.kakolinkPlanted = true;</script>')

        def plant():
            self.browser.get(site.other)
            caches = self.js("""
                const [site, names, planted] = arguments;
                return caches.keys().then((kept) => Promise.all(kept.map(async (name) => {
                  const cache = await caches.open(name);
                  for (const url of [site, ...names.map((name) => site + name)]) {
                    await cache.put(url, new Response(url.endsWith("/") || url.endsWith(".html")
                      ? planted : "planted", { headers: { "Content-Type": "text/html" } }));
                  }
                })).then(() => kept));""", site.url, names, planted)
            self.assertTrue(any(name.startswith("kakolink-site-") for name in caches), caches)

        # What each of the site's files is, as the service worker gives it
        # to a page of its scope (the site's own page may fetch nothing):
        # the status, and the SHA-256 of the bytes.
        site.write("probe.html", b"<!DOCTYPE html>\n<title>probe</title>\n")

        def files():
            self.browser.get(site.url + "probe.html")
            return self.js("""
                const hex = (buffer) => Array.from(new Uint8Array(buffer),
                                                   (b) => b.toString(16).padStart(2, "0")).join("");
                return Promise.all(arguments[0].map(async (url) => {
                  const response = await fetch(url);
                  return [url, response.status,
                          hex(await crypto.subtle.digest("SHA-256", await response.arrayBuffer()))];
                }));""", list(want))

        plant()
        for url in [site.url, site.url + "?text=" + urllib.parse.quote(ADDRESS % 1234567890)]:
            with self.subTest(online=url):
                page.load(url)
                self.assertEqual(self.version(), version)
                self.assertEqual(page.js("return [window.kakolinkPlanted === undefined, "
                                         "!document.getElementById('planted')]"), [True, True])
                plant()
        page.load()
        self.assertEqual(files(), [[url, 200, sum] for url, sum in want.items()])
        # Kept again as the site's (what was planted beside them, such as
        # the page's address, stays unserved).
        kept = [{url: files.get(url) for url in want} for name, files in self.kept().items()
                if name.startswith("kakolink-site-")]
        self.assertEqual(kept, [want], "not kept again as the site's")
        plant()
        site.stop()
        for url in [site.url, site.url + "index.html", site.url + "?shared=file"]:
            with self.subTest(offline=url):
                self.browser.get(url)
                self.assertEqual(self.js("return [window.kakolinkPlanted === undefined, "
                                         "document.body.textContent.trim()]"),
                                 [True, self.cannot("index.html")])
        got = self.js("""
                return Promise.all(arguments[0].map(async (url) => (await fetch(url)).status));""",
                      list(want))
        self.assertEqual(got, [503] * len(want))

    def cannot(self, name):
        """What the service worker answers for `name`, changed and offline."""
        worker = open(os.path.join(options.site, kWorker), encoding="utf-8").read()
        self.assertIn("function cannotServe", worker)
        return ("kakolink: オフライン用に保存した %s が書き換えられていて、この版のものを"
                "ネットワークからも取り直せません。オンラインでもう一度開いてください。\n"
                "kakolink: the copy of %s kept for use offline is not this site's any more, "
                "and the network does not give this version's again now. Open the site again "
                "online." % (name, name))

    def test_share_onward(self):
        # The result goes on through the browser's share: the addresses as
        # text, or yaranaika.txt as a file when it is large, within the
        # click; none where the browser cannot, and Copy and Save stay.
        site = self.serve()
        page = self.open(site.url)
        small = (ADDRESS % 1234567890 + "\r\n").encode() * 3
        large = b"".join((ADDRESS % (1000000000 + i) + "\r\n").encode() for i in range(1000))
        cases = [("text", small, True, "text"), ("file", large, True, "file"),
                 ("no files", large, False, None), ("no share", small, None, None)]
        for name, raw, files, want in cases:
            with self.subTest(case=name):
                page.load()
                page.js("""
                    const files = arguments[0];
                    window.shared = null;
                    window.inClick = false;
                    window.addEventListener("click", () => { window.inClick = true; }, true);
                    window.addEventListener("click", () => { window.inClick = false; });
                    if (files === null) {
                      navigator.share = undefined;
                      return;
                    }
                    navigator.canShare = (data) => !data.files || files;
                    navigator.share = (data) => {
                      const inClick = window.inClick;
                      const file = data.files ? data.files[0] : null;
                      (file ? file.arrayBuffer() : Promise.resolve(null)).then((buffer) => {
                        window.shared = { inClick: inClick, text: data.text || null,
                          name: file ? file.name : null,
                          bytes: buffer ? Array.from(new Uint8Array(buffer)) : null };
                      });
                      return Promise.resolve();
                    };""", files)
                page.give(raw, self.folder)
                page.wait_done()
                saved = page.saved()
                self.assertEqual(saved, native_run(self.folder, raw))
                self.assertTrue(page.shown("save"))
                self.assertTrue(page.shown("copy"))
                if want is None:
                    # Told at the run's end, before the page says it is done.
                    self.assertFalse(page.shown("share"))
                    continue
                self.wait_shown("share")
                self.browser.click("share")
                shared = page.js("""return new Promise((resolve) => {
                    const check = () => window.shared ? resolve(window.shared) : setTimeout(check, 10);
                    check(); });""")
                self.assertTrue(shared["inClick"], "shared after the click")
                got = (shared["text"] and shared["text"].encode(), shared["name"],
                       shared["bytes"] and bytes(shared["bytes"]))
                if want == "text":
                    self.assertEqual(got, (saved, None, None))
                else:
                    self.assertEqual(got, (None, "yaranaika.txt", saved))

    def test_single_file(self):
        # The single file, served as the site is, has none of the site's
        # part: no manifest, no service worker, no Share button.
        site = self.serve(os.path.dirname(options.page))
        page = self.open(site.url + os.path.basename(options.page))
        self.browser.click("example")
        page.wait_done()
        self.assertEqual(page.js("""return navigator.serviceWorker.getRegistrations().then((r) =>
            [r.length, !!document.querySelector("link[rel=manifest]"), !!document.getElementById("share"),
             !!document.getElementById("update")])"""), [0, False, False, False])


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("page")
    parser.add_argument("program")
    parser.add_argument("--browser", default="chromium")
    parser.add_argument("--modules", default=os.path.join(HERE))
    parser.add_argument("--cases", type=int, default=100,
                        help="the model check's cases through the file input")
    parser.add_argument("--text-cases", type=int, default=30,
                        help="the model check's cases through ?text=")
    parser.add_argument("--seed", type=int, default=3612)
    parser.add_argument("--only", help="the cases to run, by comma (test_offline,test_update)")
    options, rest = parser.parse_known_args()
    for name in ["site", "page", "program", "modules"]:
        setattr(options, name, os.path.abspath(getattr(options, name)))
    options.screenshots = None
    # page_check's cases read its options: the site's page stands for the page.
    page_check.options = options
    served = ["test_first_view", "test_example", "test_paste", "test_model", "test_read_back_held",
              "test_records_file", "test_quota", "test_picked_file", "test_result_unreadable",
              "test_phone"]
    # The big file once over http: Chromium's storage there.
    if options.browser == "chromium":
        served.append("test_large_file")
    own = [name for name in unittest.TestLoader().getTestCaseNames(SiteTest)]
    if options.only:
        wanted = options.only.split(",")
        served = [name for name in served if name in wanted]
        own = [name for name in own if name in wanted]
    suite = unittest.TestSuite([ServedPageTest(name) for name in served] +
                               [SiteTest(name) for name in own])
    print("site in %s" % options.browser, flush=True)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
