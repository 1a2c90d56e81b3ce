"""The page against its floor, in each browser engine that can run here:
the benchmark file converted, from the File given to the page's input to
a ready yaranaika.txt link, as the page itself times it
(window.kakolinkResult.milliseconds).

The floor is the built page with its engine replaced by floor_worker.js,
after the page's own worker.js: it converts nothing, and writes as many
bytes of records to the worker's own sink: the reading, the messages,
the sink and what the page shows of the records are the page's own, so
the page's time beyond the floor's is the conversion's.
The page's reading ahead of the conversion (kReadAhead in page.js) shows
only here, never in a test: in an earlier build's page, the 100 MB file
took 1.36 times as long without it. With --old, the page of another build is timed against this one the same
way. Every run is on a page loaded afresh, as a user's first run is
(with what the runs before left collected, where the driver can ask for
it); the two sides take turns in one browser, after a warm-up pair, every other
pair in the other order (A B, B A, A B, ...), and the figure is the
median of the pairwise ratios.

Memory, apart from the timed runs (watching it takes time of its own): the
proportional set sizes summed over this browser's processes only, the
process tree under its driver (chromedriver, WebKitWebDriver, or the
Firefox bridge's Node.js), that driver left out; at rest after the first
load in a browser started for it, and its peak over the rest during that
first run and once it is over.

With --table FOLDER (given once or more), no timing: each engine and each
form of the records it has (storage, picked, blobs; kTableForms) converts
each FOLDER's uho.txt PAIRS times, each in a browser started for it, and
the table says how many runs converted whole (Done, the program's size,
and the program's bytes at eight places), the peak memory over the page
at rest, and the median seconds. Blobs are forced through a variant of
the page, and the picked file is a file of the origin's own file system
given in the dialog's place.

The timing also gives the conversion (the worker's time in its engine,
less the sink's writes within it; the median over the timed runs)
against the program's user time on the same file, warm.

usage: /usr/bin/python3 bench/page.py PAGE FOLDER PAIRS [--old OLD_PAGE]
       [--engine ENGINE]... [--modules DIR] [--http] [--table FOLDER]...
  FOLDER holds the benchmark uho.txt (and expected.txt, the program's
  records, where bench/run.py made it: the page's must be as long).
  ENGINE: chromium, firefox or webkit; by default each one found here.
  WebKitGTK runs under xvfb-run where there is no display.
  DIR: where npm put puppeteer-core for Firefox (tests/web/package.json).
Debian's /usr/bin/python3 has Selenium (python3-selenium). Prints the
figures as JSON: engine -> results.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import statistics
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAM = os.path.join(ROOT, "build", "release", "kakolink")
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import browsers  # noqa: E402
import policy  # noqa: E402

ENGINES = ["chromium", "firefox", "webkit"]
MODULES = os.path.join(ROOT, "build", "web", "tests", "web", "npm")
# Time for the worker's engine to start after a load, so that no run waits
# for it: nothing on the page tells when it is up.
kSettleSeconds = 1.0
kRunSeconds = 300


def engines_here(modules):
    """The engines whose browser and driver are found here."""
    found = []
    if browsers.find(["chromium", "chromium-browser"], "KAKOLINK_CHROMIUM") and \
            browsers.find(["chromedriver"], "KAKOLINK_CHROMEDRIVER"):
        found.append("chromium")
    if browsers.find(["firefox-esr", "firefox"], "KAKOLINK_FIREFOX") and \
            shutil.which("node") and \
            os.path.isdir(os.path.join(modules, "node_modules", "puppeteer-core")):
        found.append("firefox")
    if browsers.find(["WebKitWebDriver"], "KAKOLINK_WEBKITDRIVER") and \
            (os.environ.get("DISPLAY") or shutil.which("xvfb-run")):
        found.append("webkit")
    return found


def floor_page(page, folder, output_per_input):
    """The floor: the page at `page` with floor_worker.js in place of its
    worker, writing `output_per_input` bytes of records for each byte read,
    as the program does for the benchmark's file, written into `folder`;
    its path."""
    with open(page, encoding="utf-8") as f:
        html = f.read()
    with open(os.path.join(ROOT, "src", "web", "worker.js"), encoding="utf-8") as f:
        worker = f.read() + "\n"
    with open(os.path.join(ROOT, "bench", "floor_worker.js"), encoding="utf-8") as f:
        worker += f.read()
    mark = "const kOutputPerInput = 1;"
    if mark not in worker:
        raise SystemExit("floor_worker.js has no %r to set" % mark)
    worker = worker.replace(mark, "const kOutputPerInput = %r;" % output_per_input)
    if "</script" in worker.lower() or "<!--" in worker:
        raise SystemExit("floor_worker.js holds text that would end its script early")
    pattern = re.compile(r'(<script type="text/plain" id="worker-source">).*?(</script>)', re.S)
    floor, replaced = pattern.subn(lambda m: m.group(1) + worker + m.group(2), html)
    if replaced != 1:
        raise SystemExit("%s has no worker-source script to replace" % page)
    path = os.path.join(folder, "floor.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(floor)
    return path


def children_map():
    """pid -> the pids of its children, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                # The name, in parentheses, may hold spaces: the fields
                # after its last ")" are state, then the parent's pid.
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    return children


def tree_kib(root):
    """The summed proportional set sizes of the processes under `root`
    (not `root` itself), in KiB: memory two of them share (the Blobs on
    their way from a page to the browser) counts once."""
    children = children_map()
    total = 0
    todo = list(children.get(root, []))
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            with open("/proc/%d/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total


def version(browser):
    """The browser's version, as its driver or its user agent gives it."""
    if browser.name == "firefox":
        agent = browser.js("return navigator.userAgent")
        found = re.search(r"Firefox/(\S+)", agent)
        return found.group(1) if found else agent
    return browser.driver.capabilities.get("browserVersion", "")


def driver_pid(browser):
    """The process the browser runs under: its WebDriver, or the bridge."""
    if browser.name == "firefox":
        return browser.process.pid
    return browser.driver.service.process.pid


class Runner:
    """One engine's browser, running pages on the benchmark file."""

    def __init__(self, engine, modules, uho):
        self.work = tempfile.mkdtemp()
        os.makedirs(os.path.join(self.work, "downloads"))
        self.browser = browsers.start(engine, os.path.join(self.work, "profile"),
                                      os.path.join(self.work, "downloads"), modules)
        self.root = driver_pid(self.browser)
        self.uho = uho

    def run(self, page, watch=False, prepare=None):
        """One run of the page at `page` (a path, or an http:// address),
        loaded afresh: its own time in seconds, the size of its records,
        whether it met a read error or another failure, and with `watch`
        the memory at rest and its peak over the rest (KiB). `prepare`, a
        function of the browser, runs once the page is up, before the file
        is chosen."""
        js = self.browser.js
        self.browser.get(page if page.startswith("http") else "file://" + page)
        deadline = time.monotonic() + 60
        while js("return document.body.dataset.state") != "idle":
            if time.monotonic() > deadline:
                raise SystemExit("%s did not load within 60 s" % page)
            time.sleep(0.02)
        self.collect()
        time.sleep(kSettleSeconds)
        if prepare is not None:
            prepare(self.browser)
        rest = tree_kib(self.root) if watch else 0
        peak = rest
        # Emptied first, so that the same file chosen again is a change.
        js("document.getElementById('file').value = ''")
        self.browser.choose("file", self.uho)
        deadline = time.monotonic() + kRunSeconds
        if watch:
            while js("return document.body.dataset.runs || '0'") != "1":
                if time.monotonic() > deadline:
                    self.stuck(page)
                peak = max(peak, tree_kib(self.root))
                time.sleep(0.05)
            # The result as the page holds it, once the run is over.
            peak = max(peak, tree_kib(self.root))
        else:
            ended = js("""
                return new Promise((resolve) => {
                  const check = () => { if (document.body.dataset.runs === "1") resolve(true); };
                  new MutationObserver(check).observe(document.body, { attributes: true });
                  setTimeout(() => resolve(false), arguments[0] * 1000);
                  check();
                });""", kRunSeconds)
            if not ended:
                self.stuck(page)
        got = js("""const r = window.kakolinkResult;
                    return { ms: r.milliseconds, size: r.records ? r.records.size : -1,
                             failed: Boolean(r.error || (r.counts && r.counts.readFailed)),
                             outcome: r.outcome || "", form: r.form || "", error: r.error || "",
                             timing: r.timing || null };""")
        return {"seconds": got["ms"] / 1000, "size": got["size"], "failed": got["failed"],
                "outcome": got["outcome"], "form": got["form"], "error": got["error"],
                "timing": got["timing"],
                "rest_kib": rest, "peak_kib": peak - rest}

    def samples(self, offsets, length):
        """The records' bytes at each of `offsets`, `length` of them."""
        got = self.browser.js("""
            const records = window.kakolinkResult.records;
            return Promise.all(arguments[0].map(async (at) => {
              const bytes = new Uint8Array(await records.slice(at, at + arguments[1]).arrayBuffer());
              return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
            }));""", offsets, length)
        return [bytes.fromhex(text) for text in got]

    def stuck(self, page):
        status = self.browser.js("return document.getElementById('status').textContent")
        raise SystemExit("%s did not finish within %d s: %r" % (page, kRunSeconds, status))

    def collect(self):
        """Lets the browser go of the runs before, where its driver can
        ask for a garbage collection (Chromium's, through DevTools). Else
        the next run pays for collecting what they left; and Chromium, with
        a run's records (300 MB) not yet collected, fails to build the next
        run's (ERR_OUT_OF_MEMORY), and the page never ends that run."""
        if self.browser.name == "chromium":
            self.browser.driver.execute_cdp_cmd("HeapProfiler.collectGarbage", {})

    def quit(self):
        try:
            self.browser.quit()
        finally:
            shutil.rmtree(self.work, ignore_errors=True)


def alternate(runner, a, b, pairs, check):
    """Pages `a` and `b` in turns, after a warm-up pair whose runs `check`
    is given: the median of the ratios a/b and each side's median seconds."""
    ratios, times_a, times_b, engine_a = [], [], [], []
    for i in range(pairs + 1):
        if i % 2 == 0:
            run_a = runner.run(a)
            run_b = runner.run(b)
        else:
            run_b = runner.run(b)
            run_a = runner.run(a)
        if i == 0:
            check(run_a, run_b)
            continue
        ratios.append(run_a["seconds"] / run_b["seconds"])
        if run_a["timing"]:
            # The conversion's own time: the engine's, less the sink's.
            engine_a.append((run_a["timing"]["engineMs"] - run_a["timing"]["sinkMs"]) / 1000)
        times_a.append(run_a["seconds"])
        times_b.append(run_b["seconds"])
    return {"ratio": statistics.median(ratios), "a": statistics.median(times_a),
            "b": statistics.median(times_b), "ratios": sorted(ratios),
            "conversion_a": statistics.median(engine_a) if engine_a else None}


class Unlike(Exception):
    """The other page's result is not the page's."""


def memory(engine, modules, uho, page):
    """The memory of the first run of `page` in a browser started for it,
    twice: the lower rest, the higher peak. A browser that ran the page
    before still holds Blobs of those runs that its garbage collector has
    not yet let go of."""
    runs = []
    for _ in range(2):
        runner = Runner(engine, modules, uho)
        try:
            runs.append(runner.run(page, watch=True))
        finally:
            runner.quit()
    return {"rest_kib": min(r["rest_kib"] for r in runs),
            "peak_kib": max(r["peak_kib"] for r in runs)}


def measure(engine, page, floor, old, folder, pairs, modules):
    """The figures of one engine: the page against its floor, against
    `old` where it is given and runs in this engine, and memory."""
    uho = os.path.join(folder, "uho.txt")
    expected = os.path.join(folder, "expected.txt")
    want = os.path.getsize(expected) if os.path.exists(expected) else None
    runner = Runner(engine, modules, uho)

    def floor_check(run_page, run_floor):
        if run_page["failed"] or (want is not None and run_page["size"] != want):
            raise SystemExit("%s: the page gave %d bytes of records, not %s" % (
                engine, run_page["size"], want))
        # As many bytes as the page, but for the rounding of its share.
        if run_floor["failed"] or abs(run_floor["size"] - run_page["size"]) > 16:
            raise SystemExit("%s: the floor gave %d bytes, not the page's %d" % (
                engine, run_floor["size"], run_page["size"]))

    def old_check(run_page, run_old):
        if run_old["failed"] or run_old["size"] != run_page["size"]:
            raise Unlike("%d bytes of records%s (the page's: %d)" % (
                run_old["size"], " and a failure" if run_old["failed"] else "", run_page["size"]))

    try:
        result = {"version": version(runner.browser), "pairs": pairs,
                  "floor": alternate(runner, page, floor, pairs, floor_check)}
        if old is not None:
            # An old page that cannot convert the file in this engine (seen
            # in the warm-up pair) is said to, and not timed.
            try:
                result["old"] = alternate(runner, page, old, pairs, old_check)
            except Unlike as unlike:
                result["old"] = {"failed": str(unlike)}
    finally:
        runner.quit()
    sides = {"page": page, "floor": floor}
    if "ratio" in result.get("old", {}):
        sides["old"] = old
    result["memory"] = {side: memory(engine, modules, uho, path) for side, path in sides.items()}
    # The conversion, as the worker times its engine less its sink, against
    # the program's user time on the same file, warm.
    native = native_user_seconds(folder)
    conversion = result["floor"]["conversion_a"]
    result["conversion"] = {"seconds": conversion, "native_user_seconds": native,
                            "ratio": conversion / native if conversion else None}
    return result


def native_user_seconds(folder, runs=5):
    """The program's user time on the folder's uho.txt, warm (after one
    run not counted): the median of `runs`, in seconds."""
    work = tempfile.mkdtemp()
    try:
        os.symlink(os.path.join(folder, "uho.txt"), os.path.join(work, "uho.txt"))
        times = []
        for i in range(runs + 1):
            process = subprocess.Popen([PROGRAM], cwd=work, stdout=subprocess.DEVNULL)
            _, status, usage = os.wait4(process.pid, 0)
            if status != 0:
                raise SystemExit("the program failed on %s" % folder)
            if i > 0:
                times.append(usage.ru_utime)
        return statistics.median(times)
    finally:
        shutil.rmtree(work, ignore_errors=True)


# The forms of the records the table measures in each engine: where the
# page is opened (an http address from 127.0.0.1, or the file), and the
# forms its variant allows (None: the page as built).
kTableForms = {
    "chromium": [("storage", "http", None), ("picked", "http", ["picked", "blobs"]),
                 ("blobs", "file", ["blobs"])],
    "firefox": [("storage", "file", None), ("blobs", "file", ["blobs"])],
    "webkit": [("blobs", "file", None)],
}
# Bytes compared with the program's at each of a few places in the records.
kSampleBytes = 4096


def variant(page, folder, name, forms):
    """The page with its records' forms narrowed to `forms`, as a file in
    `folder` (index.html-like, for serving): its name."""
    with open(page, encoding="utf-8") as f:
        html = f.read()
    if forms is not None:
        mark = 'const kSinkForms = ["storage", "picked", "blobs"];'
        if mark not in html:
            raise SystemExit("%s has no %r to set" % (page, mark))
        html = policy.rehashed(html, html.replace(mark, "const kSinkForms = %s;" % json.dumps(forms)))
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(html)
    return name


def pick_in_storage(browser):
    """In the save dialog's place, a file of the origin's own file system:
    the picked form, where no dialog can be driven."""
    browser.js("""
        window.showSaveFilePicker = async () => {
          const directory = await navigator.storage.getDirectory();
          return directory.getFileHandle("picked.txt", { create: true });
        };
        document.getElementById("pick").click();
        return new Promise((resolve) => setTimeout(resolve, 200));""")


def serve(folder):
    """An HTTP server of `folder` on 127.0.0.1, in a thread: its address."""
    import functools
    import http.server
    import threading

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, format, *args):
            pass

    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return "http://127.0.0.1:%d/" % server.server_address[1]


def table(page, engines, folders, runs, modules):
    """Each engine and form on each folder's uho.txt, `runs` runs of each
    in a browser started for it: how many converted whole (done, the
    program's size, and its bytes at a few places), peak memory over the
    page at rest, and the median seconds. A list of rows."""
    work = tempfile.mkdtemp()
    rows = []
    try:
        address = serve(work)
        for engine in engines:
            for form, where, forms in kTableForms[engine]:
                name = variant(page, work, "%s-%s.html" % (engine, form), forms)
                url = address + name if where == "http" else os.path.join(work, name)
                prepare = pick_in_storage if form == "picked" else None
                for folder in folders:
                    uho = os.path.join(folder, "uho.txt")
                    expected = os.path.join(folder, "expected.txt")
                    size = os.path.getsize(expected)
                    offsets = sorted({0, size - kSampleBytes} |
                                     {size * k // 7 for k in range(1, 7)})
                    whole, peaks, seconds, faults = 0, [], [], []
                    for _ in range(runs):
                        runner = Runner(engine, modules, uho)
                        try:
                            got = runner.run(url, watch=True, prepare=prepare)
                            fault = None
                            if got["outcome"] != "done" or got["form"] != form:
                                fault = "%s in %s: %s" % (got["outcome"], got["form"], got["error"])
                            elif got["size"] != size:
                                fault = "%d bytes, not %d" % (got["size"], size)
                            else:
                                with open(expected, "rb") as f:
                                    want = []
                                    for at in offsets:
                                        f.seek(at)
                                        want.append(f.read(kSampleBytes))
                                if runner.samples(offsets, kSampleBytes) != want:
                                    fault = "bytes differ from the program's"
                        except SystemExit as stuck:
                            fault = str(stuck)
                            got = None
                        finally:
                            runner.quit()
                        if fault is None:
                            whole += 1
                            peaks.append(got["peak_kib"])
                            seconds.append(got["seconds"])
                        else:
                            faults.append(fault)
                    row = {"engine": engine, "form": form,
                           "folder": os.path.basename(folder),
                           "input_bytes": os.path.getsize(uho), "records_bytes": size,
                           "runs": runs, "whole": whole,
                           "peak_mib": round(max(peaks) / 1024) if peaks else None,
                           "seconds": round(statistics.median(seconds), 2) if seconds else None,
                           "faults": faults}
                    print("page.py: %s" % json.dumps(row), file=sys.stderr, flush=True)
                    rows.append(row)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("folder")
    parser.add_argument("pairs", type=int)
    parser.add_argument("--old", help="another build's page to time this one against")
    parser.add_argument("--engine", action="append", choices=ENGINES)
    parser.add_argument("--modules", default=MODULES)
    parser.add_argument("--http", action="store_true",
                        help="the timing with the pages served from 127.0.0.1, not opened as "
                             "files (Chromium then keeps the records in its storage)")
    parser.add_argument("--table", action="append", metavar="FOLDER",
                        help="instead of the timing: each engine and form on FOLDER's uho.txt "
                             "(and expected.txt), PAIRS runs of each")
    options = parser.parse_args()
    engines = options.engine or engines_here(options.modules)
    if not options.engine:
        for engine in ENGINES:
            if engine not in engines:
                print("page.py: no %s here (its browser, driver or npm packages)" % engine,
                      file=sys.stderr)
    if "webkit" in engines and not os.environ.get("DISPLAY"):
        # WebKitGTK's browser needs a display, even with nothing to show.
        chosen = [] if options.engine else ["--engine=" + e for e in engines]
        os.execvp("xvfb-run", ["xvfb-run", "-a", sys.executable] + sys.argv + chosen)
    page = os.path.abspath(options.page)
    if options.table:
        rows = table(page, engines, [os.path.abspath(f) for f in options.table], options.pairs,
                     os.path.abspath(options.modules))
        print(json.dumps(rows))
        return
    old = os.path.abspath(options.old) if options.old else None
    work = tempfile.mkdtemp()
    try:
        # As many bytes of records as the program writes for the file.
        folder = os.path.abspath(options.folder)
        written = os.path.join(folder, "expected.txt")
        if not os.path.exists(written):
            written = os.path.join(folder, "yaranaika.txt")
            subprocess.run([PROGRAM], cwd=folder, stdout=subprocess.DEVNULL, check=True)
        ratio = os.path.getsize(written) / max(1, os.path.getsize(os.path.join(folder, "uho.txt")))
        floor = floor_page(page, work, ratio)
        if options.http:
            shutil.copy(page, os.path.join(work, "page.html"))
            address = serve(work)
            page, floor = address + "page.html", address + os.path.basename(floor)
        results = {}
        for engine in engines:
            print("page.py: %s" % engine, file=sys.stderr, flush=True)
            results[engine] = measure(engine, page, floor, old, os.path.abspath(options.folder),
                                      options.pairs, os.path.abspath(options.modules))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(json.dumps(results))


if __name__ == "__main__":
    main()
