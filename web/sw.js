// The page offline: the first visit keeps the page's files in a cache of
// this build, and later visits take them from there, with or without a
// network. The build writes this file with the files' list and a version
// drawn from their contents (web/site.mjs), so that a new build is a new
// service worker: the browser installs it at the next visit, it fetches the
// new files past the HTTP cache, takes over at once and drops the old cache,
// and the page reloads itself (page.js).
'use strict';

const version = '@VERSION@';
const files = @FILES@;
const prefix = `monte-carlo-pi ${self.registration.scope} `;
const cacheName = prefix + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(files.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(prefix) && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});
