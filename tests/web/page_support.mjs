// Helpers of the page's tests: the canvas's state and pixels, compared with
// the native program's snapshots, and the program's pointer images.
import assert from "node:assert/strict";
import path from "node:path";

import { readPalettePng, runNative } from "./support.mjs";

// The pointer images of the exploration loop (screen mask, cursor mask) and
// their hot spots, as the program sets them.
export const ARROW = {
  hot: [2, 2],
  screen: [0xFFFF, 0xBFFF, 0x9FFF, 0x8FFF, 0x87FF, 0x83FF, 0x81FF, 0x80FF,
    0x807F, 0x83FF, 0xB3FF, 0xF3FF, 0xF9FF, 0xF9FF, 0xF9FF, 0xFFFF],
  cursor: [0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
    0x7F80, 0x7C00, 0x4C00, 0x0C00, 0x0600, 0x0600, 0x0600, 0x0000],
};
export const CROSSHAIR = {
  hot: [8, 8],
  screen: [0xFFFF, 0xF80F, 0xF777, 0xEF7B, 0xDF7D, 0xBF7E, 0xBF7E, 0xBFFE,
    0x81C0, 0xBFFE, 0xBF7E, 0xBF7E, 0xDF7D, 0xEF7B, 0xF777, 0xF80F],
  cursor: [0x0000, 0x07F0, 0x0888, 0x1084, 0x2082, 0x4081, 0x4081, 0x4001,
    0x7E3F, 0x4001, 0x4081, 0x4081, 0x2082, 0x1084, 0x0888, 0x07F0],
};

export const PICTURE_TIMEOUT_MS = 30000;

export async function waitForState(page, states) {
  await page.waitForFunction((wanted) => wanted.includes(document.getElementById("screen").dataset.state),
    states, { timeout: PICTURE_TIMEOUT_MS });
  return page.$eval("#screen", (canvas) => canvas.dataset.state);
}

// The canvas's pixels: { width, height, rgba }.
export async function canvasPixels(page) {
  const shot = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  return { width: shot.width, height: shot.height, rgba: Buffer.from(shot.data, "base64") };
}

// The pointer's 16 x 16 box on the screen.
export function pointerBox(image, x, y) {
  return { left: x - image.hot[0], top: y - image.hot[1], right: x - image.hot[0] + 15, bottom: y - image.hot[1] + 15 };
}

export function inBox(box, x, y) {
  return box && x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

// Pixels where the canvas differs from the snapshot, outside the box;
// { count, first } with the first few differences described.
export function differences(canvas, snapshot, box) {
  if (canvas.width !== snapshot.width || canvas.height !== snapshot.height) {
    return { count: Infinity, first: [`size ${canvas.width}x${canvas.height} vs ${snapshot.width}x${snapshot.height}`] };
  }
  let count = 0;
  const first = [];
  for (let y = 0; y < canvas.height; ++y) {
    for (let x = 0; x < canvas.width; ++x) {
      if (inBox(box, x, y)) continue;
      const i = y * canvas.width + x;
      const same = canvas.rgba[i * 4] === snapshot.rgb[i * 3] && canvas.rgba[i * 4 + 1] === snapshot.rgb[i * 3 + 1] &&
        canvas.rgba[i * 4 + 2] === snapshot.rgb[i * 3 + 2] && canvas.rgba[i * 4 + 3] === 255;
      if (!same) {
        ++count;
        if (first.length < 5) first.push(`(${x}, ${y}): canvas ${canvas.rgba.subarray(i * 4, i * 4 + 3).join(",")} ` +
          `native ${snapshot.rgb.subarray(i * 3, i * 3 + 3).join(",")}`);
      }
    }
  }
  return { count, first };
}

// Waits until the canvas equals the snapshot outside the box.
export async function waitForPicture(page, snapshot, box) {
  const deadline = Date.now() + PICTURE_TIMEOUT_MS;
  let found;
  do {
    found = differences(await canvasPixels(page), snapshot, box);
    if (found.count === 0) return;
    await page.waitForTimeout(50);
  } while (Date.now() < deadline);
  assert.fail(`the canvas differs from the native snapshot in ${found.count} pixels: ${found.first.join("; ")}`);
}

// The pointer drawn as the window draws it: inside its box, each pixel is the
// snapshot's colour index AND the screen mask, XOR the cursor mask, shown
// through the snapshot's palette.
export function assertPointerDrawn(canvas, snapshot, image, x, y) {
  const box = pointerBox(image, x, y);
  const wrong = [];
  for (let row = 0; row < 16; ++row) {
    for (let col = 0; col < 16; ++col) {
      const px = box.left + col, py = box.top + row;
      if (px < 0 || py < 0 || px >= canvas.width || py >= canvas.height) continue;
      const bit = 0x8000 >> col;
      const i = py * canvas.width + px;
      let index = snapshot.index[i];
      if (!(image.screen[row] & bit)) index = 0;
      if (image.cursor[row] & bit) index ^= 15;
      const expected = snapshot.palette.subarray(index * 3, index * 3 + 3);
      if (canvas.rgba[i * 4] !== expected[0] || canvas.rgba[i * 4 + 1] !== expected[1] ||
          canvas.rgba[i * 4 + 2] !== expected[2]) wrong.push(`(${px}, ${py})`);
    }
  }
  assert.deepEqual(wrong, [], "pointer pixels differ from the pointer image");
}

// Whole page coordinates inside a screen pixel (mouse events carry whole
// CSS pixels, and the canvas may start at a fraction of one).
export async function pagePoint(page, x, y) {
  const box = await page.$eval("#screen", (canvas) => {
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, scale: r.width / canvas.width };
  });
  return [Math.ceil(box.left + x * box.scale), Math.ceil(box.top + y * box.scale)];
}

// The native program's snapshot of a run in dir: args, and the input script's
// lines up to a "snap" of the picture wanted (with a script, even an empty one,
// the program has a mouse and explores, as on the page); without a script
// (null) the snapshot of the run's end, with no mouse.
export function nativeSnapshot(dir, args, script, extraEnv = {}) {
  const file = path.join(dir, `snap-${Math.random().toString(36).slice(2)}.png`);
  const lines = script ? [...script, `snap ${file}`] : null;
  const env = script ? { ...extraEnv } : { ...extraEnv, ENCONTRO_SNAPSHOT: file };
  const result = runNative(dir, args, lines, env);
  assert.equal(result.status, 0, `native run failed: ${result.stderr}`);
  return readPalettePng(file);
}
