// Starts one run of the program in a Web Worker at each click and shows its
// report as the lines come, with the second that seeded it. The page itself
// only shows what the program prints.
'use strict';

const button = document.getElementById('run');
const status = document.getElementById('status');
const report = document.getElementById('report');
const secondLine = document.getElementById('second');

function setStatus(state, text) {
  status.dataset.state = state;
  status.textContent = text;
}

// 2026-12-25 04:45:12 UTC, as the console's clock would name the second.
function utc(second) {
  return new Date(second * 1000).toISOString().replace('T', ' ').replace(/\.\d+Z$/, ' UTC');
}

function run() {
  button.disabled = true;
  report.textContent = '';
  secondLine.textContent = '';
  delete secondLine.dataset.second;
  const started = performance.now();
  const elapsed = () => ((performance.now() - started) / 1000).toFixed(1);
  // Ticks while the worker computes: the page never waits for it.
  const ticker = setInterval(() => setStatus('running', `Running, ${elapsed()} s...`), 100);
  setStatus('running', 'Running...');

  const worker = new Worker('worker.js');
  const finish = (state, text) => {
    clearInterval(ticker);
    worker.terminate();
    setStatus(state, text);
    button.disabled = false;
  };
  worker.onmessage = ({ data }) => {
    if ('line' in data) {
      report.textContent += `${data.line}\n`;
    }
    if ('second' in data) {
      secondLine.dataset.second = String(data.second);
      secondLine.textContent = `Seeded with the second ${utc(data.second)} (Unix time ${data.second}).`;
    }
    if ('error' in data) {
      report.textContent += `${data.error}\n`;
    }
    if ('failed' in data) {
      cannotStart(data.failed);
    }
    if ('status' in data) {
      if (data.status === 0) {
        finish('done', `Done in ${elapsed()} s.`);
      } else {
        finish('failed', `The program ended with status ${data.status}.`);
      }
    }
  };
  const cannotStart = (why) => finish('failed', `The program could not start (${why}). ` +
    'It runs where WebAssembly has SIMD128: Chrome and Edge 91 or later, Firefox 89 or ' +
    'later, Safari 16.4 or later.');
  worker.onerror = (event) => {
    event.preventDefault();
    cannotStart(event.message || 'the worker failed');
  };
}

button.addEventListener('click', run);
