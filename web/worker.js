// One run of the program, in a worker of its own so that the page stays
// responsive while it runs. Each line of the report goes to the page as the
// program writes it, then the second the clock gave and the exit status.
/* global importScripts, createMonteCarloPi */
importScripts('monte-carlo-pi.js');

createMonteCarloPi({
  print: (line) => postMessage({ line }),
  printErr: (line) => postMessage({ error: line }),
  onClockRead: (second) => postMessage({ second }),
  onExit: (status) => postMessage({ status }),
}).catch((error) => postMessage({ failed: String(error) }));
