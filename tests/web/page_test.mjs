// The web page in a real browser, headless Chromium or Firefox, driven by
// puppeteer-core (Chromium over its pipe, Firefox over WebDriver BiDi).
// The page is served from this process, on the loopback address; the
// browser's clock is set by the test, so that each run's second is known,
// and its time zone is Warsaw's, so that local time differs from UTC:
//
//   - a run shows the report that the program prints for that second (the
//     Node.js build under faketime), the sum 4 x H / n = estimate of the
//     report's numbers and of the points drawn so far, the run's first
//     points as draw-stream writes them for it, on the canvas where they
//     belong and inside the square, and two charts (the estimate, and its
//     error) whose prefix counts are those of draw-stream's points, its last
//     the report's, drawn with their bands where the binomial law puts them;
//   - the teacher's controls: how many points, the pace, pause and step
//     (each point's numbers), a run whose computation ends while its points
//     are paused, and #second=S, which replays second S;
//   - runs side by side: the table of runs and the charts' earlier curves;
//     many runs on workers: each the program's report for its second, the
//     histogram, the curve centred at the grid's mean, and a cancel;
//   - a second run in the same second says so; a second after 2038 is named
//     right and gives that second's report;
//   - the build without SIMD128 (the probe made to fail) gives the same
//     report, and the probe's own bytes hold a SIMD128 instruction that a
//     validator without SIMD128 rejects;
//   - opened from a file, the page runs, and without its standalone.js it
//     says at once how to serve it; a missing or damaged .wasm is named; a
//     browser that lacks what the page needs says so in one sentence;
//   - after one visit the page reloads and runs with the server stopped,
//     and a rebuild that changes one byte of a .wasm reaches it through a
//     server with ordinary caching headers, the old cache gone;
//   - the language switch changes the page and not the report; focus stays
//     on the run button; the live regions speak at a run's start and end;
//     axe-core finds no violation, light, dark and in print; graphics stand
//     out by 3:1; every control is at least 44 x 44 px; the report and the
//     tables fit a 320 px phone; the print is one page; no console errors;
//     every script is ES2019, and support.js ES5.
//
//   node tests/web/page_test.mjs --browser chromium|firefox --site DIR
//     --files FILE... --program PROGRAM_JS --draw-stream DRAW_STREAM
//
// FILE... are the site's files, all it may hold; DIR.zip must hold them too.
// DRAW_STREAM is the build's draw-stream (a .js file runs under Node.js);
// $MCPI_DRAW_STREAM names another, such as the native one, to which the
// points are held (the build's own must then agree with it). The browser is
// $CHROMIUM or $FIREFOX, else chromium or firefox-esr on the PATH. With
// $MCPI_PAGE_SHOTS naming a folder, screenshots of the whole page go there:
// 1920x1080, 1280x800, 768x1024, 360x740 and 320x568, dark and print, in
// English and Polish. Without the browser, puppeteer-core, axe-core and acorn
// (npm ci), faketime or binaryen's wasm-opt and wasm-dis the test exits with
// 77, which CTest counts as skipped, unless $MCPI_PAGE_TEST_REQUIRED is set:
// then that is a failure.
//
// Everything the test starts ends with it: the server is this process's own,
// Chromium ends when its pipe closes and Firefox runs under setpriv
// --pdeathsig, so neither outlives the test even when it is killed; the
// browser and every program the test starts get a temporary folder of their
// own under /tmp (their TMPDIR, home and XDG folders, and the browser's
// profile), removed at the end: a Unix socket's path holds at most 107
// bytes, which a folder inside a deep checkout would exceed.
import { execFile, execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync,
  writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { inflateSync } from 'node:zlib';

import { findBrowser, launchBrowser, onPath, serve as serveFolder } from './browser.mjs';

const kSkip = 77;
const kTrials = 100000000;
const kPoints = 10000;
const kDeadline = 280000;  // ms, within CTest's TIMEOUT
const here = path.dirname(fileURLToPath(import.meta.url));
const sourceRoot = path.resolve(here, '..', '..');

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
const chromium = options.browser === 'chromium';

function unavailable(what) {
  if (process.env.MCPI_PAGE_TEST_REQUIRED) {
    console.error(`page test: ${what}`);
    process.exit(1);
  }
  console.log(`page test skipped: ${what}`);
  process.exit(kSkip);
}

const browserPath = findBrowser(options.browser);
if (!browserPath) {
  unavailable(`no ${options.browser} ($${chromium ? 'CHROMIUM' : 'FIREFOX'} or the PATH)`);
}
const setpriv = onPath('setpriv');
if (!chromium && !setpriv) {
  unavailable('no setpriv (util-linux), which ends Firefox with the test');
}
if (!onPath('faketime')) {
  unavailable('no faketime, which gives the program the test\'s second');
}
if (!onPath('wasm-opt') || !onPath('wasm-dis')) {
  unavailable('no wasm-opt and wasm-dis (Debian\'s binaryen), which check the SIMD128 probe');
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
// the browsers keep caches and settings beside their profiles. The programs
// run in UTC (faketime reads its date so); the browsers in Warsaw's time.
const childTmp = path.join(scratch, 'tmp');
const childEnv = { ...process.env, TMPDIR: childTmp, TZ: 'UTC', HOME: path.join(scratch, 'home') };
for (const [name, dir] of [['XDG_CACHE_HOME', 'cache'], ['XDG_CONFIG_HOME', 'config'], ['XDG_DATA_HOME', 'share'],
  ['XDG_STATE_HOME', 'state']]) {
  childEnv[name] = path.join(scratch, 'home', dir);
}
for (const dir of [childTmp, ...['HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_STATE_HOME'].map((n) => childEnv[n])]) {
  mkdirSync(dir, { recursive: true });
}
const browserEnv = { ...childEnv, TZ: 'Europe/Warsaw' };
const browsers = new Set();
const servers = new Set();

function cleanUp() {
  for (const server of servers) {
    server.closeAllConnections();
    server.close();
  }
  servers.clear();
  for (const browser of browsers) {
    const child = browser.process();
    if (child && child.exitCode === null) {
      child.kill('SIGKILL');
    }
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
const failures = [];
function check(ok, what, detail = '') {
  const line = `${ok ? 'ok' : 'FAILED'} - ${what}${!ok && detail ? `: ${detail}` : ''}`;
  console.log(line);
  if (ok) {
    passed += 1;
  } else {
    failed += 1;
    failures.push(line);
  }
  return ok;
}

async function startBrowser(name, prefs = {}) {
  const profile = path.join(scratch, `profile-${name}`);
  mkdirSync(profile);
  const browser = await launchBrowser(puppeteer, { kind: options.browser, executable: browserPath, profile,
    env: browserEnv, setpriv, prefs });
  browsers.add(browser);
  return browser;
}

async function stopBrowser(browser) {
  await browser.close();
  browsers.delete(browser);
}

let browser = null;

// A part of the test on a page of its own; an exception fails the part and
// the test goes on with the next.
async function part(name, body, within = browser) {
  console.log(`# ${name}`);
  const context = await within.createBrowserContext();
  try {
    await body(context);
  } catch (error) {
    check(false, `${name}: no exception`, error && error.stack ? error.stack : String(error));
  } finally {
    await context.close().catch(() => {});
  }
}

const serve = (root, settings = {}) => serveFolder(root, { ...settings, servers });

// --- The program's own answers for a second ---------------------------------

const utc = (second) => `${new Date(second * 1000).toISOString().replace('T', ' ').replace(/\.\d+Z$/, '')} UTC`;
const faketimeArgs = (second) => ['-f', utc(second).replace(' UTC', ''), process.execPath, options.program];

const reports = new Map();
function reportOf(second) {
  if (!reports.has(second)) {
    reports.set(second, execFileSync('faketime', faketimeArgs(second), { env: childEnv, encoding: 'utf8' }));
  }
  return reports.get(second);
}

// The reports of many seconds, a few programs at a time.
async function reportsOf(seconds, atOnce = 4) {
  const run = promisify(execFile);
  const queue = seconds.filter((s) => !reports.has(s));
  await Promise.all(Array.from({ length: atOnce }, async () => {
    while (queue.length > 0) {
      const second = queue.shift();
      reports.set(second, (await run('faketime', faketimeArgs(second), { env: childEnv, encoding: 'utf8' })).stdout);
    }
  }));
  return seconds.map((s) => reports.get(s));
}

const hitsOf = (report) => Number((report.match(/^Liczba trafien: (\d+) /m) || [])[1]);
const estimateOf = (report) => (report.match(/^Wynik obliczen Pi = (\S+)$/m) || [])[1];

function drawStream(args, tool = process.env.MCPI_DRAW_STREAM || options['draw-stream']) {
  const [command, prefix] = tool.endsWith('.js') ? [process.execPath, [tool]] : [tool, []];
  return spawn(command, [...prefix, ...args], { env: childEnv, stdio: ['ignore', 'pipe', 'inherit'] });
}

async function drawsOf(second, count, tool = undefined) {
  const chunks = [];
  for await (const chunk of drawStream([String(second), String(count)], tool).stdout) {
    chunks.push(chunk);
  }
  const bytes = Buffer.concat(chunks);
  return Array.from({ length: bytes.length / 2 }, (_, i) => bytes.readUInt16LE(2 * i));
}

const isHit = (x, y) => x * x + y * y < 32767 * 32767;

// The hits among the first `ends[k]` points of the second's stream, for each
// k, counted here from draw-stream's draws by the definition of a hit.
async function prefixHitsOf(second, ends) {
  const counts = [];
  let trial = 0;
  let hits = 0;
  let next = 0;
  let pending = -1;  // a byte of a draw split between two chunks
  let x = -1;  // the x of a point whose y has not come yet
  const take = (draw) => {
    if (x < 0) {
      x = draw;
      return;
    }
    hits += isHit(x, draw) ? 1 : 0;
    trial += 1;
    x = -1;
    while (next < ends.length && ends[next] === trial) {
      counts[next++] = hits;
    }
  };
  for await (const chunk of drawStream([String(second), String(2 * ends[ends.length - 1])]).stdout) {
    let i = 0;
    if (pending >= 0) {
      take(pending | (chunk[0] << 8));
      pending = -1;
      i = 1;
    }
    for (; i + 1 < chunk.length; i += 2) {
      take(chunk[i] | (chunk[i + 1] << 8));
    }
    if (i < chunk.length) {
      pending = chunk[i];
    }
  }
  return counts;
}

// The points of the 32768 x 32768 grid that are hits, counted here by the
// definition, for the centre of the many runs' curve.
function gridHits() {
  let hits = 0;
  for (let x = 0; x <= 32767; x += 1) {
    const left = 32767 * 32767 - x * x;  // y * y must stay below it
    let y = Math.floor(Math.sqrt(Math.max(0, left - 1)));
    while (y > 0 && y * y >= left) {
      y -= 1;
    }
    while ((y + 1) * (y + 1) < left) {
      y += 1;
    }
    hits += left > 0 ? Math.min(y, 32767) + 1 : 0;
  }
  return hits;
}

// --- The page ---------------------------------------------------------------

// The browser's clock, frozen at a second of the test's choice (half a second
// in, so that no rounding moves it), and the browser's languages. `remove`
// names APIs taken away before the page's scripts run, as an older browser
// lacks them.
async function newPage(context, { second, languages = ['en-GB', 'en'], noSimd = false, width = 1280, height = 800,
  remove = [] }) {
  const page = await context.newPage();
  await page.setViewport({ width, height });
  await page.evaluateOnNewDocument((ms, langs, withoutSimd, missing) => {
    const clock = { ms };
    window.testClock = clock;
    Date.now = () => clock.ms;
    Object.defineProperty(navigator, 'languages', { get: () => langs });
    Object.defineProperty(navigator, 'language', { get: () => langs[0] });
    if (withoutSimd) {
      // As a browser without SIMD128: its probe does not validate.
      WebAssembly.validate = () => false;
    }
    for (const name of missing) {
      const names = name.split('.');
      const owner = names.slice(0, -1).reduce((o, n) => o[n], window);
      delete owner[names[names.length - 1]];
    }
  }, second * 1000 + 500, languages, noSimd, remove);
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

async function pressUntil(page, id, presses = 8) {
  for (let i = 0; i < presses; i += 1) {
    await page.keyboard.press('Tab');
    if (await page.evaluate((want) => document.activeElement && document.activeElement.id === want, id)) {
      return true;
    }
  }
  return false;
}

// Runs the experiment from the button and waits for its end and for its
// points to have fallen; with `midRun`, also whether the page showed the
// report's opening lines alone while the workers ran (a page that ran the
// program on its own thread never could).
async function runOnce(page, { midRun = false, byKeyboard = false, fall = true } = {}) {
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
    check(await pressUntil(page, 'run'), 'the Tab key reaches the Run button');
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
  if (fall && end === 'done') {
    await page.waitForFunction(() => window.monteCarloPi.shown >= window.monteCarloPi.target, { timeout: 60000 });
  }
  const status = await page.$eval('#status', (e) => e.textContent);
  return { end, status };
}

const pageReport = (page) => page.$eval('#report', (e) => e.textContent);
const pageText = (page, id) => page.$eval(`#${id}`, (e) => e.textContent);
const pageData = (page) => page.evaluate(() => ({
  second: window.monteCarloPi.second,
  build: window.monteCarloPi.build,
  kernel: window.monteCarloPi.kernel,
  draws: Array.from(window.monteCarloPi.draws || []),
  prefixes: window.monteCarloPi.prefixes,
  shown: window.monteCarloPi.shown,
  target: window.monteCarloPi.target,
  computeMs: window.monteCarloPi.computeMs,
  colours: window.monteCarloPi.colours,
  simdProbe: Array.from(window.monteCarloPi.simdProbe),
}));

function sameArrays(a, b) {
  return a.length === b.length && a.every((value, i) => value === b[i]);
}

function firstDifference(a, b) {
  const i = a.findIndex((value, k) => value !== b[k]);
  return i < 0 ? `lengths ${a.length} and ${b.length}` : `at ${i}: ${a[i]} against ${b[i]}`;
}

const en = (n) => new Intl.NumberFormat('en-GB').format(n);
const pl = (n) => new Intl.NumberFormat('pl-PL').format(n);

// Each drawn point's centre pixel on the canvas, read back: the page's colour
// of a hit for a hit and of a miss for a miss, wherever a point of the other
// kind cannot overlap it (away from the arc); a point drawn elsewhere leaves
// its centre blank or the other colour. And the pixels just outside the
// square's frame: none may have a point's colour.
async function canvasCheck(page, draws) {
  return page.evaluate((points) => {
    const canvas = document.getElementById('points');
    const { pad, side, r, ratio } = window.monteCarloPi.square;
    const { hit, miss } = window.monteCarloPi.colours;
    const context = canvas.getContext('2d');
    const image = context.getImageData(0, 0, canvas.width, canvas.height);
    const at = (px, py) => {
      const i = 4 * (Math.round(py * ratio) * image.width + Math.round(px * ratio));
      return [image.data[i], image.data[i + 1], image.data[i + 2]];
    };
    const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
    const [hitColour, missColour] = [rgb(hit), rgb(miss)];
    const same = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 2);
    let mismatches = 0;
    let checked = 0;
    const shown = Math.min(window.monteCarloPi.shown, window.monteCarloPi.target);
    for (let k = 0; k < shown && 2 * k + 1 < points.length; k += 1) {
      const [x, y] = [points[2 * k], points[2 * k + 1]];
      const cx = Math.round(pad + (x / 32767) * side);
      const cy = Math.round(pad + side - (y / 32767) * side);
      const fromArc = Math.abs(Math.hypot(cx - pad, cy - (pad + side)) - side);
      if (fromArc < 2 * r + 4 || cx <= pad + 1 || cy >= pad + side - 1 || cx >= pad + side - 1 || cy <= pad + 1) {
        continue;
      }
      checked += 1;
      const isHit = x * x + y * y < 32767 * 32767;
      if (!same(at(cx, cy), isHit ? hitColour : missColour)) {
        mismatches += 1;
      }
    }
    let spilt = 0;
    for (let d = 2; d <= r + 3; d += 1) {
      for (let s = pad; s <= pad + side; s += 1) {
        for (const [px, py] of [[pad - d, s], [pad + side + d, s], [s, pad - d], [s, pad + side + d]]) {
          const c = at(px, py);
          if (same(c, hitColour) || same(c, missColour)) {
            spilt += 1;
          }
        }
      }
    }
    return { mismatches, checked, spilt, r };
  }, draws);
}

// Both charts as drawn: their scales (from their tick lines), the markers of
// each run's curve with their centres, the bands' edges, and the table.
const chartsOf = (page) => page.evaluate(() => {
  const read = (id) => {
    const root = document.querySelector(`#${id} svg`);
    const ticks = (kind) => Array.from(root.querySelectorAll(`line.${kind}-tick`))
      .map((line) => ({ value: Number(line.dataset.value), at: Number(line.getAttribute(kind === 'x' ? 'x1' : 'y1')) }));
    const curves = Array.from(root.querySelectorAll('g.curve')).map((g) => ({
      run: Number(g.dataset.run), second: Number(g.dataset.second),
      dash: g.querySelector('polyline').getAttribute('stroke-dasharray'),
      markers: Array.from(g.querySelectorAll('[data-trials]')).map((m) => {
        const box = m.getBBox();
        return { trials: Number(m.dataset.trials), hits: Number(m.dataset.hits), shape: m.tagName,
          whole: m.classList.contains('whole'), cx: box.x + box.width / 2, cy: box.y + box.height / 2 };
      }),
    }));
    const edges = Array.from(root.querySelectorAll('polyline.band-edge')).map((line) => ({
      factor: Number(line.dataset.factor), side: line.dataset.side,
      points: line.getAttribute('points').split(' ').map((p) => p.split(',').map(Number)),
    }));
    const legend = Array.from(document.querySelectorAll(`#${id} .legend li`)).map((li) => li.textContent.trim());
    return { scale: root.dataset.yScale, x: ticks('x'), y: ticks('y'), curves, edges, legend };
  };
  return {
    estimate: read('estimate-chart'),
    error: read('chart'),
    rows: Array.from(document.querySelectorAll('#chart-table tbody tr')).map((tr) => Array.from(tr.cells).map((c) => c.textContent)),
    summary: document.getElementById('chart-summary').textContent,
  };
});

// A chart's own scales, from two of its tick lines each: x is log10 of n.
function scales(chart) {
  const [a, b] = [chart.x[0], chart.x[chart.x.length - 1]];
  const x = (n) => a.at + ((b.at - a.at) * (Math.log10(n) - Math.log10(a.value))) / (Math.log10(b.value) - Math.log10(a.value));
  const ys = [...chart.y].sort((p, q) => p.value - q.value);
  const [low, high] = [ys[0], ys[ys.length - 1]];
  const f = chart.scale === 'log' ? Math.log10 : (v) => v;
  const y = (v) => low.at + ((high.at - low.at) * (f(v) - f(low.value))) / (f(high.value) - f(low.value));
  return { x, y, inRange: (v) => v >= low.value && v <= high.value, clamp: (v) => Math.min(high.value, Math.max(low.value, v)) };
}

const sigma = (n) => 4 * Math.sqrt((Math.PI / 4) * (1 - Math.PI / 4) / n);

function checkCharts(charts, data, report, reference) {
  const [current] = charts.error.curves.filter((c) => c.run === 0);
  const trials = current.markers.map((p) => p.trials);
  const hits = current.markers.map((p) => p.hits);
  check(sameArrays(trials, data.prefixes.map((p) => p.trials)) && sameArrays(hits, data.prefixes.map((p) => p.hits)),
    'the error chart draws the page\'s prefix counts, one point each');
  check(trials[0] <= 16 && trials[trials.length - 1] === kTrials &&
    trials.every((n, i) => i === 0 || (n > trials[i - 1] && n <= 2 * trials[i - 1])),
  'the prefixes rise from a few points to the whole run, no step more than a doubling', trials.join(' '));
  check(sameArrays(hits, reference), 'the prefix counts are those of draw-stream\'s points for that second',
    firstDifference(hits, reference));
  const reported = hitsOf(report);
  check(hits[hits.length - 1] === reported, 'the chart\'s last point is the report\'s hit count',
    `${hits[hits.length - 1]} against ${reported}`);
  for (const [name, chart, value] of [
    ['error', charts.error, (p) => Math.abs((4 * p.hits) / p.trials - Math.PI)],
    ['estimate', charts.estimate, (p) => (4 * p.hits) / p.trials],
  ]) {
    const { x, y, clamp } = scales(chart);
    const markers = chart.curves.find((c) => c.run === 0).markers;
    check(sameArrays(markers.map((m) => m.hits), hits), `the ${name} chart draws the same counts`);
    const off = markers.filter((p) => Math.abs(x(p.trials) - p.cx) > 0.5 || Math.abs(y(clamp(value(p))) - p.cy) > 0.5);
    check(off.length === 0, `each point of the ${name} chart stands at its n and its ${name} on the chart's own scales`,
      JSON.stringify(off.slice(0, 3)));
    checkBands(name, chart);
  }
  const whole = charts.estimate.curves.find((c) => c.run === 0).markers.find((m) => m.whole);
  check(whole && whole.hits === reported && Number(((4 * whole.hits) / kTrials).toPrecision(6)) === Number(estimateOf(report)),
    'the estimate chart\'s last point is the report\'s estimate', JSON.stringify(whole));
  check(charts.rows.length === trials.length, 'the charts\' table has a row for each point');
  // Fixed decimals in each column of numbers with a fraction.
  const decimals = (text) => (text.match(/[.,](\d+)$/) || ['', ''])[1].length;
  const uneven = [2, 3, 4].filter((c) => new Set(charts.rows.map((row) => decimals(row[c]))).size !== 1);
  check(uneven.length === 0 && decimals(charts.rows[0][2]) > 0, 'each column of the charts\' table has fixed decimals',
    JSON.stringify(charts.rows.slice(0, 2)));
  const wholeLegend = charts.error.legend[charts.error.legend.length - 1];
  check(!/estimate|przybliżenie/.test(wholeLegend), 'the error chart\'s legend names its last point for what it shows',
    wholeLegend);
}

// The bands' edges where the binomial law puts them, 4 sqrt(p (1 - p) / n),
// at a few n, on the chart's own scales.
function checkBands(name, chart) {
  const { x, y, inRange } = scales(chart);
  const wrong = [];
  let seen = 0;
  for (const factor of [1, 2]) {
    for (const side of name === 'estimate' ? ['upper', 'lower'] : ['upper']) {
      const edge = chart.edges.find((e) => e.factor === factor && e.side === side);
      if (!edge) {
        wrong.push(`no ${side} edge of ${factor} sigma`);
        continue;
      }
      for (const n of [10, 100, 1e3, 1e4, 1e6, 1e8]) {
        const value = name === 'estimate' ? Math.PI + (side === 'upper' ? 1 : -1) * factor * sigma(n) : factor * sigma(n);
        if (!inRange(value)) {
          continue;
        }
        seen += 1;
        const vertex = edge.points.find(([vx]) => Math.abs(vx - x(n)) < 0.5);
        if (!vertex || Math.abs(vertex[1] - y(value)) > 0.6) {
          wrong.push(`${factor} sigma ${side} at n = ${n}: ${vertex ? vertex[1].toFixed(1) : 'none'} against ${y(value).toFixed(1)}`);
        }
      }
    }
  }
  check(wrong.length === 0 && seen >= 8, `the ${name} chart's bands are 1 and 2 times 4 sqrt(p(1 - p)/n) wide`,
    `${seen} edges seen; ${wrong.slice(0, 3).join('; ')}`);
}

// The contrast of two colours, by WCAG 2's relative luminance.
function contrast(a, b) {
  const luminance = (colour) => {
    const hex = colour.trim();
    const parts = hex.startsWith('#') ? [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16))
      : hex.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number);
    const [r, g, bl] = parts.map((v) => v / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [high, low] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (high + 0.05) / (low + 0.05);
}

// Every graphic the page draws, against each colour it stands on: the
// canvas's points and frame on the square, and the charts' lines and
// markers on their plots and bands.
async function checkGraphics(page, what) {
  const drawn = await page.evaluate(() => {
    const { colours } = window.monteCarloPi;
    const charts = Array.from(document.querySelectorAll('.chart-box > svg')).map((root) => ({
      id: root.parentElement.id,
      grounds: [root.querySelector('rect.plot').getAttribute('fill'),
        ...Array.from(root.querySelectorAll('polygon')).map((p) => p.getAttribute('fill'))],
      marks: Array.from(root.querySelectorAll('.band-edge, line.pi, g.curve polyline, g.curve [data-trials], polyline.normal, g.mean line, .bars rect'))
        .map((e) => [e.getAttribute('class') || e.tagName, e.getAttribute('stroke') || e.closest('[stroke]').getAttribute('stroke')]),
    }));
    return { colours, charts };
  });
  const low = [];
  for (const mark of ['hit', 'miss', 'frame']) {
    const ratio = contrast(drawn.colours[mark], drawn.colours.square);
    if (ratio < 3) {
      low.push(`${mark} ${ratio.toFixed(2)}`);
    }
  }
  let marks = 0;
  for (const chart of drawn.charts) {
    for (const [name, colour] of chart.marks) {
      marks += 1;
      for (const ground of chart.grounds) {
        const ratio = contrast(colour, ground);
        if (ratio < 3) {
          low.push(`${chart.id} ${name} ${colour} on ${ground}: ${ratio.toFixed(2)}`);
        }
      }
    }
  }
  check(low.length === 0 && marks > 20, `every graphic stands out by 3:1 from what it stands on ${what}`,
    `${marks} marks; ${[...new Set(low)].slice(0, 4).join('; ')}`);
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

// The report and the tables on a narrow screen: each report line on one
// line, inside the box's padding; each table fits its box or says that it
// scrolls; nothing wider than the screen.
async function checkNarrow(page, width) {
  const fit = await page.evaluate(() => {
    const pre = document.getElementById('report');
    const range = document.createRange();
    range.selectNodeContents(pre);
    const tops = new Set(Array.from(range.getClientRects()).filter((r) => r.width > 0).map((r) => Math.round(r.top)));
    const box = pre.getBoundingClientRect();
    const padding = parseFloat(window.getComputedStyle(pre).paddingRight);
    const right = Math.max(...Array.from(range.getClientRects()).map((r) => r.right));
    const tables = Array.from(document.querySelectorAll('.table-wrap')).filter((w) => w.getClientRects().length > 0)
      .map((w) => ({ id: w.querySelector('table').id, over: w.scrollWidth > w.clientWidth + 1, marked: w.classList.contains('scrolls'),
        hint: w.closest('details.numbers') ? Array.from(w.closest('details').querySelectorAll('.scroll-hint'))
          .some((h) => h.getClientRects().length > 0) : true }));
    return { lines: pre.textContent.split('\n').filter(Boolean).length, boxes: tops.size, room: box.right - padding - right,
      scroll: pre.scrollWidth - pre.clientWidth, tables, wide: document.documentElement.scrollWidth };
  });
  // A line that ends within a layout unit of the padding (1/64 px, the
  // engines' rounding of a scaled font's width) fits: a cut line lacks a
  // whole character's width or more.
  check(fit.lines === 8 && fit.boxes === 8 && fit.scroll <= 0 && fit.room >= -1 / 64,
    `at ${width} px each line of the report fits its box whole`, JSON.stringify(fit));
  const cut = fit.tables.filter((t) => t.over && !(t.marked && t.hint));
  check(cut.length === 0, `at ${width} px each table fits or shows that it scrolls`, JSON.stringify(fit.tables));
  check(fit.wide <= width, `nothing is wider than the screen's ${width} px`, `${fit.wide} px`);
}

async function screenshot(page, name) {
  const dir = process.env.MCPI_PAGE_SHOTS;
  if (dir) {
    mkdirSync(dir, { recursive: true });
    const file = path.join(dir, `${options.browser}-${name}.png`);
    await page.screenshot({ path: file, fullPage: true });
    console.log(`screenshot: ${file}`);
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

// The texts that the page's live regions take, in order, from now on.
const watchLiveRegions = (page) => page.evaluate(() => {
  window.liveLog = [];
  for (const element of document.querySelectorAll('[aria-live], [role="status"], [role="alert"]')) {
    new MutationObserver(() => window.liveLog.push([element.id, element.textContent]))
      .observe(element, { childList: true, characterData: true, subtree: true });
  }
});
const liveLog = (page) => page.evaluate(() => window.liveLog);

// --- The test ---------------------------------------------------------------

// 2026-12-21 00:00:04 UTC, whose run meets the arc pair (32767, 0) twice, and
// 2040-01-01 00:00:37 UTC, past the end of a signed 32-bit second.
const kSecond = 1797811204;
const kLateSecond = 2208988837;
const kReplaySecond = 1797811321;

const sorted = (list) => [...list].sort();
check(sameArrays(sorted(readdirSync(site)), sorted(options.files)), 'the site\'s folder holds the page\'s files alone',
  readdirSync(site).join(' '));
const zip = `${site}.zip`;
check(existsSync(zip) && sameArrays(sorted(zipNames(zip)), sorted(options.files.map((f) => `${path.basename(site)}/${f}`))),
  'its zip holds the same files, in a folder of that name', existsSync(zip) ? zipNames(zip).join(' ') : 'no zip');

// Safari 14, on the iPads that schools keep, runs ES2019 but not all that
// came after it; support.js must run in any browser, so it is ES5.
const newer = options.files.filter((file) => file.endsWith('.js')).map((file) => {
  try {
    acorn.parse(readFileSync(path.join(site, file), 'utf8'), { ecmaVersion: file === 'support.js' ? 5 : 2019, sourceType: 'script' });
    return null;
  } catch (error) {
    return `${file}: ${error.message}`;
  }
}).filter(Boolean);
check(newer.length === 0, 'every script of the site is ES2019, which Safari 14 runs, and support.js ES5', newer.join('; '));

const expected = { report: reportOf(kSecond), draws: await drawsOf(kSecond, 2 * kPoints) };
const lateReport = reportOf(kLateSecond);
console.log(`the program's report for ${utc(kSecond)}:\n${expected.report}`);
const ownDraws = await drawsOf(kSecond, 16, options['draw-stream']);
check(sameArrays(ownDraws, expected.draws.slice(0, 16)), 'the build\'s own draw-stream writes its draws into a pipe',
  firstDifference(ownDraws, expected.draws.slice(0, 16)));

browser = await startBrowser('main');
console.log(`browser: ${await browser.version()} (${browserPath})`);

const server = await serve(site);
let probe = null;

await part('a run in the page', async (context) => {
  const { page, problems, requested } = await newPage(context, { second: kSecond });
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  check(await waitForState(page, ['ready', 'failed'], 30000) === 'ready', 'the page is ready for a click');
  const { end, status } = await runOnce(page, { midRun: true });
  check(end === 'done', 'the run ends', status);
  console.log(`the page's status: ${status}`);
  const report = await pageReport(page);
  check(report === expected.report, `the report is the program's for ${utc(kSecond)}`, JSON.stringify(report));
  const secondText = await pageText(page, 'second');
  check(secondText.includes(utc(kSecond)) && secondText.includes(String(kSecond)) && /01:00:04/.test(secondText),
    'the page names the second in UTC, as Unix time and in the browser\'s time zone', secondText);
  const data = await pageData(page);
  probe = data.simdProbe;
  check(data.build === 'simd' && data.kernel === 'bitsliced', 'the SIMD128 build ran, on the bitsliced kernel',
    `${data.build}, ${data.kernel}`);
  check(sameArrays(data.draws, expected.draws), 'the page\'s first points are draw-stream\'s for that second',
    firstDifference(data.draws, expected.draws));
  const drawn = await canvasCheck(page, expected.draws);
  check(drawn.checked > 0.8 * kPoints && drawn.mismatches === 0,
    'each point is on the canvas where it belongs, in the colour of its kind',
    `${drawn.mismatches} of ${drawn.checked} points away from the arc`);
  check(drawn.spilt === 0, 'no point spills over the square\'s edge', `${drawn.spilt} pixels outside`);

  // The sums: the report's numbers for the whole run, the points drawn for the fall.
  const hits = hitsOf(expected.report);
  const sumRun = await pageText(page, 'sum-run');
  check(sumRun.includes(`4 × ${en(hits)} / 100,000,000 = ${estimateOf(expected.report)}`),
    'beside the report, the sum 4 × H / 100,000,000 of the report\'s hits and estimate', sumRun);
  let inside = 0;
  for (let k = 0; k < kPoints; k += 1) {
    inside += isHit(expected.draws[2 * k], expected.draws[2 * k + 1]) ? 1 : 0;
  }
  const sumLive = await pageText(page, 'sum-live');
  check(sumLive.includes(`4 × ${en(inside)} / 10,000 = ${Number(((4 * inside) / kPoints).toPrecision(6))}`),
    'beside the square, the sum of the points drawn', sumLive);

  const charts = await chartsOf(page);
  checkCharts(charts, data, report, await prefixHitsOf(kSecond, data.prefixes.map((p) => p.trials)));
  await checkGraphics(page, 'in light colours');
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
    document.getElementById('notice').textContent, document.getElementById('status').textContent,
    document.getElementById('sum-run').textContent]);
  check(before[0] === 'en' && after[0] === 'pl' && after[1] !== before[1] && after[2].includes('sekundzie') &&
    after[3].startsWith('Zakończono') && after[4].includes(`4 × ${pl(hits)} / ${pl(kTrials)} = ${estimateOf(report).replace('.', ',')}`),
  'the switch puts the page in Polish, its sum too', JSON.stringify(after));
  check(await pageReport(page) === expected.report, 'the report stays the program\'s text');
  await checkAccessibility(page, 'at 1280 x 800, in Polish');
  await screenshot(page, '1280x800-pl');
  await page.click('button[data-set-lang="en"]');

  // A second after 2038.
  await setClock(page, kLateSecond);
  const late = await runOnce(page);
  const lateText = await pageText(page, 'second');
  check(late.end === 'done' && lateText.includes(utc(kLateSecond)) && lateText.includes(String(kLateSecond)),
    `a run at ${utc(kLateSecond)} names that second`, lateText);
  check(await pageReport(page) === lateReport, `and its report is the program's for ${utc(kLateSecond)}`);
  const lateDraws = (await pageData(page)).draws;
  const lateExpected = await drawsOf(kLateSecond, 2 * kPoints);
  check(sameArrays(lateDraws, lateExpected), 'and its points are draw-stream\'s for that second',
    firstDifference(lateDraws, lateExpected));

  // Runs side by side: the table, and the charts' earlier curve in a style of its own.
  const table = await page.$$eval('#runs-table tbody tr', (rows) => rows.map((r) => Array.from(r.cells).map((c) => c.textContent)));
  check(table.length === 2 && table[0][0].includes(String(kLateSecond)) && table[1][0].includes(String(kSecond)) &&
    table[0][2] === en(hitsOf(lateReport)) && table[1][2] === en(hits) && table[1][1].includes('01:00:04') &&
    table[1][3] === ((4 * hits) / kTrials).toFixed(8),
  'the table of runs has a row for each second, newest first, with its time here and the report\'s hits', JSON.stringify(table));
  const decimals = (text) => (text.match(/[.,](\d+)$/) || ['', ''])[1].length;
  check(table.every((row) => decimals(row[3]) === 8 && decimals(row[4]) === 8), 'its estimates and errors have fixed decimals');
  const kept = await chartsOf(page);
  for (const name of ['estimate', 'error']) {
    const curves = kept[name].curves;
    check(curves.length === 2 && curves[0].second === kLateSecond && curves[1].second === kSecond &&
      curves[0].dash !== curves[1].dash && curves[0].markers[0].shape !== curves[1].markers[0].shape &&
      sameArrays(curves[1].markers.map((m) => m.hits), data.prefixes.map((p) => p.hits)),
    `the ${name} chart keeps the earlier run's curve, in another dash and marker`, JSON.stringify(curves.map((c) => [c.second, c.dash])));
  }
  await page.click('#clear-runs');
  const cleared = await chartsOf(page);
  check((await page.$$('#runs-table tbody tr')).length === 0 && cleared.error.curves.length === 1 &&
    cleared.estimate.curves.length === 1, 'Clear empties the table of runs, and the charts keep the last run alone');
  await setClock(page, kLateSecond + 1);
  await runOnce(page, { fall: false });
  await page.reload({ waitUntil: 'load' });
  await waitForState(page, ['ready']);
  const rows = await page.$$eval('#runs-table tbody tr', (trs) => trs.map((r) => r.cells[0].textContent));
  check(rows.length === 1 && rows[0].includes(String(kLateSecond + 1)), 'the table stays, across runs and a reload',
    JSON.stringify(rows));

  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
  const elsewhere = requested.filter((url) => !url.startsWith(`${server.origin}/`) && !url.startsWith('data:'));
  check(elsewhere.length === 0, 'nothing fetched from elsewhere', elsewhere.join(' '));
  const strangers = server.fetched.filter((file) => file !== '/' && !options.files.includes(file.slice(1)));
  check(server.fetched.includes('/monte-carlo-pi.wasm') && strangers.length === 0 &&
    !server.fetched.includes('/standalone.js'), 'the server served the page\'s own files alone, standalone.js not',
  server.fetched.join(' '));
});

await part('the teacher\'s controls', async (context) => {
  const { page, problems } = await newPage(context, { second: kSecond });
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  await waitForState(page, ['ready']);
  await page.select('#points-count', '100');
  await page.select('#pace', 'slow');
  await page.click('#run');
  await page.waitForFunction(() => window.monteCarloPi.draws && window.monteCarloPi.shown >= 1, { timeout: 60000 });
  await page.click('#pause');
  // Paused, the points stop; the computation does not, and ends on its own.
  await waitForState(page, ['done', 'failed']);
  const paused = await pageData(page);
  const status = await pageText(page, 'status');
  check(paused.shown < 100 && await pageReport(page) === expected.report,
    'the report comes when it is computed, while the points are paused', `${paused.shown} points drawn`);
  const seconds = new Intl.NumberFormat('en-GB', { minimumFractionDigits: 2, maximumFractionDigits: 2 })
    .format(paused.computeMs / 1000);
  check(status.includes(`${seconds} s`) && paused.computeMs > 0,
    'the status gives the program\'s computing time, apart from the points\' fall', `${status} (${paused.computeMs} ms)`);
  const stepsOk = [];
  for (let i = 0; i < 3; i += 1) {
    await page.click('#step');
    const k = paused.shown + i;  // the point just drawn, from 0
    const [x, y] = [expected.draws[2 * k], expected.draws[2 * k + 1]];
    const said = await pageText(page, 'step-info');
    const shown = (await pageData(page)).shown;
    const want = `Point ${k + 1}: x = ${(x / 32767).toFixed(5)}, y = ${(y / 32767).toFixed(5)}, ` +
      `x² + y² = ${((x * x + y * y) / 32767 ** 2).toFixed(5)} ${isHit(x, y) ? '< 1: a hit' : '≥ 1: a miss'}.`;
    stepsOk.push(shown === k + 1 && said === want ? null : `${shown}: ${said} against ${want}`);
  }
  check(stepsOk.every((s) => s === null), 'each step draws one point more and gives its x, y and x² + y² against 1',
    stepsOk.filter(Boolean).join('; '));
  const drawnSoFar = (await pageData(page)).shown;
  let inside = 0;
  for (let k = 0; k < drawnSoFar; k += 1) {
    inside += isHit(expected.draws[2 * k], expected.draws[2 * k + 1]) ? 1 : 0;
  }
  const sumLive = await pageText(page, 'sum-live');
  check(sumLive.includes(`4 × ${inside} / ${drawnSoFar} = ${Number(((4 * inside) / drawnSoFar).toPrecision(6))}`),
    'the sum beside the square is that of the points drawn so far', sumLive);
  await page.select('#pace', 'now');
  await page.click('#pause');
  await page.waitForFunction(() => window.monteCarloPi.shown === 100, { timeout: 10000 });
  const drawn = await canvasCheck(page, expected.draws);
  check(drawn.checked > 80 && drawn.mismatches === 0 && drawn.spilt === 0 && drawn.r >= 3,
    'at once, the run\'s first 100 points, drawn larger, where they belong', JSON.stringify(drawn));
  const counted = await pageText(page, 'point-count');
  check(counted.startsWith('Points drawn: 100 of 100'), 'the page counts the points drawn', counted);

  // #second=S replays second S.
  await page.goto(`${server.origin}/#second=${kReplaySecond}`, { waitUntil: 'load' });
  await page.waitForFunction((s) => window.monteCarloPi.second === s, { timeout: 30000 }, kReplaySecond);
  const replayed = await waitForState(page, ['done', 'failed']);
  check(replayed === 'done' && await pageReport(page) === reportOf(kReplaySecond) &&
    (await pageText(page, 'second')).includes(utc(kReplaySecond)),
  `#second=${kReplaySecond} runs the program for that second and names it`);
  const link = await page.$eval('#replay a', (a) => a.getAttribute('href'));
  check(link === `#second=${kReplaySecond}`, 'the run offers its own link', link);
  await page.goto(`${server.origin}/#second=12x`, { waitUntil: 'load' });
  await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 10000 });
  check((await pageText(page, 'notice')).includes('"12x"') && await pageText(page, 'status') !== '',
    'a second that is not one is named, and nothing runs');
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
});

await part('a phone, in Polish from the browser\'s language, by keyboard', async (context) => {
  const { page, problems } = await newPage(context, { second: kSecond, languages: ['pl-PL', 'pl', 'en'], width: 360, height: 740 });
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  check(await page.evaluate(() => document.documentElement.lang) === 'pl', 'a Polish browser gets the page in Polish');
  check((await pageText(page, 'status')).startsWith('Można zaczynać'), 'ready is not done in Polish');
  await watchLiveRegions(page);
  const { end } = await runOnce(page, { byKeyboard: true });
  check(end === 'done' && await pageReport(page) === expected.report, 'the run on a phone gives the same report');
  const spoken = await liveLog(page);
  const said = (id) => [...new Set(spoken.filter(([e, text]) => e === id && text.trim() !== '').map(([, text]) => text))];
  check(said('status').length === 2 && said('report-said').length === 1 && said('report-said')[0] === expected.report &&
    spoken.every(([id]) => ['status', 'report-said'].includes(id)),
  'the live regions speak at the start and the end, and the report once', JSON.stringify(said('status')));
  check(await page.evaluate(() => document.activeElement.id) === 'run', 'after a run by keyboard the focus is on the run button');
  const runs = await page.evaluate(() => window.monteCarloPi.runs);
  await setClock(page, kSecond + 1);
  await page.keyboard.press('Enter');
  await page.waitForFunction((before) => window.monteCarloPi.runs > before, { timeout: 10000 }, runs);
  check(await waitForState(page, ['done', 'failed']) === 'done', 'and Enter starts the next run');
  await page.click('details.numbers summary');
  await checkNarrow(page, 360);
  await checkAccessibility(page, 'at 360 x 740, in Polish, the charts\' table open');
  await screenshot(page, '360x740-pl');
  await page.click('button[data-set-lang="en"]');
  await checkAccessibility(page, 'at 360 x 740, in English');
  await screenshot(page, '360x740-en');
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
});

await part('the smallest phone, a tablet and a projector', async (context) => {
  for (const [width, height] of [[320, 568], [768, 1024], [1920, 1080]]) {
    const { page, problems } = await newPage(context, { second: kSecond, width, height });
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    const { end } = await runOnce(page);
    check(end === 'done' && await pageReport(page) === expected.report, `at ${width} x ${height} the run gives the report`);
    await page.click('details.numbers summary');
    if (width < 400) {
      await checkNarrow(page, width);
    }
    // The charts' labels grow with the text, as on a projector.
    const sizes = await page.evaluate(() => ({
      root: parseFloat(window.getComputedStyle(document.documentElement).fontSize),
      ticks: Array.from(document.querySelectorAll('.chart-box svg text.tick')).map((e) => e.getBoundingClientRect().height),
    }));
    check(Math.min(...sizes.ticks) >= 0.8 * sizes.root, `at ${width} px the charts' labels are as large as the text around them`,
      `${Math.min(...sizes.ticks).toFixed(1)} px against ${sizes.root} px`);
    await checkAccessibility(page, `at ${width} x ${height}, in English`);
    await screenshot(page, `${width}x${height}-en`);
    await page.click('button[data-set-lang="pl"]');
    await checkAccessibility(page, `at ${width} x ${height}, in Polish`);
    await screenshot(page, `${width}x${height}-pl`);
    await page.click('button[data-set-lang="en"]');
    check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
    await page.close();
  }
});

await part('many runs', async (context) => {
  const { page, problems } = await newPage(context, { second: kSecond });
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  await waitForState(page, ['ready']);
  // The grid's share of hits comes with a run's experiment.
  await runOnce(page, { fall: false });
  await page.select('#many-count', '20');
  await watchLiveRegions(page);
  await page.click('#many-start');
  await page.waitForFunction(() => window.monteCarloPi.many.state !== 'running', { timeout: 120000 });
  const many = await page.evaluate(() => ({ ...window.monteCarloPi.many, workers: window.monteCarloPi.many.workers.length }));
  const seconds = Array.from({ length: 20 }, (_, i) => kSecond - 19 + i);
  const results = [...many.results].sort((a, b) => a.second - b.second);
  check(many.state === 'done' && sameArrays(results.map((r) => r.second), seconds),
    'twenty runs, of the twenty seconds up to the click\'s', `${many.state}: ${results.map((r) => r.second).join(' ')}`);
  const programs = await reportsOf(seconds);
  const wrong = results.filter((r, i) => r.hits !== hitsOf(programs[i]) || r.estimate !== estimateOf(programs[i]) || r.status !== 0);
  check(wrong.length === 0, 'each is the program\'s own run of its second', JSON.stringify(wrong.slice(0, 2)));
  check(many.width > 1 && many.width <= await page.evaluate(() => navigator.hardwareConcurrency),
    'they ran on several workers, no more than the processor\'s threads', String(many.width));
  const drawn = await page.evaluate(() => {
    const root = document.querySelector('#histogram svg');
    const xs = Array.from(root.querySelectorAll('line.x-tick')).map((l) => [Number(l.dataset.value), Number(l.getAttribute('x1'))]);
    const curve = root.querySelector('polyline.normal').getAttribute('points').split(' ').map((p) => p.split(',').map(Number));
    return {
      bin: Number(root.dataset.bin),
      bars: Array.from(root.querySelectorAll('.bars rect')).map((r) => [Number(r.dataset.from), Number(r.dataset.count),
        Number(r.getAttribute('x'))]),
      xs, peak: curve.reduce((a, b) => (b[1] < a[1] ? b : a)),
      centre: Number(root.querySelector('polyline.normal').dataset.centre),
      pi: Number(root.querySelector('line.pi').getAttribute('x1')),
      mean: Number(root.querySelector('g.mean').dataset.mean),
      rows: document.querySelectorAll('#many-table tbody tr').length,
      summary: document.getElementById('many-summary').textContent,
    };
  });
  const estimates = results.map((r) => (4 * r.hits) / kTrials);
  const [a, b] = [drawn.xs[0], drawn.xs[drawn.xs.length - 1]];
  const x = (v) => a[1] + ((b[1] - a[1]) * (v - a[0])) / (b[0] - a[0]);
  const badBars = drawn.bars.filter(([from, count, at]) => Math.abs(at - x(from)) > 0.5 ||
    count !== estimates.filter((e) => e >= from - 1e-12 && e < from + drawn.bin - 1e-12).length);
  check(drawn.bars.reduce((s, [, c]) => s + c, 0) === 20 && badBars.length === 0,
    'the histogram\'s bars count the runs\' estimates in their intervals', JSON.stringify(badBars.slice(0, 2)));
  const centre = (4 * gridHits()) / 2 ** 30;
  check(Math.abs(centre - 3.1415226) < 1e-7 && drawn.centre === centre &&
    Math.abs(drawn.peak[0] - x(centre)) <= Math.abs(x(centre + drawn.bin) - x(centre)) / 4,
  `the curve peaks at the grid's mean, ${centre.toFixed(7)}, the module's count`,
  `${drawn.centre} at ${drawn.peak[0]} against ${centre} at ${x(centre)}`);
  const mean = estimates.reduce((s, e) => s + e, 0) / estimates.length;
  check(Math.abs(drawn.pi - x(Math.PI)) < 0.5 && Math.abs(drawn.mean - mean) < 1e-12,
    'a line at π, and the runs\' mean', `${drawn.mean} against ${mean}`);
  check(drawn.rows === 20 && drawn.summary.includes(mean.toFixed(6)) && drawn.summary.includes('standard errors'),
    'a table of the runs, and a sentence on their mean', drawn.summary);
  const spoken = (await liveLog(page)).filter(([id]) => id === 'many-status');
  check(new Set(spoken.map(([, text]) => text)).size === 2, 'the many runs\' status speaks at their start and end',
    JSON.stringify(spoken));
  await screenshot(page, 'many-en');

  await page.select('#many-count', '500');
  await page.click('#many-start');
  await page.waitForFunction(() => window.monteCarloPi.many.results.length >= 1, { timeout: 60000 });
  const busy = chromium ? page.workers().length : 0;
  await page.click('#many-cancel');
  await page.waitForFunction(() => window.monteCarloPi.many.state === 'stopped', { timeout: 10000 });
  const stopped = await page.evaluate(() => window.monteCarloPi.many.results.length);
  await new Promise((resolve) => setTimeout(resolve, 1500));
  const later = await page.evaluate(() => [window.monteCarloPi.many.results.length, window.monteCarloPi.many.workers.length,
    document.getElementById('many-status').textContent, document.getElementById('many-start').disabled]);
  check(stopped < 500 && later[0] === stopped && later[1] === 0 && later[2].includes(`${stopped} of 500`) && !later[3],
    'Stop ends the runs at once and says how many were done', JSON.stringify(later));
  if (chromium) {
    // The workers themselves, as the browser lists them: none left running.
    // A terminated worker leaves the list when the browser has torn it
    // down, which takes longer on a loaded machine: up to 10 s here, where
    // a worker that Stop leaves running stays in it for good.
    for (let waited = 0; page.workers().length > 0 && waited < 10000; waited += 100) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    check(busy > 1 && page.workers().length === 0, 'and ends their workers',
      `${busy} workers before, ${page.workers().length} after`);
  }
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
});

await part('dark colours and print', async (context) => {
  if (!chromium) {
    return;  // below, in a Firefox of its own
  }
  const { page, problems } = await newPage(context, { second: kSecond });
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
  await page.goto(`${server.origin}/`, { waitUntil: 'load' });
  await runOnce(page);
  await checkGraphics(page, 'in dark colours');
  await checkAccessibility(page, 'in dark colours');
  await screenshot(page, 'dark-en');
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  // A4's width, as the print lays the page out.
  await page.setViewport({ width: 794, height: 1123 });
  await page.emulateMediaType('print');
  await page.waitForFunction(() => window.monteCarloPi.colours.page === '#ffffff');
  await checkPrint(page, 'en');
  // The language buttons are not printed: the switch by a script's click.
  await page.evaluate(() => document.querySelector('button[data-set-lang="pl"]').click());
  await checkPrint(page, 'pl');
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
});

// The worksheet: what print shows, one page.
async function checkPrint(page, language) {
  const shown = await page.evaluate(() => {
    const visible = (e) => e.getClientRects().length > 0 && window.getComputedStyle(e).visibility !== 'hidden';
    const page = window.getComputedStyle(document.body).backgroundColor;
    const marks = Array.from(document.querySelectorAll('.legend .mark')).filter(visible).map((mark) => ({
      size: mark.getBoundingClientRect().width,
      colours: Array.from(mark.querySelectorAll('*')).flatMap((e) => [window.getComputedStyle(e).fill,
        window.getComputedStyle(e).stroke]).filter((c) => c && c !== 'none'),
    }));
    return {
      page,
      marks,
      buttons: Array.from(document.querySelectorAll('button, select')).filter(visible).length,
      parts: ['points', 'estimate-chart', 'chart', 'report', 'runs-table'].filter((id) => visible(document.getElementById(id))),
      questions: Array.from(document.querySelectorAll('.worksheet li')).filter(visible).length,
    };
  });
  check(shown.buttons === 0 && shown.questions === 3 && shown.parts.length === 5,
    `print (${language}): the square, the charts, the report, the table and three questions, no controls`, JSON.stringify(shown.parts));
  const faint = shown.marks.filter((m) => m.size < 8 || !m.colours.some((c) => contrast(c, 'rgb(255, 255, 255)') >= 3));
  check(shown.marks.length >= 8 && faint.length === 0, `print (${language}): every legend mark is visible`, JSON.stringify(faint));
  await checkAccessibility(page, `in print, ${language}`);
  await screenshot(page, `print-${language}`);
  check(await printedPages(page, `print-${language}`) === 1, `print (${language}): one page`);
}

// The number of pages of the page printed as a PDF on A4, which goes beside
// the screenshots.
async function printedPages(page, name) {
  const pdf = Buffer.from(await page.pdf({ format: 'A4', printBackground: true, preferCSSPageSize: true }));
  if (process.env.MCPI_PAGE_SHOTS) {
    writeFileSync(path.join(process.env.MCPI_PAGE_SHOTS, `${options.browser}-${name}.pdf`), pdf);
  }
  // The page objects, in the file's text and in its compressed object
  // streams (Firefox writes them there).
  const raw = pdf.toString('latin1');
  let text = raw;
  for (let at = raw.indexOf('stream'); at >= 0; at = raw.indexOf('stream', at + 6)) {
    const start = at + (raw.startsWith('stream\r\n', at) ? 8 : 7);
    const end = raw.indexOf('endstream', start);
    if (end > start && !raw.startsWith('end', at - 3)) {
      try {
        text += inflateSync(pdf.subarray(start, end)).toString('latin1');
      } catch {
        // not a deflated stream
      }
    }
  }
  const pages = (text.match(/\/Type\s*\/Page(?![a-zA-Z])/g) || []).length;
  console.log(`${name}: ${pages} pages`);
  return pages;
}

await part('older browsers', async (context) => {
  // Each the name the sentence gives, and what is taken away.
  for (const [name, remove] of [
    ['Element.replaceChildren', ['Element.prototype.replaceChildren']],
    ['WebAssembly', ['WebAssembly']],
    ['Object.fromEntries', ['Object.fromEntries']],
    ['something the page uses', ['Array.prototype.flatMap']],
  ]) {
    const { page } = await newPage(context, { second: kSecond, remove });
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    const said = await page.waitForSelector('#status[data-state="unsupported"]', { timeout: 10000 })
      .then(() => pageText(page, 'status'), () => pageText(page, 'status'));
    check(said.includes(name) && said.includes('Safari 14') && said.split('. ').length === 1,
      `without ${remove.join(', ')} the page says in one sentence what it needs`, said);
    await page.close();
  }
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
  if (chromium) {
    const wasm = requested.filter((url) => url.endsWith('.wasm')).map((url) => path.basename(url));
    check(wasm.length > 0 && wasm.every((name) => name === 'monte-carlo-pi-no-simd.wasm'),
      'its workers fetched that build\'s .wasm alone', wasm.join(' '));
  }
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
});

// The probe's own bytes: a module with a SIMD128 instruction, which this
// browser (with SIMD128) validates and binaryen's validator without SIMD128
// rejects, so that a probe that any engine takes cannot pass.
console.log('# the SIMD128 probe\'s bytes');
if (check(Array.isArray(probe) && probe.length > 8, 'the page holds its probe')) {
  const file = path.join(scratch, 'probe.wasm');
  writeFileSync(file, Buffer.from(probe));
  const validates = (features) => {
    try {
      execFileSync('wasm-opt', [...features, file, '-o', path.join(scratch, 'probe-out.wasm')], { stdio: 'pipe', env: childEnv });
      return true;
    } catch {
      return false;
    }
  };
  check(!validates(['--mvp-features']) && validates(['--mvp-features', '--enable-simd']),
    'a validator without SIMD128 rejects the probe, and with SIMD128 accepts it');
  const text = execFileSync('wasm-dis', [file], { encoding: 'utf8', env: childEnv });
  check(/v128|i8x16|i16x8|i32x4|f32x4/.test(text), 'the probe holds a v128 instruction', text);
  check(WebAssembly.validate(Buffer.from(probe)), 'Node.js, with SIMD128, validates it too');
}

await part('the page opened from a file', async (context) => {
  const { page, problems } = await newPage(context, { second: kSecond });
  await page.goto(pathToFileURL(path.join(site, 'index.html')).href, { waitUntil: 'load' });
  const { end, status } = await runOnce(page);
  check(end === 'done' && await pageReport(page) === expected.report, 'from a file the page runs and gives the report', status);
  await page.select('#many-count', '20');
  await page.click('#many-start');
  await page.waitForFunction(() => window.monteCarloPi.many.state !== 'running', { timeout: 120000 });
  const many = await page.evaluate(() => window.monteCarloPi.many.results.map((r) => [r.second, r.hits]));
  const programs = await reportsOf(many.map(([second]) => second));
  check(many.length === 20 && many.every(([, hits], i) => hits === hitsOf(programs[i])),
    'and its many runs, each the program\'s report for its second', JSON.stringify(many.slice(0, 2)));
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

// The page's offline caches: a build in a folder of its own, served with
// ordinary caching headers; after a visit and a reload without the server, a
// rebuild that changes one byte of the .wasm (a letter of the kernel's name,
// so that the page shows which build ran), as site.mjs writes the site.
await part('offline after one visit, and a rebuild of one byte', async (context) => {
  const copy = path.join(scratch, 'site');
  mkdirSync(copy);
  for (const file of options.files) {
    copyFileSync(path.join(site, file), path.join(copy, file));
  }
  let online = await serve(copy, { caching: true });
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
  const { end } = await runOnce(page, { fall: false });
  check(end === 'done' && (await pageData(page)).kernel === 'bitsliced', 'a run online');
  await online.stop();
  await page.reload({ waitUntil: 'load' });
  const offline = await runOnce(page, { fall: false });
  check(offline.end === 'done' && await pageReport(page) === expected.report, 'with the server stopped the page reloads and runs');
  const cachesBefore = await page.evaluate(() => caches.keys());

  const wasmFile = path.join(copy, 'monte-carlo-pi.wasm');
  const wasm = readFileSync(wasmFile);
  // The kernel's name as the C string of its entry, ended by its zero
  // byte: its label ("bitsliced kernel") holds the same word.
  const name = Buffer.from('bitsliced\0');
  const at = wasm.indexOf(name);
  check(at > 0 && wasm.indexOf(name, at + 1) < 0, 'the kernel\'s name is once in the .wasm');
  wasm[at + 8] = 'D'.charCodeAt(0);
  writeFileSync(wasmFile, wasm);
  const [offlineFiles, standaloneFiles] = [options.files.filter((f) => !['sw.js', 'standalone.js'].includes(f)),
    ['worker.js', ...options.files.filter((f) => /^monte-carlo-pi.*\.(js|wasm)$/.test(f))]];
  execFileSync(process.execPath, [path.join(sourceRoot, 'web', 'site.mjs'), copy, path.join(sourceRoot, 'web', 'sw.js'),
    '--offline', ...offlineFiles, '--standalone', ...standaloneFiles], { env: childEnv });
  online = await serve(copy, { port, caching: true });
  // The reload still shows the old build; the new service worker takes over
  // once it has fetched the new files, and the page then reloads itself,
  // unless the worker took over before the page listened, or so early that
  // the two loads were one. So the test waits for what the visitor needs,
  // not for a count of loads: the old cache gone, the page controlled by the
  // worker that is now active (the old one is then redundant) and ready,
  // and still the same document two seconds later, so that a reload the
  // page has begun is not cut short by the run.
  await page.reload({ waitUntil: 'load' });
  let seen = {};
  let updated = false;
  for (const start = Date.now(); !updated && Date.now() - start < 60000;) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    try {
      const now = await page.evaluate(async (old) => {
        const keys = await caches.keys();
        const worker = navigator.serviceWorker.controller;
        const settled = keys.length === 1 && keys[0] !== old && worker !== null && worker.state === 'activated' &&
          document.getElementById('status').dataset.state === 'ready';
        const marked = window.monteCarloPiTestMark === true;
        window.monteCarloPiTestMark = settled;
        return { keys, worker: worker ? worker.state : 'none', settled, marked };
      }, cachesBefore[0]);
      seen = now;
      if (now.settled && now.marked) {
        updated = true;
      } else if (now.settled) {
        await new Promise((resolve) => setTimeout(resolve, 2000));
      }
    } catch {
      // The page is reloading itself: its document went away mid-question.
    }
  }
  const next = updated ? await runOnce(page, { fall: false }) : { end: 'none' };
  const kernel = (await pageData(page)).kernel;
  check(next.end === 'done' && kernel === 'bitsliceD', 'the rebuild reaches the visitor: its .wasm runs',
    `${next.end}, kernel ${kernel}; caches ${JSON.stringify(seen.keys)}, controller ${seen.worker}`);
  const cachesAfter = await page.evaluate(() => caches.keys());
  check(cachesBefore.length === 1 && cachesAfter.length === 1 && cachesAfter[0] !== cachesBefore[0],
    'and the old cache is gone', `${JSON.stringify(cachesBefore)} then ${JSON.stringify(cachesAfter)}`);
  check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
  await online.stop();
});

await stopBrowser(browser);

if (!chromium) {
  // Firefox has no emulation of colours or print over WebDriver BiDi: a
  // Firefox of its own prefers dark, and print is its PDF.
  const dark = await startBrowser('dark', { 'layout.css.prefers-color-scheme.content-override': 0 });
  await part('dark colours and print', async (context) => {
    const { page, problems } = await newPage(context, { second: kSecond });
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    await runOnce(page);
    check(await page.evaluate(() => window.matchMedia('(prefers-color-scheme: dark)').matches), 'this Firefox prefers dark');
    await checkGraphics(page, 'in dark colours');
    await checkAccessibility(page, 'in dark colours');
    await screenshot(page, 'dark-en');
    check(await printedPages(page, 'print-en') === 1, 'print: one page');
    check(problems.length === 0, 'no errors or warnings in the console', problems.join('; '));
  }, dark);
  await stopBrowser(dark);
}

// A long log is often read from its end: the failures again, there.
for (const line of failures) {
  console.log(line);
}
console.log(`page test (${options.browser}): ${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
