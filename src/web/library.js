// The functions the WebAssembly calls back (web_run.h). They run in the
// worker's scope, beside worker.js, whose state they fill: the bytes it
// holds (chunks, held), the records' staging buffer and the odd lines.
mergeInto(LibraryManager.library, {
  // Copies the next `count` bytes that the worker holds into the engine.
  kakolinkTakeBytes: function (buffer, count) {
    held -= count;
    while (count > 0) {
      const part = chunks[0].subarray(0, Math.min(count, chunks[0].length));
      HEAPU8.set(part, buffer);
      buffer += part.length;
      count -= part.length;
      chunks[0] = chunks[0].subarray(part.length);
      if (chunks[0].length === 0) chunks.shift();
    }
  },
  kakolinkTakeRecords: function (data, length) {
    if (stagingUsed + length > staging.length) foldRecords();
    staging.set(HEAPU8.subarray(data, data + length), stagingUsed);
    stagingUsed += length;
  },
  // The reasons' names (web_run.h), read from the engine once, at the
  // first odd line.
  $kakolinkReasons: [],
  kakolinkTakeOddLine__deps: ["$kakolinkReasons"],
  kakolinkTakeOddLine: function (line, reason, data, length) {
    if (kakolinkReasons.length === 0) {
      for (let name; (name = _kakolinkReasonName(kakolinkReasons.length)) !== 0;) {
        let text = "";
        while (HEAPU8[name] !== 0) text += String.fromCharCode(HEAPU8[name++]);
        kakolinkReasons.push(text);
      }
    }
    if (oddLines.length < kMaxOddLines) {
      oddLines.push({ line: line, reason: kakolinkReasons[reason],
                      bytes: HEAPU8.slice(data, data + length) });
    }
  },
  kakolinkTakeCounts: function (records, oddLineCount, oddPieces, blankLines, readFailed) {
    finishRun({ type: "done", counts: { records: records, oddLines: oddLineCount,
                                        oddPieces: oddPieces, blankLines: blankLines,
                                        readFailed: readFailed !== 0 } });
  },
});
