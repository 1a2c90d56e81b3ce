// The page: takes a file, a drop or pasted text, hands its bytes to the
// worker, which runs kakolink's own conversion, and shows what came back.
// Nothing leaves the browser.

// Links shown on the page; the saved file holds them all.
const kMaxLinksShown = 3000;
// Bytes of records read back to show those links.
const kPreviewBytes = 1024 * 1024;
// Bytes of input given to the worker and not yet taken by the conversion:
// the page reads this far ahead, no further.
const kReadAhead = 4 * 1024 * 1024;
// How long the worker may go without a word while the page waits for it
// (to start, or to take a chunk or end a run) before the page gives it up.
const kWorkerPatience = 20000;

const kTexts = {
  ja: {
    switchLanguage: "English",
    intro: "掲示板のスレッドのアドレスを、過去ログ倉庫のアドレスに変えます。ファイルもテキストもこのブラウザーの中だけで処理され、どこにも送られません。",
    tryExample: "例で試す",
    inputHeading: "入力",
    dropHere: "uho.txt などのファイルをここにドロップ",
    chooseFile: "ファイルを選ぶ",
    pasteLabel: "またはアドレスを貼り付け（1行に1つ）",
    pasteNote: "貼り付けたテキストは UTF-8 のバイト列として変換します。Shift_JIS のファイルはファイルとして選んでください。",
    convertPaste: "貼り付けたテキストを変換",
    resultHeading: "結果",
    progressLabel: "進み具合",
    save: "yaranaika.txt を保存",
    copy: "アドレスをすべてコピー",
    copied: "コピーしました",
    linksHeading: "過去ログのアドレス",
    oddHeading: "変換できなかった行",
    lineNumber: "行",
    lineText: "内容",
    message: "メッセージ",
    privacy: "kakolink はアドレスを作るだけで、何も取りに行きません。このページはオフラインで動きます。",
    working: (done, total) => `変換中… ${bytes(done)} / ${bytes(total)}`,
    summary: (c) => `完了: アドレス ${number(c.records)} 件、変換できなかった行 ${number(c.oddLines)} 件、空行 ${number(c.blankLines)} 件。`,
    linksNote: (shown, all) => `最初の ${number(shown)} 件を表示しています（全 ${number(all)} 件は保存したファイルにあります）。`,
    oddNote: (shown, all) => `最初の ${number(shown)} 件を表示しています（全 ${number(all)} 件）。`,
    readFailed: (m) => `${m} 読み込めたところまでの結果は残っています。`,
    failed: (e) => `変換を続けられませんでした（${e}）。変換できたところまでの結果は残っています。`,
    noWorker: "このブラウザーではバックグラウンドの処理を始められません。",
    engineFailed: (e) => `変換の仕組みを始められませんでした（${e}）。`,
    noAnswer: "変換の処理から応答がありません",
    noResult: "ブラウザーが結果を読み出せません",
    retry: "もう一度試す",
    example: "例",
    pasted: "貼り付けたテキスト",
  },
  en: {
    switchLanguage: "日本語",
    intro: "Turns bulletin-board thread addresses into the addresses of the same threads on the log archive. Files and text are handled inside this browser only and sent nowhere.",
    tryExample: "Try the example",
    inputHeading: "Input",
    dropHere: "Drop a file such as uho.txt here",
    chooseFile: "Choose a file",
    pasteLabel: "Or paste addresses (one per line)",
    pasteNote: "Pasted text is converted as its UTF-8 bytes. Choose a Shift_JIS file as a file.",
    convertPaste: "Convert the pasted text",
    resultHeading: "Result",
    progressLabel: "Progress",
    save: "Save yaranaika.txt",
    copy: "Copy all addresses",
    copied: "Copied",
    linksHeading: "Archive addresses",
    oddHeading: "Lines that could not be converted",
    lineNumber: "Line",
    lineText: "Text",
    message: "Message",
    privacy: "kakolink only composes addresses and fetches nothing. This page works offline.",
    working: (done, total) => `Converting… ${bytes(done)} of ${bytes(total)}`,
    summary: (c) => `Done: ${count(c.records, "address", "addresses")}, ${count(c.oddLines, "odd line", "odd lines")}, ${count(c.blankLines, "blank line", "blank lines")}.`,
    linksNote: (shown, all) => `The first ${number(shown)} are shown; the saved file holds all ${number(all)}.`,
    oddNote: (shown, all) => `The first ${number(shown)} of ${number(all)} are shown.`,
    readFailed: (m) => `${m} (the file could not be read to its end; what was read is converted below).`,
    failed: (e) => `The conversion could not go on (${e}); what was converted is kept below.`,
    noWorker: "This browser cannot start the background work.",
    engineFailed: (e) => `The converter could not start (${e}).`,
    noAnswer: "the converter stopped answering",
    noResult: "the browser cannot read the result back",
    retry: "Try again",
    example: "example",
    pasted: "pasted text",
  },
};

const $ = (id) => document.getElementById(id);
let language = (navigator.languages || [navigator.language || "ja"]).some((l) => l.startsWith("ja"))
  ? "ja" : "en";
let engine = null;  // the WebAssembly of the form this browser runs
let messages = null;  // the program's own texts, from the first worker that was ready
let worker = null;
let ready = false;  // the worker's engine is up
let waiting = null;  // the timer of the worker's patience, while the page waits for it
let run = null;  // the run under way: { id, file, ahead, ended, wake }
let runIds = 0;
let lastFile = null;  // the input of the last run, for a retry
let saveUrl = null;
let records = null;  // the last run's records, a Blob
let last = null;  // the last run: { counts, oddLines, readFailed, error }
let progress = { done: 0, total: 0 };
let progressShown = false;  // a frame is asked for to show the progress
let runs = 0;
let started = 0;  // when the input of this run was given, in milliseconds

// A number as the page's language writes it, whatever the browser's own.
function number(n) {
  return n.toLocaleString(language);
}

function count(n, one, many) {
  return `${number(n)} ${n === 1 ? one : many}`;
}

function bytes(count) {
  return count < 1024 * 1024 ? `${(count / 1024).toFixed(0)} KiB` : `${(count / 1048576).toFixed(1)} MiB`;
}

function texts() {
  return kTexts[language];
}

function applyLanguage() {
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll("[data-text]")) {
    element.textContent = texts()[element.dataset.text];
  }
  $("language").setAttribute("lang", language === "ja" ? "en" : "ja");
  showStatus();
}

function showStatus() {
  const status = $("status");
  if (document.body.dataset.state === "working") {
    status.textContent = texts().working(progress.done, progress.total);
  } else if (last && last.counts) {
    status.textContent = texts().summary(last.counts);
  } else {
    status.textContent = "";
  }
  const error = $("error");
  if (last && last.readFailed) {
    error.textContent = texts().readFailed(last.readFailed);
  } else if (last && last.error) {
    error.textContent = texts().failed(last.error);
  } else if (last && last.engineError) {
    error.textContent = texts().engineFailed(last.engineError);
  }
  $("failure").hidden = !(last && (last.readFailed || last.error || last.engineError));
  // A retry is offered where the conversion itself failed, not the file.
  $("retry").hidden = !(last && (last.error || last.engineError));
  if (last && last.counts) showNotes();
}

function showNotes() {
  const linksShown = $("links").children.length;
  $("links-note").hidden = linksShown >= last.counts.records;
  $("links-note").textContent = texts().linksNote(linksShown, last.counts.records);
  $("odd-note").hidden = last.oddLines.length >= last.counts.oddLines;
  $("odd-note").textContent = texts().oddNote(last.oddLines.length, last.counts.oddLines);
}

// Brings the status into view where it is off screen, with the result's
// heading at the top: on a phone the result lies below the input.
function revealResult() {
  const box = $("status").getBoundingClientRect();
  if (box.top < 0 || box.bottom > window.innerHeight) {
    $("result-heading").scrollIntoView({ block: "start" });
  }
}

// The bytes of a <script type="text/plain"> that holds them as hex.
function hexBytes(id) {
  const hex = $(id).textContent.trim();
  const data = new Uint8Array(hex.length / 2);
  for (let i = 0; i < data.length; ++i) data[i] = parseInt(hex.substr(2 * i, 2), 16);
  return data;
}

// The SIMD form where the browser has WebAssembly's SIMD, else the portable one.
function pickEngine() {
  const simd = hexBytes("engine-simd");
  const form = WebAssembly.validate(simd) ? "simd" : "portable";
  document.body.dataset.engine = form;
  return form === "simd" ? simd : hexBytes("engine-portable");
}

function startWorker() {
  const source = $("worker-source").textContent;
  try {
    if (engine === null) engine = pickEngine();
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
  } catch (error) {
    worker = null;
    last = { counts: null, oddLines: [], engineError: error.message || texts().noWorker };
    showStatus();
    return false;
  }
  const self = worker;
  worker.onmessage = (event) => {
    if (self === worker) onWorkerMessage(event.data);
  };
  // The worker itself failed (out of memory, say): what was converted is
  // gone with it, and the page says so and stays usable.
  worker.onerror = (event) => {
    event.preventDefault();
    if (self === worker) giveUp(event.message || "worker error");
  };
  worker.postMessage({ type: "engine", bytes: engine });
  expectAnswer();
  return true;
}

// The page waits for the worker: it must answer within kWorkerPatience.
function expectAnswer() {
  clearTimeout(waiting);
  waiting = setTimeout(() => giveUp(texts().noAnswer), kWorkerPatience);
}

function answered() {
  clearTimeout(waiting);
  waiting = null;
  // A run whose worker holds input, or has its end, waits for its answer.
  if (run !== null && (run.ahead > 0 || run.ended)) expectAnswer();
}

// The worker failed or went silent: it is stopped, and the page says so
// and offers a retry. A new worker starts with the next input.
function giveUp(error) {
  clearTimeout(waiting);
  waiting = null;
  if (worker) worker.terminate();
  worker = null;
  ready = false;
  if (run !== null) {
    finish({ type: "failed", error: error });
  } else {
    last = { counts: null, oddLines: [], engineError: error };
    showStatus();
  }
}

function convert(file) {
  started = performance.now();
  lastFile = file;
  document.body.dataset.state = "working";
  last = null;
  window.kakolinkResult = null;
  progress = { done: 0, total: file.size };
  $("progress").setAttribute("max", String(Math.max(1, file.size)));
  $("progress").setAttribute("value", "0");
  $("links").replaceChildren();
  $("odd").querySelector("tbody").replaceChildren();
  $("odd").hidden = true;
  $("save").hidden = true;
  $("copy").hidden = true;
  $("links-note").hidden = true;
  $("odd-note").hidden = true;
  if (saveUrl) URL.revokeObjectURL(saveUrl);
  saveUrl = null;
  records = null;
  showStatus();
  revealResult();
  // A run under way is dropped for this one.
  run = { id: ++runIds, file: file, ahead: 0, ended: false, wake: null };
  if (worker === null && !startWorker()) {
    run = null;
    document.body.dataset.state = "done";
    document.body.dataset.runs = String(++runs);
    return;
  }
  if (ready) begin(run);
}

// Hands the run's input to the worker, reading ahead of the conversion.
async function begin(current) {
  worker.postMessage({ type: "begin", run: current.id });
  const reader = current.file.stream().getReader();
  const post = (message, transfer) => {
    if (run !== current) return;
    current.ended = message.type === "end";
    worker.postMessage(message, transfer || []);
    expectAnswer();
  };
  for (;;) {
    while (run === current && current.ahead >= kReadAhead) {
      await new Promise((wake) => { current.wake = wake; });
    }
    if (run !== current) {
      reader.cancel().catch(() => {});
      return;
    }
    let chunk;
    try {
      chunk = await reader.read();
    } catch (error) {
      // A file that cannot be read, or no longer: what was read converts.
      post({ type: "end", run: current.id, failed: true });
      return;
    }
    if (chunk.done) {
      post({ type: "end", run: current.id, failed: false });
      return;
    }
    let data = chunk.value;
    if (data.byteLength === 0) continue;
    if (data.byteOffset !== 0 || data.byteLength !== data.buffer.byteLength) data = data.slice();
    current.ahead += data.byteLength;
    post({ type: "chunk", run: current.id, bytes: data.buffer }, [data.buffer]);
  }
}

function onWorkerMessage(message) {
  answered();
  if (message.type === "ready") {
    messages = message.messages;
    ready = true;
    if (run !== null) begin(run);
  } else if (message.type === "broken") {
    giveUp(message.error);
  } else if (run === null || message.run !== run.id) {
    // What is left of a run that was dropped for another.
  } else if (message.type === "took") {
    run.ahead -= message.bytes;
    answered();
    if (run.wake) run.wake();
    run.wake = null;
    showProgress(progress.done + message.bytes);
  } else if (message.type === "done" || message.type === "failed") {
    finish(message);
  }
}

// The progress, shown at most once a frame.
function showProgress(done) {
  progress.done = done;
  if (progressShown) return;
  progressShown = true;
  requestAnimationFrame(() => {
    progressShown = false;
    if (document.body.dataset.state !== "working") return;
    $("progress").setAttribute("value", String(progress.done));
    showStatus();
  });
}

async function finish(message) {
  const finished = run;
  run = null;
  clearTimeout(waiting);
  waiting = null;
  last = {
    counts: message.counts || null,
    oddLines: message.oddLines || [],
    readFailed: message.counts && message.counts.readFailed ? messages.readFailed : "",
    error: message.type === "failed" ? message.error : "",
  };
  // The input is over, at its end or before it (a Ctrl-Z, say).
  progress.done = progress.total;
  $("progress").setAttribute("value", String(Math.max(1, progress.total)));
  let links = null;
  if (message.records) {
    try {
      links = await patiently(linkList(message.records));
    } catch (error) {
      // The browser could not hold the records (its storage for them ran
      // out, say): nothing can be saved, and the page says so.
      last.error = error.message || String(error);
    }
  }
  // A newer run began while the links were read back: it shows its own.
  if (run !== null && run !== finished) return;
  if (links !== null) {
    records = message.records;
    $("links").replaceChildren(links);
    saveUrl = URL.createObjectURL(records);
    $("save").href = saveUrl;
    $("save").hidden = false;
    $("copy").hidden = records.size === 0 || !navigator.clipboard;
  }
  showOddLines();
  // What the run gave, for whoever drives the page (its tests): the counts,
  // the odd lines and where the records are.
  window.kakolinkResult = { counts: last.counts, oddLines: last.oddLines, records: records,
                            error: last.error, milliseconds: performance.now() - started };
  document.body.dataset.state = "done";
  document.body.dataset.runs = String(++runs);
  showStatus();
  revealResult();
}

// `promise`, or an error once the worker's patience has run out without it.
function patiently(promise) {
  return Promise.race([promise, new Promise((resolve, reject) => {
    setTimeout(() => reject(new Error(texts().noResult)), kWorkerPatience);
  })]);
}

// The first records, read back, as a list of links.
async function linkList(records) {
  const text = new TextDecoder("latin1").decode(await records.slice(0, kPreviewBytes).arrayBuffer());
  const lines = text.split("\r\n");
  // The last part is an unfinished record, or nothing.
  lines.pop();
  const list = document.createDocumentFragment();
  for (const address of lines.slice(0, kMaxLinksShown)) {
    const item = document.createElement("li");
    const link = document.createElement("a");
    link.href = address;
    link.target = "_blank";
    link.rel = "noopener noreferrer";
    link.textContent = address;
    item.append(link);
    list.append(item);
  }
  return list;
}

// A line's bytes as text: UTF-8 where they are, else Shift_JIS.
function lineText(bytes) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch (error) {
    return new TextDecoder("shift_jis").decode(bytes);
  }
}

function showOddLines() {
  const body = $("odd").querySelector("tbody");
  const rows = document.createDocumentFragment();
  for (const odd of last.oddLines) {
    const row = document.createElement("tr");
    const number = document.createElement("td");
    number.textContent = odd.line.toLocaleString(language);
    const text = document.createElement("td");
    text.className = "text";
    text.textContent = lineText(odd.bytes).replace(/\n$/, "");
    const said = document.createElement("td");
    said.lang = "ja";
    said.textContent = messages.oddKey;
    row.append(number, text, said);
    rows.append(row);
  }
  body.replaceChildren(rows);
  $("odd").hidden = last.oddLines.length === 0;
}

function exampleFile() {
  return new File([hexBytes("example-bytes")], "uho.txt", { type: "text/plain" });
}

// Writes every address to the clipboard. The write is asked for at once,
// within the click: a browser that needs the user's gesture for it (Safari)
// refuses a write that waits for the records first.
function copyAll() {
  if (typeof ClipboardItem === "function" && navigator.clipboard.write) {
    return navigator.clipboard.write([new ClipboardItem({ "text/plain": records })]);
  }
  return records.text().then((text) => navigator.clipboard.writeText(text));
}

$("language").addEventListener("click", () => {
  language = language === "ja" ? "en" : "ja";
  applyLanguage();
});
$("example").addEventListener("click", () => {
  const file = exampleFile();
  $("paste").value = new TextDecoder().decode(hexBytes("example-bytes"));
  convert(file);
});
$("file").addEventListener("change", () => {
  if ($("file").files.length > 0) convert($("file").files[0]);
});
$("convert-paste").addEventListener("click", () => {
  convert(new File([new TextEncoder().encode($("paste").value)], "uho.txt", { type: "text/plain" }));
});
$("retry").addEventListener("click", () => {
  if (lastFile) {
    convert(lastFile);
  } else if (worker === null && startWorker()) {
    last = null;
    showStatus();
  }
});
$("copy").addEventListener("click", () => {
  copyAll().then(() => {
    const copy = $("copy");
    copy.textContent = texts().copied;
    setTimeout(() => { copy.textContent = texts().copy; }, 2000);
  }, (error) => {
    $("error").textContent = String(error);
    $("failure").hidden = false;
    $("retry").hidden = true;
  });
});
// A file dropped beside the drop zone is not opened in place of the page.
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => event.preventDefault());
const drop = $("drop");
drop.addEventListener("dragover", (event) => {
  event.preventDefault();
  drop.classList.add("over");
});
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", (event) => {
  event.preventDefault();
  event.stopPropagation();
  drop.classList.remove("over");
  if (event.dataTransfer.files.length > 0) convert(event.dataTransfer.files[0]);
});

document.body.dataset.state = "idle";
applyLanguage();
startWorker();
