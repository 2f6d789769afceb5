// The web build in a real browser: Debian's chromium, headless, driven by
// playwright-core, on the site served from loopback. Every picture on the
// canvas is compared pixel for pixel with the native program's snapshot of the
// same files and the same input (the program's pointer, which snapshots never
// hold, is checked on its own against the pointer image).
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import {
  exampleFolder, examplesDir, launchBrowser, readPalettePng, runNative, serveSite, siteDir,
} from "./support.mjs";
import {
  ARROW, CROSSHAIR, assertPointerDrawn, canvasPixels, differences, nativeSnapshot, pagePoint, pointerBox,
  waitForPicture, waitForState,
} from "./page_support.mjs";

let site = null;
let browser = null;
const otherOrigins = [];

before(async () => {
  site = await serveSite();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  site?.server.close();
});

// A new page on the site, with every request off the site's origin noted.
async function openPage(address = "/") {
  const page = await browser.newPage();
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (url.origin !== site.origin && url.protocol !== "data:") otherOrigins.push(request.url());
  });
  await page.goto(`${site.origin}${address}`);
  return page;
}

describe("the web build in headless chromium", () => {
  test("the site holds the page, the program and the example, under 3 MB", () => {
    let total = 0;
    const walk = (dir) => {
      for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
        const file = path.join(dir, entry.name);
        if (entry.isDirectory()) walk(file);
        else total += fs.statSync(file).size;
      }
    };
    walk(siteDir);
    for (const name of ["index.html", "page.js", "page.css", "encontro.js", "encontro.wasm",
      "example/dados.txt", "example/encontro.cfg", "example/subdiv.txt"]) {
      assert.ok(fs.existsSync(path.join(siteDir, name)), `${name} is missing`);
    }
    assert.ok(total < 3 * 1024 * 1024, `the site takes ${total} bytes`);
    console.log(`site size: ${total} bytes`);
  });

  test("the example is drawn at once, as the native program draws it, with the arrow pointer", async () => {
    const page = await openPage();
    const start = Date.now();
    assert.equal(await waitForState(page, ["exploring", "waiting", "ended", "failed"]), "exploring");
    console.log(`load to the example's picture: ${Date.now() - start} ms`);
    const snapshot = nativeSnapshot(exampleFolder(), ["dados.txt"], []);
    // The driver's reset centres the pointer; the loop shows the arrow.
    const box = pointerBox(ARROW, 320, 240);
    await waitForPicture(page, snapshot, box);
    assertPointerDrawn(await canvasPixels(page), snapshot, ARROW, 320, 240);
    // The backing store is the screen's size, scaled by a whole factor without smoothing.
    const style = await page.$eval("#screen", (canvas) => ({
      width: canvas.width, height: canvas.height, cssWidth: canvas.getBoundingClientRect().width,
      cssHeight: canvas.getBoundingClientRect().height, rendering: getComputedStyle(canvas).imageRendering,
      cursor: getComputedStyle(canvas).cursor,
    }));
    assert.deepEqual([style.width, style.height], [640, 480]);
    assert.ok(Number.isInteger(style.cssWidth / 640) && style.cssWidth / 640 === style.cssHeight / 480,
      `scaled by ${style.cssWidth / 640} x ${style.cssHeight / 480}`);
    assert.equal(style.rendering, "pixelated");
    assert.equal(style.cursor, "none");
    await page.close();
  });

  test("?mode=ega gives the 640 x 350 screen, as ENCONTRO_MODE=ega does natively", async () => {
    const page = await openPage("/?mode=ega");
    assert.equal(await waitForState(page, ["exploring"]), "exploring");
    const snapshot = nativeSnapshot(exampleFolder(), ["dados.txt"], [], { ENCONTRO_MODE: "ega" });
    assert.deepEqual([snapshot.width, snapshot.height], [640, 350]);
    await waitForPicture(page, snapshot, pointerBox(ARROW, 320, 175));
    await page.close();
  });

  test("the pointer over F's domain window shows the panel read-out, and a click marks the point", async () => {
    const page = await openPage();
    await waitForState(page, ["exploring"]);
    const dir = exampleFolder();
    await page.mouse.move(...(await pagePoint(page, 95, 60)));
    const readOut = nativeSnapshot(dir, ["dados.txt"], ["move 95 60"]);
    await waitForPicture(page, readOut, pointerBox(CROSSHAIR, 95, 60));
    assertPointerDrawn(await canvasPixels(page), readOut, CROSSHAIR, 95, 60);

    await page.mouse.down();
    await page.mouse.up();
    const marked = nativeSnapshot(dir, ["dados.txt"], ["move 95 60", "down left", "up left", "pass 2"]);
    await waitForPicture(page, marked, pointerBox(CROSSHAIR, 95, 60));
    assert.ok(differences(await canvasPixels(page), readOut, pointerBox(CROSSHAIR, 95, 60)).count > 0,
      "the click changed nothing");

    // Into G's window, then out of both: the panels are emptied again.
    await page.mouse.move(...(await pagePoint(page, 120, 300)));
    await waitForPicture(page, nativeSnapshot(dir, ["dados.txt"], ["move 95 60", "down left", "up left", "pass 2",
      "move 120 300"]), pointerBox(CROSSHAIR, 120, 300));
    await page.mouse.move(...(await pagePoint(page, 400, 300)));
    await waitForPicture(page, nativeSnapshot(dir, ["dados.txt"], ["move 95 60", "down left", "up left", "pass 2",
      "move 120 300", "move 400 300"]), pointerBox(ARROW, 400, 300));
    await page.close();
  });

  test("a tap, press and release in one go, marks the point too", async () => {
    const page = await openPage();
    await waitForState(page, ["exploring"]);
    const [x, y] = await pagePoint(page, 95, 60);
    await page.mouse.move(x, y);
    // Both events in one task: the program cannot look at the button in between.
    await page.evaluate(([clientX, clientY]) => {
      const canvas = document.getElementById("screen");
      for (const type of ["mousedown", "mouseup"]) {
        canvas.dispatchEvent(new MouseEvent(type, { clientX, clientY, button: 0, bubbles: true, cancelable: true }));
      }
    }, [x, y]);
    await waitForPicture(page, nativeSnapshot(exampleFolder(), ["dados.txt"],
      ["move 95 60", "down left", "up left", "pass 2"]), pointerBox(CROSSHAIR, 95, 60));
    await page.close();
  });

  test("a key ends the run, and the page offers to run again", async () => {
    const page = await openPage();
    await waitForState(page, ["exploring"]);
    assert.equal(await page.isVisible("#run-again"), false);
    await page.keyboard.press("q");
    assert.equal(await waitForState(page, ["ended"]), "ended");
    assert.equal(await page.isVisible("#run-again"), true);
    // The last picture stays, now without the program's pointer: the snapshot's exactly,
    // and so is the picture the page saves.
    const final = nativeSnapshot(exampleFolder(), ["dados.txt"], []);
    await waitForPicture(page, final, null);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#save-picture")]);
    const saved = path.join(exampleFolder(), "saved.png");
    await download.saveAs(saved);
    assert.equal(download.suggestedFilename(), "encontro.png");
    const savedImage = readPalettePng(saved);
    const asCanvas = { width: savedImage.width, height: savedImage.height, rgba: new Uint8Array(savedImage.width * savedImage.height * 4) };
    for (let i = 0; i < savedImage.width * savedImage.height; ++i) {
      asCanvas.rgba.set([...savedImage.rgb.subarray(i * 3, i * 3 + 3), 255], i * 4);
    }
    assert.equal(differences(asCanvas, final, null).count, 0, "the saved picture differs from the snapshot");
    // The report panel shows the check summary the native program prints for the same files.
    const native = runNative(exampleFolder(), ["--report", "dados.txt"], null, {});
    assert.match(native.stdout, /^Check of dados\.txt: 2935 lines/);
    assert.equal(await page.$eval("#report", (pre) => pre.textContent), native.stdout.replace(/\n$/, ""));

    await page.click("#run-again");
    assert.equal(await waitForState(page, ["exploring"]), "exploring");
    // Escape (a special key on the page) ends it too.
    await page.keyboard.press("Escape");
    assert.equal(await waitForState(page, ["ended"]), "ended");
    await page.close();
  });

  test("a data file opened through the input draws what the native program draws for it", async () => {
    const page = await openPage();
    await waitForState(page, ["exploring"]);
    // Every fifth point of the example, a point off both surfaces and a broken line.
    const lines = fs.readFileSync(path.join(examplesDir, "dados.txt"), "latin1").split("\n");
    const mine = [lines[0], ...lines.slice(1).filter((_, i) => i % 5 === 0),
      "(1 2 3) (0.5 0.5) (1 2)", "(x y z)", ""].join("\n");
    const dir = exampleFolder({ "meus_pontos.txt": mine });
    await page.setInputFiles("#data-file", path.join(dir, "meus_pontos.txt"));
    // The run starts again: the old one ends, the new one draws and explores.
    await page.waitForFunction(() => document.getElementById("in-force").textContent.includes("meus_pontos.txt"));
    assert.equal(await waitForState(page, ["exploring"]), "exploring");
    const snapshot = nativeSnapshot(dir, ["meus_pontos.txt"], []);
    await waitForPicture(page, snapshot, pointerBox(ARROW, 320, 240));
    assert.ok(differences(await canvasPixels(page), nativeSnapshot(exampleFolder(), ["dados.txt"], []),
      pointerBox(ARROW, 320, 240)).count > 0, "the user's file drew the example's picture");
    // The keyboard is the screen's again once the file is open: a key ends the run.
    await page.keyboard.press("x");
    assert.equal(await waitForState(page, ["ended"]), "ended");
    await page.close();
  });

  test("a file opened while the program still draws ends that run at once and draws the new one", async () => {
    const page = await openPage();
    await waitForState(page, ["exploring"]);
    const lines = fs.readFileSync(path.join(examplesDir, "dados.txt"), "latin1").split("\n");
    const points = lines.slice(1).filter((line) => line.trim() !== "");
    const many = [lines[0], ...Array.from({ length: 150 }, () => points).flat(), ""].join("\n");
    const few = [lines[0], ...points.slice(0, 200), ""].join("\n");
    const dir = exampleFolder({ "muitos.txt": many, "poucos.txt": few });
    // A slow machine, so that the long drawing is still going on however fast the program is here.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 8 });
    await page.setInputFiles("#data-file", path.join(dir, "muitos.txt"));
    await page.waitForFunction(() => document.getElementById("in-force").textContent.includes("muitos.txt"));
    assert.equal(await waitForState(page, ["drawing"]), "drawing");
    // Every state the canvas goes through from here on.
    await page.evaluate(() => {
      const canvas = document.getElementById("screen");
      window.seenStates = [];
      new MutationObserver((records) => {
        for (const record of records) window.seenStates.push(record.oldValue);
      }).observe(canvas, { attributes: true, attributeFilter: ["data-state"], attributeOldValue: true });
    });
    await page.setInputFiles("#data-file", path.join(dir, "poucos.txt"));
    await page.waitForFunction(() => document.getElementById("in-force").textContent.includes("poucos.txt"));
    assert.equal(await waitForState(page, ["exploring"]), "exploring");
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    const seen = (await page.evaluate(() => [...window.seenStates, document.getElementById("screen").dataset.state]))
      .filter((state, i, all) => i === 0 || state !== all[i - 1]);
    assert.deepEqual(seen, ["drawing", "ended", "drawing", "exploring"], "the long drawing was not ended at once");
    await waitForPicture(page, nativeSnapshot(dir, ["poucos.txt"], []), pointerBox(ARROW, 320, 240));
    await page.close();
  });

  test("a configuration given through its input applies, with the final key wait", async () => {
    const page = await openPage();
    await waitForState(page, ["exploring"]);
    const config = `${fs.readFileSync(path.join(examplesDir, "encontro.cfg"), "latin1")}\n` +
      "mouse=N\ncor_fundo=1\neixos=N\ntam=25\n";
    const dir = exampleFolder({ "encontro.cfg": config });
    await page.setInputFiles("#cfg-file", path.join(dir, "encontro.cfg"));
    assert.equal(await waitForState(page, ["waiting"]), "waiting");
    await waitForPicture(page, nativeSnapshot(dir, ["dados.txt"], null), null);
    await page.keyboard.press("Enter");
    assert.equal(await waitForState(page, ["ended"]), "ended");
    await page.close();
  });

  test("files dropped on the page: encontro.cfg and subdiv.txt by name, the other one (named like an option) as data", async () => {
    const page = await openPage();
    await waitForState(page, ["exploring"]);
    const config = `${fs.readFileSync(path.join(examplesDir, "encontro.cfg"), "latin1")}\npontilhado=N\n`;
    const subdivision = fs.readFileSync(path.join(examplesDir, "subdiv.txt"), "latin1").split("\n").slice(0, 40)
      .join("\n");
    const data = fs.readFileSync(path.join(examplesDir, "dados.txt"), "latin1").split("\n").slice(0, 300).join("\n");
    const dir = exampleFolder({ "encontro.cfg": config, "subdiv.txt": subdivision, "-poucos.txt": data });
    await page.evaluate(([cfg, sub, points]) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([cfg], "encontro.cfg"));
      transfer.items.add(new File([points], "-poucos.txt"));
      transfer.items.add(new File([sub], "subdiv.txt"));
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [config, subdivision, data]);
    await page.waitForFunction(() => document.getElementById("in-force").textContent.includes("-poucos.txt"));
    assert.equal(await waitForState(page, ["exploring"]), "exploring");
    await waitForPicture(page, nativeSnapshot(dir, ["--", "-poucos.txt"], []), pointerBox(ARROW, 320, 240));
    await page.close();
  });

  // The data file is read in slices beside the run; a file of several slices,
  // with lines cut between them, read by the page's worker and, where the
  // page has none, by the page itself.
  const readers = [
    { name: "the reader worker", setUp: async () => {} },
    { name: "no worker (the page reads the slices)", setUp: (page) => page.addInitScript(() => {
      window.Worker = function Worker() { throw new Error("no workers here"); };
    }) },
    { name: "the page, the worker's script not served", setUp: (page) => page.route("**/file_reader.js",
      (route) => route.fulfill({ status: 404, body: "" })) },
  ];
  for (const reader of readers) {
    test(`a file of many slices, read by ${reader.name}: the native report and picture, and again from the kept slices`, async () => {
      const page = await browser.newPage();
      await reader.setUp(page);
      await page.goto(`${site.origin}/`);
      await waitForState(page, ["exploring"]);
      const lines = fs.readFileSync(path.join(examplesDir, "dados.txt"), "latin1").split("\n");
      const points = lines.slice(1).filter((line) => line.trim() !== "");
      // About 14 MB: four slices, and a last one.
      const big = [lines[0], ...Array.from({ length: 70 }, () => points).flat(), ""].join("\n");
      const dir = exampleFolder({ "grande.txt": big });
      const native = runNative(dir, ["--report", "grande.txt"]);
      assert.match(native.stdout, /205380 points/);
      const snapshot = nativeSnapshot(dir, ["grande.txt"], []);
      await page.setInputFiles("#data-file", path.join(dir, "grande.txt"));
      await page.waitForFunction(() => document.getElementById("in-force").textContent.includes("grande.txt"));
      for (const run of ["first", "again"]) {
        assert.equal(await waitForState(page, ["exploring"]), "exploring", `${run} run`);
        await waitForPicture(page, snapshot, pointerBox(ARROW, 320, 240));
        assert.equal(await page.$eval("#report", (pre) => pre.textContent), native.stdout.replace(/\n$/, ""),
          `${run} run`);
        await page.keyboard.press("q");
        assert.equal(await waitForState(page, ["ended"]), "ended");
        if (run === "first") await page.click("#run-again");
      }
      await page.close();
    });
  }

  test("a data file changed on disk after it was chosen: the program's read error, and the run ends", async () => {
    const page = await openPage();
    await waitForState(page, ["exploring"]);
    const dir = exampleFolder();
    const file = path.join(dir, "mudado.txt");
    fs.writeFileSync(file, `x y z uF vF uG vG\n${"(1 2 3) (0.5 0.5) (1 2)\n".repeat(1000)}`);
    // The browser's File is taken first, the file changed after: its reading then fails.
    await page.evaluate(() => {
      const input = document.createElement("input");
      input.type = "file";
      input.id = "chosen-before";
      document.body.append(input);
    });
    await page.setInputFiles("#chosen-before", file);
    fs.writeFileSync(file, "changed\n");
    const later = new Date(Date.now() + 10000);
    fs.utimesSync(file, later, later);
    await page.evaluate(() => {
      const input = document.getElementById("data-file");
      const transfer = new DataTransfer();
      transfer.items.add(document.getElementById("chosen-before").files[0]);
      input.files = transfer.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    });
    assert.equal(await waitForState(page, ["ended"]), "ended");
    assert.equal(await page.$eval("#messages", (element) => element.textContent),
      "encontro: cannot read mudado.txt: I/O error");
    assert.equal(await page.isVisible("#run-again"), true);
    await page.close();
  });

  test("the README's screenshot: the example explored in F's window", async (context) => {
    const file = process.env.ENCONTRO_WEB_SCREENSHOT;
    if (!file) {
      context.skip("ENCONTRO_WEB_SCREENSHOT not set");
      return;
    }
    const page = await browser.newPage();
    await page.setViewportSize({ width: 1120, height: 640 });
    await page.goto(`${site.origin}/`);
    await waitForState(page, ["exploring"]);
    await page.mouse.move(...(await pagePoint(page, 95, 60)));
    await waitForPicture(page, nativeSnapshot(exampleFolder(), ["dados.txt"], ["move 95 60"]),
      pointerBox(CROSSHAIR, 95, 60));
    await page.screenshot({ path: file });
    await page.close();
  });

  test("nothing is fetched from another origin", () => {
    assert.deepEqual(otherOrigins, []);
  });
});
