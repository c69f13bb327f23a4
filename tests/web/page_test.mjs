// The web page in a real browser, headless Chromium or Firefox, driven by
// puppeteer-core (Chromium over its pipe, Firefox over WebDriver BiDi).
// The page is served from this process, on the loopback address; the
// browser's clock is set by the test, so that each run's second is known:
//
//   - a run shows the report that the program prints for that second (the
//     Node.js build under faketime), the run's first points as draw-stream
//     writes them for it, on the canvas where they belong, and a chart whose
//     prefix counts are those of draw-stream's points, its last the report's;
//   - a second run in the same second says so; a second after 2038 is named
//     right and gives that second's report;
//   - the build without SIMD128 (the probe made to fail) gives the same report;
//   - opened from a file, the page runs, and without its standalone.js it
//     says at once how to serve it; a missing or damaged .wasm is named;
//   - after one visit the page reloads and runs with the server stopped, and
//     takes a new build when the server comes back with one;
//   - the language switch changes the page and not the report; axe-core finds
//     no violation; every control is at least 44 x 44 px; no console errors;
//     every script is ES2019, for Safari 15.
//
//   node tests/web/page_test.mjs --browser chromium|firefox --site DIR
//     --files FILE... --program PROGRAM_JS --draw-stream DRAW_STREAM
//
// FILE... are the site's files, all it may hold; DIR.zip must hold them too.
// DRAW_STREAM is the build's draw-stream (a .js file runs under Node.js);
// $MCPI_DRAW_STREAM names another, such as the native one. The browser is
// $CHROMIUM or $FIREFOX, else chromium or firefox-esr on the PATH. With
// $MCPI_PAGE_SHOTS naming a folder, screenshots at 360 x 740 and 1280 x 800
// go there. Without the browser, puppeteer-core, axe-core and acorn (npm ci) or
// faketime the test exits with 77, which CTest counts as skipped, unless
// $MCPI_PAGE_TEST_REQUIRED is set: then that is a failure.
//
// Everything the test starts ends with it: the server is this process's own,
// Chromium ends when its pipe closes and Firefox runs under setpriv
// --pdeathsig, so neither outlives the test even when it is killed; the
// browser and every program the test starts get a temporary folder of their
// own under /tmp (their TMPDIR, home and XDG folders, and the browser's
// profile), removed at the end: a Unix socket's path holds at most 107
// bytes, which a folder inside a deep checkout would exceed.
import { execFileSync, spawn } from 'node:child_process';
import { accessSync, constants, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync,
  readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const kSkip = 77;
const kTrials = 100000000;
const kPoints = 10000;
const kDeadline = 270000;  // ms, within CTest's TIMEOUT of 300 s

// --- Arguments, and what the test needs -------------------------------------

function parseArguments(argv) {
  const options = { files: [] };
  for (let i = 0; i < argv.length; i += 1) {
    const name = argv[i];
    if (name === '--files') {
      while (i + 1 < argv.length && !argv[i + 1].startsWith('--')) {
        options.files.push(argv[++i]);
      }
    } else if (['--browser', '--site', '--program', '--draw-stream'].includes(name) && i + 1 < argv.length) {
      options[name.slice(2)] = argv[++i];
    } else {
      return null;
    }
  }
  const complete = ['chromium', 'firefox'].includes(options.browser) && options.site &&
    options.program && options['draw-stream'] && options.files.length > 0;
  return complete ? options : null;
}

const options = parseArguments(process.argv.slice(2));
if (!options) {
  console.error('usage: node tests/web/page_test.mjs --browser chromium|firefox --site DIR ' +
    '--files FILE... --program PROGRAM_JS --draw-stream DRAW_STREAM');
  process.exit(2);
}
const site = path.resolve(options.site);

function unavailable(what) {
  if (process.env.MCPI_PAGE_TEST_REQUIRED) {
    console.error(`page test: ${what}`);
    process.exit(1);
  }
  console.log(`page test skipped: ${what}`);
  process.exit(kSkip);
}

function onPath(name) {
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
// "[: ...: unexpected operator" where findmnt lists /dev/shm twice. The test
// starts the browser itself and gives it what the script's check would.
function findChromium() {
  const named = process.env.CHROMIUM || onPath('chromium') || onPath('chromium-browser');
  if (!named) {
    return null;
  }
  const head = readFileSync(named).subarray(0, 256).toString('latin1');
  const inner = '/usr/lib/chromium/chromium';
  return head.startsWith('#!') && head.includes('Chromium launcher') && existsSync(inner) ? inner : named;
}

const browserPath = options.browser === 'chromium'
  ? findChromium()
  : process.env.FIREFOX || onPath('firefox-esr') || onPath('firefox');
if (!browserPath) {
  unavailable(`no ${options.browser} ($${options.browser === 'chromium' ? 'CHROMIUM' : 'FIREFOX'} or the PATH)`);
}
const setpriv = onPath('setpriv');
if (options.browser === 'firefox' && !setpriv) {
  unavailable('no setpriv (util-linux), which ends Firefox with the test');
}
if (!onPath('faketime')) {
  unavailable('no faketime, which gives the program the test\'s second');
}
const require = createRequire(import.meta.url);
let puppeteer;
let axeSource;
let acorn;
try {
  puppeteer = (await import('puppeteer-core')).default;
  axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  acorn = await import('acorn');
} catch {
  unavailable('no puppeteer-core, axe-core or acorn: run npm ci in the source tree');
}

// --- What ends with the test ------------------------------------------------

// A folder left by a test that was killed (SIGKILL leaves no time to remove
// it) goes at the next run, once its test is gone.
for (const name of readdirSync('/tmp').filter((n) => n.startsWith('mcpi-page-'))) {
  const left = path.join('/tmp', name);
  try {
    process.kill(Number(readFileSync(path.join(left, 'pid'), 'utf8')), 0);
  } catch (error) {
    if (error.code === 'ESRCH') {
      rmSync(left, { recursive: true, force: true });
    }
  }
}
const scratch = mkdtempSync('/tmp/mcpi-page-');
writeFileSync(path.join(scratch, 'pid'), String(process.pid));
console.log(`scratch: ${scratch}`);
// Its TMPDIR, and its home and the folders that the XDG variables name, where
// the browsers keep caches and settings beside their profiles.
const childTmp = path.join(scratch, 'tmp');
const childEnv = { ...process.env, TMPDIR: childTmp, TZ: 'UTC', HOME: path.join(scratch, 'home') };
for (const [name, dir] of [['XDG_CACHE_HOME', 'cache'], ['XDG_CONFIG_HOME', 'config'], ['XDG_DATA_HOME', 'share'],
  ['XDG_STATE_HOME', 'state']]) {
  childEnv[name] = path.join(scratch, 'home', dir);
}
for (const dir of [childTmp, ...['HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_STATE_HOME'].map((n) => childEnv[n])]) {
  mkdirSync(dir, { recursive: true });
}
let browser = null;
const servers = new Set();

function cleanUp() {
  for (const server of servers) {
    server.closeAllConnections();
    server.close();
  }
  servers.clear();
  const child = browser && browser.process();
  if (child && child.exitCode === null) {
    child.kill('SIGKILL');
  }
  rmSync(scratch, { recursive: true, force: true });
}
process.on('exit', cleanUp);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => {
    console.error(`page test: ${signal}`);
    process.exit(1);
  });
}
setTimeout(() => {
  console.error(`page test: not done after ${kDeadline / 1000} s`);
  process.exit(1);
}, kDeadline).unref();

let passed = 0;
let failed = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'} - ${what}${!ok && detail ? `: ${detail}` : ''}`);
  if (ok) {
    passed += 1;
  } else {
    failed += 1;
  }
  return ok;
}

// A part of the test on a page of its own; an exception fails the part and
// the test goes on with the next.
async function part(name, body) {
  console.log(`# ${name}`);
  const context = await browser.createBrowserContext();
  try {
    await body(context);
  } catch (error) {
    check(false, `${name}: no exception`, error && error.stack ? error.stack : String(error));
  } finally {
    await context.close().catch(() => {});
  }
}

// --- The server -------------------------------------------------------------

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm' };

// Serves `root` on 127.0.0.1; `answers` maps a path to a status and body
// given instead of the file's. `fetched` names every path asked for.
function serve(root, { port = 0, answers = {} } = {}) {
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
    response.writeHead(200, { 'Content-Type': type });
    response.end(readFileSync(file));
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

// --- The program's own answers for a second ---------------------------------

const utc = (second) => `${new Date(second * 1000).toISOString().replace('T', ' ').replace(/\.\d+Z$/, '')} UTC`;

function reportOf(second) {
  const when = new Date(second * 1000).toISOString().replace('T', ' ').replace(/\.\d+Z$/, '');
  return execFileSync('faketime', ['-f', when, process.execPath, options.program],
    { env: childEnv, encoding: 'utf8' });
}

function drawStream(args) {
  const tool = process.env.MCPI_DRAW_STREAM || options['draw-stream'];
  const [command, prefix] = tool.endsWith('.js') ? [process.execPath, [tool]] : [tool, []];
  return spawn(command, [...prefix, ...args], { env: childEnv, stdio: ['ignore', 'pipe', 'inherit'] });
}

async function drawsOf(second, count) {
  const chunks = [];
  for await (const chunk of drawStream([String(second), String(count)]).stdout) {
    chunks.push(chunk);
  }
  const bytes = Buffer.concat(chunks);
  return Array.from({ length: bytes.length / 2 }, (_, i) => bytes.readUInt16LE(2 * i));
}

// The hits among the first `ends[k]` points of the second's stream, for each
// k, counted here from draw-stream's draws by the definition of a hit.
async function prefixHitsOf(second, ends) {
  const counts = [];
  let trial = 0;
  let hits = 0;
  let next = 0;
  let pending = -1;  // a byte of a draw split between two chunks
  let x = -1;  // the x of a point whose y has not come yet
  const child = drawStream([String(second), String(2 * ends[ends.length - 1])]);
  for await (const chunk of child.stdout) {
    let i = 0;
    if (pending >= 0) {
      const draw = pending | (chunk[0] << 8);
      pending = -1;
      i = 1;
      if (x < 0) {
        x = draw;
      } else {
        hits += x * x + draw * draw < 32767 * 32767 ? 1 : 0;
        trial += 1;
        x = -1;
        while (next < ends.length && ends[next] === trial) {
          counts[next++] = hits;
        }
      }
    }
    for (; i + 1 < chunk.length; i += 2) {
      const draw = chunk[i] | (chunk[i + 1] << 8);
      if (x < 0) {
        x = draw;
        continue;
      }
      hits += x * x + draw * draw < 32767 * 32767 ? 1 : 0;
      trial += 1;
      x = -1;
      if (trial === ends[next]) {
        counts[next++] = hits;
      }
    }
    if (i < chunk.length) {
      pending = chunk[i];
    }
  }
  return counts;
}

// --- The page ---------------------------------------------------------------

// The browser's clock, frozen at a second of the test's choice (half a second
// in, so that no rounding moves it), and the browser's languages.
async function newPage(context, { second, languages = ['en-GB', 'en'], noSimd = false, width = 1280, height = 800 }) {
  const page = await context.newPage();
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument((ms, langs, withoutSimd) => {
    const clock = { ms };
    window.testClock = clock;
    Date.now = () => clock.ms;
    Object.defineProperty(navigator, 'languages', { get: () => langs });
    Object.defineProperty(navigator, 'language', { get: () => langs[0] });
    if (withoutSimd) {
      // As a browser without SIMD128: its probe does not validate.
      WebAssembly.validate = () => false;
    }
  }, second * 1000 + 500, languages, noSimd);
  const problems = [];
  page.on('console', (message) => {
    if (['error', 'warn', 'warning'].includes(message.type())) {
      problems.push(`${message.type()}: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message || error}`));
  const requested = [];
  page.on('request', (request) => requested.push(request.url()));
  return { page, problems, requested };
}

const setClock = (page, second) => page.evaluate((ms) => {
  window.testClock.ms = ms;
}, second * 1000 + 500);

const state = (page) => page.$eval('#status', (e) => e.dataset.state);

async function waitForState(page, states, timeout = 120000) {
  const selector = states.map((s) => `#status[data-state="${s}"]`).join(', ');
  await page.waitForSelector(selector, { timeout });
  return state(page);
}

// Runs the experiment from the button and waits for its end; with `midRun`,
// also whether the page showed the report's opening lines alone while the
// workers ran (a page that ran the program on its own thread never could).
async function runOnce(page, { midRun = false, byKeyboard = false } = {}) {
  await waitForState(page, ['ready', 'done', 'failed'], 30000);
  const alone = midRun ? page.waitForFunction(() => {
    const lines = document.getElementById('report').textContent.split('\n');
    const now = document.getElementById('status').dataset.state;
    if (now === 'running' && lines.length === 3 && lines[2] === '') {
      return 'opening lines alone';
    }
    return now === 'done' || now === 'failed' ? 'the end first' : false;
  }, { polling: 'mutation', timeout: 120000 }) : null;
  const runs = await page.evaluate(() => window.monteCarloPi.runs);
  if (byKeyboard) {
    // From the top of a page just loaded: the language buttons, then Run.
    for (let i = 0; i < 6; i += 1) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement && document.activeElement.id === 'run')) {
        break;
      }
    }
    check(await page.evaluate(() => document.activeElement && document.activeElement.id === 'run'),
      'the Tab key reaches the Run button within six presses');
    await page.keyboard.press('Enter');
  } else {
    await page.click('#run');
  }
  // The click may reach the page after this call returns (WebDriver BiDi).
  await page.waitForFunction((before) => window.monteCarloPi.runs > before, { timeout: 10000 }, runs);
  if (alone) {
    const seen = await (await alone).jsonValue();
    check(seen === 'opening lines alone', 'the page showed the opening lines alone while the workers ran',
      `saw ${seen}`);
  }
  const end = await waitForState(page, ['done', 'failed']);
  const status = await page.$eval('#status', (e) => e.textContent);
  return { end, status };
}

const pageReport = (page) => page.$eval('#report', (e) => e.textContent);
const pageData = (page) => page.evaluate(() => ({
  second: window.monteCarloPi.second,
  build: window.monteCarloPi.build,
  kernel: window.monteCarloPi.kernel,
  draws: Array.from(window.monteCarloPi.draws || []),
  prefixes: window.monteCarloPi.prefixes,
  square: window.monteCarloPi.square,
}));

function sameArrays(a, b) {
  return a.length === b.length && a.every((value, i) => value === b[i]);
}

function firstDifference(a, b) {
  const i = a.findIndex((value, k) => value !== b[k]);
  return i < 0 ? `lengths ${a.length} and ${b.length}` : `at ${i}: ${a[i]} against ${b[i]}`;
}

// Each point's centre pixel on the canvas, read back: the colour of a hit for
// a hit and of a miss for a miss, wherever a point of the other kind cannot
// overlap it (away from the arc); a point drawn elsewhere leaves its centre
// blank or the other colour.
async function canvasMismatches(page, draws) {
  return page.evaluate((points) => {
    const canvas = document.getElementById('points');
    const { pad, side, r, ratio } = window.monteCarloPi.square;
    const context = canvas.getContext('2d');
    const image = context.getImageData(0, 0, canvas.width, canvas.height);
    const colour = (px, py) => {
      const at = 4 * (Math.round(py * ratio) * image.width + Math.round(px * ratio));
      return [image.data[at], image.data[at + 1], image.data[at + 2]];
    };
    const [hitColour, missColour] = [[11, 79, 138], [240, 168, 48]];
    const same = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 2);
    let mismatches = 0;
    let checked = 0;
    for (let k = 0; 2 * k + 1 < points.length; k += 1) {
      const [x, y] = [points[2 * k], points[2 * k + 1]];
      const cx = Math.round(pad + (x / 32767) * side);
      const cy = Math.round(pad + side - (y / 32767) * side);
      const fromArc = Math.abs(Math.hypot(cx - pad, cy - (pad + side)) - side);
      if (fromArc < 2 * r + 4) {
        continue;
      }
      checked += 1;
      const hit = x * x + y * y < 32767 * 32767;
      if (!same(colour(cx, cy), hit ? hitColour : missColour)) {
        mismatches += 1;
      }
    }
    return { mismatches, checked };
  }, draws);
}

// The chart's points, read from the chart itself, and where they stand
// against its own decade lines.
const chartPoints = (page) => page.evaluate(() => {
  const decades = (kind) => Object.fromEntries(Array.from(document.querySelectorAll(`#chart line.${kind}-tick`))
    .map((line) => [line.dataset.decade, kind === 'x' ? Number(line.getAttribute('x1')) : Number(line.getAttribute('y1'))]));
  return {
    x: decades('x'),
    y: decades('y'),
    points: Array.from(document.querySelectorAll('#chart circle')).map((c) => ({
      trials: Number(c.dataset.trials), hits: Number(c.dataset.hits),
      cx: Number(c.getAttribute('cx')), cy: Number(c.getAttribute('cy')),
    })),
    rows: document.querySelectorAll('#chart-table tbody tr').length,
    summary: document.getElementById('chart-summary').textContent,
  };
});

function checkChart(chart, data, report, reference) {
  const trials = chart.points.map((p) => p.trials);
  const hits = chart.points.map((p) => p.hits);
  check(sameArrays(trials, data.prefixes.map((p) => p.trials)) && sameArrays(hits, data.prefixes.map((p) => p.hits)),
    'the chart draws the page\'s prefix counts, one point each');
  check(trials[0] <= 16 && trials[trials.length - 1] === kTrials &&
    trials.every((n, i) => i === 0 || (n > trials[i - 1] && n <= 2 * trials[i - 1])),
  'the prefixes rise from a few trials to the whole run, no step more than a doubling', trials.join(' '));
  check(sameArrays(hits, reference), 'the prefix counts are those of draw-stream\'s points for that second',
    firstDifference(hits, reference));
  const reported = Number((report.match(/^Liczba trafien: (\d+) /m) || [])[1]);
  check(hits[hits.length - 1] === reported, 'the chart\'s last point is the report\'s hit count',
    `${hits[hits.length - 1]} against ${reported}`);
  const [x0, x8] = [chart.x[0], chart.x[8]];
  const yDecades = Object.keys(chart.y).map(Number).sort((a, b) => a - b);
  const [low, high] = [yDecades[0], yDecades[yDecades.length - 1]];
  const off = chart.points.filter((p) => {
    const error = Math.abs((4 * p.hits) / p.trials - Math.PI);
    const cx = x0 + ((x8 - x0) * Math.log10(p.trials)) / 8;
    const e = Math.min(high, Math.max(low, Math.log10(error)));
    const cy = chart.y[low] + ((chart.y[high] - chart.y[low]) * (e - low)) / (high - low);
    return Math.abs(cx - p.cx) > 0.5 || Math.abs(cy - p.cy) > 0.5;
  });
  check(off.length === 0, 'each point stands at its trials and |estimate - pi| on the chart\'s log scales',
    JSON.stringify(off.slice(0, 3)));
  check(chart.rows === chart.points.length, 'the chart\'s table has a row for each point');
}

async function checkAccessibility(page, what) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(() => window.axe.run(document).then((r) => r.violations.map(
    (v) => `${v.id} (${v.nodes.length}: ${v.nodes.slice(0, 2).map((n) => n.target.join(' ')).join(', ')})`)));
  check(result.length === 0, `axe-core finds no violation ${what}`, result.join('; '));
  const small = await page.evaluate(() => Array.from(document.querySelectorAll(
    'button, a[href], summary, input, select, textarea, [tabindex]:not([tabindex="-1"])'))
    .filter((e) => e.getClientRects().length > 0)
    .map((e) => [e.id || e.textContent.trim().slice(0, 20), e.getBoundingClientRect()])
    .filter(([, box]) => box.width < 44 || box.height < 44)
    .map(([name, box]) => `${name} ${Math.round(box.width)}x${Math.round(box.height)}`));
  check(small.length === 0, `every control is at least 44 x 44 px ${what}`, small.join('; '));
}

async function screenshot(page, name) {
  const dir = process.env.MCPI_PAGE_SHOTS;
  if (dir) {
    mkdirSync(dir, { recursive: true });
    // The top of the page as it opens, and the points and the chart.
    await page.evaluate(() => window.scrollTo(0, 0));
    const file = path.join(dir, `${options.browser}-${name}.png`);
    await page.screenshot({ path: file });
    const figures = path.join(dir, `${options.browser}-${name}-figures.png`);
    await (await page.$('.experiment')).screenshot({ path: figures });
    console.log(`screenshots: ${file} ${figures}`);
  }
}

// The file names in a zip's central directory.
function zipNames(file) {
  const bytes = readFileSync(file);
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const names = [];
  for (let i = 0; i < count; i += 1) {
    const length = bytes.readUInt16LE(at + 28);
    names.push(bytes.subarray(at + 46, at + 46 + length).toString('utf8'));
    at += 46 + length + bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
  }
  return names;
}

// --- The test ---------------------------------------------------------------

// 2026-12-21 00:00:04 UTC, whose run meets the arc pair (32767, 0) twice, and
// 2040-01-01 00:00:37 UTC, past the end of a signed 32-bit second.
const kSecond = 1797811204;
const kLateSecond = 2208988837;

const sorted = (list) => [...list].sort();
check(sameArrays(sorted(readdirSync(site)), sorted(options.files)), 'the site\'s folder holds the page\'s files alone',
  readdirSync(site).join(' '));
const zip = `${site}.zip`;
check(existsSync(zip) && sameArrays(sorted(zipNames(zip)), sorted(options.files.map((f) => `${path.basename(site)}/${f}`))),
  'its zip holds the same files, in a folder of that name', existsSync(zip) ? zipNames(zip).join(' ') : 'no zip');

// Safari 15, on the iPads that schools keep, runs ES2019 but not all that
// came after it.
const newer = options.files.filter((file) => file.endsWith('.js')).map((file) => {
  try {
    acorn.parse(readFileSync(path.join(site, file), 'utf8'), { ecmaVersion: 2019, sourceType: 'script' });
    return null;
  } catch (error) {
    return `${file}: ${error.message}`;
  }
}).filter(Boolean);
check(newer.length === 0, 'every script of the site is ES2019, which Safari 15 runs', newer.join('; '));

const expected = { report: reportOf(kSecond), draws: await drawsOf(kSecond, 2 * kPoints) };
const lateReport = reportOf(kLateSecond);
console.log(`the program's report for ${utc(kSecond)}:\n${expected.report}`);

if (options.browser === 'chromium') {
  browser = await puppeteer.launch({
    executablePath: browserPath,
    headless: true,
    pipe: true,
    userDataDir: path.join(scratch, 'profile'),
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--no-first-run', '--disable-background-networking'],
    env: childEnv,
  });
} else {
  // setpriv ends Firefox when this process ends, which nothing else would:
  // it talks to the test over a WebSocket, not a pipe.
  const profile = path.join(scratch, 'profile');
  mkdirSync(profile);
  browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: setpriv,
    ignoreDefaultArgs: true,
    args: ['--pdeathsig', 'KILL', '--', browserPath, '--headless', '--no-remote', '--profile', profile],
    env: childEnv,
  });
}
console.log(`browser: ${await browser.version()} (${browserPath})`);

const server = await serve(site);

await part('a run in the page', async (context) => {
  const { page, problems, requested } = await newPage(context, { second: kSecond });
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  check(await waitForState(page, ['ready', 'failed'], 30000) === 'ready', 'the page is ready for a click');
  const { end, status } = await runOnce(page, { midRun: true });
  check(end === 'done', 'the run ends', status);
  console.log(`the page's status: ${status}`);
  const report = await pageReport(page);
  check(report === expected.report, `the report is the program's for ${utc(kSecond)}`, JSON.stringify(report));
  const secondText = await page.$eval('#second', (e) => e.textContent);
  check(secondText.includes(utc(kSecond)) && secondText.includes(String(kSecond)),
    'the page names the second in UTC and as Unix time', secondText);
  const data = await pageData(page);
  check(data.build === 'simd' && data.kernel === 'bitsliced', 'the SIMD128 build ran, on the bitsliced kernel',
    `${data.build}, ${data.kernel}`);
  check(sameArrays(data.draws, expected.draws), 'the page\'s first points are draw-stream\'s for that second',
    firstDifference(data.draws, expected.draws));
  const drawn = await canvasMismatches(page, expected.draws);
  check(drawn.checked > 0.8 * kPoints && drawn.mismatches === 0,
    'each point is on the canvas where it belongs, in the colour of its kind',
    `${drawn.mismatches} of ${drawn.checked} points away from the arc`);
  const chart = await chartPoints(page);
  checkChart(chart, data, report, await prefixHitsOf(kSecond, chart.points.map((p) => p.trials)));
  await checkAccessibility(page, 'at 1280 x 800, in English');
  await screenshot(page, '1280x800-en');

  // Again in the same second.
  const again = await runOnce(page);
  check(again.end === 'done' && await pageReport(page) === expected.report, 'a run in the same second repeats the report');
  const notice = await page.$eval('#notice', (e) => (e.hidden ? '' : e.textContent));
  check(notice.includes('same second') && notice.includes(utc(kSecond)), 'the page says that it was the same second', notice);

  // The other language: the page changes, the report does not.
  const before = await page.evaluate(() => [document.documentElement.lang, document.querySelector('h1').innerText]);
  await page.click('button[data-set-lang="pl"]');
  const after = await page.evaluate(() => [document.documentElement.lang, document.querySelector('h1').innerText,
    document.getElementById('notice').textContent, document.getElementById('status').textContent]);
  check(before[0] === 'en' && after[0] === 'pl' && after[1] !== before[1] && after[2].includes('sekundzie') &&
    after[3].startsWith('Gotowe'), 'the switch puts the page in Polish', JSON.stringify(after));
  check(await pageReport(page) === expected.report, 'the report stays the program\'s text');
  await checkAccessibility(page, 'at 1280 x 800, in Polish');

  // A second after 2038.
  await setClock(page, kLateSecond);
  const late = await runOnce(page);
  const lateText = await page.$eval('#second', (e) => e.textContent);
  check(late.end === 'done' && lateText.includes(utc(kLateSecond)) && lateText.includes(String(kLateSecond)),
    `a run at ${utc(kLateSecond)} names that second`, lateText);
  check(await pageReport(page) === lateReport, `and its report is the program's for ${utc(kLateSecond)}`);
  const lateDraws = (await pageData(page)).draws;
  const lateExpected = await drawsOf(kLateSecond, 2 * kPoints);
  check(sameArrays(lateDraws, lateExpected), 'and its points are draw-stream\'s for that second',
    firstDifference(lateDraws, lateExpected));

  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
  const elsewhere = requested.filter((url) => !url.startsWith(`${server.origin}/`) && !url.startsWith('data:'));
  check(elsewhere.length === 0, 'nothing fetched from elsewhere', elsewhere.join(' '));
  const strangers = server.fetched.filter((file) => file !== '/' && !options.files.includes(file.slice(1)));
  check(server.fetched.includes('/monte-carlo-pi.wasm') && strangers.length === 0 &&
    !server.fetched.includes('/standalone.js'), 'the server served the page\'s own files alone, standalone.js not',
  server.fetched.join(' '));
});

await part('a phone, in Polish from the browser\'s language', async (context) => {
  const { page, problems } = await newPage(context, { second: kSecond, languages: ['pl-PL', 'pl', 'en'], width: 360, height: 740 });
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  check(await page.evaluate(() => document.documentElement.lang) === 'pl', 'a Polish browser gets the page in Polish');
  const { end } = await runOnce(page, { byKeyboard: true });
  check(end === 'done' && await pageReport(page) === expected.report, 'the run on a phone gives the same report');
  const wide = await page.evaluate(() => document.documentElement.scrollWidth);
  check(wide <= 360, 'nothing is wider than the phone\'s 360 px', `${wide} px`);
  await page.click('details summary');
  await checkAccessibility(page, 'at 360 x 740, in Polish, the chart\'s table open');
  await screenshot(page, '360x740-pl');
  await page.click('button[data-set-lang="en"]');
  await checkAccessibility(page, 'at 360 x 740, in English');
  await screenshot(page, '360x740-en');
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
});

await part('a browser without SIMD128', async (context) => {
  const { page, problems, requested } = await newPage(context, { second: kSecond, noSimd: true });
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  const { end, status } = await runOnce(page);
  check(end === 'done', 'the run ends', status);
  check(await pageReport(page) === expected.report, 'the build without SIMD128 gives the same report');
  const data = await pageData(page);
  check(data.build === 'plain' && data.kernel === 'portable', 'it is that build, on the portable kernel',
    `${data.build}, ${data.kernel}`);
  if (options.browser === 'chromium') {
    const wasm = requested.filter((url) => url.endsWith('.wasm')).map((url) => path.basename(url));
    check(wasm.length > 0 && wasm.every((name) => name === 'monte-carlo-pi-no-simd.wasm'),
      'its workers fetched that build\'s .wasm alone', wasm.join(' '));
  }
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
});

await part('the page opened from a file', async (context) => {
  const { page, problems } = await newPage(context, { second: kSecond });
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href, { waitUntil: 'load' });
  const { end, status } = await runOnce(page);
  check(end === 'done' && await pageReport(page) === expected.report, 'from a file the page runs and gives the report', status);
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));

  const bare = path.join(scratch, 'without-standalone');
  mkdirSync(bare);
  for (const file of options.files.filter((f) => f !== 'standalone.js')) {
    copyFileSync(path.join(site, file), path.join(bare, file));
  }
  const second = await newPage(context, { second: kSecond });
  await second.page.goto(pathToFileURL(path.join(bare, 'index.html')).href, { waitUntil: 'load' });
  const said = await waitForState(second.page, ['ready', 'failed'], 10000);
  const text = await second.page.$eval('#status', (e) => e.textContent);
  check(said === 'failed' && text.includes('python3 -m http.server') && await second.page.$eval('#run', (e) => e.disabled),
    'without standalone.js it says at once how to serve the folder', text);
});

await part('a missing or damaged .wasm', async (context) => {
  const wasm = readFileSync(path.join(site, 'monte-carlo-pi.wasm'));
  for (const [what, answer, words] of [
    ['missing', { status: 404, body: 'not found' }, 'missing'],
    ['damaged', { status: 200, body: wasm.subarray(0, wasm.length >> 1) }, 'damaged'],
  ]) {
    const broken = await serve(site, { answers: { '/monte-carlo-pi.wasm': answer } });
    const { page } = await newPage(context, { second: kSecond });
    await page.goto(`${broken.origin}/`, { waitUntil: 'load' });
    const { end, status } = await runOnce(page);
    check(end === 'failed' && status.includes('monte-carlo-pi.wasm') && status.includes(words) && !/browser/i.test(status),
      `a ${what} .wasm is named, and the browser not blamed`, status);
    await page.close();
    await broken.stop();
  }
});

await part('offline after one visit, and a new build', async (context) => {
  const copy = path.join(scratch, 'site');
  mkdirSync(copy);
  for (const file of options.files) {
    copyFileSync(path.join(site, file), path.join(copy, file));
  }
  let online = await serve(copy);
  const { port } = online;
  const { page, problems } = await newPage(context, { second: kSecond });
  await page.goto(`${online.origin}/`, { waitUntil: 'load' });
  const kept = await page.evaluate(() => navigator.serviceWorker.ready.then(() => new Promise((resolve) => {
    if (navigator.serviceWorker.controller) {
      resolve(true);
    } else {
      navigator.serviceWorker.addEventListener('controllerchange', () => resolve(true));
    }
  })));
  check(kept === true, 'the service worker keeps the page after one visit');
  await online.stop();
  await page.reload({ waitUntil: 'load' });
  const { end } = await runOnce(page);
  check(end === 'done' && await pageReport(page) === expected.report, 'with the server stopped the page reloads and runs');
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));

  // A new build: other files and so another sw.js.
  const index = readFileSync(path.join(copy, 'index.html'), 'utf8');
  writeFileSync(path.join(copy, 'index.html'), index.replace('Monte Carlo: π from random points', 'Monte Carlo: π, a new build'));
  const sw = readFileSync(path.join(copy, 'sw.js'), 'utf8');
  writeFileSync(path.join(copy, 'sw.js'), sw.replace(/const version = '[0-9a-f]+'/, 'const version = \'0123456789abcdef\''));
  online = await serve(copy, { port });
  await page.reload({ waitUntil: 'load' });
  const updated = await page.waitForFunction(() => document.querySelector('h1').textContent.includes('a new build'),
    { timeout: 30000 }).then(() => true, () => false);
  check(updated, 'once the server is back with a new build, the page takes it');
  await online.stop();
});

await browser.close();
browser = null;
console.log(`page test (${options.browser}): ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
