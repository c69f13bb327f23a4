// The page: at each click it starts the program (main, in a worker) and the
// experiment (the module's exports, in a second worker) for the second of the
// click, draws the run's first points as they fall and the error of the
// estimate after each prefix of the run, and shows the program's report as
// its lines come. Everything it shows comes from the program's module; the
// page only draws it. Plain ES2019 and classic workers, for Safari 15.
'use strict';

(function () {
  const kPoints = 10000;  // the first points drawn
  const kTrials = 100000000;
  const kDrawSeconds = 1.5;  // how long the first points take to fall
  const kPi = Math.PI;
  // The share of the quarter circle: the hit probability of one point.
  const kP = kPi / 4;

  // The smallest module with a SIMD128 instruction of the final proposal
  // (i8x16.popcnt): engines that validate it run the SIMD128 build.
  const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
    0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  const kBuilds = {
    simd: { script: 'monte-carlo-pi.js', wasm: 'monte-carlo-pi.wasm' },
    plain: { script: 'monte-carlo-pi-no-simd.js', wasm: 'monte-carlo-pi-no-simd.wasm' },
  };

  const strings = {
    en: {
      locale: 'en-GB',
      title: 'Monte Carlo: pi from random points',
      loading: 'Loading…',
      ready: 'Ready.',
      running: (s) => `Running… ${s} s`,
      done: (s) => `Done in ${s} s.`,
      noWasm: 'This browser cannot run WebAssembly, which the program needs: any browser of the last few years can (Chrome, Edge, Firefox, Safari).',
      serveIt: ['Opened straight from a file, this browser cannot start the program. Serve the page\'s folder instead, for example with ',
        'python3 -m http.server 8000', ' run in that folder, then open http://127.0.0.1:8000/ .'],
      missing: (file, detail) => `The file ${file} is missing from the page's folder (${detail}): copy the whole folder again.`,
      broken: (file, detail) => `The file ${file} is damaged: it is not a valid WebAssembly module (${detail}). Copy the whole folder again.`,
      workerFailed: 'The page\'s file worker.js could not be loaded or started: copy the whole folder again.',
      exited: (status) => `The program ended with status ${status}.`,
      disagree: 'The chart\'s last count and the report disagree.',
      sameSecond: (utc) => `This run started in the same second as the one before (${utc}), so it drew the same points and printed the same report. Wait a second for other points.`,
      seeded: (utc, unix) => `Seeded with the second ${utc} (Unix time ${unix}).`,
      build: (simd, kernel) => `WebAssembly ${simd ? 'with SIMD128' : 'without SIMD128'}, ${kernel} kernel.`,
      pointCount: (shown, inside, outside) => `The run's first points drawn: ${shown} of ${fmt(kPoints)}, ${inside} inside, ${outside} outside.`,
      trialCount: (done) => `Trials counted: ${done} of ${fmt(kTrials)}.`,
      canvasBefore: 'The unit square with the quarter circle, before a run.',
      canvasAfter: (shown, inside, outside) => `The unit square with the quarter circle and the run's first ${shown} points: ${inside} inside the quarter circle (dark blue squares), ${outside} outside it (light orange crosses).`,
      chartTitle: 'The error of the estimate against the number of trials, on logarithmic scales, with the bands of one and two standard deviations',
      axisX: 'trials n',
      axisY: 'error |estimate − π|',
      chartBefore: 'After a run, the chart shows the error of the estimate after each prefix of the run.',
      chartAfter: (n, error, sigma, where) => `After ${n} trials the error is ${error}, ${where} (σ = ${sigma}).`,
      within1: 'within one standard deviation',
      within2: 'between one and two standard deviations',
      beyond2: 'beyond two standard deviations',
      legendBand1: 'within 1σ',
      legendBand2: 'within 2σ',
      legendRun: 'this run',
      legendReport: 'the report\'s estimate',
      updateReady: 'A new version of this page is ready.',
      reload: 'Reload',
    },
    pl: {
      locale: 'pl-PL',
      title: 'Monte Carlo: pi z losowych punktów',
      loading: 'Wczytywanie…',
      ready: 'Gotowe do startu.',
      running: (s) => `Trwa… ${s} s`,
      done: (s) => `Gotowe w ${s} s.`,
      noWasm: 'Ta przeglądarka nie obsługuje WebAssembly, którego program potrzebuje: obsługuje je każda przeglądarka z ostatnich lat (Chrome, Edge, Firefox, Safari).',
      serveIt: ['Otwarta wprost z pliku, ta przeglądarka nie uruchomi programu. Udostępnij folder strony przez serwer, na przykład poleceniem ',
        'python3 -m http.server 8000', ' wydanym w tym folderze, a potem otwórz http://127.0.0.1:8000/ .'],
      missing: (file, detail) => `W folderze strony brak pliku ${file} (${detail}): skopiuj cały folder jeszcze raz.`,
      broken: (file, detail) => `Plik ${file} jest uszkodzony: to nie jest poprawny moduł WebAssembly (${detail}). Skopiuj cały folder jeszcze raz.`,
      workerFailed: 'Nie udało się wczytać ani uruchomić pliku strony worker.js: skopiuj cały folder jeszcze raz.',
      exited: (status) => `Program zakończył się ze statusem ${status}.`,
      disagree: 'Ostatnia liczba z wykresu nie zgadza się z raportem.',
      sameSecond: (utc) => `Ten przebieg zaczął się w tej samej sekundzie co poprzedni (${utc}), więc wylosował te same punkty i wypisał ten sam raport. Odczekaj sekundę, by zobaczyć inne punkty.`,
      seeded: (utc, unix) => `Ziarno: sekunda ${utc} (czas uniksowy ${unix}).`,
      build: (simd, kernel) => `WebAssembly ${simd ? 'z SIMD128' : 'bez SIMD128'}, jądro ${kernel}.`,
      pointCount: (shown, inside, outside) => `Narysowane pierwsze punkty przebiegu: ${shown} z ${fmt(kPoints)}, ${inside} w środku, ${outside} na zewnątrz.`,
      trialCount: (done) => `Policzone próby: ${done} z ${fmt(kTrials)}.`,
      canvasBefore: 'Kwadrat jednostkowy z ćwiartką koła, przed przebiegiem.',
      canvasAfter: (shown, inside, outside) => `Kwadrat jednostkowy z ćwiartką koła i pierwszymi ${shown} punktami przebiegu: ${inside} w ćwiartce koła (ciemnoniebieskie kwadraciki), ${outside} poza nią (jasnopomarańczowe krzyżyki).`,
      chartTitle: 'Błąd wyniku w zależności od liczby prób, w skali logarytmicznej, z pasami jednego i dwóch odchyleń standardowych',
      axisX: 'próby n',
      axisY: 'błąd |wynik − π|',
      chartBefore: 'Po przebiegu wykres pokaże błąd wyniku po każdej kolejnej części przebiegu.',
      chartAfter: (n, error, sigma, where) => `Po ${n} próbach błąd wynosi ${error}, ${where} (σ = ${sigma}).`,
      within1: 'w granicach jednego odchylenia standardowego',
      within2: 'między jednym a dwoma odchyleniami standardowymi',
      beyond2: 'powyżej dwóch odchyleń standardowych',
      legendBand1: 'do 1σ',
      legendBand2: 'do 2σ',
      legendRun: 'ten przebieg',
      legendReport: 'wynik z raportu',
      updateReady: 'Nowa wersja tej strony jest gotowa.',
      reload: 'Wczytaj ponownie',
    },
  };

  const $ = (id) => document.getElementById(id);
  const runButton = $('run');
  const statusLine = $('status');
  const notice = $('notice');
  const reportBox = $('report');
  const secondLine = $('second');
  const buildLine = $('build');
  const canvas = $('points');
  const chartBox = $('chart');
  const chartTable = $('chart-table').tBodies[0];

  let lang = chooseLanguage();
  const t = (key) => strings[lang][key];
  function fmt(n) {
    return new Intl.NumberFormat(t('locale')).format(n);
  }
  function sig(x, digits = 3) {
    return new Intl.NumberFormat(t('locale'), { maximumSignificantDigits: digits }).format(x);
  }

  // What the page shows, kept so that a change of language or of the window's
  // size draws it again. monteCarloPi is the last run's data, for the curious
  // in the browser's console (and for the page's test).
  const run = {
    state: 'loading', status: ['loading'], runs: 0, started: 0, ended: 0,
    second: null, lastSecond: null, sameSecond: false,
    build: null, files: null, kernel: null,
    draws: null, shown: 0, inside: 0, prefixes: [], report: '',
    programDone: false, experimentDone: false, workers: [], ticker: 0, frame: 0,
  };
  window.monteCarloPi = run;

  function chooseLanguage() {
    try {
      const saved = window.localStorage.getItem('monte-carlo-pi-language');
      if (saved === 'pl' || saved === 'en') {
        return saved;
      }
    } catch (error) {
      // Storage may be off (private windows, some file:// pages): the browser's language decides.
    }
    const wanted = navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || ''];
    for (const tag of wanted) {
      const code = String(tag).toLowerCase().slice(0, 2);
      if (code === 'pl' || code === 'en') {
        return code;
      }
    }
    return 'en';
  }

  function setLanguage(code) {
    lang = code;
    try {
      window.localStorage.setItem('monte-carlo-pi-language', code);
    } catch (error) {
      // As above: the choice then lasts for this visit only.
    }
    showLanguage();
  }

  function showLanguage() {
    document.documentElement.lang = lang;
    document.title = t('title');
    for (const element of document.querySelectorAll('[data-lang]')) {
      element.hidden = element.dataset.lang !== lang;
    }
    for (const button of document.querySelectorAll('[data-set-lang]')) {
      button.setAttribute('aria-pressed', String(button.dataset.setLang === lang));
    }
    showStatus();
    showTexts();
    drawChart();
  }

  // 2026-12-25 04:45:12 UTC, as the console's clock would name the second.
  function utc(second) {
    return `${new Date(second * 1000).toISOString().replace('T', ' ').replace(/\.\d+Z$/, '')} UTC`;
  }

  function setStatus(state, ...status) {
    run.state = state;
    run.status = status;
    showStatus();
  }

  function showStatus() {
    statusLine.dataset.state = run.state;
    const [key, ...args] = run.status;
    const text = key === 'running' || key === 'done'
      ? t(key)(new Intl.NumberFormat(t('locale'), { minimumFractionDigits: 1, maximumFractionDigits: 1 })
        .format(((run.ended || performance.now()) - run.started) / 1000))
      : typeof t(key) === 'function' ? t(key)(...args) : t(key);
    if (Array.isArray(text)) {
      // Words, a command, words: the command as code.
      const code = document.createElement('code');
      code.textContent = text[1];
      statusLine.replaceChildren(text[0], code, text[2]);
    } else {
      statusLine.textContent = text;
    }
  }

  function showTexts() {
    if (run.sameSecond) {
      notice.hidden = false;
      notice.textContent = t('sameSecond')(utc(run.second));
    } else if (!run.updateReady) {
      notice.hidden = true;
    }
    secondLine.textContent = run.second === null ? '' : t('seeded')(utc(run.second), run.second);
    buildLine.textContent = run.kernel ? t('build')(run.build === 'simd', run.kernel) : '';
    $('point-count').textContent = run.draws
      ? t('pointCount')(fmt(run.shown), fmt(run.inside), fmt(run.shown - run.inside)) : '';
    const last = run.prefixes[run.prefixes.length - 1];
    $('trial-count').textContent = last ? t('trialCount')(fmt(last.trials)) : '';
    canvas.setAttribute('aria-label', run.draws
      ? t('canvasAfter')(fmt(run.shown), fmt(run.inside), fmt(run.shown - run.inside)) : t('canvasBefore'));
    if (run.updateReady) {
      showUpdateNotice();
    }
  }

  // The square: x to the right, y upwards, both from 0 to 1, the quarter
  // circle around the bottom left corner.
  function squareGeometry() {
    const size = canvas.clientWidth;
    const pad = Math.max(16, Math.round(size * 0.06));
    return { size, pad, side: size - 2 * pad };
  }

  function drawSquare() {
    const ratio = window.devicePixelRatio || 1;
    const { size, pad, side } = squareGeometry();
    canvas.width = Math.round(size * ratio);
    canvas.height = Math.round(size * ratio);
    const context = canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, size, size);
    context.strokeStyle = '#333333';
    context.lineWidth = 1;
    context.strokeRect(pad, pad, side, side);
    context.beginPath();
    context.arc(pad, pad + side, side, -Math.PI / 2, 0);
    context.stroke();
    context.fillStyle = '#333333';
    context.font = `${Math.max(11, Math.round(pad * 0.55))}px sans-serif`;
    context.textAlign = 'center';
    context.textBaseline = 'top';
    context.fillText('0', pad, pad + side + 3);
    context.fillText('1', pad + side, pad + side + 3);
    context.textAlign = 'right';
    context.textBaseline = 'middle';
    context.fillText('1', pad - 4, pad);
    return context;
  }

  // Points from..to-1 of the run: hits as dark blue squares, misses as light
  // orange crosses, apart in lightness and shape as well as in colour. Each
  // is drawn on whole pixels around the pixel of its centre, which is thus
  // of its colour alone.
  function drawPoints(context, from, to) {
    const { pad, side } = squareGeometry();
    const r = Math.max(1, Math.round(side / 320));
    run.square = { pad, side, r, ratio: window.devicePixelRatio || 1 };
    for (let k = from; k < to; k += 1) {
      const x = run.draws[2 * k];
      const y = run.draws[2 * k + 1];
      const cx = Math.round(pad + (x / 32767) * side);
      const cy = Math.round(pad + side - (y / 32767) * side);
      if (x * x + y * y < 32767 * 32767) {
        context.fillStyle = '#0b4f8a';
        context.fillRect(cx - r, cy - r, 2 * r, 2 * r);
      } else {
        context.fillStyle = '#f0a830';
        context.fillRect(cx - r - 1, cy, 2 * r + 3, 1);
        context.fillRect(cx, cy - r - 1, 1, 2 * r + 3);
      }
    }
  }

  function countInside(from, to) {
    let inside = 0;
    for (let k = from; k < to; k += 1) {
      const x = run.draws[2 * k];
      const y = run.draws[2 * k + 1];
      inside += x * x + y * y < 32767 * 32767 ? 1 : 0;
    }
    return inside;
  }

  function redrawSquare() {
    const context = drawSquare();
    if (run.draws) {
      drawPoints(context, 0, run.shown);
    }
  }

  function animatePoints() {
    const reduced = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
    const begun = performance.now();
    const context = canvas.getContext('2d');
    const step = (now) => {
      const target = reduced ? kPoints : Math.min(kPoints, Math.ceil(((now - begun) / 1000 / kDrawSeconds) * kPoints));
      drawPoints(context, run.shown, target);
      run.inside += countInside(run.shown, target);
      run.shown = target;
      showTexts();
      if (run.shown < kPoints) {
        run.frame = window.requestAnimationFrame(step);
      } else {
        run.frame = 0;
        maybeFinish();
      }
    };
    run.frame = window.requestAnimationFrame(step);
  }

  // The chart: log10 of the trials across, log10 of the error upwards.
  const svgNs = 'http://www.w3.org/2000/svg';
  function svg(name, attributes, parent) {
    const element = document.createElementNS(svgNs, name);
    for (const [key, value] of Object.entries(attributes)) {
      element.setAttribute(key, String(value));
    }
    if (parent) {
      parent.appendChild(element);
    }
    return element;
  }

  const sigma = (n) => 4 * Math.sqrt((kP * (1 - kP)) / n);
  const superscript = (k) => String(k).replace('-', '⁻').replace(/\d/g, (d) => '⁰¹²³⁴⁵⁶⁷⁸⁹'[d]);
  const decadeLabel = (k) => (k >= 0 && k <= 2 ? String(10 ** k) : `10${superscript(k)}`);

  function drawChart() {
    const width = Math.max(260, chartBox.clientWidth);
    const height = Math.round(Math.min(460, Math.max(260, width * 0.72)));
    const margin = { left: 58, right: 14, top: 12, bottom: 46 };
    const errors = run.prefixes.map((p) => Math.abs((4 * p.hits) / p.trials - kPi));
    const lowest = Math.min(sigma(kTrials) / 10, ...errors.filter((e) => e > 0));
    const bottom = Math.max(-9, Math.floor(Math.log10(lowest)));
    const top = 1;
    const x = (n) => margin.left + (Math.log10(n) / 8) * (width - margin.left - margin.right);
    const y = (e) => {
      const clamped = Math.min(top, Math.max(bottom, Math.log10(Math.max(e, 10 ** bottom))));
      return margin.top + ((top - clamped) / (top - bottom)) * (height - margin.top - margin.bottom);
    };

    const root = svg('svg', {
      width, height, viewBox: `0 0 ${width} ${height}`, role: 'img',
      'aria-labelledby': 'chart-title', 'aria-describedby': 'chart-summary',
    });
    const title = svg('title', { id: 'chart-title' }, root);
    title.textContent = t('chartTitle');
    const [x0, x1, yBottom, yTop] = [x(1), x(kTrials), y(10 ** bottom), y(10 ** top)];
    svg('rect', { x: x0, y: yTop, width: x1 - x0, height: yBottom - yTop, fill: '#ffffff', stroke: '#555555' }, root);
    // The bands: straight lines on these scales, as sigma goes as n^-1/2.
    const band = (factor) => `${x0},${yBottom} ${x0},${y(factor * sigma(1))} ${x1},${y(factor * sigma(kTrials))} ${x1},${yBottom}`;
    svg('polygon', { points: band(2), fill: '#d6e6f5', class: 'band-2' }, root);
    svg('polygon', { points: band(1), fill: '#9cc3e6', class: 'band-1' }, root);

    const ticks = svg('g', { class: 'ticks', 'font-size': 13, fill: '#222222' }, root);
    const every = width < 420 ? 2 : 1;
    for (let k = 0; k <= 8; k += 1) {
      svg('line', { x1: x(10 ** k), x2: x(10 ** k), y1: yTop, y2: yBottom, stroke: '#00000022', 'data-decade': k, class: 'x-tick' }, ticks);
      if (k % every === 0) {
        const label = svg('text', { x: x(10 ** k), y: yBottom + 17, 'text-anchor': 'middle' }, ticks);
        label.textContent = decadeLabel(k);
      }
    }
    const yEvery = top - bottom > 7 ? 2 : 1;
    for (let k = bottom; k <= top; k += 1) {
      svg('line', { x1: x0, x2: x1, y1: y(10 ** k), y2: y(10 ** k), stroke: '#00000022', 'data-decade': k, class: 'y-tick' }, ticks);
      if ((k - bottom) % yEvery === 0) {
        const label = svg('text', { x: x0 - 6, y: y(10 ** k) + 4, 'text-anchor': 'end' }, ticks);
        label.textContent = decadeLabel(k);
      }
    }
    const xName = svg('text', { x: (x0 + x1) / 2, y: height - 6, 'text-anchor': 'middle', 'font-size': 14, fill: '#222222' }, root);
    xName.textContent = t('axisX');
    const yName = svg('text', {
      x: 0, y: 0, transform: `translate(14 ${(yTop + yBottom) / 2}) rotate(-90)`, 'text-anchor': 'middle', 'font-size': 14, fill: '#222222',
    }, root);
    yName.textContent = t('axisY');

    if (run.prefixes.length > 0) {
      const line = run.prefixes.map((p, i) => `${x(p.trials)},${y(errors[i])}`).join(' ');
      svg('polyline', { points: line, fill: 'none', stroke: '#222222', 'stroke-width': 1 }, root);
      const dots = svg('g', { class: 'prefixes' }, root);
      run.prefixes.forEach((p, i) => {
        const last = p.trials === kTrials;
        const attributes = {
          cx: x(p.trials), cy: y(errors[i]), r: last ? 6 : 3,
          fill: last ? '#d55e00' : '#222222', stroke: last ? '#000000' : 'none',
          'data-trials': p.trials, 'data-hits': p.hits,
        };
        svg('circle', attributes, dots);
      });
    }
    chartBox.replaceChildren(root, chartLegend());
    showChartTexts(errors);
  }

  function chartLegend() {
    const list = document.createElement('ul');
    list.className = 'legend';
    for (const [kind, key] of [['band-1', 'legendBand1'], ['band-2', 'legendBand2'], ['run', 'legendRun'], ['report', 'legendReport']]) {
      const item = document.createElement('li');
      const mark = document.createElement('span');
      mark.className = `symbol ${kind}`;
      mark.setAttribute('aria-hidden', 'true');
      item.append(mark, ` ${t(key)}`);
      list.appendChild(item);
    }
    return list;
  }

  function showChartTexts(errors) {
    const last = run.prefixes[run.prefixes.length - 1];
    if (last && last.trials === kTrials) {
      const error = errors[errors.length - 1];
      const s = sigma(kTrials);
      const where = error <= s ? 'within1' : error <= 2 * s ? 'within2' : 'beyond2';
      $('chart-summary').textContent = t('chartAfter')(fmt(kTrials), sig(error), sig(s), t(where));
    } else {
      $('chart-summary').textContent = t('chartBefore');
    }
    const rows = run.prefixes.map((p, i) => {
      const row = document.createElement('tr');
      for (const value of [fmt(p.trials), fmt(p.hits), sig((4 * p.hits) / p.trials, 6), sig(errors[i]), sig(sigma(p.trials))]) {
        const cell = document.createElement('td');
        cell.textContent = value;
        row.appendChild(cell);
      }
      return row;
    });
    chartTable.replaceChildren(...rows);
  }

  // The module's files: over http the workers load them; opened from a file,
  // standalone.js holds them, and the workers are made from its text.
  let standalone = null;
  function startWorker(job) {
    const message = { job, second: run.second, points: kPoints, scriptFile: run.files.script, wasmFile: run.files.wasm };
    let worker;
    if (standalone) {
      const source = new Blob([standalone[run.files.script], '\n', standalone['worker.js']], { type: 'text/javascript' });
      const url = URL.createObjectURL(source);
      worker = new Worker(url);
      URL.revokeObjectURL(url);
      message.wasmBytes = decode(standalone[run.files.wasm]);
    } else {
      worker = new Worker('worker.js');
    }
    let heard = false;
    worker.onmessage = ({ data }) => {
      heard = true;
      heardFrom(job, data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (heard) {
        fail(['exited', event.message || 'error']);
      } else {
        fail(standalone ? ['serveIt'] : ['workerFailed']);
      }
    };
    worker.postMessage(message, message.wasmBytes ? [message.wasmBytes] : []);
    run.workers.push(worker);
  }

  function decode(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) {
      bytes[i] = text.charCodeAt(i);
    }
    return bytes.buffer;
  }

  function heardFrom(job, data) {
    if (run.state !== 'running') {
      return;
    }
    if ('failed' in data) {
      const { why, file, detail } = data.failed;
      fail(why === 'missing' || why === 'broken' ? [why, file, detail] : ['exited', detail]);
      return;
    }
    if (job === 'program') {
      if ('line' in data) {
        run.report += `${data.line}\n`;
        reportBox.textContent = run.report;
      }
      if ('error' in data) {
        reportBox.textContent += `${data.error}\n`;
      }
      if ('second' in data && data.second !== run.second) {
        fail(['exited', `clock ${data.second}`]);
      }
      if ('status' in data) {
        if (data.status !== 0) {
          fail(['exited', data.status]);
          return;
        }
        run.programDone = true;
        maybeFinish();
      }
      return;
    }
    if ('draws' in data) {
      run.draws = data.draws;
      animatePoints();
    }
    if ('prefix' in data) {
      run.prefixes.push(data.prefix);
      drawChart();
      showTexts();
    }
    if ('kernel' in data) {
      run.kernel = data.kernel;
      run.experimentDone = true;
      showTexts();
      maybeFinish();
    }
  }

  function stopWorkers() {
    for (const worker of run.workers) {
      worker.terminate();
    }
    run.workers = [];
    window.clearInterval(run.ticker);
    if (run.frame) {
      window.cancelAnimationFrame(run.frame);
      run.frame = 0;
    }
  }

  function fail(status) {
    stopWorkers();
    run.ended = performance.now();
    setStatus('failed', ...status);
    runButton.disabled = false;
  }

  function maybeFinish() {
    if (run.state !== 'running' || !run.programDone || !run.experimentDone || run.shown < kPoints) {
      return;
    }
    stopWorkers();
    run.ended = performance.now();
    const match = run.report.match(/^Liczba trafien: (\d+) /m);
    const last = run.prefixes[run.prefixes.length - 1];
    if (!match || !last || last.trials !== kTrials || Number(match[1]) !== last.hits) {
      setStatus('failed', 'disagree');
    } else {
      setStatus('done', 'done');
    }
    runButton.disabled = false;
    if (run.updateReady) {
      showUpdateNotice();
    }
  }

  function start() {
    if (run.state === 'running') {
      return;
    }
    // The second of the click seeds both workers: the program's time()
    // returns it (clock.js), so that the report and the pictures are of one run.
    const second = Math.floor(Date.now() / 1000);
    run.sameSecond = run.lastSecond === second;
    run.lastSecond = second;
    run.runs += 1;
    Object.assign(run, {
      second, kernel: null, draws: null, shown: 0, inside: 0, prefixes: [], report: '',
      programDone: false, experimentDone: false, started: performance.now(), ended: 0,
    });
    reportBox.textContent = '';
    runButton.disabled = true;
    setStatus('running', 'running');
    run.ticker = window.setInterval(showStatus, 100);
    redrawSquare();
    drawChart();
    showTexts();
    try {
      startWorker('program');
      startWorker('experiment');
    } catch (error) {
      // A browser that forbids workers here (a page from a file) says so at once.
      fail(location.protocol === 'file:' ? ['serveIt'] : ['workerFailed']);
    }
  }

  function showUpdateNotice() {
    if (run.state === 'running') {
      return;
    }
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = t('reload');
    button.addEventListener('click', () => window.location.reload());
    notice.replaceChildren(`${t('updateReady')} `, button);
    notice.hidden = false;
  }

  // Offline after the first visit: sw.js keeps the page's files, and a new
  // build (another sw.js) replaces them; the page then reloads unless a run
  // is on, where it offers to.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext || location.protocol === 'file:') {
      return;
    }
    const updating = Boolean(navigator.serviceWorker.controller);
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!updating) {
        return;
      }
      if (run.state === 'running') {
        run.updateReady = true;
      } else {
        window.location.reload();
      }
    });
    navigator.serviceWorker.register('sw.js').catch(() => {
      // Without it the page still works, online only.
    });
  }

  function ready() {
    setStatus('ready', 'ready');
    runButton.disabled = false;
  }

  function setUp() {
    for (const button of document.querySelectorAll('[data-set-lang]')) {
      button.addEventListener('click', () => setLanguage(button.dataset.setLang));
    }
    runButton.addEventListener('click', start);
    let resizing = 0;
    window.addEventListener('resize', () => {
      window.clearTimeout(resizing);
      resizing = window.setTimeout(() => {
        redrawSquare();
        drawChart();
      }, 100);
    });
    showLanguage();
    redrawSquare();
    if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
      setStatus('failed', 'noWasm');
      return;
    }
    run.build = WebAssembly.validate(kSimdProbe) ? 'simd' : 'plain';
    run.files = kBuilds[run.build];
    if (location.protocol === 'file:') {
      const script = document.createElement('script');
      script.src = 'standalone.js';
      script.onload = () => {
        standalone = window.monteCarloPiFiles;
        if (standalone) {
          ready();
        } else {
          setStatus('failed', 'serveIt');
        }
      };
      script.onerror = () => setStatus('failed', 'serveIt');
      document.head.appendChild(script);
      return;
    }
    keepOffline();
    ready();
  }

  setUp();
})();
