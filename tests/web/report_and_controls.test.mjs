// The page's report as the run goes on, its words about files without points,
// its downloads, its controls (each the native program's option), the canvas's
// scale and the program's pointer off the canvas: in Debian's headless
// chromium, against what the native program prints and draws for the same files.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import {
  exampleFolder, examplesDir, launchBrowser, readPalettePng, runNative, serveSite, sourceDir, tempDir,
} from "./support.mjs";
import {
  ARROW, canvasPixels, differences, nativeSnapshot, pagePoint, pointerBox, waitForPicture, waitForState,
} from "./page_support.mjs";

let site = null;
let browser = null;

before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

async function openPage() {
  const page = await browser.newPage();
  await page.goto(`${site.origin}/`);
  await waitForState(page, ["exploring"]);
  return page;
}

const exampleLines = () => fs.readFileSync(path.join(examplesDir, "dados.txt"), "latin1").split("\n");

// The example's points, repeated: a file that takes the page a while to read.
function longFile(times) {
  const lines = exampleLines();
  const points = lines.slice(1).filter((line) => line.trim() !== "");
  return [lines[0], ...Array.from({ length: times }, () => points).flat(), ""].join("\n");
}

// The number of the page's run in progress.
const runNumber = (page) => page.$eval("#screen", (canvas) => Number(canvas.dataset.run));

// Waits for a run after the one numbered before to start.
async function newRun(page, before) {
  await page.waitForFunction((last) => Number(document.getElementById("screen").dataset.run) > last, before);
}

// Opens name (written into dir) through the data file's input; resolves once its run has started.
async function openData(page, dir, name) {
  const before = await runNumber(page);
  await page.setInputFiles("#data-file", path.join(dir, name));
  await newRun(page, before);
}

const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

// Ends the run with a key and saves what the button named offers; the saved file's path.
async function download(page, button, dir) {
  const [saved] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
  const file = path.join(dir, `saved-${saved.suggestedFilename()}`);
  await saved.saveAs(file);
  return file;
}

// The program's options in this build, as its --help lists them.
const nativeHelp = runNative(tempDir(), ["--help"]).stdout;
const nativeHas = (option) => new RegExp(`(^|[\\s,])${option}(?![\\w-])`, "m").test(nativeHelp);

describe("the page's check report", () => {
  test("the counts grow as a long file is read, no terminal line reaches the messages, and the summary is the native one", async () => {
    const page = await openPage();
    // A slow machine: the read takes seconds, long enough for the program's
    // progress indicator to start.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 8 });
    const dir = exampleFolder({ "longo.txt": longFile(100) });
    await openData(page, dir, "longo.txt");
    const seen = [];
    for (;;) {
      const [state, report] = await page.evaluate(() => [document.getElementById("screen").dataset.state,
        document.getElementById("report").textContent]);
      if (state !== "drawing") break;
      const counted = /^Reading longo\.txt: ([\d,]+) points so far/.exec(report);
      if (counted) seen.push(Number(counted[1].replaceAll(",", "")));
      await page.waitForTimeout(100);
    }
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    const distinct = [...new Set(seen)];
    assert.ok(distinct.length >= 3, `the report changed ${distinct.length} times while the file was read: ${distinct}`);
    assert.deepEqual(distinct, [...distinct].sort((a, b) => a - b), "the counts went down");
    assert.equal(await waitForState(page, ["exploring"]), "exploring");
    // Read: the summary, before the run ends, is what the native program prints at its end.
    const native = runNative(dir, ["--report", "longo.txt"]);
    assert.match(native.stdout, /293400 points/);
    assert.equal(await text(page, "#report"), native.stdout.replace(/\n$/, ""));
    const messages = await text(page, "#messages");
    assert.doesNotMatch(messages, /[\r\x1b]|reading the data file/, `messages: ${JSON.stringify(messages)}`);
    await page.keyboard.press("q");
    await waitForState(page, ["ended"]);
    assert.equal(await text(page, "#report"), native.stdout.replace(/\n$/, ""));
    await page.close();
  });

  // Files that hold no point, and what the page says of each, at once.
  const noPoint = [
    { name: "vazio.txt", bytes: "", says: /^vazio\.txt is empty/ },
    { name: "cabecalho.txt", bytes: "x y z uF vF uG vG\n", says: /^No line of cabecalho\.txt holds a point.*seven numbers/ },
    { name: "palavras.txt", bytes: "one two three\nfour five\n", says: /^No line of palavras\.txt holds a point/ },
    { name: "binario.bin", bytes: Buffer.from(Array.from({ length: 4000 }, (_, i) => (i * 73 + 11) % 256)),
      says: /^No line of binario\.bin holds a point/ },
    { name: "metade.txt", bytes: "(1 2 3) (0.5 0.5)\n(4 5 6)\n", says: /^No line of metade\.txt holds a point/ },
    { name: "brancos.txt", bytes: "\n  \n\t\n", says: /^No line of brancos\.txt holds a point\. .*seven numbers/ },
  ];
  for (const file of noPoint) {
    test(`${file.name}: a clear word as soon as it is read, before the run ends`, async () => {
      const page = await openPage();
      const dir = tempDir();
      fs.writeFileSync(path.join(dir, file.name), file.bytes);
      await openData(page, dir, file.name);
      await waitForState(page, ["exploring"]);
      await page.waitForSelector("#notice:not([hidden])");
      assert.match(await text(page, "#notice"), file.says);
      await page.close();
    });
  }

  test("a file with points gets no such word", async () => {
    const page = await openPage();
    const lines = exampleLines();
    const dir = exampleFolder({ "poucos.txt": [lines[0], lines[1], "(x y z)", ""].join("\n") });
    await openData(page, dir, "poucos.txt");
    await waitForState(page, ["exploring"]);
    assert.equal(await page.isVisible("#notice"), false);
    await page.close();
  });
});

describe("the page's downloads", () => {
  test("the JSON report, the rejects, the PNG and the SVG are the native run's", async () => {
    const page = await openPage();
    const lines = exampleLines();
    // Points of the example, one off F, one off G, one not a number, one broken.
    const mine = [lines[0], ...lines.slice(1, 400), "(1 2 3) (0.5 0.5) (1 2)", "(9 9 9) (0.1 0.2) (9 9)",
      "(nan 0 0) (0 0) (0 0)", "(x y z)", ...lines.slice(400, 800), ""].join("\n");
    const dir = exampleFolder({ "meus.txt": mine });
    await openData(page, dir, "meus.txt");
    await waitForState(page, ["exploring"]);
    assert.equal(await page.isVisible("#downloads"), false, "downloads offered before the run wrote its files");
    await page.keyboard.press("q");
    await waitForState(page, ["ended"]);
    const saved = tempDir();

    const native = runNative(dir, ["--report-json", "native.json", "--rejects", "native.tsv", "meus.txt"]);
    assert.equal(native.status, 0, native.stderr);
    // NOTE: the browser's sines and cosines are its C library's, not the
    // native one's, and differ in a last bit now and then: F's distances,
    // printed to 17 digits, agree to 15 (the next test holds all 17 where the
    // sines are the same).
    const fifteenDigits = (text) => text.replace(/\d\.\d{9,}(e[-+]?\d+)?/g, (n) => String(Number(Number(n).toPrecision(15))));
    const json = await download(page, "#save-report", saved);
    assert.equal(path.basename(json), "saved-encontro-report.json");
    assert.equal(fifteenDigits(fs.readFileSync(json, "utf8")),
      fifteenDigits(fs.readFileSync(path.join(dir, "native.json"), "utf8")));
    const rejects = fs.readFileSync(await download(page, "#save-rejects", saved), "latin1");
    assert.equal(fifteenDigits(rejects), fifteenDigits(fs.readFileSync(path.join(dir, "native.tsv"), "latin1")));
    assert.equal(rejects.split("\n").length, 6, rejects);

    const final = nativeSnapshot(dir, ["meus.txt"], null);
    const asCanvas = (image) => {
      const rgba = new Uint8Array(image.width * image.height * 4);
      for (let i = 0; i < image.width * image.height; ++i) rgba.set([...image.rgb.subarray(i * 3, i * 3 + 3), 255], i * 4);
      return { width: image.width, height: image.height, rgba };
    };
    const png = readPalettePng(await download(page, "#save-picture", saved));
    assert.equal(differences(asCanvas(png), final, null).count, 0, "the PNG differs from the native snapshot");
    // The SVG through an independent renderer, at 1 x and at 3 x (every
    // screen pixel a sharp 3 x 3 square).
    const svg = await download(page, "#save-svg", saved);
    for (const zoom of [1, 3]) {
      const rendered = path.join(saved, `svg-${zoom}.png`);
      const made = spawnSync("rsvg-convert", ["--zoom", String(zoom), "-o", rendered, svg]);
      assert.equal(made.status, 0, String(made.stderr));
      const image = readPalettePng(rendered);
      assert.deepEqual([image.width, image.height], [640 * zoom, 480 * zoom]);
      const wrong = [];
      for (let y = 0; y < image.height && wrong.length < 5; ++y) {
        for (let x = 0; x < image.width && wrong.length < 5; ++x) {
          const i = y * image.width + x, j = Math.floor(y / zoom) * 640 + Math.floor(x / zoom);
          if (image.rgb[i * 3] !== final.rgb[j * 3] || image.rgb[i * 3 + 1] !== final.rgb[j * 3 + 1] ||
              image.rgb[i * 3 + 2] !== final.rgb[j * 3 + 2]) wrong.push(`(${x}, ${y})`);
        }
      }
      assert.deepEqual(wrong, [], `the SVG at ${zoom} x differs from the snapshot`);
    }
    await page.close();
  });

  test("the report and the rejects are the native run's to the last digit where the sines are the same", async () => {
    // Points whose distances are extended values, at F parameters where every
    // C library's sines and cosines are the same (made by
    // tests/web/fixtures/make_extended_points.cpp): printed to 17 digits,
    // they depend on the extended arithmetic and its printing alone. All of
    // them are rejected, so the rejects give every distance.
    const fixture = fs.readFileSync(path.join(sourceDir, "tests/web/fixtures/extended_points.txt"), "latin1");
    const dir = exampleFolder({ "extended.txt": fixture });
    const page = await openPage();
    await openData(page, dir, "extended.txt");
    await waitForState(page, ["exploring"]);
    const native = runNative(dir, ["--report", "--report-json", "native.json", "--rejects", "native.tsv", "extended.txt"]);
    assert.equal(native.status, 0, native.stderr);
    assert.equal(await text(page, "#report"), native.stdout.replace(/\n$/, ""));
    await page.keyboard.press("q");
    await waitForState(page, ["ended"]);
    const saved = tempDir();
    const json = fs.readFileSync(await download(page, "#save-report", saved), "utf8");
    assert.equal(json, fs.readFileSync(path.join(dir, "native.json"), "utf8"));
    const rejects = fs.readFileSync(await download(page, "#save-rejects", saved), "latin1");
    assert.equal(rejects, fs.readFileSync(path.join(dir, "native.tsv"), "latin1"));
    assert.equal(rejects.split("\n").length, fixture.split("\n").length, "every point is rejected");
    await page.close();
  });
});

// The controls: each checkbox is one of the program's options. One a build of
// the program lacks is shown but cannot be ticked; one it has draws, and
// reports, what the native program does with that option.
const exampleWithRejects = () => {
  const lines = exampleLines();
  return [lines[0], ...lines.slice(1, 1500), "(6 1 1) (0.5 0.5) (6 1)", "(1 -6 2) (0.1 0.2) (1 -6)",
    "(-3 3 0) (2 1) (-3 3)", ...lines.slice(1500), ""].join("\n");
};
// A drag on the page from one screen pixel to another, with a button (and Shift).
const drag = (from, to, { button = "left", shift = false } = {}) => async (page) => {
  if (shift) await page.keyboard.down("Shift");
  await page.mouse.move(...(await pagePoint(page, ...from)));
  await page.mouse.down({ button });
  await page.mouse.move(...(await pagePoint(page, ...to)), { steps: 5 });
  await page.mouse.up({ button });
  if (shift) await page.keyboard.up("Shift");
};
const CONTROLS = [
  { box: "#show-rejected", option: "--show-rejected", args: ["--show-rejected"] },
  { box: "#colour-by", option: "--colour-by", args: ["--colour-by", "distance"] },
  { box: "#coverage", option: "--coverage", args: ["--coverage"], report: /coverage/i },
  { box: "#show-missed", option: "--show-missed", args: ["--show-missed"] },
  { box: "#interactive", option: "--interactive", args: ["--interactive"], name: "a drag in the 3D view turns it",
    script: ["move 400 240", "down left", "move 430 250", "up left"], drive: drag([400, 240], [430, 250]),
    pointerAt: [430, 250] },
  { box: "#interactive", option: "--interactive", args: ["--interactive"], name: "a Shift drag moves it",
    script: ["shift down", "move 400 240", "down left", "move 370 260", "up left", "shift up"],
    drive: drag([400, 240], [370, 260], { shift: true }), pointerAt: [370, 260] },
  { box: "#interactive", option: "--interactive", args: ["--interactive"], name: "a right drag moves it",
    script: ["move 400 240", "down right", "move 430 200", "up right"],
    drive: drag([400, 240], [430, 200], { button: "right" }), pointerAt: [430, 200] },
  { box: "#interactive", option: "--interactive", args: ["--interactive"], name: "a wheel notch up zooms in",
    script: ["move 450 260", "wheel up"],
    drive: async (page) => {
      await page.mouse.move(...(await pagePoint(page, 450, 260)));
      await page.mouse.wheel(0, -100);
    },
    pointerAt: [450, 260] },
  { box: "#interactive", option: "--interactive", args: ["--interactive"], name: "v prints the view at once",
    script: ["key v"], same: true, drive: (page) => page.keyboard.press("v"), printed: /^fi=.*\nteta=.*\ntam=/m },
];

describe("the page's controls", () => {
  for (const control of CONTROLS) {
    const has = nativeHas(control.option);
    const what = has ? `${control.name ?? "draws"} as ${control.args.join(" ")} does` : `cannot be ticked without ${control.option}`;
    test(`${control.box}: ${what}`, async () => {
      const page = await openPage();
      // The boxes are offered once the page knows the program's options.
      await page.waitForSelector("#controls[data-offered]", { state: "attached" });
      if (!has) {
        assert.equal(await page.isDisabled(control.box), true, `${control.box} offered without ${control.option}`);
        await page.close();
        return;
      }
      const dir = exampleFolder({ "pontos.txt": exampleWithRejects() });
      await openData(page, dir, "pontos.txt");
      await waitForState(page, ["exploring"]);
      let before = await runNumber(page);
      await page.check(control.box);
      await newRun(page, before);
      await waitForState(page, ["exploring", "waiting"]);
      const script = control.script ?? [];
      if (control.drive) await control.drive(page);
      const at = control.pointerAt ?? [320, 240];
      const expected = nativeSnapshot(dir, [...control.args, "pontos.txt"], script);
      if (control.script && !control.same) {
        const still = nativeSnapshot(dir, [...control.args, "pontos.txt"], []);
        assert.notDeepEqual(expected.rgb, still.rgb, "the native program's picture did not change");
      }
      await waitForPicture(page, expected, pointerBox(ARROW, ...at));
      if (control.printed) {
        await page.waitForFunction(() => document.getElementById("printed").textContent !== "");
        assert.match(await text(page, "#printed"), control.printed);
      }
      await page.keyboard.press("q");
      await waitForState(page, ["ended"]);
      const native = runNative(dir, ["--report", ...control.args, "pontos.txt"], script);
      assert.equal(await text(page, "#report"), native.stdout.replace(/\n$/, ""));
      if (control.report) assert.match(native.stdout, control.report);
      // Unticked, the next run is a plain one again.
      before = await runNumber(page);
      await page.uncheck(control.box);
      await newRun(page, before);
      await waitForState(page, ["exploring"]);
      await waitForPicture(page, nativeSnapshot(dir, ["pontos.txt"], []), pointerBox(ARROW, 320, 240));
      await page.close();
    });
  }
});

describe("the canvas", () => {
  // The largest whole number of device pixels a screen pixel can take with the
  // canvas and the status line under it seen whole.
  const WINDOWS = [
    { width: 1400, height: 1200, ratio: 1 },
    { width: 1920, height: 1200, ratio: 1 },
    { width: 2560, height: 1600, ratio: 1 },
    { width: 1280, height: 800, ratio: 2 },
    { width: 1536, height: 864, ratio: 1.25 },
    { width: 800, height: 600, ratio: 1 },
  ];
  for (const window of WINDOWS) {
    test(`in ${window.width} x ${window.height} at ${window.ratio} device pixels a pixel: the largest whole scale that fits, sharp`, async () => {
      const page = await browser.newPage();
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Emulation.setDeviceMetricsOverride",
        { width: window.width, height: window.height, deviceScaleFactor: window.ratio, mobile: false });
      await page.goto(`${site.origin}/`);
      await waitForState(page, ["exploring"]);
      await page.keyboard.press("q");
      await waitForState(page, ["ended"]);
      const box = await page.evaluate(() => {
        const canvas = document.getElementById("screen");
        const r = canvas.getBoundingClientRect();
        const status = document.getElementById("status").getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height, below: status.height,
          innerWidth: document.documentElement.clientWidth, innerHeight: window.innerHeight, ratio: devicePixelRatio };
      });
      assert.equal(box.ratio, window.ratio);
      const scale = Math.round((box.width * box.ratio) / 640);
      assert.ok(scale >= 1);
      assert.ok(Math.abs(box.width * box.ratio - 640 * scale) < 0.01 && Math.abs(box.height * box.ratio - 480 * scale) < 0.01,
        `the canvas is ${box.width * box.ratio} x ${box.height * box.ratio} device pixels`);
      const fits = (k) => box.left + (640 * k) / box.ratio <= box.innerWidth &&
        box.top + (480 * k) / box.ratio + box.below <= box.innerHeight;
      if (scale > 1) assert.ok(fits(scale), `scale ${scale} does not fit: ${JSON.stringify(box)}`);
      assert.ok(!fits(scale + 1), `scale ${scale + 1} would fit too: ${JSON.stringify(box)}`);
      // Sharp: each screen pixel is a scale x scale square of its colour on the device.
      const shot = await cdp.send("Page.captureScreenshot", { format: "png" });
      const file = path.join(tempDir(), "page.png");
      fs.writeFileSync(file, Buffer.from(shot.data, "base64"));
      const image = readPalettePng(file);
      const final = nativeSnapshot(exampleFolder(), ["dados.txt"], null);
      // The canvas's corner on the device: its CSS corner, snapped by the
      // browser to a whole device pixel one way or the other. The rows below
      // the window (a window too small for 1 x) are not on the screenshot.
      const rows = Math.min(480 * scale, image.height - Math.ceil(box.top * box.ratio));
      const wrongAt = (x0, y0) => {
        const wrong = [];
        for (let y = 0; y < rows && wrong.length < 5; ++y) {
          for (let x = 0; x < 640 * scale && wrong.length < 5; ++x) {
            const i = (y0 + y) * image.width + x0 + x, j = Math.floor(y / scale) * 640 + Math.floor(x / scale);
            if (image.rgb[i * 3] !== final.rgb[j * 3] || image.rgb[i * 3 + 1] !== final.rgb[j * 3 + 1] ||
                image.rgb[i * 3 + 2] !== final.rgb[j * 3 + 2]) wrong.push(`(${x}, ${y})`);
          }
        }
        return wrong;
      };
      const corners = [];
      for (const x0 of new Set([Math.floor(box.left * box.ratio), Math.ceil(box.left * box.ratio)])) {
        for (const y0 of new Set([Math.floor(box.top * box.ratio), Math.ceil(box.top * box.ratio)])) {
          corners.push({ x0, y0, wrong: wrongAt(x0, y0) });
        }
      }
      assert.ok(corners.some((corner) => corner.wrong.length === 0),
        `device pixels differ from the screen pixel they show: ${JSON.stringify(corners)}`);
      await page.close();
    });
  }

  test("the program's pointer goes when the page's pointer leaves the canvas, and comes back with it", async () => {
    const page = await openPage();
    const dir = exampleFolder();
    await page.mouse.move(...(await pagePoint(page, 400, 300)));
    const shown = nativeSnapshot(dir, ["dados.txt"], ["move 400 300"]);
    await waitForPicture(page, shown, pointerBox(ARROW, 400, 300));
    assert.ok(differences(await canvasPixels(page), shown, null).count > 0, "no pointer over the canvas");
    const box = await page.$eval("#screen", (canvas) => canvas.getBoundingClientRect().toJSON());
    await page.mouse.move(box.right + 40, box.top + 20);
    // Off the canvas: the picture alone, as the snapshot holds it.
    await waitForPicture(page, shown, null);
    await page.mouse.move(...(await pagePoint(page, 400, 300)));
    const back = Date.now();
    while (differences(await canvasPixels(page), shown, null).count === 0 && Date.now() - back < 10000) {
      await page.waitForTimeout(50);
    }
    assert.ok(differences(await canvasPixels(page), shown, null).count > 0, "the pointer did not come back");
    await waitForPicture(page, shown, pointerBox(ARROW, 400, 300));
    await page.close();
  });
});
