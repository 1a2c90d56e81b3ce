"""The page against the native program: the benchmark file converted in
headless Chromium, from the File given to its input to a ready
yaranaika.txt link (as the page itself times it), in alternation with the
release program's whole run; and the browser's peak memory over that of
the page at rest. Each run of the page is on a page loaded afresh, as a
user's first run is. Run by
Debian's /usr/bin/python3, which has Selenium (python3-selenium); prints
the figures as JSON.

usage: /usr/bin/python3 bench/page.py PAGE PROGRAM FOLDER PAIRS
FOLDER holds the benchmark uho.txt.
"""
import json
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))


def browser_kib():
    """Memory of every Chromium process together, in KiB: the sum of their
    proportional set sizes, so that memory two of them share (the blobs on
    their way from the page to the browser) counts once."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % pid) as f:
                if not f.read().startswith("chrom"):
                    continue
            with open("/proc/%s/smaps_rollup" % pid) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total


def run_program(program, folder):
    """Wall seconds of one whole run of the program in `folder`."""
    start = time.perf_counter()
    subprocess.run([program], cwd=folder, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def run_page(driver, url, uho, watch):
    """Seconds the page takes from the File to a ready link, on a page
    loaded afresh; with `watch`, also the browser's peak memory over its
    rest (KiB), which watching slows."""
    import page_check
    page = page_check.Page(driver, url)
    while driver.execute_script("return document.body.dataset.state") != "idle":
        time.sleep(0.02)
    time.sleep(0.5)  # the worker started, the page at rest
    rest = browser_kib() if watch else 0
    peak = rest
    page.choose(uho)
    deadline = time.monotonic() + 300
    while driver.execute_script("return document.body.dataset.runs || '0'") != "1":
        if time.monotonic() > deadline:
            raise SystemExit("the page did not finish within 300 s")
        if watch:
            peak = max(peak, browser_kib())
        time.sleep(0.05)
    seconds = driver.execute_script("return window.kakolinkResult.milliseconds") / 1000
    return seconds, peak - rest


def measure(page_path, program, folder, pairs):
    """Median of the paired ratios page / program of wall time, each side's
    median seconds, and the page's peak memory over its rest, KiB."""
    import tempfile
    import page_check
    driver = page_check.browser(tempfile.mkdtemp())
    url = "file://" + os.path.abspath(page_path)
    uho = os.path.join(folder, "uho.txt")
    ratios, page_times, program_times = [], [], []
    try:
        for i in range(pairs + 1):
            if i % 2 == 0:
                in_page, _ = run_page(driver, url, uho, False)
                native = run_program(program, folder)
            else:
                native = run_program(program, folder)
                in_page, _ = run_page(driver, url, uho, False)
            if i == 0:
                continue
            ratios.append(in_page / native)
            page_times.append(in_page)
            program_times.append(native)
        # Memory apart from time: watching it takes time of its own.
        peak = max(run_page(driver, url, uho, True)[1] for _ in range(2))
    finally:
        driver.quit()
    return {"ratio": statistics.median(ratios), "page": statistics.median(page_times),
            "program": statistics.median(program_times), "peak_kib": peak, "pairs": pairs}


if __name__ == "__main__":
    print(json.dumps(measure(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]))))
