// The service worker that lets /play start without the network once it has been loaded: the
// page tells it which files it used (its own, the module, the game's data) and they are kept in
// a cache of their own; asked again, the network answers first (a new build shows at once) and
// the cache only when the network cannot. Nothing of the board's API is kept: a score needs it.
'use strict';

const CACHE = 'kavoryn-play';

// Only the game's page and the build's files; everything else goes to the network untouched.
const kept = (url) => url.origin === self.location.origin && (url.pathname === '/play' || url.pathname.startsWith('/web/'));

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

self.addEventListener('message', (event) => {
  const urls = (Array.isArray(event.data && event.data.keep) ? event.data.keep : [])
    .filter((u) => typeof u === 'string').map((u) => new URL(u, self.location.origin)).filter(kept);
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(urls.map((url) =>
    cache.match(url.href).then((have) => have || fetch(url.href).then((response) => {
      if (response.ok) return cache.put(url.href, response);
    }).catch(() => {}))))));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || !kept(url)) return;
  const key = url.origin + url.pathname; // the pages' own queries do not change the file
  event.respondWith(fetch(event.request).then((response) => {
    if (response.ok && response.type === 'basic') {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(key, copy));
    }
    return response;
  }).catch(() => caches.match(key).then((kept) => kept || Response.error())));
});
