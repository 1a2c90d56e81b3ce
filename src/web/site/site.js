// The page's part for the site folder only (index.html; the single file
// has none of it). It follows page.js in the same script, uses its view
// (view.js) and convert(), and attaches through the page's events. It
// registers the service worker (sw.js) and says when a new version is ready; it converts what the address carries, text shared into
// the site (?text=...&url=..., also typed or bookmarked) or a file shared
// into it (?shared=file, kept by the service worker); and it shares the
// result onward where the browser can.

// Records up to this size are shared as text, the addresses themselves;
// larger ones as yaranaika.txt, where the browser can share a file.
const kShareTextBytes = 64 * 1024;
// Where the service worker keeps a shared file for the page (sw.js): a
// cache named for the form of what it holds, removed once it is taken.
const kSharedCache = "kakolink-shared-1";
const kSharedFile = "shared-file";

Object.assign(kTexts.ja, {
  share: "結果を共有",
  updateReady: "kakolink の新しい版があります。",
  updateNow: "新しい版にする",
});
Object.assign(kTexts.en, {
  share: "Share the result",
  updateReady: "A new version of kakolink is ready.",
  updateNow: "Update",
});

let shared = null;  // what the Share button hands on, once a run is done
let shareFor = 0;  // the run whose result it is
let updateAccepted = false;

function addSiteControls() {
  const share = document.createElement("button");
  share.type = "button";
  share.id = "share";
  share.hidden = true;
  share.dataset.text = "share";
  $("copy").after(share);
  const update = document.createElement("div");
  update.id = "update";
  update.className = "update";
  update.hidden = true;
  update.setAttribute("role", "status");
  const said = document.createElement("p");
  said.dataset.text = "updateReady";
  const accept = document.createElement("button");
  accept.type = "button";
  accept.id = "update-now";
  accept.dataset.text = "updateNow";
  update.append(said, accept);
  document.querySelector("main").prepend(update);
}

// The Share button, offered once a run ends with records, where the
// browser shares: what it shares is made ready now, so that the click
// shares at once, within the user's gesture. `result` is the run's, as the
// page's "kakolink:run-done" event carries it.
async function offerShare(result) {
  shared = null;
  $("share").hidden = true;
  const finished = result.kept ? result.records : null;
  if (finished === null || finished.size === 0 || typeof navigator.share !== "function") return;
  const file = new File([finished], "yaranaika.txt", { type: "text/plain" });
  let data = null;
  if (finished.size <= kShareTextBytes) {
    data = { text: await finished.text() };
  } else if (typeof navigator.canShare === "function" && navigator.canShare({ files: [file] })) {
    data = { files: [file] };
  }
  // A newer run began meanwhile: it offers its own.
  if (data === null || shareFor !== result.run) return;
  shared = data;
  $("share").hidden = false;
}

function shareResult() {
  if (shared === null) return;
  navigator.share(shared).catch((error) => {
    // The user closed the share sheet: nothing to say.
    if (error && error.name === "AbortError") return;
    view.failure(String(error), false);
  });
}

// What the address carries converts at once: a shared file as a chosen
// file, text and an address as pasted text.
async function takeAddress() {
  const query = new URLSearchParams(location.search);
  if (query.get("shared") === "file") {
    // The file is taken once: a reload opens the page as it is.
    history.replaceState(null, "", location.pathname);
    if (!self.caches) return;
    const kept = await caches.match(new URL(kSharedFile, location.href).href,
                                    { cacheName: kSharedCache });
    const bytes = kept ? await kept.blob() : null;
    await caches.delete(kSharedCache);
    if (!kept) return;
    const name = decodeURIComponent(kept.headers.get("X-File-Name") || "uho.txt");
    convert(new File([bytes], name, { type: "text/plain" }));
    return;
  }
  const text = query.get("text") || "";
  const url = query.get("url") || "";
  // An app may share the address in the text as well.
  const lines = [text, text.includes(url) ? "" : url].filter((line) => line !== "");
  if (lines.length === 0) return;
  $("paste").value = lines.join("\n");
  $("convert-paste").click();
}

// A .txt file opened with the installed app ("Open with kakolink"): the
// browser hands it over through its launch queue, where it has one
// (Chromium); elsewhere the app opens as it is.
function takeLaunches() {
  if (!("launchQueue" in window)) return;
  window.launchQueue.setConsumer(async (launch) => {
    if (!launch.files || launch.files.length === 0) return;
    convert(await launch.files[0].getFile());
  });
}

// The service worker, and a new version: it is offered where the page
// already ran under an earlier one, and takes over once the user accepts.
async function watchVersions() {
  if (!("serviceWorker" in navigator) || !/^https?:$/.test(location.protocol)) return;
  const workers = navigator.serviceWorker;
  // The page opens again once the new version is active: a page opened
  // while it still activates may open without it (WebKit).
  workers.addEventListener("controllerchange", () => {
    const worker = workers.controller;
    if (!updateAccepted || !worker) return;
    if (worker.state === "activated") {
      location.reload();
    } else {
      worker.addEventListener("statechange", () => {
        if (worker.state === "activated") location.reload();
      });
    }
  });
  let registration;
  try {
    // sw.js is looked at past the HTTP cache: a host may keep it for
    // minutes (GitHub Pages, ten), and the new version would wait as long.
    registration = await workers.register("sw.js", { updateViaCache: "none" });
  } catch (error) {
    // No service worker (a private window, say): the page works online.
    return;
  }
  const offer = () => {
    if (registration.waiting && workers.controller) $("update").hidden = false;
  };
  const watch = (worker) => {
    if (worker) worker.addEventListener("statechange", offer);
  };
  watch(registration.installing);
  registration.addEventListener("updatefound", () => watch(registration.installing));
  offer();
  // An installed page may stay open for days: it looks again when shown.
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") registration.update().catch(() => {});
  });
  $("update-now").addEventListener("click", () => {
    updateAccepted = true;
    if (registration.waiting) {
      registration.waiting.postMessage({ type: "update" });
    } else {
      location.reload();
    }
  });
}

addSiteControls();
view.apply();
// The page tells of its runs through events: a run that begins takes the
// last one's Share away, and one that is done offers its own.
document.addEventListener("kakolink:run-start", (event) => {
  shareFor = event.detail.run;
  shared = null;
  $("share").hidden = true;
});
document.addEventListener("kakolink:run-done", (event) => {
  shareFor = event.detail.run;
  offerShare(event.detail);
});
$("share").addEventListener("click", shareResult);
takeAddress();
takeLaunches();
watchVersions();
