// Encontro's page: runs the program (encontro.js / encontro.wasm) on the
// bundled example at once, and again on the user's files when they open or
// drop them. Each run is a fresh instance of the program, with its files in
// its own memory file system, so nothing of one run is left in the next.
//
// The canvas backend (src/platform/backend_canvas.cpp) calls the run's page
// object: open, show, nextEvent and setState. This file queues the mouse and
// keyboard events for it, already in screen pixels and in the old keys.
"use strict";

(() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  const statusLine = document.getElementById("status");
  const endedLine = document.getElementById("ended");
  const reportText = document.getElementById("report");
  const messageText = document.getElementById("messages");
  const inForce = document.getElementById("in-force");
  const dropHint = document.getElementById("drop-hint");

  // Event kinds, numbered as the canvas backend reads them.
  const EventKind = { key: 1, quit: 2, move: 3, buttonDown: 4, buttonUp: 5 };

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

  const CONFIG_NAME = "encontro.cfg";
  const SUBDIVISION_NAME = "subdiv.txt";
  const PROGRAM_NAME = "encontro";
  // The file names that the program can take (it refuses longer ones).
  const MAX_NAME_LENGTH = 99;

  // The files of the next run: the data file, the configuration and the
  // subdivision (each { name, bytes, source }), and other dropped files.
  const files = { data: null, config: null, subdivision: null, others: [] };

  let compiledProgram = null;  // the compiled WebAssembly module, shared by every run
  let current = null;          // the run in progress, or null

  // The picture of one run: the canvas's backing store at the screen's size,
  // scaled by CSS to the largest whole factor of device pixels that fits.
  let image = null;

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const room = document.querySelector("main").clientWidth;
    const height = window.innerHeight - canvas.getBoundingClientRect().top - 60;
    const fits = Math.floor(Math.min((room * ratio) / canvas.width, (Math.max(height, 0) * ratio) / canvas.height));
    const scale = Math.max(1, fits);
    canvas.style.width = `${(canvas.width * scale) / ratio}px`;
    canvas.style.height = `${(canvas.height * scale) / ratio}px`;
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
      this.state = "loading";
      this.finished = new Promise((resolve) => { this.finish = resolve; });
      this.ended = false;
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
        setState: (state) => this.setState(state),
      };
    }

    setState(state) {
      this.state = state;
      canvas.dataset.state = state;
      statusLine.textContent = STATUS_TEXT[state] ?? "";
      endedLine.hidden = state !== "ended";
    }

    // Queues an event; a move replaces a move still waiting, so a fast mouse
    // never piles up events the program has not read.
    push(event) {
      if (this.ended) return;
      const last = this.queue[this.queue.length - 1];
      if (event[0] === EventKind.move && last && last[0] === EventKind.move) this.queue[this.queue.length - 1] = event;
      else if (this.queue.length < 256) this.queue.push(event);
    }

    // Asks the program to end, as closing the window does.
    stop() {
      this.push([EventKind.quit, 0, 0, 0]);
      return this.finished;
    }

    done(status) {
      if (this.ended) return;
      this.ended = true;
      this.status = status;
      if (this.state !== "ended") this.setState("ended");
      this.finish();
    }

    start() {
      this.setState("drawing");
      reportText.textContent = "";
      messageText.textContent = "";
      const output = [];
      const errors = [];
      const names = fileNames();
      const options = {
        encontroPage: this.pageObject(),
        thisProgram: PROGRAM_NAME,
        // The check summary after the run; "--" so that a data file named like an option is still the data file.
        arguments: ["--report", "--", names.data],
        print: (line) => output.push(line),
        printErr: (line) => {
          errors.push(line);
          messageText.textContent = errors.join("\n");
        },
        preRun: [(module) => {
          writeFiles(module.FS, names);
          Object.assign(module.ENV, screenMode());
        }],
        instantiateWasm: (imports, receive) => {
          WebAssembly.instantiate(compiledProgram, imports).then((instance) => receive(instance));
          return {};
        },
        onExit: (status) => {
          reportText.textContent = output.join("\n");
          this.done(status);
        },
        onAbort: (what) => {
          errors.push(`The program stopped: ${what}`);
          messageText.textContent = errors.join("\n");
          this.done(-1);
        },
      };
      createEncontro(options).catch((error) => {
        if (!this.ended) options.onAbort(String(error));
      });
    }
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
  function writeFiles(fs, names) {
    fs.mkdir("/run");
    fs.chdir("/run");
    const written = new Set();
    const write = (name, bytes) => {
      if (!name || name.length > MAX_NAME_LENGTH || written.has(name)) return;
      written.add(name);
      fs.writeFile(name, bytes);
    };
    write(names.data, files.data.bytes);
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
    let data = null;
    for (const file of list) {
      const read = await readFile(file, source);
      if (file.name === CONFIG_NAME) files.config = read;
      else if (file.name === SUBDIVISION_NAME) files.subdivision = read;
      else if (!data) data = read;
      else others.push(read);
    }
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
  const button = (event, kind) => {
    if (!current || event.button > 2) return;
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
  window.addEventListener("keydown", (event) => {
    if (!current || current.ended) return;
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
  // The final picture as a PNG file (what a snapshot shows, in full colour).
  document.getElementById("save-picture").addEventListener("click", () => {
    canvas.toBlob((blob) => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = "encontro.png";
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, "image/png");
  });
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
      Object.assign(files, { data, config, subdivision, others: [] });
      fitCanvas();
      await restart();
    } catch (error) {
      statusLine.textContent = `The program could not be loaded: ${error.message || error}`;
      canvas.dataset.state = "failed";
    }
  })();
})();
