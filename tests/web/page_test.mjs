// The web page in a real browser: serves the built page (build/wasm/web)
// with python3's http.server on the loopback address, loads it in headless
// Chromium through puppeteer-core, starts a run and checks the finished
// report line by line, that the page answered while the worker ran, that it
// fetched only its own files, and, given the Node.js build of the program
// and faketime, that the report is the one the program prints for the second
// the page shows.
//
//   node tests/web/page_test.mjs WEB_DIR [NODE_PROGRAM_JS]
//
// Needs `npm ci` (puppeteer-core) and Chromium at /usr/bin/chromium ($CHROMIUM
// names another). Without them it exits with 77, which CTest counts as
// skipped, unless MCPI_PAGE_TEST_REQUIRED is set: then they are a failure.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';

const kSkip = 77;
const [webDir, nodeProgram] = process.argv.slice(2);
if (!webDir) {
  console.error('usage: node tests/web/page_test.mjs WEB_DIR [NODE_PROGRAM_JS]');
  process.exit(2);
}

function unavailable(what) {
  if (process.env.MCPI_PAGE_TEST_REQUIRED) {
    console.error(`page test: ${what}`);
    process.exit(1);
  }
  console.log(`page test skipped: ${what}`);
  process.exit(kSkip);
}

const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
if (!existsSync(chromium)) {
  unavailable(`no Chromium at ${chromium}`);
}
let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch {
  unavailable('no puppeteer-core: run npm ci in the source tree');
}

let failures = 0;
function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAILED'} - ${what}${!ok && detail ? `: ${detail}` : ''}`);
  if (!ok) {
    failures += 1;
  }
}

// The server, on a port the system picks; its log names every file fetched.
function serve(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '--bind', '127.0.0.1',
    '--directory', dir, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const fetched = [];
  server.stderr.setEncoding('utf8');
  server.stderr.on('data', (text) => {
    for (const match of text.matchAll(/"GET (\S+) HTTP/g)) {
      fetched.push(match[1]);
    }
  });
  const port = new Promise((resolve, reject) => {
    let out = '';
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', (text) => {
      out += text;
      const match = out.match(/port (\d+)/);
      if (match) {
        resolve(Number(match[1]));
      }
    });
    server.on('exit', (code) => reject(new Error(`http.server ended with status ${code}`)));
  });
  return { server, fetched, port };
}

const { server, fetched, port: portPromise } = serve(path.resolve(webDir));
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: false,  // the flag below asks for the new headless mode itself
  args: ['--headless=new', '--no-sandbox'],
});
try {
  const port = await portPromise;
  const origin = `http://127.0.0.1:${port}`;
  const page = await browser.newPage();
  const elsewhere = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(`${origin}/`)) {
      elsewhere.push(request.url());
    }
  });
  const pageErrors = [];
  page.on('pageerror', (error) => pageErrors.push(String(error)));

  await page.goto(`${origin}/`, { waitUntil: 'load' });
  check(await page.$eval('#status', (e) => e.dataset.state) === 'idle', 'the page waits for a click');

  // While the worker runs, the page's own thread must answer: the first two
  // lines come before the trials and the third after them, each in a message
  // of its own, so a page that ran the program on its own thread would never
  // show the two lines alone.
  const midRun = page.waitForFunction(() => {
    const lines = document.getElementById('report').textContent.split('\n');
    const { state } = document.getElementById('status').dataset;
    if (state === 'running' && lines.length === 3 && lines[2] === '') {
      return 'opening lines alone';
    }
    return state === 'done' || state === 'failed' ? 'the end first' : false;
  }, { polling: 'mutation', timeout: 120000 });
  const before = Math.floor(Date.now() / 1000);
  await page.click('#run');
  const seen = await (await midRun).jsonValue();
  check(seen === 'opening lines alone',
    'the page showed the opening lines alone while the worker ran the trials', `saw ${seen}`);

  await page.waitForSelector('#status[data-state="done"], #status[data-state="failed"]',
    { timeout: 120000 });
  const after = Math.floor(Date.now() / 1000);
  const state = await page.$eval('#status', (e) => [e.dataset.state, e.textContent]);
  check(state[0] === 'done', 'the run ended with status 0', state[1]);
  console.log(`the page's status: ${state[1]}`);
  check(await page.$eval('#run', (e) => !e.disabled), 'the button is ready for another run');

  const report = await page.$eval('#report', (e) => e.textContent);
  console.log(`the page's report:\n${report}`);
  const lines = report.split('\n');
  check(lines.length === 9 && lines[8] === '', 'eight lines, each ended by a line feed',
    JSON.stringify(report));
  const fixed = [[0, 'Uruchamiam obliczenia...'], [1, 'Liczba prob: 100000000'],
    [2, 'Obliczenia zakonczone.'], [7, 'OK.']];
  for (const [index, text] of fixed) {
    check(lines[index] === text, `line ${index + 1} is "${text}"`, JSON.stringify(lines[index]));
  }

  // A number as the stream's default notation writes it (%g, 6 digits).
  const number = '(-?(?:\\d+(?:\\.\\d*[1-9])?|\\d\\.\\d*[1-9]e[-+]\\d{2,}|\\de[-+]\\d{2,}))';
  const forms = [
    [3, new RegExp(`^Liczba trafien: (0|[1-9]\\d*) \\(${number}%\\)$`)],
    [4, new RegExp(`^Wynik obliczen Pi = ${number}$`)],
    [5, new RegExp(`^Dokladnosc: ${number}$`)],
    [6, new RegExp(`^Blad obliczen: ${number}$`)],
  ];
  const values = forms.map(([index, form]) => {
    const match = (lines[index] ?? '').match(form);
    check(match !== null, `line ${index + 1} is well formed`, JSON.stringify(lines[index]));
    return match;
  });
  if (values.every((match) => match !== null)) {
    const hits = Number(values[0][1]);
    const trials = 1e8;
    const near = (shown, exact) => Math.abs(Number(shown) - exact) <= 5e-6 * Math.abs(exact);
    check(hits <= trials && near(values[0][2], (100 * hits) / trials),
      'the percentage is the hits\' share', lines[3]);
    check(near(values[1][1], (4 * hits) / trials), 'the estimate is four times the share', lines[4]);
    check(Math.abs(Number(values[1][1]) - Math.PI) < 0.01, 'the estimate is near pi', lines[4]);
    check(near(values[2][1], (4 * Math.sqrt(hits)) / trials), 'the accuracy figure', lines[5]);
    check(near(values[3][1], Math.PI - (4 * hits) / trials), 'the error is pi minus the estimate',
      lines[6]);
  }

  const second = Number(await page.$eval('#second', (e) => e.dataset.second));
  const secondText = await page.$eval('#second', (e) => e.textContent);
  check(Number.isInteger(second) && second >= before && second <= after,
    'the second shown is one of the run\'s', `${second}, run from ${before} to ${after}`);
  const utc = Number.isInteger(second)
    ? new Date(second * 1000).toISOString().replace('T', ' ').replace(/\.\d+Z$/, '')
    : 'no second';
  check(secondText.includes(`${utc} UTC`), 'the page names that second in UTC', secondText);
  console.log(secondText);

  if (nodeProgram && Number.isInteger(second)) {
    const native = execFileSync('faketime', ['-f', utc, process.execPath, nodeProgram],
      { env: { ...process.env, TZ: 'UTC' }, encoding: 'utf8' });
    check(native === report, `the report is the Node.js program's for ${utc} UTC`,
      JSON.stringify(native));
  }

  check(pageErrors.length === 0, 'no errors in the page', pageErrors.join('; '));
  check(elsewhere.length === 0, 'nothing fetched from elsewhere', elsewhere.join(' '));
  const own = new Set(['/', '/style.css', '/page.js', '/worker.js', '/monte-carlo-pi.js',
    '/monte-carlo-pi.wasm']);
  const strangers = fetched.filter((file) => !own.has(file));
  check(fetched.includes('/monte-carlo-pi.wasm') && strangers.length === 0,
    'the server served the page\'s own files alone', `fetched ${fetched.join(' ')}`);
} finally {
  await browser.close();
  server.kill();
}

console.log(failures === 0 ? 'page test: passed' : `page test: ${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
