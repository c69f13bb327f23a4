// time() as emscripten's own library has it (the calendar clock in whole
// seconds), which also hands the second to the module's onClockRead, so that
// the page can show the second that seeded the run.
mergeInto(LibraryManager.library, {
  time: function (ptr) {
    var seconds = (Date.now() / 1000) | 0;
    if (ptr) {
      HEAP32[ptr >> 2] = seconds;
    }
    if (Module['onClockRead']) {
      Module['onClockRead'](seconds);
    }
    return seconds;
  },
});
