// The page's run controller: takes a file, a drop or pasted text, hands its
// bytes to the worker (worker.js), which runs kakolink's own conversion
// and writes the records to its sink, and ends each run with one result.
// Nothing leaves the browser. It follows view.js, store.js and reading.js
// in the same script.
//
// A run goes through named states: "working" (its input is read and
// converted), "finishing" (its records are read back), then "done", which
// every run reaches, whatever befell it; "idle" before the first. Every
// answer, read-back and timer carries its run's id: what comes for any
// other run than the newest is dropped, so no result is shown over a
// newer one. A run's result, the one shape (window.kakolinkResult, and the
// "kakolink:run-done" event's detail):
//   { run, outcome, kept, counts, oddLines, oddKey, readFailed, stalled,
//     records, form, name, needed, free, error, timing, milliseconds }
// outcome: "done", "readFailed" (the file could not be read to its end;
// what was read is kept; `stalled`: the bytes the browser gave before it
// stopped giving more, where it did), "failed" (the conversion stopped), "lost" (the
// records could not be kept or read back), "quota" (no room for them:
// `needed` bytes, `free` left), "engine" (the converter could not start),
// "noWorker". `kept`: the records are kept, in `records` (a Blob, or the
// File on disk), in the sink's `form` (storage, picked or blobs; `name`
// for a picked file); `timing`, the worker's (worker.js). The page fires "kakolink:run-start" as a run begins.

// How long the worker may go without a word while the page waits for it
// (to start, to take a chunk or end a run), or the page for a read-back,
// before the page gives the run up.
const kWorkerPatience = 20000;

const controller = {
  engine: null,  // the WebAssembly of the form this browser runs
  messages: null,  // the program's own texts, from the first worker that was ready
  worker: null,
  ready: false,  // the worker's engine is up
  timer: null,  // the worker's patience, while the page waits for it
  run: null,  // the newest run: { id, file, picked, started }, until it is done
  runIds: 0,
  runs: 0,
  lastFile: null,  // the input of the last run, for Try again
  lastKind: "file",  // what it is (convert())
  result: null,  // the last run's result
  progressShown: false,  // a frame is asked for to show the progress
};

// The bytes of a <script type="text/plain"> that holds them as base64.
function carriedBytes(id) {
  const text = atob($(id).textContent.trim());
  const data = new Uint8Array(text.length);
  for (let i = 0; i < data.length; ++i) data[i] = text.charCodeAt(i);
  return data;
}

// The SIMD form where the browser has WebAssembly's SIMD, else the portable one.
function pickEngine() {
  const simd = carriedBytes("engine-simd");
  const form = WebAssembly.validate(simd) ? "simd" : "portable";
  document.body.dataset.engine = form;
  return form === "simd" ? simd : carriedBytes("engine-portable");
}

function startWorker() {
  const source = $("worker-source").textContent;
  let worker;
  try {
    if (controller.engine === null) controller.engine = pickEngine();
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
  } catch (error) {
    controller.worker = null;
    return error.message || "";
  }
  controller.worker = worker;
  controller.ready = false;
  worker.onmessage = (event) => {
    if (worker === controller.worker) onWorkerMessage(event.data);
  };
  // The worker itself failed (out of memory, say): what was converted is
  // gone with it, and the page says so and stays usable.
  worker.onerror = (event) => {
    event.preventDefault();
    if (worker === controller.worker) giveUp("failed", event.message || "worker error");
  };
  worker.postMessage({ type: "engine", bytes: controller.engine, forms: store.forms });
  expectAnswer();
  return null;
}

// The page waits for the worker on behalf of the newest run (or of none,
// while it starts): it must answer within kWorkerPatience.
function expectAnswer() {
  clearTimeout(controller.timer);
  const run = controller.run;
  controller.timer = setTimeout(() => {
    if (controller.run === run) giveUp(controller.ready ? "failed" : "engine", view.texts().noAnswer);
  }, kWorkerPatience);
}

// An answer came: the page waits on only where the run still waits for one.
function answered() {
  clearTimeout(controller.timer);
  controller.timer = null;
  const run = controller.run;
  if (!controller.ready || (run !== null && reading.waits(run.id))) {
    expectAnswer();
  }
}

// The worker failed or went silent: it is stopped, and the page says so.
// A new worker starts with the next input, or with Try again.
function giveUp(outcome, error) {
  clearTimeout(controller.timer);
  controller.timer = null;
  if (controller.worker) controller.worker.terminate();
  controller.worker = null;
  controller.ready = false;
  reading.stop();
  const run = controller.run;
  const result = resultOf(run, { outcome: outcome, error: error });
  if (run !== null) {
    end(run, result);
  } else {
    // No run: the engine could not start, which the page says at once.
    controller.result = result;
    view.show("idle", result);
  }
}

function resultOf(run, fields) {
  return Object.assign({
    run: run ? run.id : 0, outcome: "done", kept: false, counts: null, oddLines: [],
    oddKey: controller.messages ? controller.messages.oddKey : "", readFailed: "", records: null,
    form: "", name: "", needed: 0, free: null, error: "", stalled: null, timing: null,
    milliseconds: run ? performance.now() - run.started : 0,
  }, fields);
}

// Converts `file`; `kind` says what it is, for the result to name: "file"
// (chosen, dropped, shared or opened), "paste" or "example".
function convert(file, kind = "file") {
  const run = { id: ++controller.runIds, file: file, picked: store.takePicked(), stalled: null,
                started: performance.now() };
  controller.run = run;
  controller.lastFile = file;
  controller.lastKind = kind;
  controller.result = null;
  window.kakolinkResult = null;
  reading.stop();
  store.drop();
  view.pickedName = "";
  view.clear({ kind: kind, name: file.name, size: file.size });
  view.show("working", null);
  view.reveal();
  document.dispatchEvent(new CustomEvent("kakolink:run-start", { detail: { run: run.id } }));
  if (controller.worker === null) {
    const failed = startWorker();
    if (failed !== null) {
      end(run, resultOf(run, { outcome: "noWorker", error: failed }));
      return;
    }
  }
  if (controller.ready) {
    begin(run);
  } else {
    // The run waits for the worker to start.
    expectAnswer();
  }
}

// Hands the run's input to the worker, reading ahead of the conversion.
function begin(run) {
  const worker = controller.worker;
  worker.postMessage({ type: "begin", run: run.id, file: run.picked });
  expectAnswer();
  reading.start(run.id, run.file, (message, transfer) => {
    if (controller.run !== run || controller.worker !== worker) return;
    if (message.type === "end" && message.stalled !== null) run.stalled = message.stalled;
    if (message.type === "end") view.look(message.seen);
    worker.postMessage(message, transfer || []);
    expectAnswer();
  });
}

function onWorkerMessage(message) {
  const run = controller.run;
  if (message.type === "ready") {
    controller.messages = message.messages;
    controller.ready = true;
    store.storage = message.storage;
    // For whoever drives the page: the form its runs' records take.
    document.body.dataset.sink = message.storage ? "storage" : "blobs";
    $("pick").hidden = !store.canPick();
    answered();
    if (run !== null) begin(run);
    return;
  }
  if (message.type === "broken") {
    giveUp("engine", message.error);
    return;
  }
  // What is left of a run that was dropped for another.
  if (run === null || message.run !== run.id) return;
  if (message.type === "took") {
    reading.took(run.id, message.bytes, message.buffer);
    answered();
    showProgress(run, view.done + message.bytes);
  } else if (message.type === "part") {
    takePart(run, message.part);
  } else if (message.type === "done" || message.type === "failed") {
    finish(run, message);
  }
}

// A part of the records (Blobs): the worker goes on once the page holds it.
async function takePart(run, part) {
  // The worker waits for the page now, not the page for the worker.
  clearTimeout(controller.timer);
  controller.timer = null;
  try {
    await patiently(store.takePart(part));
  } catch (error) {
    if (controller.run === run) lose(run, error);
    return;
  }
  if (controller.run !== run) return;
  controller.worker.postMessage({ type: "kept", run: run.id });
  expectAnswer();
}

// The records could not be kept: the worker, which waits for them, is let
// go with them.
function lose(run, error) {
  if (controller.worker) controller.worker.terminate();
  controller.worker = null;
  controller.ready = false;
  reading.stop();
  end(run, resultOf(run, { outcome: "lost", error: error.message || String(error) }));
}

// The progress, shown at most once a frame.
function showProgress(run, done) {
  view.done = done;
  if (controller.progressShown) return;
  controller.progressShown = true;
  requestAnimationFrame(() => {
    controller.progressShown = false;
    if (controller.run === run) view.progress(view.done, view.total);
  });
}

// The run's last answer: its records are read back before it is done.
async function finish(run, message) {
  clearTimeout(controller.timer);
  controller.timer = null;
  reading.stop();
  const fields = { counts: message.counts || null, oddLines: message.oddLines || [],
                   timing: message.timing || null,
                   form: message.form || "", name: run.picked ? run.picked.name : "" };
  if (message.type === "failed") {
    const outcome = message.lost === "quota" ? "quota" : message.lost ? "lost" : "failed";
    fields.needed = message.needed || 0;
    if (outcome === "quota" && fields.form === "storage") fields.free = await store.room();
    if (controller.run !== run) return;
    end(run, resultOf(run, Object.assign(fields, { outcome: outcome, error: message.error })));
    return;
  }
  view.show("finishing", null);
  let head;
  try {
    head = await patiently(store.head(message.records));
  } catch (error) {
    if (controller.run === run) {
      end(run, resultOf(run, Object.assign(fields, { outcome: "lost",
                                                     error: error.message || String(error) })));
    }
    return;
  }
  // A newer run began while the records were read back: it shows its own.
  if (controller.run !== run) return;
  const readFailed = message.counts.readFailed;
  const result = resultOf(run, Object.assign(fields, {
    outcome: readFailed ? "readFailed" : "done", kept: true, records: message.records,
    readFailed: readFailed ? controller.messages.readFailed : "", stalled: run.stalled,
  }));
  view.links(head, store.keep(result.records), result.records.size);
  end(run, result);
}

// The run is over, with `result`: shown, and told to whoever listens.
function end(run, result) {
  if (controller.run !== run) return;
  controller.run = null;
  controller.result = result;
  // What the run gave, for whoever drives the page (its tests).
  window.kakolinkResult = result;
  view.show("done", result);
  document.body.dataset.runs = String(++controller.runs);
  view.reveal();
  document.dispatchEvent(new CustomEvent("kakolink:run-done", { detail: result }));
}

// `promise`, or an error once the worker's patience has run out without it.
function patiently(promise) {
  let timer;
  return Promise.race([promise, new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(view.texts().noResult)), kWorkerPatience);
  })]).finally(() => clearTimeout(timer));
}

function exampleFile() {
  return new File([carriedBytes("example-bytes")], "uho.txt", { type: "text/plain" });
}

// Writes every address to the clipboard, up to kCopyMaxBytes. The write is
// asked for at once, within the click: a browser that needs the user's
// gesture for it (Safari) refuses a write that waits for the records first.
function copyAll() {
  const result = controller.result;
  if (!result || !result.kept) return;
  const records = result.records;
  const copy = $("copy");
  if (records.size > kCopyMaxBytes) {
    view.failure(view.texts().copyTooBig(records.size), false);
    return;
  }
  copy.textContent = view.texts().copying;
  const written = typeof ClipboardItem === "function" && navigator.clipboard.write
    ? navigator.clipboard.write([new ClipboardItem({ "text/plain": records })])
    : records.text().then((text) => navigator.clipboard.writeText(text));
  written.then(() => {
    if (controller.result !== result) return;
    copy.textContent = view.texts().copied;
    setTimeout(() => { copy.textContent = view.texts().copy; }, 2000);
  }, (error) => {
    copy.textContent = view.texts().copy;
    if (controller.result === result) view.failure(String(error), false);
  });
}

$("language").addEventListener("click", () => {
  view.language = view.language === "ja" ? "en" : "ja";
  view.keepLanguage();
  view.apply();
});
$("example").addEventListener("click", () => {
  const file = exampleFile();
  $("paste").value = new TextDecoder().decode(carriedBytes("example-bytes"));
  convert(file, "example");
});
$("file").addEventListener("change", () => {
  if ($("file").files.length > 0) convert($("file").files[0]);
  // Emptied, so that the same file chosen again (fixed, say) is a change.
  $("file").value = "";
});
$("pick").addEventListener("click", async () => {
  view.pickedName = await store.pick();
  view.status();
});
$("convert-paste").addEventListener("click", () => {
  convert(new File([new TextEncoder().encode($("paste").value)], "uho.txt", { type: "text/plain" }),
          "paste");
});
$("retry").addEventListener("click", () => {
  if (controller.lastFile) {
    convert(controller.lastFile, controller.lastKind);
  } else if (controller.worker === null) {
    const failed = startWorker();
    controller.result = failed === null ? null : resultOf(null, { outcome: "noWorker" });
    view.show("idle", controller.result);
  }
});
$("copy").addEventListener("click", copyAll);
$("to-odd").addEventListener("click", () => view.toOdd());
// A file dropped anywhere on the page converts, the text field included,
// and the drop zone shows it while the file is dragged over the page.
// Other drops are not opened in place of the page; text dropped on the
// text field goes into it, as a browser drops it.
const drop = $("drop");
let dragDepth = 0;  // the elements a file is dragged into and not yet out of
const carriesFiles = (event) =>
  event.dataTransfer !== null && Array.from(event.dataTransfer.types || []).includes("Files");
const intoText = (event) => !carriesFiles(event) && event.target === $("paste");
function dragEnded() {
  dragDepth = 0;
  drop.classList.remove("over");
}
document.addEventListener("dragenter", (event) => {
  if (!carriesFiles(event)) return;
  ++dragDepth;
  drop.classList.add("over");
});
document.addEventListener("dragleave", (event) => {
  if (carriesFiles(event) && --dragDepth <= 0) dragEnded();
});
document.addEventListener("dragover", (event) => {
  if (intoText(event)) return;
  event.preventDefault();
  if (carriesFiles(event)) drop.classList.add("over");
});
document.addEventListener("drop", (event) => {
  if (intoText(event)) return;
  event.preventDefault();
  dragEnded();
  if (event.dataTransfer !== null && event.dataTransfer.files.length > 0) {
    convert(event.dataTransfer.files[0]);
  }
});
document.addEventListener("dragend", dragEnded);

document.body.dataset.state = "idle";
view.apply();
{
  const failed = startWorker();
  if (failed !== null) {
    controller.result = resultOf(null, { outcome: "noWorker", error: failed });
    view.show("idle", controller.result);
  }
}
