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
"use strict";

// The build puts in the version and a digest of the files, and their names.
const kVersion = "@SITE_VERSION@";
const kFiles = [@SITE_FILES@];
const kCachePrefix = "kakolink-site-";
const kCache = kCachePrefix + kVersion;
const kSharedCache = "kakolink-shared";
const kSharedFile = "shared-file";

function scoped(name) {
  return new URL(name, self.registration.scope).href;
}

self.addEventListener("install", (event) => {
  // Past any HTTP cache: a host's cache may still hold the last version's.
  event.waitUntil(caches.open(kCache).then((cache) =>
    cache.addAll(kFiles.map((name) => new Request(scoped(name), { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((name) => name.startsWith(kCachePrefix) && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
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

// The site's files from the cache; the page under any query (a share, a
// bookmark); anything else from the network.
async function fromCache(request) {
  const cache = await caches.open(kCache);
  const url = new URL(request.url);
  url.search = "";
  url.hash = "";
  const page = request.mode === "navigate" &&
    (url.href === scoped("./") || url.href === scoped("index.html"));
  const kept = await cache.match(page ? scoped("index.html") : request);
  return kept || fetch(request);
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
