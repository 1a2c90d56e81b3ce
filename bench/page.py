"""The page against the native program: the benchmark file converted in
headless Chromium, from the File given to its input to a ready
yaranaika.txt link, in alternation with the release program's whole run;
and the browser's peak memory over that of the page at rest.
"""
import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))


def browser_kib():
    """Resident memory of every Chromium process, in KiB."""
    total = 0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % pid) as f:
                if not f.read().startswith("chrom"):
                    continue
            with open("/proc/%s/status" % pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            continue
    return total


def measure(page_path, program, folder, pairs):
    """Median of the paired ratios page wall / program wall, each side's
    median wall seconds, and the page's peak memory above its rest, KiB."""
    import page_check  # needs Selenium; only the page's benchmark does
    import tempfile
    profile = tempfile.mkdtemp()
    driver = page_check.browser(profile)
    walls, page_walls, program_walls, peaks = [], [], [], []
    try:
        page = page_check.Page(driver, "file://" + os.path.abspath(page_path))
        uho = os.path.join(folder, "uho.txt")
        for i in range(pairs + 1):
            def native():
                start = time.perf_counter()
                subprocess.run([program], cwd=folder, stdout=subprocess.DEVNULL, check=True)
                return time.perf_counter() - start

            def in_page():
                rest = browser_kib()
                peak = rest
                start = time.perf_counter()
                page.choose(uho)
                while driver.execute_script("return document.body.dataset.runs || '0'") != \
                        str(page.runs + 1):
                    peak = max(peak, browser_kib())
                    time.sleep(0.02)
                wall = time.perf_counter() - start
                page.runs += 1
                peaks.append(peak - rest)
                return wall

            if i % 2 == 0:
                a, b = in_page(), native()
            else:
                b, a = native(), in_page()
            if i == 0:
                continue
            walls.append(a / b)
            page_walls.append(a)
            program_walls.append(b)
    finally:
        driver.quit()
    return {"ratio": statistics.median(walls), "page": statistics.median(page_walls),
            "program": statistics.median(program_walls), "peak_kib": max(peaks), "pairs": pairs}
