// The page's worker: runs the conversion, the WebAssembly whose JavaScript
// follows this script in the same worker, on one input at a time, and
// writes the records to the sink, which alone holds them.
//
// What the page sends, in order:
//   { type: "engine", bytes, forms }  the WebAssembly of the form it picked,
//                                     and the sink's forms it allows, once
//   { type: "begin", run, file }      a new input; any run before it is
//                                     dropped; `file`: the file the user
//                                     picked for the records, or null
//   { type: "chunk", run, bytes, length }  the input's next bytes: the first
//                                     `length` of the ArrayBuffer `bytes`
//   { type: "end", run, failed }      no byte follows; `failed`: a read error
//   { type: "kept", run }             the page holds the last part it was
//                                     given (Blobs only)
// What it answers, each with the run it belongs to:
//   { type: "ready", messages, storage }  the engine is up; the program's
//                                     texts; whether the origin's private
//                                     file system takes the records here
//   { type: "broken", error }         the engine could not start, or stopped
//   { type: "took", run, bytes, buffer }  a chunk is converted, and its
//                                     records kept: the page may read further
//                                     ahead; `buffer`, where given, is the
//                                     chunk's, to read into again
//   { type: "part", run, part }       a Blob of records to take (Blobs only)
//   { type: "done", run, form, records, counts, oddLines, timing }
//   { type: "failed", run, form, error, lost, needed, oddLines }
// `lost`: "quota" where the sink ran out of room (`needed`: the bytes the
// records came to), "records" where it failed otherwise, "" where the
// conversion itself failed. `timing`: the milliseconds in the engine and,
// within them, in the sink's writes. Memory holds a few chunks of input: the
// records are on disk in the sink's file, or in the browser's Blobs.
"use strict";

// Odd lines kept to show; all are counted.
const kMaxOddLines = 2000;
// Bytes of records gathered before they go on as one part (Blobs, and the
// writes to a picked file): few and large, so the browser keeps up.
const kPartBytes = 16 * 1024 * 1024;
// The start of the names of the sink's files in the origin's private file
// system: any other file there is not the page's.
const kFilePrefix = "kakolink-records-";
// How long a file whose page seems alive is waited for, in milliseconds:
// a page being left lets go of it by then; a page still open keeps it.
const kLeftoverWait = 5000;

// The sink: where a run's records go, in one of three forms, chosen once
// the engine starts (`sink.form`) but for a run the user gave a file for.
//   storage  the origin's private file system: one file of this worker's,
//            written through a sync access handle, emptied by each run
//   picked   the file the user picked, written in parts of kPartBytes
//   blobs    Blobs of kPartBytes, each given to the page, which reads it
//            back before the run goes on; joined into one at the end
// Its contract, the same in each form:
//   open(run, file)  readies an empty place for the run's records (async);
//                    the last run's records are gone
//   write(bytes)     takes the next records, a view it copies or writes
//                    before it returns
//   settled()        a promise that resolves once every record written so
//                    far is kept: no input is taken before
//   close()          the records, a Blob or a File (async); or, where the
//                    sink failed, { lost, needed, error }
//   kept(run)        the page holds the last part (Blobs)
const sink = {
  form: "blobs",
  run: null,
  runForm: "blobs",
  failure: null,  // { lost, error }, once a write failed
  size: 0,  // bytes of records written, or that would have been
  // storage
  directory: null,
  name: "",
  handle: null,  // the file's FileSystemFileHandle
  access: null,  // its sync access handle, during a run
  // picked and blobs
  staging: null,
  used: 0,
  writable: null,
  writing: Promise.resolve(),
  parts: [],
  waiting: null,  // the page's taking of the last part: { resolve }

  // The origin's private file system where it takes sync writes here: this
  // worker's file is named, files of earlier visits removed.
  async start(forms) {
    if (!forms.includes("storage")) return;
    try {
      if (typeof FileSystemFileHandle !== "function" ||
          typeof FileSystemFileHandle.prototype.createSyncAccessHandle !== "function") {
        return;
      }
      const directory = await navigator.storage.getDirectory();
      const name = kFilePrefix + Date.now().toString(36) + "-" +
                   Math.random().toString(36).slice(2);
      // Held while this worker lives, so that another page's start leaves
      // this one's file alone.
      if (navigator.locks) {
        await new Promise((held) => {
          navigator.locks.request(name, () => { held(); return new Promise(() => {}); });
        });
      }
      await removeLeftovers(directory, name);
      // A file of this worker's takes sync writes: the form is storage.
      // The file itself is made by the first run.
      const probe = await directory.getFileHandle(name, { create: true });
      const access = await probe.createSyncAccessHandle();
      access.close();
      await directory.removeEntry(name);
      this.directory = directory;
      this.name = name;
      this.form = "storage";
    } catch (error) {
      // No file system here (Chromium from file://, say): Blobs.
    }
  },

  async open(run, file) {
    await this.drop();
    this.run = run;
    this.failure = null;
    this.size = 0;
    this.used = 0;
    this.parts = [];
    this.runForm = file ? "picked" : this.form;
    if (this.runForm !== "storage" && this.staging === null) {
      this.staging = new Uint8Array(kPartBytes);
    }
    try {
      if (this.runForm === "storage") {
        this.handle = await this.directory.getFileHandle(this.name, { create: true });
        this.access = await this.handle.createSyncAccessHandle();
        this.access.truncate(0);
      } else if (this.runForm === "picked") {
        this.handle = file;
        this.writable = await file.createWritable();
      }
    } catch (error) {
      this.fail(error);
    }
  },

  // What the last run left open is closed, its records dropped.
  async drop() {
    if (this.access) {
      try {
        this.access.close();
      } catch (ignored) {
      }
      this.access = null;
    }
    if (this.writable) {
      const writable = this.writable;
      this.writable = null;
      await this.writing.catch(() => {});
      await writable.abort().catch(() => {});
    }
    this.writing = Promise.resolve();
    this.parts = [];
    if (this.waiting) this.waiting.resolve();
    this.waiting = null;
  },

  fail(error) {
    if (this.failure !== null) return;
    const quota = error && error.name === "QuotaExceededError";
    this.failure = { lost: quota ? "quota" : "records", error: errorText(error) };
    // What was written is of no use: its room is given back.
    if (this.access) {
      try {
        this.access.truncate(0);
      } catch (ignored) {
      }
    }
  },

  write(bytes) {
    const started = performance.now();
    this.take(bytes);
    job.sinkMs += performance.now() - started;
  },

  take(bytes) {
    this.size += bytes.length;
    if (this.failure !== null) return;
    if (this.runForm === "storage") {
      try {
        const at = this.size - bytes.length;
        const written = this.access.write(bytes, { at: at });
        if (written !== bytes.length) {
          this.fail(new DOMException("short write", "QuotaExceededError"));
        }
      } catch (error) {
        this.fail(error);
      }
      return;
    }
    let at = 0;
    while (at < bytes.length) {
      const part = Math.min(bytes.length - at, this.staging.length - this.used);
      this.staging.set(bytes.subarray(at, at + part), this.used);
      this.used += part;
      at += part;
      if (this.used === this.staging.length) this.fold();
    }
  },

  // The staging buffer's bytes go on: to the picked file, or to the page
  // as a Blob.
  fold() {
    if (this.used === 0) return;
    const used = this.used;
    this.used = 0;
    if (this.runForm === "picked") {
      const part = this.staging.slice(0, used);
      const writable = this.writable;
      this.writing = this.writing.then(() => writable.write(part)).catch((error) => this.fail(error));
      return;
    }
    let part;
    try {
      part = new Blob([this.staging.subarray(0, used)]);
    } catch (error) {
      this.fail(error);
      return;
    }
    this.parts.push(part);
    // The page takes one part at a time: the next waits for it.
    const taken = new Promise((resolve) => { this.waiting = { resolve: resolve }; });
    this.writing = this.writing.then(() => taken);
    postMessage({ type: "part", run: this.run, part: part });
  },

  settled() {
    return this.writing;
  },

  kept(run) {
    if (run === this.run && this.waiting) {
      const waiting = this.waiting;
      this.waiting = null;
      waiting.resolve();
    }
  },

  async close() {
    try {
      if (this.runForm !== "storage") this.fold();
      await this.settled();
      if (this.failure === null) {
        if (this.runForm === "storage") {
          this.access.flush();
          this.access.close();
          this.access = null;
          return await this.handle.getFile();
        }
        if (this.runForm === "picked") {
          const writable = this.writable;
          this.writable = null;
          await writable.close();
          return await this.handle.getFile();
        }
        return new Blob(this.parts, { type: "text/plain" });
      }
    } catch (error) {
      this.fail(error);
    }
    await this.drop();
    return { lost: this.failure.lost, needed: this.size, error: this.failure.error };
  },
};

// Removes the sink files that no living page holds (by its lock), or all
// of them where the browser has no locks. A page that was just left (a
// reload) may still hold its lock for a moment: its file is removed once
// the lock is free, within a few seconds, while this page goes on.
async function removeLeftovers(directory, own) {
  const names = [];
  for await (const name of directory.keys()) {
    if (name.startsWith(kFilePrefix) && name !== own) names.push(name);
  }
  for (const name of names) {
    if (!navigator.locks) {
      await directory.removeEntry(name).catch(() => {});
      continue;
    }
    const remove = () => directory.removeEntry(name).catch(() => {});
    const free = await navigator.locks.request(name, { ifAvailable: true },
                                               (lock) => (lock ? remove().then(() => true) : false));
    if (free) continue;
    const controller = new AbortController();
    setTimeout(() => controller.abort(), kLeftoverWait);
    navigator.locks.request(name, { signal: controller.signal }, remove).catch(() => {});
  }
}

function errorText(error) {
  return String(error && error.message ? error.message : error);
}

// The input: the bytes given and not yet handed to the conversion, in order.
const input = {
  chunks: [],
  held: 0,
  reset() {
    this.chunks = [];
    this.held = 0;
  },
  give(bytes) {
    this.chunks.push(bytes);
    this.held += bytes.length;
  },
  // Copies the next `count` bytes into the engine's memory at `buffer`.
  take(buffer, count) {
    this.held -= count;
    while (count > 0) {
      const chunk = this.chunks[0];
      const part = chunk.subarray(0, Math.min(count, chunk.length));
      HEAPU8.set(part, buffer);
      buffer += part.length;
      count -= part.length;
      this.chunks[0] = chunk.subarray(part.length);
      if (this.chunks[0].length === 0) this.chunks.shift();
    }
  },
};

// The run under way: its odd lines, and its counts once it is over.
const job = {
  id: null,  // null between runs
  newest: 0,  // the newest run the page began: older messages are dropped
  oddLines: [],
  counts: null,
  // Milliseconds in the engine's calls, and in the sink's writes within
  // them: the conversion's own time is their difference.
  engineMs: 0,
  sinkMs: 0,
  // An odd line's piece: its bytes are copied only for the lines kept,
  // into an object so that what is known of a line can grow.
  oddLine(line, reason, data, length) {
    if (this.oddLines.length < kMaxOddLines) {
      this.oddLines.push({ line: line, reason: reason, bytes: HEAPU8.slice(data, data + length) });
    }
  },
  over(counts) {
    this.counts = counts;
  },
};

let engineBytes = null;  // the WebAssembly, once the page has sent it
let engineWaiting = null;  // the engine's imports and its callback, until then
let forms = ["storage", "blobs"];

function text(pointer, length) {
  return new TextDecoder().decode(HEAPU8.subarray(pointer, pointer + length));
}

// Ends the run: its records from the sink, or what the sink lost.
async function finishRun(message) {
  const id = job.id;
  const form = sink.runForm;
  const kept = message.type === "done" ? await sink.close() : (await sink.drop(), null);
  message.run = id;
  message.form = form;
  message.oddLines = job.oddLines;
  message.timing = { engineMs: job.engineMs, sinkMs: job.sinkMs };
  if (kept instanceof Blob) {
    message.records = kept;
  } else if (kept !== null) {
    message.type = "failed";
    message.lost = kept.lost;
    message.needed = kept.needed;
    message.error = kept.error;
  }
  job.id = null;
  job.oddLines = [];
  input.reset();
  if (id === job.newest) postMessage(message);
}

// Converts what is held; once the input is over, the run ends.
async function go(fileDone, readFailed) {
  const started = performance.now();
  Module._kakolinkGo(input.held, fileDone ? 1 : 0, readFailed ? 1 : 0);
  job.engineMs += performance.now() - started;
  if (job.counts !== null) {
    const counts = job.counts;
    job.counts = null;
    await finishRun({ type: "done", counts: counts });
    return true;
  }
  return false;
}

async function take(message) {
  if (message.type === "begin") {
    if (message.run !== job.newest) return;
    input.reset();
    job.id = message.run;
    job.oddLines = [];
    job.counts = null;
    job.engineMs = 0;
    job.sinkMs = 0;
    await sink.open(message.run, message.file || null);
    Module._kakolinkBegin();
    return;
  }
  // What is left of a run that is over, or was dropped for another.
  if (message.run !== job.id || message.run !== job.newest) return;
  if (message.type === "chunk") {
    const bytes = new Uint8Array(message.bytes, 0, message.length === undefined
                                                     ? message.bytes.byteLength : message.length);
    input.give(bytes);
    // A Ctrl-Z ends the input before the file's end: the run is over.
    if (await go(false, false)) return;
    await sink.settled();
    if (job.id !== message.run) return;
    // The chunk's buffer goes back to the page to read into again, once the
    // conversion has taken all it holds.
    if (input.held === 0) {
      postMessage({ type: "took", run: job.id, bytes: bytes.length, buffer: message.bytes },
                  [message.bytes]);
    } else {
      postMessage({ type: "took", run: job.id, bytes: bytes.length });
    }
  } else if (message.type === "end") {
    await go(true, message.failed);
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
    sink.start(forms).then(() => postMessage({
      type: "ready",
      storage: sink.form === "storage",
      messages: {
        oddKey: text(Module._kakolinkMessage(0), Module._kakolinkMessageLength(0)),
        readFailed: text(Module._kakolinkMessage(1), Module._kakolinkMessageLength(1)),
      },
    }));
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
  postMessage({ type: "broken", error: errorText(error) });
}

// Messages are taken one at a time, each once the last is over (a sink's
// file opens, its parts are taken, asynchronously); a part's taking and a
// new run are known at once.
let queue = Promise.resolve();
onmessage = function (event) {
  const message = event.data;
  if (message.type === "engine") {
    engineBytes = message.bytes;
    if (message.forms) forms = message.forms;
    startEngine();
    return;
  }
  if (message.type === "kept") {
    sink.kept(message.run);
    return;
  }
  if (message.type === "begin") {
    job.newest = message.run;
    // A part the page will not take for the dropped run holds nothing up.
    sink.kept(sink.run);
  }
  queue = queue.then(() => take(message)).catch((error) => {
    // Memory ran out, say: the run ends, and the page is told.
    if (job.id !== null) {
      return finishRun({ type: "failed", lost: "", error: errorText(error) });
    }
    return undefined;
  });
};
