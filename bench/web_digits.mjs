// Counts the points whose distances the page prints otherwise than the
// native program, digit for digit: both check one file with a tolerance of
// 1e-300, so that every point is a reject and the rejects give all three
// distances of every point to 17 digits; the two rejects files are compared
// line by line. (The page has no control for the tolerance: one checkbox is
// given the option for this run.)
//   node bench/web_digits.mjs [POINTS]      (default 200000; bench/make_points's file)
// Needs build/encontro, build/bench/make_points, the site and tests/web's node_modules.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { exampleFolder, launchBrowser, runNative, serveSite, sourceDir } from "../tests/web/support.mjs";

const points = Number(process.argv[2] || 200000);
const dir = exampleFolder();
const made = spawnSync(path.join(sourceDir, "build/bench/make_points"), [String(points), path.join(dir, "p.txt")]);
if (made.status !== 0) throw new Error(`make_points failed: ${made.stderr}`);
const site = await serveSite();
const browser = await launchBrowser();
const page = await browser.newPage();
await page.goto(`${site.origin}/`);
await page.waitForFunction(() => document.getElementById("screen").dataset.state === "exploring");
await page.evaluate(() => {
  const box = document.getElementById("coverage");
  box.dataset.option = "--tolerance";
  box.dataset.value = "1e-300";
  box.disabled = false;
  box.checked = true;
});
const before = await page.$eval("#screen", (canvas) => Number(canvas.dataset.run));
await page.setInputFiles("#data-file", path.join(dir, "p.txt"));
await page.waitForFunction((last) => {
  const canvas = document.getElementById("screen");
  return Number(canvas.dataset.run) > last && canvas.dataset.state === "exploring";
}, before, { timeout: 600000 });
await page.keyboard.press("q");
await page.waitForFunction(() => document.getElementById("screen").dataset.state === "ended");
const [saved] = await Promise.all([page.waitForEvent("download"), page.click("#save-rejects")]);
await saved.saveAs(path.join(dir, "web.tsv"));
await browser.close();
site.server.close();

const run = runNative(dir, ["--tolerance", "1e-300", "--rejects", "native.tsv", "p.txt"]);
if (run.status !== 0) throw new Error(`native run failed: ${run.stderr}`);
const web = fs.readFileSync(path.join(dir, "web.tsv"), "latin1").split("\n");
const native = fs.readFileSync(path.join(dir, "native.tsv"), "latin1").split("\n");
if (web.length !== native.length) throw new Error(`the page rejected ${web.length - 2} points, native ${native.length - 2}`);
let checked = 0, differ = 0;
const columns = [0, 0, 0];
for (let i = 1; i < native.length; ++i) {
  if (native[i] === "") continue;
  ++checked;
  const a = native[i].split("\t"), b = web[i].split("\t");
  let any = false;
  for (let c = 0; c < 3; ++c) {
    if (a[2 + c] !== b[2 + c]) {
      ++columns[c];
      any = true;
    }
  }
  if (any) ++differ;
}
console.log(`points: ${checked}; with a distance printed otherwise: ${differ} (${(100 * differ / checked).toFixed(2)} %)`);
console.log(`  to F ${columns[0]}, to G ${columns[1]}, F to G ${columns[2]}`);
