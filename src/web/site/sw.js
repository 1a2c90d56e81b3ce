// The site's service worker. It keeps the site's own files in a cache of
// this version and serves them from there, so that the page opens and
// converts with no network once it has been opened; it takes what other
// apps share into the site (the manifest's share_target); and a new version
// waits, once it has its files, until the page says that the user accepted
// it ({ type: "update" }).
//
// A share arrives as a POST of a form to `share`: text and an address go on
// to the page as ?text=...&url=..., the address a link or a bookmark can
// give as well; a file is kept in the cache kSharedCache, as kSharedFile,
// and the page, opened as ?shared=file, takes it from there (site.js).
//
// Every page of the origin can write into these caches. So the cache holds
// only bytes, and a file is served from it only when its SHA-256 is the one
// the build wrote here, with a type this worker gives it; a file that is
// missing or changed is fetched again (and kept again when it is this
// version's), and where the network cannot give it, the answer says so.
"use strict";

// The build puts in the version and a digest of the files, and each file's
// SHA-256 (hex) by its name.
const kVersion = "@SITE_VERSION@";
const kFiles = {@SITE_FILES@};
const kCachePrefix = "kakolink-site-";
const kCache = kCachePrefix + kVersion;
// The shared file's cache: its name carries the form of what it holds (the
// same in site.js); an older form's, or one of no version, is removed.
const kSharedPrefix = "kakolink-shared";
const kSharedCache = kSharedPrefix + "-1";
const kSharedFile = "shared-file";
const kTypes = {
  html: "text/html; charset=utf-8",
  webmanifest: "application/manifest+json",
  png: "image/png",
};

function scoped(name) {
  return new URL(name, self.registration.scope).href;
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// Whether `bytes` are the file `name` of this version.
async function isOwn(name, bytes) {
  return (await sha256(bytes)) === kFiles[name];
}

// The name of the site's file at `href` (no query), or null.
function ownName(href) {
  return Object.keys(kFiles).find((name) => scoped(name) === href) || null;
}

function served(name, bytes) {
  const type = kTypes[name.slice(name.lastIndexOf(".") + 1)] || "application/octet-stream";
  return new Response(bytes, { headers: { "Content-Type": type } });
}

// The answer where the file is neither kept as it was nor to be had.
function cannotServe(name) {
  return new Response(
    "kakolink: オフライン用に保存した " + name + " が書き換えられていて、この版のものを" +
    "ネットワークからも取り直せません。オンラインでもう一度開いてください。\n" +
    "kakolink: the copy of " + name + " kept for use offline is not this site's any more, " +
    "and the network does not give this version's again now. Open the site again online.\n",
    { status: 503, headers: { "Content-Type": "text/plain; charset=utf-8" } });
}

// A file of this version from the network, in the HTTP cache's mode
// `cacheMode`: its bytes, or null where they are not this version's.
async function fetchOwn(name, cacheMode) {
  const response = await fetch(new Request(scoped(name), { cache: cacheMode }));
  const bytes = await response.arrayBuffer();
  return response.ok && (await isOwn(name, bytes)) ? bytes : null;
}

self.addEventListener("install", (event) => {
  // Past any HTTP cache: a host's cache may still hold the last version's.
  // A file that is not this version's (a site half published) fails the
  // install, which the browser tries again later.
  event.waitUntil(caches.open(kCache).then((cache) => Promise.all(
    Object.keys(kFiles).map(async (name) => {
      const bytes = await fetchOwn(name, "reload");
      if (bytes === null) throw new Error(name + " on the host is not version " + kVersion);
      await cache.put(scoped(name), new Response(bytes));
    }))));
});

self.addEventListener("activate", (event) => {
  // The pages open now are taken over, but activation does not wait for
  // it: every fetch waits for activation to end, and in Firefox a claim
  // that meets a page in the middle of its navigation may never settle,
  // which held that navigation for a minute and then failed it.
  self.clients.claim().catch(() => {});
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => (name.startsWith(kCachePrefix) && name !== kCache) ||
                        (name.startsWith(kSharedPrefix) && name !== kSharedCache))
      .map((name) => caches.delete(name)))));
});

self.addEventListener("message", (event) => {
  if (event.data && event.data.type === "update") self.skipWaiting();
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method === "POST" && request.url === scoped("share")) {
    event.respondWith(takeShare(request));
  } else if (request.method === "GET" && new URL(request.url).origin === self.location.origin) {
    event.respondWith(fromCache(request));
  }
});

// A page of the site's scope that the network cannot give now (an address
// typed or followed, offline): it says so and leads to the site's page.
function offlinePage() {
  const page = scoped("./");
  return new Response(
    '<!DOCTYPE html>\n<html lang="ja">\n<meta charset="utf-8">\n' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n' +
    '<meta name="color-scheme" content="light dark">\n<title>kakolink</title>\n' +
    "<p>オフラインのため、このアドレスのページは開けません。kakolink はオフラインでも使えます: " +
    '<a id="kakolink" href="' + page + '">kakolink を開く</a></p>\n' +
    '<p lang="en">This address cannot be opened offline. kakolink works offline: ' +
    '<a href="' + page + '">open kakolink</a></p>\n',
    { status: 503, headers: { "Content-Type": "text/html; charset=utf-8",
                              "Content-Security-Policy": "default-src 'none'" } });
}

// The site's files from the cache, each as the build made it; the page
// under any query (a share, a bookmark); any other page of the scope from
// the network, or where it cannot be had, a page that leads to the site's;
// anything else from the network.
async function fromCache(request) {
  const url = new URL(request.url);
  url.search = "";
  url.hash = "";
  const page = request.mode === "navigate" &&
    (url.href === scoped("./") || url.href === scoped("index.html"));
  const name = page ? "index.html" : ownName(url.href);
  if (name === null && request.mode === "navigate") {
    try {
      return await fetch(request);
    } catch (error) {
      return offlinePage();
    }
  }
  if (name === null) return fetch(request);
  // A cache that cannot be read or written is one that holds nothing: the
  // answer is never the browser's error for a worker that failed.
  try {
    const kept = await (await caches.open(kCache)).match(scoped(name));
    if (kept) {
      const bytes = await kept.arrayBuffer();
      if (await isOwn(name, bytes)) return served(name, bytes);
    }
  } catch (error) {
    // Taken as missing.
  }
  // Missing, or changed by someone else: the host's bytes, kept again;
  // past the HTTP cache, which may give an old answer offline.
  let bytes = null;
  try {
    bytes = await fetchOwn(name, "no-store");
  } catch (error) {
    // No network: nothing to serve in its place.
  }
  if (bytes === null) return cannotServe(name);
  try {
    await (await caches.open(kCache)).put(scoped(name), new Response(bytes));
  } catch (error) {
    // Served all the same; kept another time.
  }
  return served(name, bytes);
}

async function takeShare(request) {
  const page = new URL(scoped("./"));
  try {
    const form = await request.formData();
    // A form's empty file field sends a file of no name and no bytes.
    const file = form.getAll("file").find((value) => typeof value !== "string" &&
                                                      (value.name !== "" || value.size > 0));
    if (file) {
      const cache = await caches.open(kSharedCache);
      await cache.put(scoped(kSharedFile), new Response(file, {
        headers: { "X-File-Name": encodeURIComponent(file.name || "uho.txt") },
      }));
      page.search = "?shared=file";
    } else {
      const query = new URLSearchParams();
      for (const name of ["text", "url"]) {
        const value = form.get(name);
        if (typeof value === "string" && value !== "") query.set(name, value);
      }
      page.search = query.toString();
    }
  } catch (error) {
    // A form that cannot be read opens the page as it is.
  }
  return Response.redirect(page.href, 303);
}
