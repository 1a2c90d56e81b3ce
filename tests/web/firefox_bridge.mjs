// Firefox for the page's tests (browsers.py): puppeteer-core drives the
// browser over WebDriver BiDi, which Firefox speaks itself. One JSON
// request a line on standard input, one JSON answer a line on standard
// output: { value } or { error }.
//   node firefox_bridge.mjs FIREFOX PROFILE DOWNLOAD_DIR
import { createRequire } from "node:module";
import { createInterface } from "node:readline";
import path from "node:path";

// puppeteer-core is installed beside the tests' other npm packages, in the
// folder this process runs in.
const require = createRequire(path.join(process.cwd(), "package.json"));
const puppeteer = require("puppeteer-core");

const [firefox, profile, downloads] = process.argv.slice(2);
const browser = await puppeteer.launch({
  browser: "firefox",
  executablePath: firefox,
  userDataDir: profile,
  headless: true,
  protocolTimeout: 0,
  defaultViewport: { width: 900, height: 1500 },
  extraPrefsFirefox: {
    // The Save link's file goes straight into the download folder.
    "browser.download.dir": downloads,
    "browser.download.folderList": 2,
    "browser.download.useDownloadDir": true,
    "browser.download.always_ask_before_handling_new_types": false,
    "browser.helperApps.neverAsk.saveToDisk": "text/plain,application/octet-stream",
    // No downloads panel, which would take the focus from the page.
    "browser.download.alwaysOpenPanel": false,
    // Focus as in a window in front, though no window is shown.
    "focusmanager.testmode": true,
    "intl.accept_languages": "en-US",
    "intl.locale.requested": "en-US",
  },
});
// A page of its own: the first one never has the focus, so that the
// keyboard's focus would never show.
const page = await browser.newPage();
page.setDefaultTimeout(0);
let errors = [];
page.on("console", (message) => {
  if (message.type() === "error") errors.push(message.text());
});
page.on("pageerror", (error) => errors.push(String(error)));

const ops = {
  ready: async () => null,
  get: async ({ url }) => {
    await page.goto(url);
    // The page has the focus, as a page a user opened has.
    await page.bringToFront();
    return null;
  },
  // A function body with `arguments`, as WebDriver runs one.
  js: async ({ script, args }) =>
    page.evaluate(`(function () {\n${script}\n}).apply(null, ${JSON.stringify(args)})`),
  choose: async ({ id, path: file }) => {
    const input = await page.$(`#${id}`);
    await input.uploadFile(file);
    return null;
  },
  click: async ({ id }) => {
    await page.click(`#${id}`);
    return null;
  },
  key: async ({ key }) => {
    await page.keyboard.press(key);
    return null;
  },
  size: async ({ width, height }) => {
    await page.setViewport({ width: width, height: height });
    return null;
  },
  screenshot: async ({ path: file }) => {
    await page.screenshot({ path: file });
    return null;
  },
  preload: async ({ script }) => {
    await page.evaluateOnNewDocument(script);
    return null;
  },
  errors: async () => {
    const seen = errors;
    errors = [];
    return seen;
  },
  quit: async () => {
    await browser.close();
    return null;
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const request = JSON.parse(line);
  let answer;
  try {
    answer = { value: (await ops[request.op](request)) ?? null };
  } catch (error) {
    answer = { error: String(error && error.stack ? error.stack : error) };
  }
  process.stdout.write(JSON.stringify(answer) + "\n");
  if (request.op === "quit") break;
}
process.exit(0);
