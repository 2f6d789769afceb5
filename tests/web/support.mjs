// Helpers of the browser tests: the native program's snapshots, a static file
// server on a free loopback port, and Debian's chromium under playwright-core.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

export const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const siteDir = process.env.ENCONTRO_SITE || path.join(sourceDir, "build-web/site");
export const nativeBinary = process.env.ENCONTRO_BINARY || path.join(sourceDir, "build/encontro");
export const examplesDir = path.join(sourceDir, "examples");

// A fresh temporary folder, removed when the process ends.
export function tempDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "encontro-web-"));
  process.on("exit", () => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// Decodes an 8-bit PNG of colour type 3 (what the program writes) into
// { width, height, rgb (3 bytes a pixel), index (colour indices), palette };
// one of colour type 2 or 6 (RGB, RGBA: what a browser writes) into { width, height, rgb }.
export function readPalettePng(file) {
  const bytes = fs.readFileSync(file);
  let offset = 8;
  let width = 0, height = 0, palette = null, channels = 1;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString("latin1", offset + 4, offset + 8);
    const body = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 3: 1, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error(`${file}: not an 8-bit palette, RGB or RGBA PNG`);
    } else if (type === "PLTE") palette = body;
    else if (type === "IDAT") data.push(body);
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const samples = new Uint8Array(stride * height);
  const previous = new Uint8Array(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = samples.subarray(y * stride, (y + 1) * stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[x - channels] : 0, b = previous[x], c = x >= channels ? previous[x - channels] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[x] = (row[x] + predictor) & 255;
    }
    previous.set(out);
  }
  const rgb = new Uint8Array(width * height * 3);
  if (channels > 1) {
    for (let i = 0; i < width * height; ++i) rgb.set(samples.subarray(i * channels, i * channels + 3), i * 3);
    return { width, height, rgb };
  }
  for (let i = 0; i < width * height; ++i) rgb.set(palette.subarray(samples[i] * 3, samples[i] * 3 + 3), i * 3);
  return { width, height, rgb, index: samples, palette };
}

// Runs the native program headless in dir on the data file, with an input
// script of the given lines; returns { status, stdout, stderr }.
export function runNative(dir, args, scriptLines = null, extraEnv = {}) {
  const env = { PATH: process.env.PATH, ENCONTRO_VIDEO: "headless", ...extraEnv };
  if (scriptLines) {
    fs.writeFileSync(path.join(dir, "input.script"), `${scriptLines.join("\n")}\n`);
    env.ENCONTRO_INPUT = path.join(dir, "input.script");
  }
  const result = spawnSync(nativeBinary, args, { cwd: dir, env, argv0: "encontro", encoding: "latin1" });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}

// A folder holding copies of the example's files (and any others given).
export function exampleFolder(extra = {}) {
  const dir = tempDir();
  for (const name of ["dados.txt", "encontro.cfg", "subdiv.txt"]) {
    fs.copyFileSync(path.join(examplesDir, name), path.join(dir, name));
  }
  for (const [name, text] of Object.entries(extra)) fs.writeFileSync(path.join(dir, name), text);
  return dir;
}

const CONTENT_TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
  ".txt": "text/plain", ".cfg": "text/plain",
};

// Serves the site's files (or another site's) on a free loopback port; resolves to { server, origin }.
export async function serveSite(folder = siteDir) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const file = path.join(root, name.endsWith("/") ? `${name}index.html` : name);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403);
      response.end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { "Content-Type": CONTENT_TYPES[path.extname(file)] || "application/octet-stream" });
      response.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// The chromium on PATH (or CHROMIUM), as the machine's packages install it.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error("chromium not found on PATH (set CHROMIUM)");
}

// Headless chromium with a new empty profile; playwright adds --no-sandbox.
export async function launchBrowser() {
  const profile = tempDir();
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    viewport: { width: 1400, height: 1200 },
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
}
