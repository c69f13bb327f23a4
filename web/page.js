// The page: at each click it starts the program (main, in a worker) and the
// experiment (the module's exports, in a second worker) for the second of the
// click, or for the second that the address names (#second=S). It draws the
// run's first points at the teacher's pace, the estimate and its error after
// each prefix of the run, and the program's report; it keeps a table of the
// runs, and runs the program for many seconds at once on more workers, for a
// histogram of their estimates. Everything it shows comes from the program's
// module; the page only draws it. Plain ES2019 and classic workers, for
// Safari 14 (support.js checks the rest).
'use strict';

(function () {
  if (window.monteCarloPiUnsupported) {
    return;
  }
  const kMostPoints = 10000;  // the first points the page can draw
  const kTrials = 100000000;
  const kNormalSeconds = 1.5;  // how long the points take to fall at the normal pace
  const kSlowRate = 4;  // points a second at the slow pace
  const kPi = Math.PI;
  const kP = kPi / 4;  // the hit probability of a point of the unit square
  const kCurves = 3;  // runs whose curves the charts keep
  const kGridPoints = 32768 * 32768;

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
      ready: 'Ready: press the button to start.',
      running: 'The program is computing…',
      done: (s) => `Done: the program computed for ${s} s.`,
      noWasm: 'This browser cannot run WebAssembly, which the program needs: any browser of the last few years can (Chrome, Edge, Firefox, Safari).',
      serveIt: ['Opened straight from a file, this browser cannot start the program. Serve the page\'s folder instead, for example with ',
        'python3 -m http.server 8000', ' run in that folder, then open http://127.0.0.1:8000/ .'],
      missing: (file, detail) => `The file ${file} is missing from the page's folder (${detail}): copy the whole folder again.`,
      broken: (file, detail) => `The file ${file} is damaged: it is not a valid WebAssembly module (${detail}). Copy the whole folder again.`,
      workerFailed: 'The page\'s file worker.js could not be loaded or started: copy the whole folder again.',
      exited: (status) => `The program ended with status ${status}.`,
      disagree: 'The chart\'s last count and the report disagree.',
      badSecond: (text) => `The address asks for the second "${text}", which is not a whole number of seconds from 0 to 4294967295.`,
      sameSecond: (utc) => `This run started in the same second as the one before (${utc}), so it drew the same points and printed the same report. Wait a second for other points.`,
      seeded: (utc, unix, local) => `The run of the second ${utc} (Unix time ${unix}); your time: ${local}.`,
      replay: 'Replay this second',
      build: (simd, kernel) => `This browser runs the build ${simd ? 'with SIMD128' : 'without SIMD128'}, on the ${kernel} kernel.`,
      pause: 'Pause',
      resume: 'Resume',
      pointCount: (shown, of, inside, outside) => `Points drawn: ${shown} of ${of}: ${inside} hits, ${outside} misses.`,
      sumSoFar: 'The points drawn so far:',
      sumBefore: 'The estimate from the points drawn:',
      sumRun: 'All 100,000,000 points of the run:',
      step: (k, x, y, sum, hit) => `Point ${k}: x = ${x}, y = ${y}, x² + y² = ${sum} ${hit ? '< 1: a hit' : '≥ 1: a miss'}.`,
      canvasBefore: 'The unit square with the quarter circle, before a run.',
      canvasAfter: (shown, inside, outside) => `The unit square with the quarter circle and the run's first ${shown} points: ${inside} inside the quarter circle (squares), ${outside} outside it (crosses).`,
      estimateTitle: 'The estimate 4 × H / n after n points, on a logarithmic scale of n, with a line at π and the bands of one and two standard deviations around it',
      errorTitle: 'The error of the estimate after n points, on logarithmic scales, with the bands of one and two standard deviations',
      axisPoints: 'points n',
      axisEstimate: 'estimate 4 × H / n',
      axisError: 'error |estimate − π|',
      estimateBefore: 'After a run, this chart shows the estimate after more and more of its points.',
      estimateAfter: (estimate, n) => `After all ${n} points the estimate is ${estimate}, the report's.`,
      chartBefore: 'After a run, this chart shows how far the estimate is from π after more and more of its points.',
      chartAfter: (n, error, sigma, where) => `After ${n} points the error is ${error}, ${where} (σ = ${sigma}).`,
      within1: 'within one standard deviation',
      within2: 'between one and two standard deviations',
      beyond2: 'beyond two standard deviations',
      legendBand1: 'within 1σ: 2 runs in 3',
      legendBand2: 'within 2σ: 19 runs in 20',
      legendPi: 'π',
      legendRun: (utc, current) => (current ? `this run (${utc})` : `the run of ${utc}`),
      legendReport: 'the report\'s estimate',
      legendWhole: 'after all 100,000,000 points',
      updateReady: 'A new version of this page is ready.',
      reload: 'Reload',
      manyRunning: (done, of, workers) => `Runs done: ${done} of ${of}, ${workers} at a time.`,
      manyStarted: (of, workers) => `Running the program for ${of} seconds, ${workers} at a time…`,
      manyDone: (of, s, workers) => `Done: ${of} runs in ${s} s, ${workers} at a time.`,
      manyStopped: (done, of) => `Stopped after ${done} of ${of} runs.`,
      histogramTitle: 'How many runs gave each estimate: a histogram, the curve of what chance gives for these points, a line at π, and the runs\' mean with its standard error',
      axisRuns: 'runs',
      legendBars: 'runs in each interval',
      legendCurve: 'what chance gives for these points (centre 3.1415226)',
      legendMean: 'the runs\' mean ± its standard error',
      manyBefore: 'Press "Run them all" to see many runs side by side.',
      manyBelow: (k, mean, z) => `The mean of the ${k} runs, ${mean}, is ${z} standard errors below π. Chance alone almost never gives that much: it is the grid the points lie on (see "For the teacher").`,
      manyNear: (k, mean, z, side) => `The mean of the ${k} runs, ${mean}, is ${z} standard errors ${side} π: with so few runs, chance alone could do that. More runs tell more.`,
      manyBetween: (k, mean, z, side) => `The mean of the ${k} runs, ${mean}, is ${z} standard errors ${side} π: chance alone rarely gives that much. More runs tell more.`,
      below: 'below',
      above: 'above',
    },
    pl: {
      locale: 'pl-PL',
      title: 'Monte Carlo: pi z losowych punktów',
      loading: 'Wczytywanie…',
      ready: 'Można zaczynać: naciśnij przycisk.',
      running: 'Program liczy…',
      done: (s) => `Zakończono: obliczenia trwały ${s} s.`,
      noWasm: 'Ta przeglądarka nie obsługuje WebAssembly, którego program potrzebuje: obsługuje je każda przeglądarka z ostatnich lat (Chrome, Edge, Firefox, Safari).',
      serveIt: ['Otwarta wprost z pliku, ta przeglądarka nie uruchomi programu. Udostępnij folder strony przez serwer, na przykład poleceniem ',
        'python3 -m http.server 8000', ' wydanym w tym folderze, a potem otwórz http://127.0.0.1:8000/ .'],
      missing: (file, detail) => `W folderze strony brakuje pliku ${file} (${detail}): skopiuj cały folder jeszcze raz.`,
      broken: (file, detail) => `Plik ${file} jest uszkodzony: to nie jest poprawny moduł WebAssembly (${detail}). Skopiuj cały folder jeszcze raz.`,
      workerFailed: 'Nie udało się wczytać ani uruchomić pliku strony worker.js: skopiuj cały folder jeszcze raz.',
      exited: (status) => `Program zakończył działanie ze statusem ${status}.`,
      disagree: 'Ostatnia liczba z wykresu nie zgadza się z raportem.',
      badSecond: (text) => `Adres podaje sekundę „${text}”, a to nie jest liczba całkowita od 0 do 4294967295.`,
      sameSecond: (utc) => `To uruchomienie zaczęło się w tej samej sekundzie co poprzednie (${utc}), więc wylosowało te same punkty i dało ten sam raport. Odczekaj sekundę, a punkty będą inne.`,
      seeded: (utc, unix, local) => `Uruchomienie z sekundy ${utc} (czas uniksowy ${unix}); czas lokalny: ${local}.`,
      replay: 'Powtórz uruchomienie z tej sekundy',
      build: (simd, kernel) => `Ta przeglądarka uruchamia wersję ${simd ? 'z SIMD128' : 'bez SIMD128'}, na jądrze ${kernel}.`,
      pause: 'Wstrzymaj',
      resume: 'Wznów',
      pointCount: (shown, of, inside, outside) => `Narysowane punkty: ${shown} z ${of}, w tym trafienia: ${inside}, pudła: ${outside}.`,
      sumSoFar: 'Narysowane dotąd punkty:',
      sumBefore: 'Przybliżenie z narysowanych punktów:',
      sumRun: 'Wszystkie 100 000 000 punktów uruchomienia:',
      step: (k, x, y, sum, hit) => `Punkt ${k}: x = ${x}, y = ${y}, x² + y² = ${sum} ${hit ? '< 1: trafienie' : '≥ 1: pudło'}.`,
      canvasBefore: 'Kwadrat o boku 1 z ćwiartką koła, przed uruchomieniem.',
      canvasAfter: (shown, inside, outside) => `Kwadrat o boku 1 z ćwiartką koła i pierwszymi punktami uruchomienia (${shown}): w ćwiartce koła ${inside} (kwadraciki), poza nią ${outside} (krzyżyki).`,
      estimateTitle: 'Przybliżenie 4 × H / n po n punktach, w skali logarytmicznej n, z linią na wysokości π i pasami jednego i dwóch odchyleń standardowych wokół niej',
      errorTitle: 'Błąd przybliżenia po n punktach, w skalach logarytmicznych, z pasami jednego i dwóch odchyleń standardowych',
      axisPoints: 'punkty n',
      axisEstimate: 'przybliżenie 4 × H / n',
      axisError: 'błąd |przybliżenie − π|',
      estimateBefore: 'Po uruchomieniu ten wykres pokaże przybliżenie po coraz większej liczbie punktów.',
      estimateAfter: (estimate, n) => `Po wszystkich ${n} punktach przybliżenie wynosi ${estimate}, tyle co w raporcie.`,
      chartBefore: 'Po uruchomieniu ten wykres pokaże, jak daleko od π jest przybliżenie po coraz większej liczbie punktów.',
      chartAfter: (n, error, sigma, where) => `Po ${n} punktach błąd wynosi ${error}, ${where} (σ = ${sigma}).`,
      within1: 'czyli mniej niż jedno odchylenie standardowe',
      within2: 'czyli od jednego do dwóch odchyleń standardowych',
      beyond2: 'czyli więcej niż dwa odchylenia standardowe',
      legendBand1: 'do 1σ: 2 uruchomienia na 3',
      legendBand2: 'do 2σ: 19 uruchomień na 20',
      legendPi: 'π',
      legendRun: (utc, current) => (current ? `to uruchomienie (${utc})` : `uruchomienie z ${utc}`),
      legendReport: 'przybliżenie z raportu',
      legendWhole: 'po wszystkich 100 000 000 punktach',
      updateReady: 'Nowa wersja tej strony jest gotowa.',
      reload: 'Wczytaj ponownie',
      manyRunning: (done, of, workers) => `Ukończone uruchomienia: ${done} z ${of}, po ${workers} naraz.`,
      manyStarted: (of, workers) => `Uruchamiam program dla ${of} kolejnych sekund, po ${workers} naraz…`,
      manyDone: (of, s, workers) => `Zakończono: ${of} uruchomień w ${s} s, po ${workers} naraz.`,
      manyStopped: (done, of) => `Przerwano po ${done} z ${of} uruchomień.`,
      histogramTitle: 'Ile uruchomień dało każde przybliżenie: histogram, krzywa tego, co daje sam przypadek dla tych punktów, linia na wysokości π i średnia uruchomień z jej błędem standardowym',
      axisRuns: 'uruchomienia',
      legendBars: 'uruchomienia w każdym przedziale',
      legendCurve: 'czego można oczekiwać po samym przypadku (środek 3,1415226)',
      legendMean: 'średnia uruchomień ± jej błąd standardowy',
      manyBefore: 'Naciśnij „Uruchom wszystkie”, aby porównać wiele uruchomień.',
      manyBelow: (k, mean, z) => `Średnia z ${k} uruchomień, ${mean}, leży o ${z} błędu standardowego poniżej π. Sam przypadek prawie nigdy nie daje takiej różnicy: to siatka, na której leżą punkty (zobacz „Dla nauczyciela”).`,
      manyNear: (k, mean, z, side) => `Średnia z ${k} uruchomień, ${mean}, leży o ${z} błędu standardowego ${side} π: przy tak niewielu uruchomieniach może to być przypadek. Więcej uruchomień powie więcej.`,
      manyBetween: (k, mean, z, side) => `Średnia z ${k} uruchomień, ${mean}, leży o ${z} błędu standardowego ${side} π: sam przypadek rzadko daje taką różnicę. Więcej uruchomień powie więcej.`,
      below: 'poniżej',
      above: 'powyżej',
    },
  };

  const $ = (id) => document.getElementById(id);
  const runButton = $('run');
  const pauseButton = $('pause');
  const stepButton = $('step');
  const pointsChoice = $('points-count');
  const paceChoice = $('pace');
  const statusLine = $('status');
  const notice = $('notice');
  const reportBox = $('report');
  const canvas = $('points');

  let lang = chooseLanguage();
  const t = (key) => strings[lang][key];
  function fmt(n) {
    return new Intl.NumberFormat(t('locale')).format(n);
  }
  function sig(x, digits = 3) {
    return new Intl.NumberFormat(t('locale'), { maximumSignificantDigits: digits }).format(x);
  }
  // A fixed number of decimals, so that a column's digits line up.
  function fixed(x, decimals, sign = false) {
    return new Intl.NumberFormat(t('locale'), {
      minimumFractionDigits: decimals, maximumFractionDigits: decimals, signDisplay: sign ? 'exceptZero' : 'auto',
    }).format(x);
  }
  // The report's own digits for a number, with the page's decimal separator.
  const reportNumber = (text) => (lang === 'pl' ? text.replace('.', ',') : text);

  // What the page shows, kept so that a change of language, of the colours
  // or of the window's size draws it again. monteCarloPi is the last run's
  // data, for the curious in the browser's console (and for the page's test).
  const run = {
    state: 'loading', status: ['loading'], runs: 0, computeMs: 0,
    second: null, lastSecond: null, sameSecond: false,
    build: null, files: null, kernel: null, gridHits: null,
    draws: null, target: kMostPoints, shown: 0, inside: 0, paused: false, stepped: null,
    prefixes: [], report: '', programDone: false, experimentDone: false, workers: [], frame: 0,
    curves: [], table: [], simdProbe: kSimdProbe, colours: {},
    many: { state: 'idle', seconds: [], results: [], workers: [], next: 0, started: 0, ended: 0, width: 0, frame: 0 },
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

  function remember(key, value) {
    try {
      window.localStorage.setItem(key, value);
    } catch (error) {
      // As above: it then lasts for this visit only.
    }
  }

  function setLanguage(code) {
    lang = code;
    remember('monte-carlo-pi-language', code);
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
    for (const option of document.querySelectorAll('option[data-en]')) {
      option.textContent = option.dataset[lang];
    }
    for (const option of pointsChoice.options) {
      option.textContent = fmt(Number(option.value));
    }
    showStatus();
    showTexts();
    showRunsTable();
    drawCharts();
    showMany();
  }

  // 2026-12-25 04:45:12 UTC, as the console's clock would name the second.
  function utc(second) {
    return `${new Date(second * 1000).toISOString().replace('T', ' ').replace(/\.\d+Z$/, '')} UTC`;
  }
  // The same second in the browser's time zone, which it names.
  function local(second, withDate = true) {
    const fields = { hour: '2-digit', minute: '2-digit', second: '2-digit', timeZoneName: 'short' };
    if (withDate) {
      Object.assign(fields, { year: 'numeric', month: 'long', day: 'numeric' });
    }
    return new Intl.DateTimeFormat(t('locale'), fields).format(new Date(second * 1000));
  }

  // The status is a live region: it changes at a run's start and end only,
  // so that a screen reader says each once.
  function setStatus(state, ...status) {
    run.state = state;
    run.status = status;
    showStatus();
  }

  function showStatus() {
    statusLine.dataset.state = run.state;
    const [key, ...args] = run.status;
    const text = key === 'done' ? t(key)(new Intl.NumberFormat(t('locale'), {
      minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(run.computeMs / 1000))
      : typeof t(key) === 'function' ? t(key)(...args) : t(key);
    if (Array.isArray(text)) {
      // Words, a command, words: the command as code.
      const code = document.createElement('code');
      code.textContent = text[1];
      statusLine.replaceChildren(text[0], code, text[2]);
    } else if (statusLine.textContent !== text) {
      statusLine.textContent = text;
    }
  }

  function setText(id, text) {
    const element = $(id);
    if (element.textContent !== text) {
      element.textContent = text;
    }
  }

  const reportLine = (pattern) => (run.report.match(pattern) || [])[1];

  // The sum of the lesson, 4 x H / n = estimate, its numbers grouped as the
  // page's language writes them.
  function sum(hits, points, estimate) {
    return `4 × ${fmt(hits)} / ${fmt(points)} = ${estimate}`;
  }

  // A sum under its label, each on a line of its own.
  function showSum(id, parts) {
    const element = $(id);
    if (!parts) {
      element.replaceChildren();
    } else if (element.textContent !== parts.join(' ')) {
      const label = document.createElement('span');
      label.className = 'sum-label';
      label.textContent = parts[0];
      element.replaceChildren(label, ' ', parts[1]);
    }
  }

  function showTexts() {
    if (run.sameSecond) {
      notice.hidden = false;
      notice.textContent = t('sameSecond')(utc(run.second));
    } else if (!run.updateReady && !run.badSecond) {
      notice.hidden = true;
    }
    if (run.badSecond) {
      notice.hidden = false;
      notice.textContent = t('badSecond')(run.badSecond);
    }
    setText('second', run.second === null ? '' : t('seeded')(utc(run.second), run.second, local(run.second)));
    const replay = $('replay');
    if (run.second === null) {
      replay.replaceChildren();
    } else {
      const link = document.createElement('a');
      link.href = `#second=${run.second}`;
      link.textContent = `${t('replay')}: #second=${run.second}`;
      replay.replaceChildren(link);
    }
    const build = run.kernel ? t('build')(run.build === 'simd', run.kernel) : '';
    setText('build-en', lang === 'en' ? build : '');
    setText('build-pl', lang === 'pl' ? build : '');
    const shown = Math.min(run.shown, run.target);
    setText('point-count', run.draws
      ? t('pointCount')(fmt(shown), fmt(run.target), fmt(run.inside), fmt(shown - run.inside)) : '');
    showSum('sum-live', run.draws && shown > 0 ? [t('sumSoFar'), sum(run.inside, shown, sig((4 * run.inside) / shown, 6))]
      : [t('sumBefore'), '4 × H / n']);
    const hits = reportLine(/^Liczba trafien: (\d+) /m);
    const estimate = reportLine(/^Wynik obliczen Pi = (\S+)$/m);
    showSum('sum-run', run.programDone && hits && estimate
      ? [t('sumRun'), sum(Number(hits), kTrials, reportNumber(estimate))] : null);
    const step = run.stepped;
    setText('step-info', step ? t('step')(fmt(step.k), fixed(step.x / 32767, 5), fixed(step.y / 32767, 5),
      fixed((step.x * step.x + step.y * step.y) / (32767 * 32767), 5), step.hit) : '');
    canvas.setAttribute('aria-label', run.draws
      ? t('canvasAfter')(fmt(shown), fmt(run.inside), fmt(shown - run.inside)) : t('canvasBefore'));
    pauseButton.querySelector('[data-lang="en"]').textContent = strings.en[run.paused ? 'resume' : 'pause'];
    pauseButton.querySelector('[data-lang="pl"]').textContent = strings.pl[run.paused ? 'resume' : 'pause'];
    pauseButton.setAttribute('aria-pressed', String(run.paused));
    if (run.updateReady) {
      showUpdateNotice();
    }
  }

  // --- Colours ---------------------------------------------------------------

  // The canvas and the charts take their colours from the style sheet, which
  // has a set for light and one for dark.
  function readColours() {
    const style = window.getComputedStyle(document.documentElement);
    for (const name of ['page', 'text', 'square', 'frame', 'hit', 'miss', 'chart', 'grid', 'band-1', 'band-2',
      'edge-1', 'edge-2', 'pi', 'curve-0', 'curve-1', 'curve-2', 'whole', 'bar', 'normal', 'mean']) {
      run.colours[name] = style.getPropertyValue(`--${name}`).trim();
    }
  }
  const colour = (name) => run.colours[name];

  // --- The square ------------------------------------------------------------

  // x to the right, y upwards, both from 0 to 1, the quarter circle around
  // the bottom left corner. Fewer points are drawn larger, to be counted.
  function squareGeometry() {
    const size = canvas.clientWidth;
    const pad = Math.max(16, Math.round(size * 0.06));
    const side = size - 2 * pad;
    const r = Math.max(1, Math.round(side / (run.target <= 100 ? 80 : run.target <= 1000 ? 180 : 320)));
    return { size, pad, side, r, ratio: window.devicePixelRatio || 1 };
  }

  function drawFrame(context, { pad, side }) {
    context.strokeStyle = colour('frame');
    context.lineWidth = 1;
    context.strokeRect(pad - 0.5, pad - 0.5, side + 1, side + 1);
    context.beginPath();
    context.arc(pad, pad + side, side, -Math.PI / 2, 0);
    context.stroke();
  }

  function drawSquare() {
    const geometry = squareGeometry();
    const { size, pad, side, ratio } = geometry;
    canvas.width = Math.round(size * ratio);
    canvas.height = Math.round(size * ratio);
    const context = canvas.getContext('2d');
    context.setTransform(ratio, 0, 0, ratio, 0, 0);
    context.fillStyle = colour('square');
    context.fillRect(0, 0, size, size);
    drawFrame(context, geometry);
    context.fillStyle = colour('text');
    context.font = `${Math.max(12, Math.round(pad * 0.55))}px sans-serif`;
    context.textAlign = 'center';
    context.textBaseline = 'top';
    context.fillText('0', pad, pad + side + 3);
    context.fillText('1', pad + side, pad + side + 3);
    context.textAlign = 'right';
    context.textBaseline = 'middle';
    context.fillText('1', pad - 4, pad);
    return context;
  }

  const isHit = (x, y) => x * x + y * y < 32767 * 32767;

  // Points from..to-1 of the run: hits as squares, misses as crosses, apart
  // in shape as well as in colour, clipped to the square so that a point on
  // its edge stays inside it. Each is drawn on whole pixels around the pixel
  // of its centre, which is thus of its colour alone.
  function drawPoints(context, from, to) {
    const geometry = squareGeometry();
    const { pad, side, r } = geometry;
    run.square = geometry;
    context.save();
    context.beginPath();
    context.rect(pad, pad, side, side);
    context.clip();
    for (let k = from; k < to; k += 1) {
      const x = run.draws[2 * k];
      const y = run.draws[2 * k + 1];
      const cx = Math.round(pad + (x / 32767) * side);
      const cy = Math.round(pad + side - (y / 32767) * side);
      if (isHit(x, y)) {
        context.fillStyle = colour('hit');
        context.fillRect(cx - r, cy - r, 2 * r + 1, 2 * r + 1);
      } else {
        context.fillStyle = colour('miss');
        context.fillRect(cx - r - 1, cy, 2 * r + 3, 1);
        context.fillRect(cx, cy - r - 1, 1, 2 * r + 3);
      }
    }
    context.restore();
    drawFrame(context, geometry);
  }

  function countInside(from, to) {
    let inside = 0;
    for (let k = from; k < to; k += 1) {
      inside += isHit(run.draws[2 * k], run.draws[2 * k + 1]) ? 1 : 0;
    }
    return inside;
  }

  function redrawSquare() {
    const context = drawSquare();
    if (run.draws) {
      drawPoints(context, 0, Math.min(run.shown, run.target));
    }
  }

  // --- The fall of the points, at the teacher's pace -------------------------

  function rate() {
    const pace = paceChoice.value;
    return pace === 'slow' ? kSlowRate : pace === 'normal' ? run.target / kNormalSeconds : Infinity;
  }

  function showUpTo(count) {
    const target = Math.min(count, run.target);
    if (target <= run.shown) {
      return;
    }
    drawPoints(canvas.getContext('2d'), run.shown, target);
    run.inside += countInside(run.shown, target);
    run.shown = target;
  }

  function animate() {
    window.cancelAnimationFrame(run.frame);
    run.frame = 0;
    if (!run.draws || run.paused || run.shown >= run.target) {
      updateControls();
      return;
    }
    let last = performance.now();
    let owed = 0;  // the points due, of which the whole ones are drawn
    const frame = (now) => {
      if (!run.draws) {
        return;
      }
      owed += ((now - last) / 1000) * rate();
      last = now;
      const whole = Math.floor(Math.min(owed, run.target - run.shown));
      owed -= whole;
      showUpTo(run.shown + whole);
      if (rate() === Infinity) {
        showUpTo(run.target);
      }
      showTexts();
      if (run.shown < run.target && !run.paused) {
        run.frame = window.requestAnimationFrame(frame);
      } else {
        run.frame = 0;
        updateControls();
      }
    };
    run.frame = window.requestAnimationFrame(frame);
    updateControls();
  }

  function togglePause() {
    run.paused = !run.paused;
    if (!run.paused) {
      run.stepped = null;
    }
    animate();
    showTexts();
  }

  // One point more, with its numbers; the fall stays paused.
  function stepOne() {
    if (!run.draws || run.shown >= run.target) {
      return;
    }
    run.paused = true;
    animate();
    const k = run.shown;
    const [x, y] = [run.draws[2 * k], run.draws[2 * k + 1]];
    showUpTo(k + 1);
    run.stepped = { k: k + 1, x, y, hit: isHit(x, y) };
    showTexts();
  }

  function chooseTarget() {
    run.target = Number(pointsChoice.value);
    remember('monte-carlo-pi-points', String(run.target));
    if (run.draws) {
      if (run.shown > run.target) {
        run.shown = run.target;
        run.inside = countInside(0, run.target);
      }
      redrawSquare();
      animate();
    } else {
      redrawSquare();
    }
    showTexts();
  }

  function updateControls() {
    const falling = Boolean(run.draws) && run.shown < run.target;
    pauseButton.disabled = !falling;
    stepButton.disabled = !falling;
    const busy = run.state === 'running' || run.many.state === 'running';
    // The run button stays focusable during a run (aria-disabled rather
    // than disabled), so that a keyboard user's focus stays on it and Enter
    // starts the next run once this one is done.
    runButton.setAttribute('aria-disabled', String(busy));
    $('many-start').disabled = busy || !run.files;
    $('many-cancel').disabled = run.many.state !== 'running';
    $('clear-runs').disabled = run.table.length === 0;
  }

  // --- The charts ------------------------------------------------------------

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
  // Each run's curve in its own style: the line's dashes and the markers'
  // shape, not the colour alone.
  const kStyles = [
    { dash: 'none', marker: 'circle' },
    { dash: '7 4', marker: 'square' },
    { dash: '2 3', marker: 'triangle' },
  ];

  function marker(shape, cx, cy, size, attributes, parent) {
    if (shape === 'circle') {
      return svg('circle', { cx, cy, r: size, ...attributes }, parent);
    }
    if (shape === 'square') {
      return svg('rect', { x: cx - size, y: cy - size, width: 2 * size, height: 2 * size, ...attributes }, parent);
    }
    const h = size * 1.2;
    return svg('path', { d: `M${cx} ${cy - h}L${cx + h} ${cy + h * 0.8}L${cx - h} ${cy + h * 0.8}Z`, ...attributes }, parent);
  }

  function legendMark(kind, style) {
    const mark = svg('svg', { class: 'mark', viewBox: '0 0 32 16', 'aria-hidden': 'true' });
    if (kind === 'band') {
      svg('rect', { x: 1, y: 2, width: 30, height: 12, fill: colour(`band-${style}`), stroke: colour(`edge-${style}`),
        'stroke-width': 2, 'stroke-dasharray': style === 2 ? '4 2' : 'none' }, mark);
    } else if (kind === 'line') {
      svg('line', { x1: 1, x2: 31, y1: 8, y2: 8, stroke: colour(style), 'stroke-width': 2 }, mark);
    } else if (kind === 'curve') {
      const look = kStyles[style];
      svg('line', { x1: 1, x2: 31, y1: 8, y2: 8, stroke: colour(`curve-${style}`), 'stroke-width': 1.5,
        'stroke-dasharray': look.dash }, mark);
      marker(look.marker, 16, 8, 3.5, { fill: style === 0 ? colour('curve-0') : colour('chart'),
        stroke: colour(`curve-${style}`), 'stroke-width': 1.5 }, mark);
    } else if (kind === 'whole') {
      svg('circle', { cx: 16, cy: 8, r: 6, fill: colour('whole'), stroke: colour('text'), 'stroke-width': 1.5 }, mark);
    } else if (kind === 'bar') {
      svg('rect', { x: 8, y: 2, width: 16, height: 12, fill: colour('bar'), stroke: colour('text') }, mark);
    } else if (kind === 'mean') {
      svg('line', { x1: 3, x2: 29, y1: 8, y2: 8, stroke: colour('mean'), 'stroke-width': 2 }, mark);
      svg('line', { x1: 3, x2: 3, y1: 3, y2: 13, stroke: colour('mean'), 'stroke-width': 2 }, mark);
      svg('line', { x1: 29, x2: 29, y1: 3, y2: 13, stroke: colour('mean'), 'stroke-width': 2 }, mark);
      svg('circle', { cx: 16, cy: 8, r: 4, fill: colour('mean') }, mark);
    }
    return mark;
  }

  function legend(entries) {
    const list = document.createElement('ul');
    list.className = 'legend';
    for (const [kind, style, text] of entries) {
      const item = document.createElement('li');
      item.append(legendMark(kind, style), ` ${text}`);
      list.appendChild(item);
    }
    return list;
  }

  // The frame of a chart whose x is log10 of the points, from 1 to the run:
  // its size and margins, in the font of its box, which grows with the text.
  // Printed, a chart has the size of the worksheet's column, whatever the
  // screen's: the browser lays the print out after the page draws for it.
  let printing = false;
  const forPrint = () => printing || (window.matchMedia && window.matchMedia('print').matches);

  function chartFrame(box, titleKey, idPrefix) {
    const print = forPrint();
    const font = print ? 10 : parseFloat(window.getComputedStyle(box).fontSize) || 14;
    const width = print ? 440 : Math.max(260, box.clientWidth);
    const height = print ? 165 : Math.round(Math.min(30 * font, Math.max(16 * font, width * 0.62)));
    const margin = { left: 4.6 * font, right: 1.2 * font, top: 0.9 * font, bottom: 3.2 * font };
    const root = svg('svg', {
      width, height, viewBox: `0 0 ${width} ${height}`, role: 'img',
      'aria-labelledby': `${idPrefix}-title`, 'aria-describedby': `${idPrefix}-summary`,
      'font-size': font, 'font-family': 'inherit',
    });
    svg('title', { id: `${idPrefix}-title` }, root).textContent = t(titleKey);
    const x = (n) => margin.left + (Math.log10(n) / 8) * (width - margin.left - margin.right);
    return { root, font, width, height, margin, x, x0: x(1), x1: x(kTrials), yTop: margin.top, yBottom: height - margin.bottom };
  }

  function xAxis(frame, group) {
    const every = frame.width < 28 * frame.font ? 2 : 1;
    for (let k = 0; k <= 8; k += 1) {
      svg('line', { x1: frame.x(10 ** k), x2: frame.x(10 ** k), y1: frame.yTop, y2: frame.yBottom, stroke: colour('grid'),
        class: 'x-tick', 'data-value': 10 ** k }, group);
      if (k % every === 0) {
        svg('text', { x: frame.x(10 ** k), y: frame.yBottom + 1.2 * frame.font, 'text-anchor': 'middle', class: 'tick' },
          group).textContent = decadeLabel(k);
      }
    }
    svg('text', { x: (frame.x0 + frame.x1) / 2, y: frame.height - 0.4 * frame.font, 'text-anchor': 'middle' }, frame.root)
      .textContent = t('axisPoints');
  }

  function yName(frame, key) {
    svg('text', {
      x: 0, y: 0, transform: `translate(${frame.font} ${(frame.yTop + frame.yBottom) / 2}) rotate(-90)`, 'text-anchor': 'middle',
    }, frame.root).textContent = t(key);
  }

  // n at which the bands' edges are drawn: eight a decade.
  const bandPoints = Array.from({ length: 65 }, (_, i) => 10 ** (i / 8));

  // The bands of one and two standard deviations: `edge(n, factor)` is the
  // height of an edge; `lower` that of the band's other side, which is an
  // edge too where the band has two.
  function bands(frame, edge, lower, twoSided) {
    for (const factor of [2, 1]) {
      const upper = bandPoints.map((n) => `${frame.x(n)},${edge(n, factor)}`);
      const under = bandPoints.map((n) => `${frame.x(n)},${lower(n, factor)}`).reverse();
      svg('polygon', { points: [...upper, ...under].join(' '), fill: colour(`band-${factor}`), class: `band-${factor}` }, frame.root);
    }
    for (const factor of [2, 1]) {
      const look = { fill: 'none', stroke: colour(`edge-${factor}`), 'stroke-width': 1.5, 'stroke-dasharray': factor === 2 ? '6 3' : 'none' };
      svg('polyline', { points: bandPoints.map((n) => `${frame.x(n)},${edge(n, factor)}`).join(' '), class: 'band-edge',
        'data-factor': factor, 'data-side': 'upper', ...look }, frame.root);
      if (twoSided) {
        svg('polyline', { points: bandPoints.map((n) => `${frame.x(n)},${lower(n, factor)}`).join(' '), class: 'band-edge',
          'data-factor': factor, 'data-side': 'lower', ...look }, frame.root);
      }
    }
  }

  // A run's curve: a line through its prefixes and a marker at each, the
  // whole run's larger. `value` is the height of a prefix's point.
  function curve(frame, entry, index, value, current) {
    const look = kStyles[index];
    const group = svg('g', { class: 'curve', 'data-run': index, 'data-second': entry.second }, frame.root);
    const points = entry.prefixes.map((p) => `${frame.x(p.trials)},${value(p)}`).join(' ');
    svg('polyline', { points, fill: 'none', stroke: colour(`curve-${index}`), 'stroke-width': 1.5,
      'stroke-dasharray': look.dash }, group);
    for (const p of entry.prefixes) {
      const whole = p.trials === kTrials && current;
      const attributes = {
        fill: whole ? colour('whole') : index === 0 ? colour('curve-0') : colour('chart'),
        stroke: whole ? colour('text') : colour(`curve-${index}`), 'stroke-width': 1.5,
        'data-trials': p.trials, 'data-hits': p.hits, class: whole ? 'point whole' : 'point',
      };
      const size = Math.min(0.22 * frame.font + 1, frame.width / 110);
      marker(whole ? 'circle' : look.marker, frame.x(p.trials), value(p), whole ? 1.8 * size : size, attributes, group);
    }
  }

  function curvesToDraw() {
    const current = { second: run.second, prefixes: run.prefixes };
    const earlier = run.curves.filter((c) => c.second !== run.second);
    return (run.second === null ? earlier : [current, ...earlier]).slice(0, kCurves);
  }

  function curveLegend() {
    return curvesToDraw().filter((c) => c.prefixes.length > 0)
      .map((c, i) => ['curve', i, t('legendRun')(utc(c.second), i === 0 && c.second === run.second)]);
  }

  // The estimate against n: linear from 2 to 4, with π and its bands.
  function drawEstimateChart() {
    const box = $('estimate-chart');
    const frame = chartFrame(box, 'estimateTitle', 'estimate');
    const [low, high] = [2, 4];
    const y = (value) => {
      const clamped = Math.min(high, Math.max(low, value));
      return frame.yTop + ((high - clamped) / (high - low)) * (frame.yBottom - frame.yTop);
    };
    const { root } = frame;
    root.setAttribute('data-y-scale', 'linear');
    svg('rect', { x: frame.x0, y: frame.yTop, width: frame.x1 - frame.x0, height: frame.yBottom - frame.yTop,
      fill: colour('chart'), stroke: colour('frame'), class: 'plot' }, root);
    bands(frame, (n, f) => y(kPi + f * sigma(n)), (n, f) => y(kPi - f * sigma(n)), true);
    const ticks = svg('g', { class: 'ticks', fill: colour('text') }, root);
    xAxis(frame, ticks);
    for (let value = low; value <= high + 1e-9; value += 0.5) {
      svg('line', { x1: frame.x0, x2: frame.x1, y1: y(value), y2: y(value), stroke: colour('grid'), class: 'y-tick',
        'data-value': value }, ticks);
      svg('text', { x: frame.x0 - 0.4 * frame.font, y: y(value) + 0.35 * frame.font, 'text-anchor': 'end', class: 'tick' }, ticks)
        .textContent = fixed(value, 1);
    }
    svg('line', { x1: frame.x0, x2: frame.x1, y1: y(kPi), y2: y(kPi), stroke: colour('pi'), 'stroke-width': 2, class: 'pi' }, root);
    svg('text', { x: frame.x0 + 0.4 * frame.font, y: y(kPi) - 0.4 * frame.font, 'text-anchor': 'start', fill: colour('pi') }, root)
      .textContent = 'π';
    yName(frame, 'axisEstimate');
    curvesToDraw().forEach((entry, i) => curve(frame, entry, i, (p) => y((4 * p.hits) / p.trials), entry.second === run.second));
    const entries = [['band', 1, t('legendBand1')], ['band', 2, t('legendBand2')], ['line', 'pi', t('legendPi')],
      ...curveLegend(), ['whole', 0, t('legendReport')]];
    box.replaceChildren(root, legend(entries));
  }

  // The error against n, both on log scales, over its bands.
  function drawErrorChart(errors) {
    const box = $('chart');
    const frame = chartFrame(box, 'errorTitle', 'chart');
    const shown = curvesToDraw().flatMap((c) => c.prefixes.map((p) => Math.abs((4 * p.hits) / p.trials - kPi)));
    const lowest = Math.min(sigma(kTrials) / 10, ...shown.filter((e) => e > 0));
    const bottom = Math.max(-9, Math.floor(Math.log10(lowest)));
    const top = 1;
    const y = (e) => {
      const clamped = Math.min(top, Math.max(bottom, Math.log10(Math.max(e, 10 ** bottom))));
      return frame.yTop + ((top - clamped) / (top - bottom)) * (frame.yBottom - frame.yTop);
    };
    const { root } = frame;
    root.setAttribute('data-y-scale', 'log');
    svg('rect', { x: frame.x0, y: frame.yTop, width: frame.x1 - frame.x0, height: frame.yBottom - frame.yTop,
      fill: colour('chart'), stroke: colour('frame'), class: 'plot' }, root);
    // The bands: straight lines on these scales, as sigma goes as n^-1/2.
    bands(frame, (n, f) => y(f * sigma(n)), () => frame.yBottom, false);
    const ticks = svg('g', { class: 'ticks', fill: colour('text') }, root);
    xAxis(frame, ticks);
    const yEvery = top - bottom > 7 ? 2 : 1;
    for (let k = bottom; k <= top; k += 1) {
      svg('line', { x1: frame.x0, x2: frame.x1, y1: y(10 ** k), y2: y(10 ** k), stroke: colour('grid'), class: 'y-tick',
        'data-value': 10 ** k }, ticks);
      if ((k - bottom) % yEvery === 0) {
        svg('text', { x: frame.x0 - 0.4 * frame.font, y: y(10 ** k) + 0.35 * frame.font, 'text-anchor': 'end', class: 'tick' },
          ticks).textContent = decadeLabel(k);
      }
    }
    yName(frame, 'axisError');
    curvesToDraw().forEach((entry, i) => curve(frame, entry, i, (p) => y(Math.abs((4 * p.hits) / p.trials - kPi)),
      entry.second === run.second));
    const entries = [['band', 1, t('legendBand1')], ['band', 2, t('legendBand2')], ...curveLegend(),
      ['whole', 0, t('legendWhole')]];
    box.replaceChildren(root, legend(entries));
    showChartTexts(errors);
  }

  function drawCharts() {
    const errors = run.prefixes.map((p) => Math.abs((4 * p.hits) / p.trials - kPi));
    drawEstimateChart();
    drawErrorChart(errors);
  }

  function showChartTexts(errors) {
    const last = run.prefixes[run.prefixes.length - 1];
    if (last && last.trials === kTrials) {
      const error = errors[errors.length - 1];
      const s = sigma(kTrials);
      const where = error <= s ? 'within1' : error <= 2 * s ? 'within2' : 'beyond2';
      setText('chart-summary', t('chartAfter')(fmt(kTrials), sig(error), sig(s), t(where)));
      setText('estimate-summary', t('estimateAfter')(sig((4 * last.hits) / kTrials, 6), fmt(kTrials)));
    } else {
      setText('chart-summary', t('chartBefore'));
      setText('estimate-summary', t('estimateBefore'));
    }
    const rows = run.prefixes.map((p, i) => {
      const row = document.createElement('tr');
      for (const value of [fmt(p.trials), fmt(p.hits), fixed((4 * p.hits) / p.trials, 6), fixed(errors[i], 6),
        fixed(sigma(p.trials), 6)]) {
        const cell = document.createElement('td');
        cell.textContent = value;
        row.appendChild(cell);
      }
      return row;
    });
    $('chart-table').tBodies[0].replaceChildren(...rows);
    markScrolling();
  }

  // A table wider than its box scrolls, and says so.
  function markScrolling() {
    for (const wrap of document.querySelectorAll('.table-wrap')) {
      wrap.classList.toggle('scrolls', wrap.scrollWidth > wrap.clientWidth + 1);
    }
    const numbers = document.querySelector('.numbers .table-wrap');
    for (const hint of document.querySelectorAll('.scroll-hint')) {
      hint.classList.toggle('shown', numbers.classList.contains('scrolls'));
    }
  }

  // --- The table of runs -----------------------------------------------------

  function loadTable() {
    try {
      const saved = JSON.parse(window.localStorage.getItem('monte-carlo-pi-runs') || '[]');
      if (Array.isArray(saved)) {
        run.table = saved.filter((r) => Number.isInteger(r.second) && Number.isInteger(r.hits));
      }
    } catch (error) {
      run.table = [];
    }
  }

  function addToTable(second, hits) {
    run.table = [{ second, hits }, ...run.table.filter((r) => r.second !== second)];
    remember('monte-carlo-pi-runs', JSON.stringify(run.table.slice(0, 200)));
    showRunsTable();
  }

  function clearTable() {
    run.table = [];
    run.curves = [];
    remember('monte-carlo-pi-runs', '[]');
    showRunsTable();
    drawCharts();
    $('run').focus();
  }

  function showRunsTable() {
    const rows = run.table.map(({ second, hits }) => {
      const row = document.createElement('tr');
      const estimate = (4 * hits) / kTrials;
      for (const value of [`${utc(second)} (${second})`, local(second), fmt(hits), fixed(estimate, 8), fixed(kPi - estimate, 8, true)]) {
        const cell = document.createElement('td');
        cell.textContent = value;
        row.appendChild(cell);
      }
      return row;
    });
    $('runs-table').tBodies[0].replaceChildren(...rows);
    $('runs-empty').hidden = rows.length > 0;
    updateControls();
    markScrolling();
  }

  // --- Workers ---------------------------------------------------------------

  // The module's files: over http the workers load them; opened from a file,
  // standalone.js holds them, and the workers are made from its text.
  let standalone = null;
  function newWorker(message, onMessage, onFailure) {
    let worker;
    const first = { ...message, scriptFile: run.files.script, wasmFile: run.files.wasm };
    if (standalone) {
      const source = new Blob([standalone[run.files.script], '\n', standalone['worker.js']], { type: 'text/javascript' });
      const url = URL.createObjectURL(source);
      worker = new Worker(url);
      URL.revokeObjectURL(url);
      if (!message.module) {
        first.wasmBytes = decode(standalone[run.files.wasm]);
      }
    } else {
      worker = new Worker('worker.js');
    }
    let heard = false;
    worker.onmessage = ({ data }) => {
      heard = true;
      onMessage(data, worker);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      if (heard) {
        onFailure(['exited', event.message || 'error']);
      } else {
        onFailure(standalone ? ['serveIt'] : ['workerFailed']);
      }
    };
    worker.postMessage(first, first.wasmBytes ? [first.wasmBytes] : []);
    return worker;
  }

  function decode(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) {
      bytes[i] = text.charCodeAt(i);
    }
    return bytes.buffer;
  }

  function failedWith(data) {
    const { why, file, detail } = data.failed;
    return why === 'missing' || why === 'broken' ? [why, file, detail] : ['exited', detail];
  }

  function heardFrom(job, data) {
    if (run.state !== 'running') {
      return;
    }
    if ('failed' in data) {
      fail(failedWith(data));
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
        run.computeMs = data.ms;
        run.programDone = true;
        showTexts();
        maybeFinish();
      }
      return;
    }
    if ('draws' in data) {
      run.draws = data.draws;
      animate();
    }
    if ('prefix' in data) {
      run.prefixes.push(data.prefix);
      drawCharts();
      showTexts();
    }
    if ('kernel' in data) {
      run.kernel = data.kernel;
      run.gridHits = data.gridHits;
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
  }

  function fail(status) {
    stopWorkers();
    setStatus('failed', ...status);
    updateControls();
  }

  // The run is done once the report and the prefix counts are in, whether or
  // not the points are still falling at the teacher's pace.
  function maybeFinish() {
    if (run.state !== 'running' || !run.programDone || !run.experimentDone) {
      return;
    }
    stopWorkers();
    const hits = Number(reportLine(/^Liczba trafien: (\d+) /m));
    const last = run.prefixes[run.prefixes.length - 1];
    if (!last || last.trials !== kTrials || hits !== last.hits) {
      setStatus('failed', 'disagree');
    } else {
      setStatus('done', 'done');
      run.curves = [{ second: run.second, prefixes: run.prefixes }, ...run.curves.filter((c) => c.second !== run.second)]
        .slice(0, kCurves);
      addToTable(run.second, hits);
    }
    // The report once, whole, for a screen reader.
    setText('report-said', run.report);
    updateControls();
    showTexts();
    if (run.updateReady) {
      showUpdateNotice();
    }
  }

  function start(second = Math.floor(Date.now() / 1000)) {
    if (run.state === 'running' || run.many.state === 'running' || !run.files) {
      return;
    }
    // The second seeds both workers: the program's time() returns it
    // (clock.js), so that the report and the pictures are of one run.
    run.sameSecond = run.lastSecond === second;
    run.lastSecond = second;
    run.runs += 1;
    Object.assign(run, {
      second, kernel: null, draws: null, shown: 0, inside: 0, prefixes: [], report: '', stepped: null,
      programDone: false, experimentDone: false, computeMs: 0, badSecond: null,
    });
    window.cancelAnimationFrame(run.frame);
    run.frame = 0;
    reportBox.textContent = '';
    setText('report-said', '');
    setStatus('running', 'running');
    redrawSquare();
    drawCharts();
    showTexts();
    const job = (name) => newWorker({ job: name, second, points: kMostPoints }, (data) => heardFrom(name, data),
      (status) => {
        if (run.state === 'running') {
          fail(status);
        }
      });
    try {
      run.workers.push(job('program'), job('experiment'));
    } catch (error) {
      // A browser that forbids workers here (a page from a file) says so at once.
      fail(location.protocol === 'file:' ? ['serveIt'] : ['workerFailed']);
    }
    updateControls();
  }

  // #second=S in the address: the run of second S.
  function secondFromAddress() {
    const match = /^#second=(.*)$/.exec(location.hash);
    if (!match) {
      return null;
    }
    const text = decodeURIComponent(match[1]);
    if (!/^\d{1,10}$/.test(text) || Number(text) > 4294967295) {
      run.badSecond = text;
      showTexts();
      return null;
    }
    run.badSecond = null;
    return Number(text);
  }

  function replayFromAddress() {
    const second = secondFromAddress();
    if (second !== null) {
      start(second);
    }
  }

  // --- Many runs -------------------------------------------------------------

  function manyWorkers(count) {
    return Math.max(1, Math.min(count, navigator.hardwareConcurrency || 4));
  }

  // The module compiled once for the many runs' workers, which then share
  // its code, optimised as soon as one of them has made it hot; where that
  // fails, each worker compiles its own and names what is wrong.
  let compiledModule = null;
  function compiledForWorkers() {
    if (!compiledModule) {
      const bytes = standalone ? Promise.resolve(decode(standalone[run.files.wasm]))
        : fetch(run.files.wasm).then((response) => (response.ok ? response.arrayBuffer() : Promise.reject(response.status)));
      compiledModule = bytes.then((b) => WebAssembly.compile(b)).catch(() => {
        compiledModule = null;
        return null;
      });
    }
    return compiledModule;
  }

  function startMany() {
    if (run.state === 'running' || run.many.state === 'running' || !run.files) {
      return;
    }
    // From the click on, the compilation included.
    const begun = performance.now();
    run.many.state = 'running';
    updateControls();
    compiledForWorkers().then((module) => startManyWith(module, begun));
  }

  function startManyWith(module, begun) {
    const count = Number($('many-count').value);
    const last = Math.floor(Date.now() / 1000);
    const many = run.many;
    Object.assign(many, {
      state: 'running', seconds: Array.from({ length: count }, (_, i) => last - count + 1 + i), results: [],
      next: 0, started: begun, ended: 0, width: manyWorkers(count), failure: null,
    });
    many.status = ['manyStarted', count, many.width];
    const give = (worker) => {
      if (many.next < many.seconds.length) {
        worker.postMessage({ job: 'runs', second: many.seconds[many.next] });
        many.next += 1;
      }
    };
    try {
      for (let i = 0; i < many.width; i += 1) {
        const worker = newWorker({ job: 'runs', second: many.seconds[many.next], module }, (data, self) => {
          if (many.state !== 'running') {
            return;
          }
          if ('failed' in data) {
            stopMany('failed', failedWith(data));
            return;
          }
          if ('started' in data) {
            // The next second while this one runs, for the worker to start
            // as soon as this one ends.
            give(self);
          }
          if ('report' in data) {
            const hits = Number((data.report.match(/^Liczba trafien: (\d+) /m) || [])[1]);
            const estimate = (data.report.match(/^Wynik obliczen Pi = (\S+)$/m) || [])[1];
            many.results.push({ second: data.second, hits, estimate, ms: data.ms, status: data.status,
              at: performance.now() - many.started });
            if (many.results.length === many.seconds.length) {
              stopMany('done');
            } else if (!many.frame) {
              // Drawn four times a second at most, however many runs end
              // meanwhile, so that the page answers the next worker at once.
              many.frame = window.setTimeout(() => {
                many.frame = 0;
                if (many.state === 'running') {
                  showMany();
                }
              }, 250);
            }
          }
        }, (status) => stopMany('failed', status));
        many.next += 1;
        many.workers.push(worker);
      }
    } catch (error) {
      stopMany('failed', location.protocol === 'file:' ? ['serveIt'] : ['workerFailed']);
      return;
    }
    $('many-status').textContent = t('manyStarted')(fmt(count), many.width);
    showMany();
    updateControls();
    $('many-cancel').focus();
  }

  function stopMany(state, failure = null) {
    const many = run.many;
    for (const worker of many.workers) {
      worker.terminate();
    }
    many.workers = [];
    many.state = state;
    many.ended = performance.now();
    many.failure = failure;
    showMany();
    setText('many-status', state === 'done'
      ? t('manyDone')(fmt(many.results.length), sig((many.ended - many.started) / 1000, 3), many.width)
      : state === 'failed' ? manyFailure() : t('manyStopped')(fmt(many.results.length), fmt(many.seconds.length)));
    updateControls();
    if (document.activeElement === $('many-cancel') || document.activeElement === document.body) {
      $('many-start').focus();
    }
  }

  function manyFailure() {
    const [key, ...args] = run.many.failure || ['workerFailed'];
    const text = t(key);
    return typeof text === 'function' ? text(...args) : Array.isArray(text) ? text.join('') : text;
  }

  function cancelMany() {
    if (run.many.state === 'running') {
      stopMany('stopped');
    }
  }

  // The mean and its standard error, from the sample's own scatter.
  function meanOf(values) {
    const mean = values.reduce((a, b) => a + b, 0) / values.length;
    const variance = values.reduce((a, b) => a + (b - mean) ** 2, 0) / Math.max(1, values.length - 1);
    return { mean, se: Math.sqrt(variance / values.length) };
  }

  function showMany() {
    const many = run.many;
    const results = [...many.results].sort((a, b) => a.second - b.second);
    const progress = $('many-progress');
    progress.max = Math.max(1, many.seconds.length);
    progress.value = results.length;
    if (many.state === 'running') {
      // Not the live region: that speaks at the start and at the end.
      progress.setAttribute('aria-valuetext', t('manyRunning')(fmt(results.length), fmt(many.seconds.length), many.width));
    }
    drawHistogram(results);
    // The table once the runs are over: rebuilt with each, it would hold
    // the page up as it grows.
    const rows = many.state === 'running' ? [] : results.map((r) => {
      const row = document.createElement('tr');
      for (const value of [`${utc(r.second)} (${r.second})`, fmt(r.hits), fixed((4 * r.hits) / kTrials, 8)]) {
        const cell = document.createElement('td');
        cell.textContent = value;
        row.appendChild(cell);
      }
      return row;
    });
    $('many-table').tBodies[0].replaceChildren(...rows);
    if (results.length < 2) {
      setText('many-summary', t('manyBefore'));
      return;
    }
    const { mean, se } = meanOf(results.map((r) => (4 * r.hits) / kTrials));
    const z = Math.abs(mean - kPi) / se;
    const side = t(mean < kPi ? 'below' : 'above');
    const zText = fixed(z, 1);
    const meanText = fixed(mean, 6);
    const k = fmt(results.length);
    setText('many-summary', mean < kPi && z > 3 ? t('manyBelow')(k, meanText, zText)
      : z <= 2 ? t('manyNear')(k, meanText, zText, side) : t('manyBetween')(k, meanText, zText, side));
  }

  // The histogram of the runs' estimates, with the curve of the binomial law
  // of a run on this grid (its normal approximation, scaled to the runs'
  // count), a line at π and the runs' mean with its standard error.
  function drawHistogram(results) {
    const box = $('histogram');
    const font = parseFloat(window.getComputedStyle(box).fontSize) || 14;
    const width = Math.max(260, box.clientWidth);
    const height = Math.round(Math.min(26 * font, Math.max(14 * font, width * 0.5)));
    const margin = { left: 3.6 * font, right: 1.2 * font, top: 3.2 * font, bottom: 3.2 * font };
    const root = svg('svg', { width, height, viewBox: `0 0 ${width} ${height}`, role: 'img',
      'aria-labelledby': 'histogram-title', 'aria-describedby': 'many-summary', 'font-size': font, 'font-family': 'inherit' });
    svg('title', { id: 'histogram-title' }, root).textContent = t('histogramTitle');
    const p = run.gridHits ? run.gridHits / kGridPoints : 0.785380654;
    const centre = 4 * p;
    const spread = 4 * Math.sqrt((p * (1 - p)) / kTrials);
    const binWidth = results.length < 50 ? 0.0001 : 0.00005;
    const low = Math.floor((centre - 4.5 * spread) / binWidth) * binWidth;
    const high = Math.ceil((centre + 4.5 * spread) / binWidth) * binWidth;
    const bins = Math.round((high - low) / binWidth);
    const counts = new Array(bins).fill(0);
    for (const r of results) {
      const at = Math.floor(((4 * r.hits) / kTrials - low) / binWidth);
      counts[Math.min(bins - 1, Math.max(0, at))] += 1;
    }
    const density = (v) => Math.exp(-0.5 * ((v - centre) / spread) ** 2) / (spread * Math.sqrt(2 * Math.PI));
    const expectedTop = results.length * binWidth * density(centre);
    const most = Math.max(2, ...counts, Math.ceil(expectedTop * 1.1));
    const x = (v) => margin.left + ((v - low) / (high - low)) * (width - margin.left - margin.right);
    const y = (c) => height - margin.bottom - (c / most) * (height - margin.top - margin.bottom);
    root.setAttribute('data-low', low);
    root.setAttribute('data-high', high);
    root.setAttribute('data-bin', binWidth);
    svg('rect', { x: x(low), y: y(most), width: x(high) - x(low), height: y(0) - y(most), fill: colour('chart'),
      stroke: colour('frame'), class: 'plot' }, root);
    const ticks = svg('g', { class: 'ticks', fill: colour('text') }, root);
    const step = width < 30 * font ? 0.0004 : 0.0002;
    for (let v = Math.ceil(low / step) * step; v <= high + 1e-12; v += step) {
      svg('line', { x1: x(v), x2: x(v), y1: y(0), y2: y(most), stroke: colour('grid'), class: 'x-tick', 'data-value': v }, ticks);
      svg('text', { x: x(v), y: y(0) + 1.2 * font, 'text-anchor': 'middle', class: 'tick' }, ticks).textContent = fixed(v, 4);
    }
    const countStep = most <= 10 ? 1 : most <= 25 ? 5 : most <= 60 ? 10 : 20;
    for (let c = 0; c <= most; c += countStep) {
      svg('line', { x1: x(low), x2: x(high), y1: y(c), y2: y(c), stroke: colour('grid'), class: 'y-tick', 'data-value': c }, ticks);
      svg('text', { x: x(low) - 0.4 * font, y: y(c) + 0.35 * font, 'text-anchor': 'end', class: 'tick' }, ticks).textContent = fmt(c);
    }
    svg('text', { x: (x(low) + x(high)) / 2, y: height - 0.4 * font, 'text-anchor': 'middle' }, root).textContent = t('axisEstimate');
    svg('text', { x: 0, y: 0, transform: `translate(${font} ${(y(0) + y(most)) / 2}) rotate(-90)`, 'text-anchor': 'middle' }, root)
      .textContent = t('axisRuns');
    const bars = svg('g', { class: 'bars' }, root);
    counts.forEach((c, i) => {
      if (c > 0) {
        svg('rect', { x: x(low + i * binWidth), y: y(c), width: x(low + binWidth) - x(low), height: y(0) - y(c),
          fill: colour('bar'), stroke: colour('text'), 'stroke-width': 1, 'data-count': c,
          'data-from': low + i * binWidth }, bars);
      }
    });
    if (results.length > 0) {
      const line = Array.from({ length: 121 }, (_, i) => low + ((high - low) * i) / 120)
        .map((v) => `${x(v)},${y(results.length * binWidth * density(v))}`).join(' ');
      svg('polyline', { points: line, fill: 'none', stroke: colour('normal'), 'stroke-width': 2, 'stroke-dasharray': '8 3',
        class: 'normal', 'data-centre': centre, 'data-spread': spread }, root);
    }
    svg('line', { x1: x(kPi), x2: x(kPi), y1: y(0), y2: y(most) - 1.7 * font, stroke: colour('pi'), 'stroke-width': 2, class: 'pi' }, root);
    svg('text', { x: x(kPi), y: y(most) - 2 * font, 'text-anchor': 'middle', fill: colour('pi') }, root).textContent = 'π';
    if (results.length >= 2) {
      const { mean, se } = meanOf(results.map((r) => (4 * r.hits) / kTrials));
      const at = y(most) - 0.9 * font;
      const g = svg('g', { class: 'mean', 'data-mean': mean, 'data-se': se, stroke: colour('mean'), 'stroke-width': 2 }, root);
      svg('line', { x1: x(mean - se), x2: x(mean + se), y1: at, y2: at }, g);
      svg('line', { x1: x(mean - se), x2: x(mean - se), y1: at - 0.4 * font, y2: at + 0.4 * font }, g);
      svg('line', { x1: x(mean + se), x2: x(mean + se), y1: at - 0.4 * font, y2: at + 0.4 * font }, g);
      svg('circle', { cx: x(mean), cy: at, r: 0.3 * font, fill: colour('mean') }, g);
    }
    box.replaceChildren(root, legend([['bar', 0, t('legendBars')], ['line', 'normal', t('legendCurve')],
      ['line', 'pi', t('legendPi')], ['mean', 0, t('legendMean')]]));
  }

  // --- Updates of the page ---------------------------------------------------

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
      if (run.state === 'running' || run.many.state === 'running') {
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
    runButton.disabled = false;
    setStatus('ready', 'ready');
    updateControls();
    replayFromAddress();
  }

  function redrawAll() {
    readColours();
    redrawSquare();
    drawCharts();
    showMany();
    markScrolling();
  }

  function setUp() {
    for (const button of document.querySelectorAll('[data-set-lang]')) {
      button.addEventListener('click', () => setLanguage(button.dataset.setLang));
    }
    runButton.addEventListener('click', () => {
      if (runButton.getAttribute('aria-disabled') !== 'true') {
        start();
      }
    });
    pauseButton.addEventListener('click', togglePause);
    stepButton.addEventListener('click', stepOne);
    pointsChoice.addEventListener('change', chooseTarget);
    paceChoice.addEventListener('change', () => {
      remember('monte-carlo-pi-pace', paceChoice.value);
      animate();
    });
    $('clear-runs').addEventListener('click', clearTable);
    $('many-start').addEventListener('click', startMany);
    $('many-cancel').addEventListener('click', cancelMany);
    window.addEventListener('hashchange', replayFromAddress);
    try {
      const points = window.localStorage.getItem('monte-carlo-pi-points');
      if (points && Array.from(pointsChoice.options).some((o) => o.value === points)) {
        pointsChoice.value = points;
      }
      const pace = window.localStorage.getItem('monte-carlo-pi-pace');
      if (pace && Array.from(paceChoice.options).some((o) => o.value === pace)) {
        paceChoice.value = pace;
      } else if (window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches) {
        paceChoice.value = 'now';
      }
    } catch (error) {
      // Without storage, the defaults.
    }
    run.target = Number(pointsChoice.value);
    loadTable();
    readColours();
    let resizing = 0;
    window.addEventListener('resize', () => {
      window.clearTimeout(resizing);
      resizing = window.setTimeout(redrawAll, 100);
    });
    if (window.matchMedia) {
      const dark = window.matchMedia('(prefers-color-scheme: dark)');
      if (dark.addEventListener) {
        dark.addEventListener('change', redrawAll);
      }
      const print = window.matchMedia('print');
      if (print.addEventListener) {
        print.addEventListener('change', redrawAll);
      }
    }
    window.addEventListener('beforeprint', () => {
      printing = true;
      redrawAll();
    });
    window.addEventListener('afterprint', () => {
      printing = false;
      redrawAll();
    });
    showLanguage();
    redrawSquare();
    window.monteCarloPiStarting = false;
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
