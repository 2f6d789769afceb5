// JavaScript library of the web build (linked with --js-library): the canvas
// backend's wait for input, page_wait(wait_ms). It sleeps (Asyncify: one of
// its imports, see CMakeLists.txt) until the page queues an event or asks
// the run to end, or until wait_ms have passed; the page's wait
// (Module.encontroPage.wait, web/page.js) returns false when input is already
// there, and then there is no wait.
// NOTE: the program resumes as from a timer's callback (callUserCallback, as
// emscripten_sleep's timer does), so that a run that ends after the wait
// exits; resumed from a promise's callback it would end but never exit.
mergeInto(LibraryManager.library, {
  page_wait__deps: ["$callUserCallback"],
  page_wait: function (wait_ms) {
    Asyncify.handleSleep((wakeUp) => {
      if (!Module.encontroPage.wait(wait_ms, () => callUserCallback(wakeUp))) wakeUp();
    });
  },
});
