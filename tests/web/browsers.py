"""The three browser engines behind one small interface, for the page's
tests: Chromium and WebKitGTK through Selenium's WebDriver (Debian's
python3-selenium, chromium-driver and webkit2gtk-driver), Firefox through
WebDriver BiDi, spoken by puppeteer-core in a Node.js process of its own
(firefox_bridge.mjs), since Debian has no geckodriver.

Every browser gives:
  get(url)              opens a page
  js(script, *args)     runs `script` as a function body with `arguments`;
                        a promise it returns is waited for; the result is JSON
  choose(id, path)      gives a file to a file input, as a user would
  click(id)             a real click, with the user's gesture
  press_tab()           the Tab key
  size(width, height)   the window's size in CSS pixels
  screenshot(path)
  errors()              console errors so far, where the engine tells them
                        (None where it cannot)
  preload(script)       runs `script` in every document before its own
                        scripts, where the engine can (False where not)
  download_dir          where the Save link's files arrive, or None
  quit()
"""
import glob
import json
import os
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
kScriptSeconds = 600


def as_root():
    return hasattr(os, "geteuid") and os.geteuid() == 0


def find(names, setting):
    """A browser's program: the setting's path, or the first on PATH."""
    path = os.environ.get(setting)
    if path:
        return path
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


# Where an element is, as a page sees it: whether it is hidden, its box and
# the viewport's, and what the point at the box's centre hits.
kWhereIs = """
    const element = document.getElementById(arguments[0]);
    const box = element.getBoundingClientRect();
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return JSON.stringify({
      hidden: element.hidden, display: getComputedStyle(element).display,
      box: [box.left, box.top, box.width, box.height].map(Math.round),
      viewport: [innerWidth, innerHeight, scrollX, scrollY].map(Math.round),
      hit: hit === null ? null : hit.id || hit.tagName, state: document.body.dataset.state,
    });"""


class WebDriverBrowser:
    def __init__(self, driver, download_dir):
        self.driver = driver
        self.driver.set_script_timeout(kScriptSeconds)
        self.download_dir = download_dir

    def get(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def choose(self, id, path):
        self.driver.find_element("id", id).send_keys(path)

    def click(self, id):
        from selenium.common.exceptions import ElementNotInteractableException
        try:
            self.driver.find_element("id", id).click()
        except ElementNotInteractableException:
            # The driver says only that it could not: what the page showed
            # of the element then is told with it.
            raise AssertionError("the driver could not click #%s: %s" % (id, self.js(kWhereIs, id)))

    def press_tab(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        ActionChains(self.driver).send_keys(Keys.TAB).perform()

    def size(self, width, height):
        # The window's outer size, set so that the viewport comes out right.
        outer = self.js("return [window.outerWidth - window.innerWidth, "
                        "window.outerHeight - window.innerHeight]")
        self.driver.set_window_size(width + outer[0], height + outer[1])

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def preload(self, script):
        return False

    def quit(self):
        self.driver.quit()


class Chromium(WebDriverBrowser):
    name = "chromium"

    def __init__(self, profile, download_dir, simd=True):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        options = webdriver.ChromeOptions()
        flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--lang=en-US", "--window-size=900,1500",
                 "--user-data-dir=" + profile]
        if as_root():
            flags.append("--no-sandbox")
        if not simd:
            # V8 then has no WebAssembly SIMD: a module that uses it fails
            # to validate, as in a browser without it.
            flags.append("--js-flags=--no-enable-sse4-1")
        for flag in flags:
            options.add_argument(flag)
        options.binary_location = find(["chromium", "chromium-browser"], "KAKOLINK_CHROMIUM")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        options.add_experimental_option("prefs", {
            "download.default_directory": download_dir,
            "download.prompt_for_download": False,
        })
        driver = webdriver.Chrome(
            service=Service(find(["chromedriver"], "KAKOLINK_CHROMEDRIVER")), options=options)
        super().__init__(driver, download_dir)

    def errors(self):
        return [entry["message"] for entry in self.driver.get_log("browser")
                if entry["level"] == "SEVERE"]

    def preload(self, script):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        return True


class WebKit(WebDriverBrowser):
    name = "webkit"

    def __init__(self, profile, download_dir):
        from selenium import webdriver
        options = webdriver.WebKitGTKOptions()
        # Debian keeps the engine's own browser beside its libraries.
        options.binary_location = find(["MiniBrowser"], "KAKOLINK_WEBKIT") or \
            (sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser")) or [None])[-1]
        options.add_argument("--automation")
        driver = webdriver.WebKitGTK(
            executable_path=find(["WebKitWebDriver"], "KAKOLINK_WEBKITDRIVER"), options=options)
        driver.set_window_size(900, 1500)
        super().__init__(driver, None)

    def errors(self):
        return None


class Firefox:
    """Firefox through firefox_bridge.mjs: one JSON request a line on its
    standard input, one JSON answer a line on its standard output."""
    name = "firefox"

    def __init__(self, profile, download_dir, modules):
        env = dict(os.environ, NODE_PATH=modules)
        self.process = subprocess.Popen(
            ["node", os.path.join(HERE, "firefox_bridge.mjs"),
             find(["firefox-esr", "firefox"], "KAKOLINK_FIREFOX"), profile, download_dir],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, cwd=modules)
        self.download_dir = download_dir
        self.ask("ready")

    def ask(self, op, **fields):
        fields["op"] = op
        self.process.stdin.write((json.dumps(fields) + "\n").encode())
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the Firefox bridge ended")
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError("Firefox: " + answer["error"])
        return answer.get("value")

    def get(self, url):
        self.ask("get", url=url)

    def js(self, script, *args):
        return self.ask("js", script=script, args=list(args))

    def choose(self, id, path):
        self.ask("choose", id=id, path=path)

    def click(self, id):
        self.ask("click", id=id)

    def press_tab(self):
        self.ask("key", key="Tab")

    def size(self, width, height):
        self.ask("size", width=width, height=height)

    def screenshot(self, path):
        self.ask("screenshot", path=path)

    def errors(self):
        return self.ask("errors")

    def preload(self, script):
        self.ask("preload", script=script)
        return True

    def quit(self):
        try:
            self.ask("quit")
        finally:
            self.process.wait(timeout=60)


def start(name, profile, download_dir, modules):
    if name == "chromium":
        return Chromium(profile, download_dir)
    if name == "chromium-nosimd":
        return Chromium(profile, download_dir, simd=False)
    if name == "firefox":
        return Firefox(profile, download_dir, modules)
    if name == "webkit":
        return WebKit(profile, download_dir)
    raise ValueError("no browser " + name)
