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
  // An odd line's piece, at `data` in the engine's memory.
  kakolinkTakeOddLine: function (line, data, length) {
    job.oddLine(line, data, length);
  },
  kakolinkTakeCounts: function (records, oddLineCount, blankLines, readFailed) {
    job.over({ records: records, oddLines: oddLineCount, blankLines: blankLines,
               readFailed: readFailed !== 0 });
  },
});
