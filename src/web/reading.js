// The reading: one file's bytes handed to the worker in chunks, never more
// than kReadAhead ahead of what the conversion has taken. One reading at a
// time: a new one stops the last, whose reader is cancelled.
//
//   reading.start(id, file, send)  reads `file` for run `id`; send(message,
//                                  transfer) posts each chunk, then the end
//   reading.took(id, count)        the worker took `count` bytes of run `id`
//   reading.waits(id)              whether run `id` waits for the worker:
//                                  bytes given and not taken, or its end sent
//   reading.stop()                 no more is read

// Bytes of input given to the worker and not yet taken by the conversion.
const kReadAhead = 4 * 1024 * 1024;

const reading = {
  current: null,  // { id, ahead, ended, wake, stopped }

  async start(id, file, send) {
    this.stop();
    const current = { id: id, ahead: 0, ended: false, wake: null, stopped: false };
    this.current = current;
    const reader = file.stream().getReader();
    for (;;) {
      while (!current.stopped && current.ahead >= kReadAhead) {
        await new Promise((wake) => { current.wake = wake; });
      }
      if (current.stopped) {
        reader.cancel().catch(() => {});
        return;
      }
      let chunk;
      try {
        chunk = await reader.read();
      } catch (error) {
        // A file that cannot be read, or no longer: what was read converts.
        chunk = null;
      }
      if (current.stopped) {
        reader.cancel().catch(() => {});
        return;
      }
      if (chunk === null || chunk.done) {
        current.ended = true;
        send({ type: "end", run: id, failed: chunk === null });
        return;
      }
      let data = chunk.value;
      if (data.byteLength === 0) continue;
      if (data.byteOffset !== 0 || data.byteLength !== data.buffer.byteLength) data = data.slice();
      current.ahead += data.byteLength;
      send({ type: "chunk", run: id, bytes: data.buffer }, [data.buffer]);
    }
  },

  took(id, count) {
    const current = this.current;
    if (current === null || current.id !== id) return;
    current.ahead -= count;
    if (current.wake) current.wake();
    current.wake = null;
  },

  waits(id) {
    const current = this.current;
    return current !== null && current.id === id && (current.ahead > 0 || current.ended);
  },

  stop() {
    const current = this.current;
    this.current = null;
    if (current === null) return;
    current.stopped = true;
    if (current.wake) current.wake();
  },
};
