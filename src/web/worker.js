// The page's worker: runs the conversion, the WebAssembly that follows this
// script in the same worker, on one file at a time, and sends the page the
// records, the odd lines and the counts. The file is read a block at a
// time, as the conversion asks for it, so the page never waits and memory
// holds no more than a block of input; the records are kept in Blobs,
// which the browser may keep on disk.
"use strict";

// Odd lines kept to show; all are counted.
const kMaxOddLines = 2000;
// Bytes of records gathered before they are folded into a Blob.
const kRecordsPerBlob = 16 * 1024 * 1024;
// Bytes read between two reports of progress.
const kProgressStep = 4 * 1024 * 1024;

const reader = new FileReaderSync();
let file = null;
let offset = 0;
let lastProgress = 0;
let parts = [];
let partBytes = 0;
let blobs = [];
let oddLines = [];
let readError = "";

function workerReadFile(buffer, capacity) {
  if (offset >= file.size) return 0;
  const end = Math.min(file.size, offset + capacity);
  let bytes;
  try {
    bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, end)));
  } catch (error) {
    readError = String(error && error.name ? error.name : error);
    return -1;
  }
  HEAPU8.set(bytes, buffer);
  offset += bytes.length;
  if (offset - lastProgress >= kProgressStep) {
    lastProgress = offset;
    postMessage({ type: "progress", done: offset, total: file.size });
  }
  return bytes.length;
}

function workerTakeRecords(data, length) {
  parts.push(HEAPU8.slice(data, data + length));
  partBytes += length;
  if (partBytes >= kRecordsPerBlob) foldParts();
}

function workerTakeOddLine(line, data, length) {
  if (oddLines.length < kMaxOddLines) {
    oddLines.push({ line: line, bytes: HEAPU8.slice(data, data + length) });
  }
}

function foldParts() {
  if (parts.length > 0) blobs.push(new Blob(parts));
  parts = [];
  partBytes = 0;
}

function text(pointer, length) {
  return new TextDecoder().decode(HEAPU8.subarray(pointer, pointer + length));
}

function convert(given) {
  file = given;
  offset = 0;
  lastProgress = 0;
  parts = [];
  partBytes = 0;
  blobs = [];
  oddLines = [];
  readError = "";
  postMessage({ type: "progress", done: 0, total: file.size });
  const at = Module._kakolinkRun() >> 2;
  const counts = {
    records: HEAPU32[at],
    oddLines: HEAPU32[at + 1],
    blankLines: HEAPU32[at + 2],
    lines: HEAPU32[at + 3],
    readFailed: HEAP32[at + 4] !== 0,
  };
  foldParts();
  const records = new Blob(blobs, { type: "text/plain" });
  blobs = [];
  postMessage({ type: "progress", done: offset, total: file.size });
  postMessage({ type: "done", counts: counts, records: records, oddLines: oddLines,
                readError: readError });
}

var Module = {
  onRuntimeInitialized: function () {
    postMessage({
      type: "ready",
      messages: {
        oddKey: text(Module._kakolinkMessage(0), Module._kakolinkMessageLength(0)),
        readFailed: text(Module._kakolinkMessage(1), Module._kakolinkMessageLength(1)),
      },
      archiveHost: UTF8ToString(Module._kakolinkArchiveHost()),
      boardDomain: UTF8ToString(Module._kakolinkBoardDomain()),
    });
  },
};

onmessage = function (event) {
  try {
    convert(event.data.file);
  } catch (error) {
    // Past the browser's limits, say: what was converted is still handed on.
    let records = null;
    try {
      foldParts();
      records = new Blob(blobs, { type: "text/plain" });
    } catch (ignored) {
      records = null;
    }
    blobs = [];
    postMessage({ type: "failed", records: records, oddLines: oddLines,
                  error: String(error && error.message ? error.message : error) });
  }
};
