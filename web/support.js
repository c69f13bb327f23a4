// Runs before page.js, and is written so that old browsers still run it (no
// arrow functions, no let or const, nothing newer than ES5): it checks what
// the page needs and, where something is missing, says so in one sentence
// and keeps page.js from starting. The oldest browsers that have it all are
// Safari 14 (iOS 14), Chrome and Edge 86, and Firefox 78 (its ESR);
// docs/webassembly.md names them. An error that still stops page.js is
// said in the same sentence, rather than leaving the page at "Loading…".
(function () {
  'use strict';

  var pl = /^pl\b/i.test((navigator.languages && navigator.languages[0]) || navigator.language || '');
  try {
    var saved = window.localStorage.getItem('monte-carlo-pi-language');
    if (saved === 'pl' || saved === 'en') {
      pl = saved === 'pl';
    }
  } catch (error) {
    // Storage may be off: the browser's language decides.
  }

  function has(object, name) {
    return Boolean(object) && typeof object[name] === 'function';
  }

  // What page.js and worker.js call, each with the name that the sentence gives.
  var needs = [
    ['WebAssembly', typeof WebAssembly === 'object' && has(WebAssembly, 'instantiate') && has(WebAssembly, 'validate')],
    ['Web Workers', typeof Worker === 'function'],
    ['Promise', typeof Promise === 'function' && has(Promise.prototype, 'finally')],
    ['fetch', typeof fetch === 'function'],
    ['Intl.NumberFormat', typeof Intl === 'object' && has(Intl, 'NumberFormat') && has(Intl, 'DateTimeFormat')],
    ['Element.replaceChildren', typeof Element === 'function' && has(Element.prototype, 'replaceChildren')],
    ['Object.fromEntries', has(Object, 'fromEntries')],
    ['requestAnimationFrame', typeof window.requestAnimationFrame === 'function'],
  ];
  var missing = [];
  for (var i = 0; i < needs.length; i += 1) {
    if (!needs[i][1]) {
      missing.push(needs[i][0]);
    }
  }

  function say(text) {
    var status = document.getElementById('status');
    if (status) {
      status.setAttribute('data-state', 'unsupported');
      status.textContent = text;
    }
  }

  function sentence(what) {
    return pl
      ? 'Ta strona potrzebuje przeglądarki z 2020 roku lub nowszej (Safari 14, Chrome 86, Firefox 78 albo nowszej), a tej brakuje: ' + what + '.'
      : 'This page needs a browser from 2020 or later (Safari 14, Chrome 86, Firefox 78 or newer), and this one lacks ' + what + '.';
  }

  if (missing.length > 0) {
    window.monteCarloPiUnsupported = missing;
    document.addEventListener('DOMContentLoaded', function () {
      say(sentence(missing.join(', ')));
    });
    return;
  }
  // page.js clears this once it has started; an error before that is said.
  window.monteCarloPiStarting = true;
  window.addEventListener('error', function (event) {
    if (window.monteCarloPiStarting) {
      window.monteCarloPiStarting = false;
      say(sentence(pl ? 'czegoś, czego strona używa (' + event.message + ')' : 'something the page uses (' + event.message + ')'));
    }
  });
})();
