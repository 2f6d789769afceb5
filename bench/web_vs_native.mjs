// Times the web build in headless chromium against the native program on one
// file of intersection points, alternately: native headless from start to
// written snapshot, and the page from opening the file through its input to
// the picture drawn (the canvas's data-state leaving "drawing"). Both use the
// example's encontro.cfg and subdiv.txt.
//   node bench/web_vs_native.mjs [POINTS] [ROUNDS]      (defaults: 1000000, 3)
// Needs build/encontro, build/bench/make_points, the site (scripts/build-web.sh)
// and tests/web's node_modules (scripts/test-web.sh installs them).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { exampleFolder, launchBrowser, runNative, serveSite, sourceDir } from "../tests/web/support.mjs";

const points = Number(process.argv[2] || 1000000);
const rounds = Number(process.argv[3] || 3);
const dir = exampleFolder();
const data = path.join(dir, `points_${points}.txt`);
const made = spawnSync(path.join(sourceDir, "build/bench/make_points"), [String(points), data]);
if (made.status !== 0) throw new Error(`make_points failed: ${made.stderr}`);

const site = await serveSite();
const browser = await launchBrowser();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const native = [], web = [];
for (let round = 1; round <= rounds; ++round) {
  const start = process.hrtime.bigint();
  const run = runNative(dir, [path.basename(data)], null, { ENCONTRO_SNAPSHOT: path.join(dir, "shot.png") });
  if (run.status !== 0) throw new Error(`native run failed: ${run.stderr}`);
  native.push(Number(process.hrtime.bigint() - start) / 1e6);

  const page = await browser.newPage();
  await page.goto(`${site.origin}/`);
  await page.waitForFunction(() => document.getElementById("screen").dataset.state === "exploring");
  const opened = Date.now();
  await page.setInputFiles("#data-file", data);
  await page.waitForFunction((name) => document.getElementById("in-force").textContent.includes(name) &&
    document.getElementById("screen").dataset.state === "exploring", path.basename(data), { timeout: 600000 });
  web.push(Date.now() - opened);
  await page.close();
  console.log(`round ${round}: native ${native.at(-1).toFixed(0)} ms, web ${web.at(-1)} ms`);
}
await browser.close();
site.server.close();
console.log(`points: ${points}; median of ${rounds} rounds`);
console.log(`native (read, check, draw, snapshot): ${median(native).toFixed(0)} ms`);
console.log(`web (file read by the page, run to the picture): ${median(web)} ms`);
console.log(`ratio web / native: ${(median(web) / median(native)).toFixed(2)}`);
fs.rmSync(path.join(dir, "shot.png"), { force: true });
