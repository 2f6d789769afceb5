// The page's reader of data files, a worker: reads a file in slices and hands
// each over to the page as it comes (transferred, not copied), so that the
// file is read beside the program instead of before it. A new file ends the
// reading of the one before.
//   in:  { id, file }           out: { id, bytes } ..., then { id, end: true } or { id, error }
"use strict";

const SLICE_BYTES = 4 << 20;
let reading = 0;

onmessage = async (event) => {
  const { id, file } = event.data;
  reading = id;
  try {
    for (let at = 0; at < file.size; at += SLICE_BYTES) {
      const bytes = await file.slice(at, at + SLICE_BYTES).arrayBuffer();
      if (reading !== id) return;
      postMessage({ id, bytes }, [bytes]);
    }
    postMessage({ id, end: true });
  } catch (error) {
    if (reading === id) postMessage({ id, error: error.message || String(error) });
  }
};
