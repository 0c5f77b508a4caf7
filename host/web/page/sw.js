// The offline cache of one build of the web game. The build fills in its version and its files (the
// large ones under content-hashed names). Installing fetches every file into a cache of this version
// (a file that fails fails the install, and the old version stays); once no page of the old version is
// open, this one takes over and the older caches go, so a page never mixes versions.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "marrowgate-" + VERSION;
const PREFIX = "marrowgate-";
// The page itself comes from the network when it answers this soon (a new build shows at once),
// otherwise from the cache.
const PAGE_WAIT_MS = 4000;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys().then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
  );
});

function fromNetworkOrCache(request, key) {
  return new Promise((resolve) => {
    let settled = false;
    const fromCache = () =>
      caches.open(CACHE).then((cache) => cache.match(key)).then((cached) => cached || fetch(request));
    const timer = setTimeout(() => {
      if (!settled) {
        settled = true;
        resolve(fromCache());
      }
    }, PAGE_WAIT_MS);
    fetch(request).then(
      (response) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        resolve(response.ok ? response : fromCache().catch(() => response));
      },
      () => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        resolve(fromCache());
      }
    );
  });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (request.mode === "navigate" && url.pathname === scope.pathname) {
    event.respondWith(fromNetworkOrCache(request, "./"));
    return;
  }
  const name = url.pathname.substring(scope.pathname.length);
  if (!FILES.includes(name) || url.search) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name)).then((cached) => cached || fetch(request)));
});
