// The functions the WebAssembly calls back (web_run.h), passed on to the
// worker's own (worker.js), which run in the same scope.
mergeInto(LibraryManager.library, {
  kakolinkTakeBytes: function (buffer, count) {
    workerTakeBytes(buffer, count);
  },
  kakolinkTakeRecords: function (data, length) {
    workerTakeRecords(data, length);
  },
  kakolinkTakeOddLine: function (line, data, length) {
    workerTakeOddLine(line, data, length);
  },
  kakolinkTakeCounts: function (records, oddLines, blankLines, readFailed) {
    workerTakeCounts(records, oddLines, blankLines, readFailed);
  },
});
