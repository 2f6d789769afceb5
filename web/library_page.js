// JavaScript library of the web build (linked with --js-library): the ways
// the program lets the browser run, all Asyncify imports (see CMakeLists.txt):
// the canvas backend's wait for input and turn of the event loop, and the
// wait for more of the data file.
// NOTE: the program resumes as from a timer's callback (callUserCallback, as
// emscripten_sleep's timer does), so that a run that ends after it exits;
// resumed from a promise's callback it would end but never exit.
mergeInto(LibraryManager.library, {
  // Sleeps until the page queues an event or asks the run to end, or until
  // wait_ms have passed; the page's wait (Module.encontroPage.wait,
  // web/page.js) returns false when input is already there, and then there
  // is no wait.
  page_wait__deps: ["$callUserCallback"],
  page_wait: function (wait_ms) {
    Asyncify.handleSleep((wakeUp) => {
      if (!Module.encontroPage.wait(wait_ms, () => callUserCallback(wakeUp))) wakeUp();
    });
  },
  // Sleeps until more of the data file has come from the page (or its end),
  // the page asks the run to end, or wait_ms have passed (no limit when
  // wait_ms < 0); Module.encontroPage.waitForData returns false when the end
  // is asked for already.
  page_wait_for_data__deps: ["$callUserCallback"],
  page_wait_for_data: function (wait_ms) {
    Asyncify.handleSleep((wakeUp) => {
      if (!Module.encontroPage.waitForData(wait_ms, () => callUserCallback(wakeUp))) wakeUp();
    });
  },
  // One turn of the browser's event loop: a message posted to itself.
  page_yield__deps: ["$callUserCallback"],
  page_yield: function () {
    Asyncify.handleSleep((wakeUp) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => callUserCallback(wakeUp);
      channel.port2.postMessage(0);
    });
  },
});
