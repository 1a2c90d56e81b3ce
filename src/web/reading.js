// The reading: one file's bytes handed to the worker in chunks, never more
// than kReadAhead ahead of what the conversion has taken. One reading at a
// time: a new one stops the last, whose reader is cancelled. Where the
// browser reads a file into a buffer it is given (a BYOB reader), the
// chunks are read into buffers of kChunkBytes that the worker gives back
// once it has taken them, so that reading leaves nothing to collect. A
// read that takes longer than kReadPatience ends the reading: the end then
// says how many bytes were given before (`stalled`); the bytes of a chunk
// not yet given are not converted. The end also tells what the reading saw
// of the bytes on their way (`seen`): the first kStartBytes (`start`),
// whether any LF came (`lf`), whether a CR came before the file's last
// byte while none had (`innerCr`), and the file's `size`: a glance at each
// chunk only until the first LF.
//
//   reading.start(id, file, send)  reads `file` for run `id`; send(message,
//                                  transfer) posts each chunk, then the end
//   reading.took(id, count, buffer)  the worker took `count` bytes of run
//                                  `id`, and gives back their buffer, if any
//   reading.waits(id)              whether run `id` waits for the worker:
//                                  bytes given and not taken, or its end sent
//   reading.stop()                 no more is read

// Bytes of input given to the worker and not yet taken by the conversion.
const kReadAhead = 4 * 1024 * 1024;
// How long a read of the file may take, in milliseconds, before the file
// counts as unreadable from there on.
const kReadPatience = 20000;
const kStalled = new Error("the browser stopped giving the file's bytes");
// The bytes of a buffer that a chunk is read into.
const kChunkBytes = 1024 * 1024;
// The bytes of the file's start that the reading keeps for a look.
const kStartBytes = 64;

const reading = {
  current: null,  // { id, ahead, given, ended, wake, stopped }
  buffers: [],  // buffers the worker gave back, to read into again

  // The next chunk of `reader`, as a Uint8Array that fills its buffer from
  // its start; null at the end. A BYOB reader fills one of `buffers`.
  async next(reader, byob) {
    if (!byob) {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return null;
        if (value.byteLength === 0) continue;
        if (value.byteOffset !== 0 || value.byteLength !== value.buffer.byteLength) {
          return value.slice();
        }
        return value;
      }
    }
    let buffer = this.buffers.pop() || new ArrayBuffer(kChunkBytes);
    let filled = 0;
    while (filled < buffer.byteLength) {
      const { value, done } = await reader.read(new Uint8Array(buffer, filled));
      if (done) {
        if (value) buffer = value.buffer;
        break;
      }
      buffer = value.buffer;
      filled += value.byteLength;
    }
    return filled === 0 ? null : new Uint8Array(buffer, 0, filled);
  },

  // `promise`, or an error once kReadPatience is over without it: a
  // browser that stops giving a file's bytes ends its reading as an error
  // of reading would.
  patiently(promise) {
    let timer;
    return Promise.race([promise, new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(kStalled), kReadPatience);
    })]).finally(() => clearTimeout(timer));
  },

  async start(id, file, send) {
    this.stop();
    const current = { id: id, ahead: 0, given: 0, ended: false, wake: null, stopped: false };
    const seen = { start: new Uint8Array(0), lf: false, innerCr: false, size: file.size };
    this.current = current;
    let reader;
    let byob = true;
    try {
      reader = file.stream().getReader({ mode: "byob" });
    } catch (error) {
      reader = file.stream().getReader();
      byob = false;
    }
    for (;;) {
      while (!current.stopped && current.ahead >= kReadAhead) {
        await new Promise((wake) => { current.wake = wake; });
      }
      if (current.stopped) {
        reader.cancel().catch(() => {});
        return;
      }
      let chunk;
      let failed = false;
      let stalled = false;
      try {
        chunk = await this.patiently(this.next(reader, byob));
      } catch (error) {
        // A file that cannot be read, or no longer: what was read converts.
        chunk = null;
        failed = true;
        stalled = error === kStalled;
      }
      if (current.stopped || stalled) reader.cancel().catch(() => {});
      if (current.stopped) return;
      if (chunk === null) {
        current.ended = true;
        // `stalled`: the bytes given before the browser stopped giving more.
        send({ type: "end", run: id, failed: failed, stalled: stalled ? current.given : null,
               seen: seen });
        return;
      }
      if (current.given === 0) seen.start = chunk.slice(0, kStartBytes);
      if (!seen.lf) {
        seen.lf = chunk.indexOf(10) !== -1;
        const cr = chunk.indexOf(13);
        if (!seen.lf && cr !== -1 && current.given + cr < file.size - 1) seen.innerCr = true;
      }
      current.given += chunk.byteLength;
      current.ahead += chunk.byteLength;
      send({ type: "chunk", run: id, bytes: chunk.buffer, length: chunk.byteLength }, [chunk.buffer]);
    }
  },

  took(id, count, buffer) {
    if (buffer && buffer.byteLength === kChunkBytes && this.buffers.length < kReadAhead / kChunkBytes) {
      this.buffers.push(buffer);
    }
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
