// Encontro's page: runs the program (encontro.js / encontro.wasm) on the
// bundled example at once, and again on the user's files when they open or
// drop them. Each run is a fresh instance of the program, with its files in
// its own memory file system, so nothing of one run is left in the next.
//
// The canvas backend (src/platform/display/backend_canvas.cpp) calls the run's
// page object: open, show, nextEvent, setState and setTitle. This file queues
// the mouse and keyboard events for it, already in screen pixels and in the
// old keys. While the run goes on, the page asks the program for its check
// report a few times a second (web/live_report.cpp) and shows it; when it
// ends, the files the run wrote (the JSON report, the rejected points) and the
// picture can be saved.
"use strict";

(() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const statusLine = document.getElementById("status");
  const endedLine = document.getElementById("ended");
  const downloads = document.getElementById("downloads");
  const notice = document.getElementById("notice");
  const reportText = document.getElementById("report");
  const messageText = document.getElementById("messages");
  const printedText = document.getElementById("printed");
  const inForce = document.getElementById("in-force");
  const dropHint = document.getElementById("drop-hint");
  const optionBoxes = [...document.querySelectorAll("#controls input[data-option]")];

  // Event kinds, numbered as the canvas backend reads them (the end goes apart).
  const EventKind = { key: 1, move: 3, buttonDown: 4, buttonUp: 5, leave: 6, wheel: 7, shift: 8 };
  // A wheel's notch, as browsers measure it (pixels, lines).
  const NOTCH_PIXELS = 100;
  const NOTCH_LINES = 3;

  // Keys that give a control character.
  const CONTROL_KEYS = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };
  // Keys that give no character: the old keyboard's scan codes, after a 0.
  const SPECIAL_KEYS = {
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68, F11: 133, F12: 134,
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79, ArrowDown: 80, PageDown: 81,
    Insert: 82, Delete: 83,
  };

  const STATUS_TEXT = {
    drawing: "Drawing…",
    exploring: "Move the pointer over a domain window to read (u, v) and the surface point; click to mark it " +
      "in the 3D view. Press a key to end.",
    waiting: "Press a key to end.",
    ended: "",
  };

  // The run's own files, in a folder of their own beside the user's.
  const OUTPUT_DIR = "/out";
  const REPORT_FILE = `${OUTPUT_DIR}/report.json`;
  const REJECTS_FILE = `${OUTPUT_DIR}/rejects.tsv`;
  // How often the report is asked for while the run goes on.
  const REPORT_INTERVAL_MS = 250;

  const INTERACTIVE_TEXT = "Drag in the 3D view to turn it, use the wheel to zoom, drag with the right button " +
    "(or with Shift) to move it; Home goes back, v prints the view, c switches the colours, q ends.";

  const CONFIG_NAME = "encontro.cfg";
  const SUBDIVISION_NAME = "subdiv.txt";
  const PROGRAM_NAME = "encontro";
  // The file names that the program can take (it refuses longer ones).
  const MAX_NAME_LENGTH = 99;

  // The files of the next run: the data file ({ name, feed, source }), the
  // configuration and the subdivision (each { name, bytes, source }), and
  // other dropped files.
  const files = { data: null, config: null, subdivision: null, others: [] };

  // Error numbers of the program's file system (WASI's).
  const EAGAIN = 6, EIO = 29;
  const POLLIN = 1, POLLERR = 8;
  // The slices the page reads a data file in when the worker cannot.
  const PAGE_SLICE_BYTES = 4 << 20;

  // The data file's bytes as they come. An opened file is read in slices by a
  // worker (file_reader.js) while the program already reads the first ones,
  // so that the run need not wait until the browser has read the whole file;
  // the slices are kept for the next runs of the same file.
  class DataFeed {
    constructor(size) {
      this.size = size;
      this.slices = [];  // Uint8Arrays, in order
      this.starts = [];  // where each slice starts in the file
      this.arrived = 0;
      this.ended = false;
      this.error = null;
      this.waiter = null;  // called once when more has come, or the end
    }

    static ofBytes(bytes) {
      const feed = new DataFeed(bytes.length);
      feed.take(bytes);
      feed.ended = true;
      return feed;
    }

    static ofFile(file) {
      const feed = new DataFeed(file.size);
      const id = ++DataFeed.lastId;
      const reader = DataFeed.reader();
      if (!reader) {
        feed.readHere(file);
        return feed;
      }
      // The worker leaves the file it was reading for this one.
      DataFeed.feeds.clear();
      DataFeed.feeds.set(id, { feed, file });
      reader.postMessage({ id, file });
      return feed;
    }

    // The one worker that reads opened files, made when first needed; null
    // where the browser cannot make it (the feed then reads on the page).
    // NOTE: a worker whose script does not load (a server that does not
    // serve it, or not as JavaScript) is made all the same and fails later:
    // the page then reads on itself, from where the worker had come to.
    static reader() {
      if (DataFeed.worker === undefined) {
        try {
          const worker = new Worker("file_reader.js");
          worker.onmessage = (event) => {
            const { id, bytes, end, error } = event.data;
            const { feed } = DataFeed.feeds.get(id) || {};
            if (!feed) return;
            if (bytes) feed.take(new Uint8Array(bytes));
            if (end) feed.end();
            if (error !== undefined) feed.fail(error);
            if (end || error !== undefined) DataFeed.feeds.delete(id);
          };
          worker.onerror = () => {
            DataFeed.worker = null;
            for (const { feed, file } of DataFeed.feeds.values()) feed.readHere(file, feed.arrived);
            DataFeed.feeds.clear();
          };
          DataFeed.worker = worker;
        } catch {
          DataFeed.worker = null;
        }
      }
      return DataFeed.worker;
    }

    async readHere(file, from = 0) {
      try {
        for (let at = from; at < file.size; at += PAGE_SLICE_BYTES) {
          this.take(new Uint8Array(await file.slice(at, at + PAGE_SLICE_BYTES).arrayBuffer()));
        }
        this.end();
      } catch (error) {
        this.fail(error.message || String(error));
      }
    }

    take(bytes) {
      if (bytes.length === 0) return;
      this.starts.push(this.arrived);
      this.slices.push(bytes);
      this.arrived += bytes.length;
      this.wake();
    }

    end() {
      this.ended = true;
      this.wake();
    }

    fail(message) {
      this.error = message;
      this.wake();
    }

    wake() {
      const waiter = this.waiter;
      this.waiter = null;
      if (waiter) waiter();
    }

    // Copies up to length bytes from position on into buffer at offset; the
    // count (0 at the end), or null when they have not come yet.
    copy(buffer, offset, length, position) {
      if (position >= this.arrived) return this.ended || this.error !== null ? 0 : null;
      let low = 0, high = this.slices.length - 1;
      while (low < high) {
        const middle = (low + high + 1) >> 1;
        if (this.starts[middle] <= position) low = middle;
        else high = middle - 1;
      }
      let copied = 0;
      for (let index = low; index < this.slices.length && copied < length; ++index) {
        const slice = this.slices[index];
        const from = position + copied - this.starts[index];
        const count = Math.min(slice.length - from, length - copied);
        buffer.set(slice.subarray(from, from + count), offset + copied);
        copied += count;
      }
      return copied;
    }

    // The feed as a device of the run's file system: reads take what has
    // come and say "not yet" (EAGAIN) otherwise, so the program waits for the
    // rest as it does for a pipe, letting the page run meanwhile; a failed
    // read of the file is the program's read error.
    install(fs, name) {
      const feed = this;
      const device = fs.makedev(200, 0);
      fs.registerDevice(device, {
        read(stream, buffer, offset, length, position) {
          const copied = feed.copy(buffer, offset, length, position);
          if (copied === null) throw new fs.ErrnoError(EAGAIN);
          if (copied === 0 && feed.error !== null && !feed.ended) throw new fs.ErrnoError(EIO);
          return copied;
        },
        poll(stream) {
          if (feed.error !== null) return POLLIN | POLLERR;
          return stream.position < feed.arrived || feed.ended ? POLLIN : 0;
        },
      });
      fs.mkdev(name, 0o444, device);
    }
  }
  DataFeed.lastId = 0;
  DataFeed.feeds = new Map();  // the feeds the worker reads, by id: { feed, file }
  DataFeed.worker = undefined;

  let compiledProgram = null;  // the compiled WebAssembly module, shared by every run
  let programHelp = "";        // the program's --help, which names the options it has
  let current = null;          // the run in progress, or null

  // The picture of one run: the canvas's backing store at the screen's size,
  // scaled by CSS to the largest whole factor of device pixels that fits.
  let image = null;

  // The first place at or after position (CSS pixels) that is a whole number
  // both of CSS pixels (where the browser puts boxes) and of device pixels.
  function wholeCorner(position, ratio) {
    for (let place = Math.ceil(position - 1e-6); place < position + 100; ++place) {
      if (Math.abs(place * ratio - Math.round(place * ratio)) < 1e-6) return place;
    }
    return position;
  }

  // NOTE: "fits" means the canvas and the status line under it are seen
  // whole without scrolling; a window too small for 1 x still gets 1 x. The
  // canvas's corner is put on a whole device pixel, so that each screen pixel
  // covers the same number of device pixels.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    canvas.style.marginLeft = "0px";
    canvas.style.marginTop = "0px";
    const box = canvas.getBoundingClientRect();
    const left = box.left + window.scrollX, top = box.top + window.scrollY;
    const shiftX = wholeCorner(left, ratio) - left;
    const shiftY = wholeCorner(top, ratio) - top;
    const below = statusLine.getBoundingClientRect().height + 16;
    const width = document.documentElement.clientWidth - left - shiftX - 16;
    const height = window.innerHeight - top - shiftY - below;
    const fits = Math.floor(Math.min((width * ratio) / canvas.width, (height * ratio) / canvas.height) + 1e-9);
    const scale = Math.max(1, fits);
    canvas.style.marginLeft = `${shiftX}px`;
    canvas.style.marginTop = `${shiftY}px`;
    canvas.style.width = `${(canvas.width * scale) / ratio}px`;
    canvas.style.height = `${(canvas.height * scale) / ratio}px`;
    canvas.dataset.scale = String(scale);
  }

  // The screen pixel under a mouse event, clamped to the screen.
  function screenPixel(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * canvas.width) / box.width);
    const y = Math.floor(((event.clientY - box.top) * canvas.height) / box.height);
    return [Math.min(Math.max(x, 0), canvas.width - 1), Math.min(Math.max(y, 0), canvas.height - 1)];
  }

  // The old key codes of a key press; null for none (modifier keys alone, and
  // the browser's own shortcuts, which stay the browser's).
  function keyCodes(event) {
    if (event.key in CONTROL_KEYS) return [CONTROL_KEYS[event.key]];
    if (event.key in SPECIAL_KEYS) return [0, SPECIAL_KEYS[event.key]];
    if (event.ctrlKey || event.altKey || event.metaKey) return null;
    const characters = [...event.key];
    if (characters.length !== 1) return null;
    const code = characters[0].codePointAt(0);
    return [code < 256 ? code : 63];  // '?' for what the 8-bit screen cannot show
  }

  // One run of the program on the files as they stand now.
  class Run {
    constructor() {
      this.queue = [];
      this.shift = false;   // the Shift state the program was last told
      this.wheelDelta = 0;  // wheel motion not yet a whole notch
      this.state = "loading";
      this.finished = new Promise((resolve) => { this.finish = resolve; });
      this.ended = false;
      this.wake = null;  // ends the program's wait for input (waitForInput)
    }

    // The page object that the canvas backend calls.
    pageObject() {
      return {
        open: (width, height) => {
          canvas.width = width;
          canvas.height = height;
          image = context.createImageData(width, height);
          fitCanvas();
          return true;
        },
        show: (rgba, width, height) => {
          if (!image || image.width !== width || image.height !== height) return;
          image.data.set(rgba);
          context.putImageData(image, 0, 0);
        },
        nextEvent: () => this.queue.shift() || null,
        wait: (ms, resume) => this.waitForInput(ms, resume),
        waitForData: (ms, resume) => this.waitForData(ms, resume),
        quitAsked: () => {
          const asked = this.quitAsked;
          this.quitAsked = false;
          return asked;
        },
        setState: (state) => this.setState(state),
        // The window's title (with the share read during a long read) is the tab's.
        setTitle: (title) => { document.title = title; },
      };
    }

    setState(state) {
      const before = this.state;
      this.state = state;
      canvas.dataset.state = state;
      statusLine.textContent = (state === "exploring" && this.interactive ? INTERACTIVE_TEXT : STATUS_TEXT[state]) ?? "";
      endedLine.hidden = state !== "ended";
      // The data file has been read: the report is complete.
      if (before === "drawing" && (state === "exploring" || state === "waiting")) this.showReport();
    }

    // The report as the program has it now: while the file is read, the
    // counts so far; once it is read, the summary as --report prints it.
    showReport() {
      const program = this.program;
      if (!program || this.exited || !program._encontro_report_so_far) return;
      const json = JSON.parse(program.UTF8ToString(program._encontro_report_so_far(1)));
      if (this.state === "drawing") {
        reportText.textContent = liveSummary(json);
      } else {
        reportText.textContent = program.UTF8ToString(program._encontro_report_so_far(0)).replace(/\n$/, "");
        this.noticeFor(json);
      }
      canvas.dataset.points = String(json.points);
    }

    // A data file that holds no point is said so at once, in words.
    noticeFor(json) {
      const name = files.data.name;
      const format = "Each line after the optional header holds one point as seven numbers, (x y z) (uF vF) " +
        "(uG vG): the point, its parameters on F and its parameters on G.";
      let text = "";
      if (files.data.feed.size === 0) text = `${name} is empty: there is no point to check.`;
      else if (json.points === 0) text = `${name} holds no point to check. ${format}`;
      else if (json.points === json.incomplete) text = `No line of ${name} holds a point. ${format}`;
      notice.textContent = text;
      notice.hidden = text === "";
    }

    // Queues an event; a move replaces a move still waiting, so a fast mouse
    // never piles up events the program has not read.
    push(event) {
      if (this.ended) return;
      const last = this.queue[this.queue.length - 1];
      if (event[0] === EventKind.move && last && last[0] === EventKind.move) this.queue[this.queue.length - 1] = event;
      else if (this.queue.length < 256) this.queue.push(event);
      this.wakeUp();
    }

    // The program's wait for input: resume() after ms, or as soon as an
    // event is queued or the end is asked for. False, and no wait, when one
    // of them is there already.
    waitForInput(ms, resume) {
      if (this.quitAsked || this.queue.length > 0) return false;
      this.sleep(ms, resume);
      return true;
    }

    // The program's wait for more of the data file: resume() after ms (none
    // when ms < 0), or as soon as more has come, or the end is asked for.
    waitForData(ms, resume) {
      if (this.quitAsked) return false;
      this.sleep(ms, resume);
      this.feed.waiter = () => this.wakeUp();
      return true;
    }

    // resume() at the next wakeUp(), or once ms have passed (ms >= 0).
    sleep(ms, resume) {
      const timer = ms >= 0 ? setTimeout(() => this.wakeUp(), ms) : null;
      this.wake = () => {
        clearTimeout(timer);
        resume();
      };
    }

    wakeUp() {
      const wake = this.wake;
      this.wake = null;
      if (wake) wake();
    }

    // Tells the program the Shift state when it changed (a key, or a mouse
    // event that says so).
    shiftState(down) {
      if (down === this.shift) return;
      this.shift = down;
      this.push([EventKind.shift, down ? 1 : 0, 0, 0]);
    }

    // Wheel motion as whole notches, up (away from the user) positive.
    wheel(event) {
      const scale = event.deltaMode === 1 ? 1 / NOTCH_LINES : event.deltaMode === 2 ? 1 : 1 / NOTCH_PIXELS;
      this.wheelDelta -= event.deltaY * scale;
      const notches = Math.trunc(this.wheelDelta);
      if (notches === 0) return;
      this.wheelDelta -= notches;
      this.push([EventKind.wheel, notches, 0, 0]);
    }

    // Asks the program to end, as closing the window does.
    // NOTE: the end goes before every queued event: the mouse's wait while
    // the program draws, and the end must not.
    stop() {
      if (!this.ended) this.quitAsked = true;
      this.wakeUp();
      return this.finished;
    }

    done(status) {
      if (this.ended) return;
      this.ended = true;
      this.exited = true;
      this.status = status;
      clearInterval(this.reportTimer);
      if (this.state !== "ended") this.setState("ended");
      downloads.hidden = false;
      this.finish();
    }

    // A file the run wrote, or null.
    outputFile(name) {
      try {
        return this.program.FS.readFile(name);
      } catch {
        return null;
      }
    }

    start() {
      // Each run is numbered on the canvas, so that whoever waits for a new
      // run's picture (a test, a benchmark) can tell it from the last one's.
      canvas.dataset.run = String(Number(canvas.dataset.run || 0) + 1);
      this.setState("drawing");
      reportText.textContent = "";
      messageText.textContent = "";
      printedText.textContent = "";
      notice.hidden = true;
      downloads.hidden = true;
      const output = [];
      const errors = [];
      const names = fileNames();
      this.feed = files.data.feed;
      const chosen = chosenOptions();
      this.interactive = chosen.includes("--interactive");
      const messages = new MessageLines((line) => {
        errors.push(line);
        messageText.textContent = errors.join("\n");
      });
      const options = {
        encontroPage: this.pageObject(),
        thisProgram: PROGRAM_NAME,
        // The check summary after the run, the JSON report and the rejects in
        // files; "--" so that a data file named like an option is still the data file.
        arguments: ["--report", "--report-json", REPORT_FILE, "--rejects", REJECTS_FILE, ...chosen, "--",
          names.data],
        // What the program prints while it runs (an interactive run's view
        // lines) is shown at once; at the end all of it is the report's text.
        print: (line) => {
          output.push(line);
          if (this.state !== "drawing") printedText.textContent = output.join("\n");
        },
        // NOTE: standard error is a device, not a terminal: the page is none,
        // so the program writes no terminal line (the read's progress) there.
        stderr: (byte) => messages.take(byte),
        preRun: [(module) => {
          writeFiles(module.FS, names, this.feed);
          module.FS.mkdir(OUTPUT_DIR);
          Object.assign(module.ENV, screenMode());
        }],
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiledProgram, imports).then((instance) => receive(instance));
          return {};
        },
        onExit: (status) => {
          messages.end();
          this.exited = true;
          reportText.textContent = output.join("\n");
          printedText.textContent = "";
          const written = this.outputFile(REPORT_FILE);
          if (written) this.noticeFor(JSON.parse(new TextDecoder().decode(written)));
          this.done(status);
        },
        onAbort: (what) => {
          messages.end();
          errors.push(`The program stopped: ${what}`);
          messageText.textContent = errors.join("\n");
          this.done(-1);
        },
      };
      this.program = options;
      this.reportTimer = setInterval(() => {
        if (this.state === "drawing") this.showReport();
      }, REPORT_INTERVAL_MS);
      createEncontro(options).catch((error) => {
        if (!this.ended) options.onAbort(String(error));
      });
    }
  }

  // Lines of the program's standard error, from its bytes (UTF-8).
  class MessageLines {
    constructor(line) {
      this.line = line;
      this.bytes = [];
      this.decoder = new TextDecoder();
    }

    take(byte) {
      if (byte === null) return;
      if (byte === 10) this.flush();
      else this.bytes.push(byte);
    }

    flush() {
      this.line(this.decoder.decode(new Uint8Array(this.bytes)));
      this.bytes = [];
    }

    end() {
      if (this.bytes.length > 0) this.flush();
    }
  }

  // The counts so far, while the file is read.
  // NOTE: one formatter for every count: toLocaleString makes one each time,
  // which took a good part of a summary's time.
  const countFormat = new Intl.NumberFormat("en-US");
  function liveSummary(json) {
    const number = (n) => countFormat.format(n);
    const worst = (tally) => (tally.max === null ? "none yet" : `${tally.max.toPrecision(3)} at line ${tally.max_line}`);
    return [
      `Reading ${json.data_file}: ${number(json.points)} points so far`,
      `  passed      ${number(json.passed)}`,
      `  failed      ${number(json.failed)}   off F only ${number(json.failed_off_f)}, off G only ` +
        `${number(json.failed_off_g)}, off both ${number(json.failed_off_both)}, not a number ` +
        `${number(json.failed_not_a_number)}`,
      `  incomplete  ${number(json.incomplete)}`,
      `  worst distance to F  ${worst(json.distance_f)}`,
      `  worst distance to G  ${worst(json.distance_g)}`,
    ].join("\n");
  }

  // The options the checkboxes ask for, those the program has.
  function chosenOptions() {
    const chosen = [];
    for (const box of optionBoxes) {
      if (!box.checked || box.disabled) continue;
      chosen.push(box.dataset.option);
      if (box.dataset.value) chosen.push(box.dataset.value);
    }
    return chosen;
  }

  // A checkbox whose option this build of the program lacks is shown, but
  // cannot be ticked.
  function offerOptions() {
    for (const box of optionBoxes) {
      const known = new RegExp(`(^|[\\s,])${box.dataset.option}(?![\\w-])`, "m").test(programHelp);
      box.disabled = !known;
      box.closest("label").title = known ? "" : `This build of the program has no ${box.dataset.option}.`;
    }
    document.getElementById("controls").dataset.offered = "true";
  }

  // The program's --help, from a run of its own that draws nothing.
  function readProgramHelp() {
    return new Promise((resolve) => {
      const lines = [];
      createEncontro({
        thisProgram: PROGRAM_NAME,
        arguments: ["--help"],
        print: (line) => lines.push(line),
        printErr: () => {},
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiledProgram, imports).then((instance) => receive(instance));
          return {};
        },
        onExit: () => resolve(lines.join("\n")),
        onAbort: () => resolve(lines.join("\n")),
      }).catch(() => resolve(lines.join("\n")));
    });
  }

  // The display knobs the page's address sets: ?mode=ega gives the 640 x 350
  // screen (ENCONTRO_MODE), as the environment does for the desktop program.
  function screenMode() {
    const mode = new URLSearchParams(window.location.search).get("mode");
    return mode === "ega" || mode === "vga" ? { ENCONTRO_MODE: mode } : {};
  }

  // The names the run's files take in its file system. NOTE: a data file
  // whose name would clash with the configuration or the subdivision, or is
  // too long for the program, is given a plain name instead: the name is the
  // browser's, not one the user typed, and the file must still be read.
  function fileNames() {
    let data = files.data.name.replace(/^.*[\\/]/, "");
    const taken = [CONFIG_NAME, SUBDIVISION_NAME, files.subdivision?.name];
    if (data === "" || data.length > MAX_NAME_LENGTH || taken.includes(data)) data = "data.txt";
    return { data };
  }

  // Writes the run's files into its working folder: the data file under its
  // own name, the configuration as encontro.cfg (next to the program, as it
  // looks for it), the subdivision as subdiv.txt and under its own name (a
  // configuration may name it so), and every other dropped file by its name.
  // NOTE: the data file is the feed's device: the program reads it as it
  // comes, never copied whole into the file system.
  function writeFiles(fs, names, feed) {
    fs.mkdir("/run");
    fs.chdir("/run");
    const written = new Set();
    const write = (name, bytes) => {
      if (!name || name.length > MAX_NAME_LENGTH || written.has(name)) return;
      written.add(name);
      fs.writeFile(name, bytes);
    };
    written.add(names.data);
    feed.install(fs, names.data);
    if (files.config) write(CONFIG_NAME, files.config.bytes);
    if (files.subdivision) {
      write(SUBDIVISION_NAME, files.subdivision.bytes);
      write(files.subdivision.name, files.subdivision.bytes);
    }
    for (const other of files.others) write(other.name, other.bytes);
  }

  function describeFiles() {
    const describe = (file, what) => `${what}: ${file ? `${file.name} (${file.source})` : "none"}`;
    inForce.textContent = `In force: ${[
      describe(files.data, "data"), describe(files.config, "configuration"),
      describe(files.subdivision, "subdivision"),
    ].join("; ")}.`;
  }

  // Ends the run in progress (if any) and starts a new one on the files in
  // force. Restarts asked for while the old run is ending make one new run.
  let restarting = false;
  async function restart() {
    describeFiles();
    if (restarting) return;
    restarting = true;
    try {
      if (current) await current.stop();
    } finally {
      restarting = false;
    }
    current = new Run();
    current.start();
  }

  async function readFile(file, source) {
    return { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()), source };
  }

  // Takes a set of opened or dropped files: encontro.cfg and subdiv.txt by
  // name, the first other file as the data file.
  async function takeFiles(list, source) {
    try {
      await takeReadFiles(list, source);
    } catch (error) {
      statusLine.textContent = `The files could not be read: ${error.message || error}`;
    }
  }

  async function takeReadFiles(list, source) {
    const others = [];
    let dataFile = null;
    for (const file of list) {
      if (file.name === CONFIG_NAME) files.config = await readFile(file, source);
      else if (file.name === SUBDIVISION_NAME) files.subdivision = await readFile(file, source);
      else if (!dataFile) dataFile = file;
      else others.push(await readFile(file, source));
    }
    // NOTE: the data file's reading starts here, with nothing to wait for
    // between it and the run it is for.
    const data = dataFile ? { name: dataFile.name, feed: DataFeed.ofFile(dataFile), source } : null;
    if (data) files.data = data;
    if (others.length > 0 || data) files.others = others;
    if (data || files.config || files.subdivision) await restart();
  }

  async function fetchExample(name) {
    const response = await fetch(`example/${name}`);
    if (!response.ok) throw new Error(`example/${name}: ${response.status}`);
    return { name, bytes: new Uint8Array(await response.arrayBuffer()), source: "example" };
  }

  // The program, compiled once; a server that does not send .wasm as
  // application/wasm gets the slower way.
  async function compileProgram() {
    try {
      return await WebAssembly.compileStreaming(fetch("encontro.wasm"));
    } catch {
      const response = await fetch("encontro.wasm");
      return WebAssembly.compile(await response.arrayBuffer());
    }
  }

  // Input: the mouse over the canvas, the keyboard on the page.
  canvas.addEventListener("mousemove", (event) => {
    if (current) current.push([EventKind.move, 0, ...screenPixel(event)]);
  });
  // The program's pointer is not shown over a canvas the page's pointer has left.
  canvas.addEventListener("mouseleave", () => {
    if (current) current.push([EventKind.leave, 0, 0, 0]);
  });
  const button = (event, kind) => {
    if (!current || event.button > 2) return;
    current.shiftState(event.shiftKey);
    if (kind === EventKind.buttonDown && event.target !== canvas) return;
    // The press happens where the event says, which a move may not have told yet.
    if (event.target === canvas) current.push([EventKind.move, 0, ...screenPixel(event)]);
    current.push([kind, event.button, 0, 0]);
  };
  canvas.addEventListener("mousedown", (event) => {
    canvas.focus();
    event.preventDefault();
    button(event, EventKind.buttonDown);
  });
  window.addEventListener("mouseup", (event) => button(event, EventKind.buttonUp));
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  // The wheel over the canvas turns for the program only in an interactive run;
  // otherwise it scrolls the page, as anywhere else.
  canvas.addEventListener("wheel", (event) => {
    if (!current || current.ended || !current.interactive) return;
    event.preventDefault();
    current.push([EventKind.move, 0, ...screenPixel(event)]);
    current.wheel(event);
  }, { passive: false });
  window.addEventListener("keyup", (event) => {
    if (current && event.key === "Shift") current.shiftState(event.shiftKey);
  });
  window.addEventListener("keydown", (event) => {
    if (!current || current.ended) return;
    if (event.key === "Shift") {
      current.shiftState(true);
      return;
    }
    const target = event.target;
    if (target !== canvas && target !== document.body && target !== document.documentElement) return;
    const codes = keyCodes(event);
    if (!codes) return;
    event.preventDefault();
    for (const code of codes) current.push([EventKind.key, code, 0, 0]);
  });
  window.addEventListener("resize", fitCanvas);

  // Files: the inputs and dropping on the page.
  // After a file is opened the keyboard goes back to the screen, and the input
  // is emptied, so that opening the same file again (edited) runs it again.
  const opened = (handler) => async (event) => {
    const input = event.target;
    if (input.files.length === 0) return;
    const file = input.files[0];
    input.value = "";
    canvas.focus();
    try {
      await handler(file);
    } catch (error) {
      statusLine.textContent = `The file could not be read: ${error.message || error}`;
    }
  };
  document.getElementById("data-file").addEventListener("change", opened((file) => takeFiles([file], "opened")));
  document.getElementById("cfg-file").addEventListener("change", opened(async (file) => {
    files.config = await readFile(file, "opened");
    await restart();
  }));
  document.getElementById("subdiv-file").addEventListener("change", opened(async (file) => {
    files.subdivision = await readFile(file, "opened");
    await restart();
  }));
  document.getElementById("run-again").addEventListener("click", () => {
    restart();
    canvas.focus();
  });
  for (const box of optionBoxes) {
    box.addEventListener("change", () => {
      restart();
      canvas.focus();
    });
  }

  function save(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }
  // The final picture as a PNG file (what a snapshot shows, in full colour).
  document.getElementById("save-picture").addEventListener("click", () => {
    canvas.toBlob((blob) => save(blob, "encontro.png"), "image/png");
  });
  document.getElementById("save-svg").addEventListener("click", () => {
    save(new Blob([pictureSvg()], { type: "image/svg+xml" }), "encontro.svg");
  });
  const saveOutput = (file, name, type) => () => {
    const bytes = current?.outputFile(file);
    if (bytes) save(new Blob([bytes], { type }), name);
    else statusLine.textContent = "The run wrote no such file (see the messages).";
  };
  document.getElementById("save-report").addEventListener("click",
    saveOutput(REPORT_FILE, "encontro-report.json", "application/json"));
  document.getElementById("save-rejects").addEventListener("click",
    saveOutput(REJECTS_FILE, "encontro-rejects.tsv", "text/tab-separated-values"));

  // The picture as SVG: the screen's pixels as squares of their colours, one
  // path a colour (rows of like pixels as rectangles), so that it is exactly
  // the picture at 1 x and stays sharp at every size.
  function pictureSvg() {
    const { width, height } = canvas;
    const data = context.getImageData(0, 0, width, height).data;
    const colour = (i) => (data[i * 4] << 16) | (data[i * 4 + 1] << 8) | data[i * 4 + 2];
    const counts = new Map();
    for (let i = 0; i < width * height; ++i) counts.set(colour(i), (counts.get(colour(i)) || 0) + 1);
    const background = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0];
    const paths = new Map();
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width;) {
        const c = colour(y * width + x);
        let end = x + 1;
        while (end < width && colour(y * width + end) === c) ++end;
        if (c !== background) {
          if (!paths.has(c)) paths.set(c, []);
          paths.get(c).push(`M${x} ${y}h${end - x}v1h-${end - x}z`);
        }
        x = end;
      }
    }
    const hex = (c) => `#${c.toString(16).padStart(6, "0")}`;
    const lines = [
      '<?xml version="1.0" encoding="UTF-8"?>',
      `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}" ` +
        'shape-rendering="crispEdges">',
      `<rect width="${width}" height="${height}" fill="${hex(background)}"/>`,
    ];
    for (const [c, parts] of paths) lines.push(`<path fill="${hex(c)}" d="${parts.join("")}"/>`);
    lines.push("</svg>", "");
    return lines.join("\n");
  }
  let dragDepth = 0;
  document.addEventListener("dragenter", (event) => {
    event.preventDefault();
    if (++dragDepth === 1) dropHint.hidden = false;
  });
  document.addEventListener("dragleave", () => {
    if (--dragDepth <= 0) {
      dragDepth = 0;
      dropHint.hidden = true;
    }
  });
  document.addEventListener("dragover", (event) => event.preventDefault());
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    dragDepth = 0;
    dropHint.hidden = true;
    if (event.dataTransfer.files.length > 0) {
      canvas.focus();
      takeFiles([...event.dataTransfer.files], "dropped");
    }
  });

  // The example, drawn at once.
  (async () => {
    try {
      const [program, data, config, subdivision] = await Promise.all([
        compileProgram(),
        fetchExample("dados.txt"), fetchExample(CONFIG_NAME), fetchExample(SUBDIVISION_NAME),
      ]);
      compiledProgram = program;
      // The reader of opened files starts now, not with the first one.
      DataFeed.reader();
      // The options are learnt beside the example's run; their boxes stay
      // disabled until then.
      readProgramHelp().then((help) => {
        programHelp = help;
        offerOptions();
      });
      Object.assign(files, { data: { name: data.name, feed: DataFeed.ofBytes(data.bytes), source: data.source },
        config, subdivision, others: [] });
      fitCanvas();
      await restart();
    } catch (error) {
      statusLine.textContent = `The program could not be loaded: ${error.message || error}`;
      canvas.dataset.state = "failed";
    }
  })();
})();
