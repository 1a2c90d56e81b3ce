// The floor page's worker (bench/page.py puts it in the built page in place
// of the page's own worker): it answers the page as the page's worker does,
// message for message, and converts nothing. Its records are the input's
// own bytes, as many as the program writes for that input (kOutputPerInput
// of them for each byte read, which page.py sets), gathered as the page's
// worker gathers records: a 4 MiB staging buffer, copied into a Blob each
// time it fills. So the page's reading, its messages, its Blobs and what it
// shows of them cost what they cost in the page, and the page's time beyond
// the floor's is the conversion's.
"use strict";

const kRecordsPerBlob = 4 * 1024 * 1024;
// Bytes of records for each byte of input.
const kOutputPerInput = 1;

const staging = new Uint8Array(kRecordsPerBlob);
let stagingUsed = 0;
let blobs = [];
let current = null;  // the run under way; null between runs
let owed = 0;  // bytes of records the input read so far asks for, not yet written

function takeRecords(bytes) {
  owed += bytes.length * kOutputPerInput;
  let at = 0;
  while (owed >= 1 && bytes.length > 0) {
    if (stagingUsed === staging.length) foldRecords();
    const part = Math.min(bytes.length - at, staging.length - stagingUsed, Math.floor(owed));
    staging.set(bytes.subarray(at, at + part), stagingUsed);
    stagingUsed += part;
    owed -= part;
    at = (at + part) % bytes.length;
  }
}

function foldRecords() {
  if (stagingUsed > 0) blobs.push(new Blob([staging.subarray(0, stagingUsed)]));
  stagingUsed = 0;
}

onmessage = function (event) {
  const message = event.data;
  if (message.type === "engine") {
    postMessage({ type: "ready", messages: { oddKey: "odd key", readFailed: "read failed" } });
  } else if (message.type === "begin") {
    current = message.run;
    owed = 0;
    stagingUsed = 0;
    blobs = [];
  } else if (message.run !== current) {
    // What is left of a run that was dropped for another.
  } else if (message.type === "chunk") {
    const bytes = new Uint8Array(message.bytes);
    takeRecords(bytes);
    postMessage({ type: "took", run: current, bytes: bytes.length });
  } else if (message.type === "end") {
    foldRecords();
    const records = new Blob(blobs, { type: "text/plain" });
    postMessage({ type: "done", run: current, records: records, oddLines: [],
                  counts: { records: 0, oddLines: 0, blankLines: 0, readFailed: message.failed } });
    current = null;
    blobs = [];
  }
};
