// What the page's test (page_test.mjs) and tools/measure/page-many-runs
// share: Debian's Chromium and Firefox ESR, found on the PATH and started
// headless by puppeteer-core, and a server of the page's folder on the
// loopback address.
import { accessSync, constants, existsSync, readFileSync, statSync } from 'node:fs';
import { createHash } from 'node:crypto';
import http from 'node:http';
import path from 'node:path';

export function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir || '.', name);
    try {
      accessSync(candidate, constants.X_OK);
      if (statSync(candidate).isFile()) {
        return candidate;
      }
    } catch {
      // not here
    }
  }
  return null;
}

// Debian's /usr/bin/chromium is a shell script that sets desktop flags and
// execs /usr/lib/chromium/chromium; its check of /dev/shm prints
// "[: ...: unexpected operator" where findmnt lists /dev/shm twice. The
// browser is started without it, with what the script's check would give.
function findChromium() {
  const named = process.env.CHROMIUM || onPath('chromium') || onPath('chromium-browser');
  if (!named) {
    return null;
  }
  const head = readFileSync(named).subarray(0, 256).toString('latin1');
  const inner = '/usr/lib/chromium/chromium';
  return head.startsWith('#!') && head.includes('Chromium launcher') && existsSync(inner) ? inner : named;
}

// The browser's program: $CHROMIUM or $FIREFOX, else the PATH's.
export function findBrowser(kind) {
  return kind === 'chromium' ? findChromium() : process.env.FIREFOX || onPath('firefox-esr') || onPath('firefox');
}

// Starts the browser headless with its profile in `profile`. Chromium ends
// when its pipe closes; Firefox talks over a WebSocket, so setpriv ends it
// when this process ends, which nothing else would. `prefs` are Firefox's
// preferences beyond puppeteer's own.
export async function launchBrowser(puppeteer, { kind, executable, profile, env, setpriv, prefs = {} }) {
  if (kind === 'chromium') {
    // The sandbox cannot start as root, and is only turned off there. The
    // network flags keep a headless browser from calling home, which this
    // machine's closed network refuses many times a second.
    const root = typeof process.getuid === 'function' && process.getuid() === 0;
    return puppeteer.launch({
      executablePath: executable,
      headless: true,
      pipe: true,
      userDataDir: profile,
      args: [...(root ? ['--no-sandbox'] : []), '--disable-dev-shm-usage', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
      env,
    });
  }
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: setpriv,
    ignoreDefaultArgs: true,
    args: ['--pdeathsig', 'KILL', '--', executable, '--headless', '--no-remote', '--profile', profile],
    extraPrefsFirefox: prefs,
    env,
  });
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm' };

// Serves `root` on 127.0.0.1; `answers` maps a path to a status and body
// given instead of the file's. With `caching`, each answer carries the
// headers of an ordinary static server (an hour's max-age, an ETag and a
// Last-Modified) and a request that names the ETag gets 304. `fetched`
// names every path asked for; `servers` collects the server, for the caller
// to close them all at its end.
export function serve(root, { port = 0, answers = {}, caching = false, servers = new Set() } = {}) {
  const fetched = [];
  const server = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, 'http://127.0.0.1');
    fetched.push(pathname);
    const name = pathname.endsWith('/') ? `${pathname}index.html` : pathname;
    const type = types[path.extname(name)] || 'application/octet-stream';
    if (answers[pathname]) {
      response.writeHead(answers[pathname].status, { 'Content-Type': type });
      response.end(answers[pathname].body);
      return;
    }
    const file = path.join(root, decodeURIComponent(name));
    if (!file.startsWith(root + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    const body = readFileSync(file);
    const headers = { 'Content-Type': type };
    if (caching) {
      const tag = `"${createHash('sha256').update(body).digest('hex').slice(0, 16)}"`;
      Object.assign(headers, { 'Cache-Control': 'max-age=3600', ETag: tag, 'Last-Modified': statSync(file).mtime.toUTCString() });
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
    }
    response.writeHead(200, headers);
    response.end(body);
  });
  servers.add(server);
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({
      origin: `http://127.0.0.1:${server.address().port}`,
      port: server.address().port,
      fetched,
      stop: () => new Promise((done) => {
        servers.delete(server);
        server.closeAllConnections();
        server.close(done);
      }),
    }));
  });
}
