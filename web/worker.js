// One job of the page, in a worker of its own so that the page stays
// responsive while it runs:
//   program     runs the program (main) and sends each line of its report as
//               the program writes it, the second its clock gave, then the
//               exit status;
//   experiment  calls the module's exports (web/exports.cpp): the run's first
//               draws, then the hit count of each prefix of the run as it is
//               counted, then the kernel's name.
// Both are told the second and the module's files. Served over http, the
// worker loads the module's script and fetches its .wasm itself; opened from
// a file, the page has made this worker from the script's text and this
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
    postMessage({ kernel: text(module, module._mcpi_kernel_name()) });
  }

  self.onmessage = async ({ data }) => {
    if (typeof createMonteCarloPi !== 'function') {
      try {
        importScripts(data.scriptFile);
      } catch (error) {
        fail('missing', data.scriptFile, error);
        return;
      }
    }
    let compiled;
    try {
      compiled = await compile(data);
    } catch (problem) {
      if (Array.isArray(problem)) {
        fail(...problem);
      } else {
        fail('missing', data.wasmFile, problem);
      }
      return;
    }
    const options = {
      clockSecond: data.second,
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiled, imports).then((instance) => receive(instance, compiled),
          (error) => fail('broken', data.wasmFile, error));
        return {};
      },
      print: (line) => postMessage({ line }),
      printErr: (line) => postMessage({ error: line }),
    };
    if (data.job === 'program') {
      options.onClockRead = (second) => postMessage({ second });
      options.onExit = (status) => postMessage({ status });
      createMonteCarloPi(options).catch((error) => fail('failed', '', error));
      return;
    }
    options.noInitialRun = true;
    try {
      experiment(await createMonteCarloPi(options), data);
    } catch (error) {
      fail('failed', '', error);
    }
  };
})();
