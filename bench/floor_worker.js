// The floor page's engine (bench/page.py puts the page's own worker.js and
// then this in the built page, in place of the page's worker): it stands
// for the WebAssembly and its JavaScript, and converts nothing. Its
// records are the input's own bytes, as many as the program writes for
// that input (kOutputPerInput of them for each byte read, which page.py
// sets), written to the worker's own sink. So the page's reading, its
// messages, its sink and what it shows of the records cost what they cost
// in the page, and the page's time beyond the floor's is the conversion's.
// It redefines the worker's startEngine() and text(), which follow it in
// no other way.

// Bytes of records for each byte of input.
const kOutputPerInput = 1;
// The records are written in blocks of this size, as the program's block
// writer writes them (kFileBlockSize).
const kBlockBytes = 128 * 1024;
// The engine's memory, as the WebAssembly's would be: the input is copied
// into it, and the records written from it.
var HEAPU8 = new Uint8Array(4 * 1024 * 1024);
let floorOwed = 0;  // bytes of records the input read so far asks for, not yet written
let floorHeld = 0;  // bytes of input in HEAPU8, from 0

Module._kakolinkBegin = function () {
  floorOwed = 0;
  floorHeld = 0;
};

Module._kakolinkGo = function (available, fileDone, readFailed) {
  while (available > 0) {
    const count = Math.min(available, HEAPU8.length);
    input.take(0, count);
    available -= count;
    floorOwed += count * kOutputPerInput;
    let at = 0;
    while (floorOwed >= 1) {
      const part = Math.min(count - at, Math.floor(floorOwed), kBlockBytes);
      sink.write(HEAPU8.subarray(at, at + part));
      floorOwed -= part;
      at = (at + part) % count;
    }
  }
  if (fileDone) {
    job.over({ records: 0, oddLines: 0, oddPieces: 0, blankLines: 0, readFailed: readFailed !== 0 });
  }
};

Module._kakolinkMessage = function (which) {
  return which;
};

Module._kakolinkMessageLength = function () {
  return 0;
};

function text(which) {
  return which === 0 ? "odd key" : "read failed";
}

function startEngine() {
  if (engineBytes !== null) Module.onRuntimeInitialized();
}
