// Times the web build in headless chromium against the native program on one
// file of intersection points, interleaved: native headless with one thread
// (--threads 1: the page has one), from start to written snapshot; and the page,
// from setting the file on its input to the new run's picture drawn. The page's
// clock waits for a change of state seen after the file is set (the canvas's run
// number grows, then its data-state leaves "drawing") and checks that the report
// it then shows counts the file's points, so the old run's picture is never timed.
// Both use the example's encontro.cfg and subdiv.txt and the page's options
// (--report, --report-json, --rejects); the page's report must be the native
// one, to the last digit printed. With OTHER_SITE (a folder of another
// build of the site), that page is timed too, in the same rounds.
//   node bench/web_vs_native.mjs [POINTS] [ROUNDS] [OTHER_SITE]      (defaults: 1000000, 5)
// Needs build/encontro, build/bench/make_points, the site (scripts/build-web.sh)
// and tests/web's node_modules (scripts/test-web.sh installs them).
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { exampleFolder, launchBrowser, runNative, serveSite, sourceDir } from "../tests/web/support.mjs";

const points = Number(process.argv[2] || 1000000);
const rounds = Number(process.argv[3] || 5);
const otherSite = process.argv[4] || null;
const dir = exampleFolder();
const name = `points_${points}.txt`;
const data = path.join(dir, name);
const made = spawnSync(path.join(sourceDir, "build/bench/make_points"), [String(points), data]);
if (made.status !== 0) throw new Error(`make_points failed: ${made.stderr}`);

const browser = await launchBrowser();
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const nativeArgs = ["--threads", "1", "--report", "--report-json", "native.json", "--rejects", "native.tsv", name];
const native = [];

// A page of one site, loaded and showing its example; times() sets the file and times the run.
async function openSitePage(folder) {
  const site = await serveSite(folder);
  const page = await browser.newPage();
  await page.goto(`${site.origin}/`);
  await page.waitForFunction(() => document.getElementById("screen").dataset.state === "exploring");
  const times = [];
  const time = async () => {
    // The file is set and the clock started in the page, in one task.
    const before = await page.$eval("#screen", (canvas) => Number(canvas.dataset.run));
    const handle = await page.$("#data-file");
    await page.evaluate(() => {
      window.benchStart = null;
      document.getElementById("data-file").addEventListener("change", () => { window.benchStart = performance.now(); },
        { once: true, capture: true });
    });
    await handle.setInputFiles(data);
    const result = await page.waitForFunction((last) => {
      const canvas = document.getElementById("screen");
      if (Number(canvas.dataset.run) <= last || canvas.dataset.state === "drawing") return null;
      return { ms: performance.now() - window.benchStart, state: canvas.dataset.state, points: canvas.dataset.points };
    }, before, { timeout: 600000, polling: 5 });
    const seen = await result.jsonValue();
    if (seen.state !== "exploring" || Number(seen.points) !== points) {
      throw new Error(`the page's run ended in ${seen.state} with ${seen.points} points, not ${points}`);
    }
    times.push(seen.ms);
    return seen.ms;
  };
  // The report the page shows once the run has read the file.
  const report = () => page.$eval("#report", (element) => element.textContent);
  const close = async () => {
    await page.close();
    site.server.close();
  };
  return { times, time, report, close };
}

const web = await openSitePage(undefined);
const other = otherSite ? await openSitePage(otherSite) : null;
for (let round = 1; round <= rounds; ++round) {
  const start = process.hrtime.bigint();
  const run = runNative(dir, nativeArgs, null, { ENCONTRO_SNAPSHOT: path.join(dir, "shot.png") });
  if (run.status !== 0) throw new Error(`native run failed: ${run.stderr}`);
  native.push(Number(process.hrtime.bigint() - start) / 1e6);
  const nativePoints = JSON.parse(fs.readFileSync(path.join(dir, "native.json"), "utf8")).points;
  if (nativePoints !== points) throw new Error(`the native run counted ${nativePoints} points, not ${points}`);
  const webMs = await web.time();
  const otherMs = other ? await other.time() : null;
  // The page's report is the native one, every count and distance as printed.
  const nativeReport = run.stdout.toString().replace(/\n$/, "");
  if ((await web.report()) !== nativeReport) throw new Error(`the page's report differs from the native one:\n${await web.report()}\n---\n${nativeReport}`);
  console.log(`round ${round}: native ${native.at(-1).toFixed(0)} ms, web ${webMs.toFixed(0)} ms` +
    (other ? `, other site ${otherMs.toFixed(0)} ms` : ""));
}
await web.close();
await other?.close();
await browser.close();
console.log(`points: ${points}; medians of ${rounds} interleaved rounds`);
console.log(`native, one thread (read, check, draw, snapshot): ${median(native).toFixed(0)} ms`);
console.log(`web (file read by the page, run to the picture): ${median(web.times).toFixed(0)} ms`);
console.log(`ratio web / native: ${(median(web.times) / median(native)).toFixed(2)}`);
if (other) {
  console.log(`other site (${otherSite}): ${median(other.times).toFixed(0)} ms, ratio to native ` +
    `${(median(other.times) / median(native)).toFixed(2)}`);
}
