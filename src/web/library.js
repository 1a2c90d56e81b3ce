// The functions the WebAssembly calls back (web_run.h). They run in the
// worker's scope, beside worker.js, and hand each call to one of its
// objects: the input it holds, the sink that keeps the records, the run.
mergeInto(LibraryManager.library, {
  // Copies the next `count` bytes that the worker holds into the engine.
  kakolinkTakeBytes: function (buffer, count) {
    input.take(buffer, count);
  },
  kakolinkTakeRecords: function (data, length) {
    sink.write(HEAPU8.subarray(data, data + length));
  },
  // The reasons' names (web_run.h), read from the engine once, at the
  // first odd line.
  $kakolinkReasons: [],
  kakolinkTakeOddLine__deps: ["$kakolinkReasons"],
  // An odd line's piece, at `data` in the engine's memory, and why it is odd.
  kakolinkTakeOddLine: function (line, reason, data, length) {
    if (kakolinkReasons.length === 0) {
      for (let name; (name = _kakolinkReasonName(kakolinkReasons.length)) !== 0;) {
        let text = "";
        while (HEAPU8[name] !== 0) text += String.fromCharCode(HEAPU8[name++]);
        kakolinkReasons.push(text);
      }
    }
    job.oddLine(line, kakolinkReasons[reason], data, length);
  },
  kakolinkTakeCounts: function (records, oddLineCount, oddPieces, blankLines, readFailed) {
    job.over({ records: records, oddLines: oddLineCount, oddPieces: oddPieces,
               blankLines: blankLines, readFailed: readFailed !== 0 });
  },
});
