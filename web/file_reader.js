// The page's reader of data files, a worker: reads a file in slices and hands
// each over to the page as it comes (transferred, not copied), so that the
// file is read beside the program instead of before it. A new file ends the
// reading of the one before.
//   in:  { id, file }           out: { id, bytes } ..., then { id, end: true } or { id, error }
"use strict";

// NOTE: the first slice is small, so that the program has its first lines
// soon; the rest are large, since each costs a message and a turn.
const FIRST_SLICE_BYTES = 1 << 20;
const SLICE_BYTES = 4 << 20;
let reading = 0;

onmessage = async (event) => {
  const { id, file } = event.data;
  reading = id;
  try {
    for (let at = 0; at < file.size;) {
      const end = at + (at === 0 ? FIRST_SLICE_BYTES : SLICE_BYTES);
      const bytes = await file.slice(at, end).arrayBuffer();
      at = end;
      if (reading !== id) return;
      postMessage({ id, bytes }, [bytes]);
    }
    postMessage({ id, end: true });
  } catch (error) {
    if (reading === id) postMessage({ id, error: error.message || String(error) });
  }
};
