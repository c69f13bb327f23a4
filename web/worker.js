// One job of the page, in a worker of its own so that the page stays
// responsive while it runs:
//   program     runs the program (main) and sends each line of its report as
//               the program writes it, the second its clock gave, then the
//               exit status and how long main took;
//   experiment  calls the module's exports (web/exports.cpp): the run's first
//               draws, then the hit count of each prefix of the run as it is
//               counted, then the kernel's name and the grid's hits;
//   runs        runs the program once for each second it is sent, one after
//               another, and sends each run's whole report and time; it says
//               when each run starts, so that the page can send the next
//               second while this one runs and the worker never waits for
//               it. The page keeps several of these busy at once.
// Each is told the module's files with its first message, and may be given
// the module itself, compiled by the page: workers that share one compiled
// module share its optimised code too. Served over http,
// the worker loads the module's script and fetches its .wasm itself; opened
// from a file, the page has made this worker from the script's text and this
// one's, and hands it the .wasm's bytes. A missing or damaged file is named.
/* global importScripts, createMonteCarloPi */
(function () {
  'use strict';

  const fail = (why, file, detail) => postMessage({ failed: { why, file, detail: String(detail) } });

  async function compile({ wasmFile, wasmBytes }) {
    let bytes = wasmBytes;
    if (!bytes) {
      let response;
      try {
        response = await fetch(wasmFile);
      } catch (error) {
        throw ['missing', wasmFile, error];
      }
      if (!response.ok) {
        throw ['missing', wasmFile, `${response.status} ${response.statusText}`.trim()];
      }
      bytes = await response.arrayBuffer();
    }
    try {
      return await WebAssembly.compile(bytes);
    } catch (error) {
      throw ['broken', wasmFile, error];
    }
  }

  function text(module, pointer) {
    let end = pointer;
    while (module.HEAPU8[end] !== 0) {
      end += 1;
    }
    return String.fromCharCode(...module.HEAPU8.subarray(pointer, end));
  }

  // The module's settings for one instance of the program.
  function settings(compiled, files, second) {
    return {
      clockSecond: second,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled),
          (error) => fail('broken', files.wasmFile, error));
        return {};
      },
      printErr: (line) => postMessage({ error: line }),
    };
  }

  // One run of main for `second`: `line` gets each line of its report. The
  // time is main's alone, from its start to its exit, without the module's
  // loading.
  function runProgram(compiled, files, second, line, clockRead, started) {
    return new Promise((resolve) => {
      let begun = 0;
      const options = settings(compiled, files, second);
      options.print = line;
      options.onClockRead = clockRead;
      options.preRun = [() => {
        begun = performance.now();
        if (started) {
          started();
        }
      }];
      options.onExit = (status) => resolve({ status, ms: performance.now() - begun });
      createMonteCarloPi(options).catch((error) => fail('failed', '', error));
    });
  }

  function experiment(module, { second, points }) {
    const drawsAt = module._mcpi_first_draws(second, 2 * points);
    const draws = module.HEAPU16.slice(drawsAt / 2, drawsAt / 2 + 2 * points);
    postMessage({ draws }, [draws.buffer]);
    const count = module._mcpi_prefix_count();
    const endsAt = module._mcpi_prefix_ends();
    const ends = module.HEAP32.slice(endsAt / 4, endsAt / 4 + count);
    module._mcpi_start_prefixes(second);
    for (let i = 0; i < count; i += 1) {
      postMessage({ prefix: { trials: ends[i], hits: module._mcpi_next_prefix() } });
    }
    postMessage({ kernel: text(module, module._mcpi_kernel_name()), gridHits: module._mcpi_grid_hits() });
  }

  let compiled = null;
  let files = null;
  const seconds = [];  // the runs job's seconds still to run
  let running = false;

  async function runSeconds() {
    if (running) {
      return;
    }
    running = true;
    while (seconds.length > 0) {
      const second = seconds.shift();
      const lines = [];
      const { status, ms } = await runProgram(compiled, files, second, (line) => lines.push(line), null,
        () => postMessage({ started: second }));
      postMessage({ second, report: `${lines.join('\n')}\n`, status, ms });
    }
    running = false;
  }

  async function load(data) {
    if (typeof createMonteCarloPi !== 'function') {
      try {
        importScripts(data.scriptFile);
      } catch (error) {
        fail('missing', data.scriptFile, error);
        return false;
      }
    }
    try {
      compiled = data.module || await compile(data);
    } catch (problem) {
      if (Array.isArray(problem)) {
        fail(...problem);
      } else {
        fail('missing', data.wasmFile, problem);
      }
      return false;
    }
    files = { scriptFile: data.scriptFile, wasmFile: data.wasmFile };
    return true;
  }

  self.onmessage = async ({ data }) => {
    if (!compiled && !await load(data)) {
      return;
    }
    if (data.job === 'program') {
      const { status, ms } = await runProgram(compiled, files, data.second, (line) => postMessage({ line }),
        (second) => postMessage({ second }));
      postMessage({ status, ms });
    } else if (data.job === 'runs') {
      seconds.push(data.second);
      runSeconds();
    } else {
      const options = settings(compiled, files, data.second);
      options.noInitialRun = true;
      try {
        experiment(await createMonteCarloPi(options), data);
      } catch (error) {
        fail('failed', '', error);
      }
    }
  };
})();
