// The page's worker: runs the conversion, the WebAssembly whose JavaScript
// follows this script in the same worker, on one input at a time, and sends
// the page the records, the odd lines and the counts.
//
// What the page sends, in order:
//   { type: "engine", bytes }       the WebAssembly of the form it picked, once
//   { type: "begin", run }          a new input; any run before it is dropped
//   { type: "chunk", run, bytes }   the input's next bytes, an ArrayBuffer
//   { type: "end", run, failed }    no byte follows; `failed`: a read error
// What it answers, each with the run it belongs to:
//   { type: "ready", messages }     the engine is up; the program's texts
//   { type: "broken", error }       the engine could not start, or stopped
//   { type: "took", run, bytes }    a chunk is handed to the conversion
//   { type: "done", run, counts, records, oddLines }
//   { type: "failed", run, error, records, oddLines }
// The page reads the input, a chunk ahead of the conversion, and waits for
// "took" before it reads further ahead: memory holds a few chunks of input,
// and the records in Blobs, which the browser may keep on disk.
"use strict";

// Odd lines kept to show; all are counted.
const kMaxOddLines = 2000;
// Bytes of records gathered before they are copied into a Blob.
const kRecordsPerBlob = 4 * 1024 * 1024;

// One buffer for the records, used again for each Blob: the Blob takes a
// copy, and nothing is left for the garbage collector.
const staging = new Uint8Array(kRecordsPerBlob);
let chunks = [];  // the bytes given and not yet handed to the conversion, in order
let held = 0;  // their count
let stagingUsed = 0;
let blobs = [];
let oddLines = [];
let current = null;  // the run under way; null between runs
let engineBytes = null;  // the WebAssembly, once the page has sent it
let engineWaiting = null;  // the engine's imports and its callback, until then

function foldRecords() {
  if (stagingUsed > 0) blobs.push(new Blob([staging.subarray(0, stagingUsed)]));
  stagingUsed = 0;
}

function text(pointer, length) {
  return new TextDecoder().decode(HEAPU8.subarray(pointer, pointer + length));
}

function reset() {
  chunks = [];
  held = 0;
  stagingUsed = 0;
  blobs = [];
  oddLines = [];
}

// Ends the run with `message`, the records and odd lines so far with it.
function finishRun(message) {
  let records = null;
  try {
    foldRecords();
    records = new Blob(blobs, { type: "text/plain" });
  } catch (ignored) {
    // Past the browser's limits: the message still goes.
  }
  message.run = current;
  message.records = records;
  message.oddLines = oddLines;
  current = null;
  reset();
  postMessage(message);
}

// Converts what is held; once the input is over, the run ends through
// kakolinkTakeCounts (library.js, with the engine's other callbacks).
function go(fileDone, readFailed) {
  Module._kakolinkGo(held, fileDone ? 1 : 0, readFailed ? 1 : 0);
}

function take(message) {
  if (message.type === "begin") {
    reset();
    current = message.run;
    Module._kakolinkBegin();
    return;
  }
  // What is left of a run that is over, or was dropped for another.
  if (message.run !== current) return;
  if (message.type === "chunk") {
    const bytes = new Uint8Array(message.bytes);
    chunks.push(bytes);
    held += bytes.length;
    go(false, false);
    // A Ctrl-Z ends the input before the file's end: the run is over.
    if (current !== null) postMessage({ type: "took", run: current, bytes: bytes.length });
  } else if (message.type === "end") {
    go(true, message.failed);
  }
}

var Module = {
  // The page hands over the WebAssembly; nothing is fetched.
  instantiateWasm: function (imports, receive) {
    engineWaiting = { imports: imports, receive: receive };
    startEngine();
    return {};
  },
  onRuntimeInitialized: function () {
    postMessage({
      type: "ready",
      messages: {
        oddKey: text(Module._kakolinkMessage(0), Module._kakolinkMessageLength(0)),
        readFailed: text(Module._kakolinkMessage(1), Module._kakolinkMessageLength(1)),
      },
    });
  },
  onAbort: function (reason) {
    failEngine(reason);
  },
};

function startEngine() {
  if (engineBytes === null || engineWaiting === null) return;
  const { imports, receive } = engineWaiting;
  engineWaiting = null;
  WebAssembly.instantiate(engineBytes, imports).then(
    (result) => receive(result.instance), (error) => failEngine(error));
}

function failEngine(error) {
  postMessage({ type: "broken", error: String(error && error.message ? error.message : error) });
}

onmessage = function (event) {
  const message = event.data;
  if (message.type === "engine") {
    engineBytes = message.bytes;
    startEngine();
    return;
  }
  try {
    take(message);
  } catch (error) {
    // Memory ran out, say: what was converted is still handed on.
    if (current !== null) {
      finishRun({ type: "failed", error: String(error && error.message ? error.message : error) });
    }
  }
};
