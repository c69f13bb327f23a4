// time() for the page's program: the second the page read at the click
// (Module.clockSecond), so that the report, the points and the chart are of
// one second; without it, the calendar clock in whole seconds, as
// emscripten's own time() has it. It also hands the second to the module's
// onClockRead. time_t has 32 bits here: the second is stored modulo 2^32,
// which the program reads back as unsigned (src/random.h, seed_of_second),
// right to 2106; onClockRead gets it whole, so that the page names a second
// after 2038-01-19 as it is.
mergeInto(LibraryManager.library, {
  time__sig: 'ii',
  time: function (ptr) {
    var second = Module['clockSecond'];
    if (typeof second !== 'number') {
      second = Math.floor(Date.now() / 1000);
    }
    var stored = second | 0;
    if (ptr) {
      HEAP32[ptr >> 2] = stored;
    }
    if (Module['onClockRead']) {
      Module['onClockRead'](second);
    }
    return stored;
  },
});
