// Profiles one run of the page in headless chromium (the DevTools protocol's
// sampling profiler) and prints the functions by self time, and the total.
//   node bench/web_profile.mjs [POINTS] [SITE]
// SITE: a site built with --profiling-funcs, so that the wasm functions keep their names.
// TOP=N prints N functions (default 45); URLS=1 adds each one's file and line;
// PROFILE_OUT=FILE keeps the whole profile (JSON, as the DevTools protocol gives it).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { exampleFolder, launchBrowser, serveSite, sourceDir } from "../tests/web/support.mjs";

const points = Number(process.argv[2] || 1000000);
const folder = process.argv[3];
const dir = exampleFolder();
const data = path.join(dir, `points_${points}.txt`);
const made = spawnSync(path.join(sourceDir, "build/bench/make_points"), [String(points), data]);
if (made.status !== 0) throw new Error(`make_points failed: ${made.stderr}`);

const browser = await launchBrowser();
const site = await serveSite(folder);
const page = await browser.newPage();
await page.goto(`${site.origin}/`);
await page.waitForFunction(() => document.getElementById("screen").dataset.state === "exploring");
const session = await page.context().newCDPSession(page);
await session.send("Profiler.enable");
await session.send("Profiler.setSamplingInterval", { interval: 100 });
const before = await page.$eval("#screen", (canvas) => Number(canvas.dataset.run));
await session.send("Profiler.start");
const start = Date.now();
await (await page.$("#data-file")).setInputFiles(data);
await page.waitForFunction((last) => {
  const canvas = document.getElementById("screen");
  return Number(canvas.dataset.run) > last && canvas.dataset.state !== "drawing";
}, before, { timeout: 600000, polling: 5 });
const wall = Date.now() - start;
const { profile } = await session.send("Profiler.stop");
const self = new Map();
const byId = new Map(profile.nodes.map((node) => [node.id, node]));
const counts = new Map();
for (const id of profile.samples) counts.set(id, (counts.get(id) || 0) + 1);
let total = 0;
for (const [id, count] of counts) {
  const frame = byId.get(id).callFrame;
  const name = (frame.functionName || "(anonymous)") + (process.env.URLS ? ` ${frame.url.replace(/^.*\//, "")}:${frame.lineNumber}` : "");
  self.set(name, (self.get(name) || 0) + count);
  total += count;
}
console.log(`wall ${wall} ms; samples ${total}`);
for (const [name, count] of [...self].sort((a, b) => b[1] - a[1]).slice(0, Number(process.env.TOP || 45))) {
  console.log(`${(100 * count / total).toFixed(1).padStart(5)} %  ${name}`);
}
if (process.env.PROFILE_OUT) fs.writeFileSync(process.env.PROFILE_OUT, JSON.stringify(profile));
await browser.close();
site.server.close();
