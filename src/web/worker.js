// The page's worker: runs the conversion, the WebAssembly that follows this
// script in the same worker, on one file at a time, and sends the page the
// records, the odd lines and the counts. The file is read in chunks, each
// while the one before is converted, so the page never waits and memory
// holds no more than two chunks of input; the records are kept in Blobs,
// which the browser may keep on disk.
"use strict";

// Odd lines kept to show; all are counted.
const kMaxOddLines = 2000;
// Bytes of the file read at once. The next chunk is read while the
// conversion goes through this one.
const kReadChunk = 2 * 1024 * 1024;
// Bytes of records gathered before they are copied into a Blob.
const kRecordsPerBlob = 4 * 1024 * 1024;

// One buffer for the records, used again for each Blob: the Blob takes a
// copy, and nothing is left for the garbage collector.
const staging = new Uint8Array(kRecordsPerBlob);
let chunks = [];  // the bytes read and not yet handed on, in order
let stagingUsed = 0;
let blobs = [];
let oddLines = [];

function workerTakeBytes(buffer, count) {
  while (count > 0) {
    const part = chunks[0].subarray(0, Math.min(count, chunks[0].length));
    HEAPU8.set(part, buffer);
    buffer += part.length;
    count -= part.length;
    chunks[0] = chunks[0].subarray(part.length);
    if (chunks[0].length === 0) chunks.shift();
  }
}

function workerTakeRecords(data, length) {
  if (stagingUsed + length > staging.length) foldRecords();
  staging.set(HEAPU8.subarray(data, data + length), stagingUsed);
  stagingUsed += length;
}

function workerTakeOddLine(line, data, length) {
  if (oddLines.length < kMaxOddLines) {
    oddLines.push({ line: line, bytes: HEAPU8.slice(data, data + length) });
  }
}

function foldRecords() {
  if (stagingUsed > 0) blobs.push(new Blob([staging.subarray(0, stagingUsed)]));
  stagingUsed = 0;
}

function text(pointer, length) {
  return new TextDecoder().decode(HEAPU8.subarray(pointer, pointer + length));
}

function held() {
  let bytes = 0;
  for (const part of chunks) bytes += part.length;
  return bytes;
}

async function convert(file) {
  chunks = [];
  stagingUsed = 0;
  blobs = [];
  oddLines = [];
  Module._kakolinkBegin();
  postMessage({ type: "progress", done: 0, total: file.size });
  const readAt = (at) => file.slice(at, Math.min(file.size, at + kReadChunk)).arrayBuffer();
  let offset = 0;
  let next = file.size > 0 ? readAt(0) : null;
  let at = 0;
  for (;;) {
    let failed = false;
    if (next !== null) {
      try {
        const bytes = new Uint8Array(await next);
        offset += bytes.length;
        if (bytes.length > 0) chunks.push(bytes);
        // An empty read before the end: the file shrank since it was chosen.
        failed = bytes.length === 0;
      } catch (error) {
        failed = true;
      }
      next = !failed && offset < file.size ? readAt(offset) : null;
      postMessage({ type: "progress", done: offset, total: file.size });
    }
    const done = failed || offset >= file.size;
    at = Module._kakolinkGo(held(), done ? 1 : 0, failed ? 1 : 0);
    if (at !== 0) break;
  }
  at >>= 2;
  const counts = {
    records: HEAPU32[at],
    oddLines: HEAPU32[at + 1],
    blankLines: HEAPU32[at + 2],
    lines: HEAPU32[at + 3],
    readFailed: HEAP32[at + 4] !== 0,
  };
  foldRecords();
  const records = new Blob(blobs, { type: "text/plain" });
  blobs = [];
  chunks = [];
  postMessage({ type: "done", counts: counts, records: records, oddLines: oddLines });
}

var Module = {
  onRuntimeInitialized: function () {
    postMessage({
      type: "ready",
      messages: {
        oddKey: text(Module._kakolinkMessage(0), Module._kakolinkMessageLength(0)),
        readFailed: text(Module._kakolinkMessage(1), Module._kakolinkMessageLength(1)),
      },
    });
  },
};

onmessage = function (event) {
  convert(event.data.file).catch((error) => {
    // Past the browser's limits, say: what was converted is still handed on.
    let records = null;
    try {
      foldRecords();
      records = new Blob(blobs, { type: "text/plain" });
    } catch (ignored) {
      records = null;
    }
    blobs = [];
    chunks = [];
    postMessage({ type: "failed", records: records, oddLines: oddLines,
                  error: String(error && error.message ? error.message : error) });
  });
};
