// The page: takes a file, a drop or pasted text, hands its bytes to the
// worker, which runs kakolink's own conversion, and shows what came back.
// Nothing leaves the browser.

// Links shown on the page; the saved file holds them all.
const kMaxLinksShown = 3000;
// Bytes of records read back to show those links.
const kPreviewBytes = 1024 * 1024;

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
    summary: (c) => `完了: アドレス ${c.records.toLocaleString()} 件、変換できなかった行 ${c.oddLines.toLocaleString()} 件、空行 ${c.blankLines.toLocaleString()} 件。`,
    linksNote: (shown, all) => `最初の ${shown.toLocaleString()} 件を表示しています（全 ${all.toLocaleString()} 件は保存したファイルにあります）。`,
    oddNote: (shown, all) => `最初の ${shown.toLocaleString()} 件を表示しています（全 ${all.toLocaleString()} 件）。`,
    readFailed: (m) => `${m} 読み込めたところまでの結果は残っています。`,
    failed: (e) => `変換を続けられませんでした（${e}）。変換できたところまでの結果は残っています。`,
    noWorker: "このブラウザーではバックグラウンドの処理を始められません。",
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
    linksNote: (shown, all) => `The first ${shown.toLocaleString()} are shown; the saved file holds all ${all.toLocaleString()}.`,
    oddNote: (shown, all) => `The first ${shown.toLocaleString()} of ${all.toLocaleString()} are shown.`,
    readFailed: (m) => `${m} (the file could not be read to its end; what was read is converted below).`,
    failed: (e) => `The conversion could not go on (${e}); what was converted is kept below.`,
    noWorker: "This browser cannot start the background work.",
    example: "example",
    pasted: "pasted text",
  },
};

const $ = (id) => document.getElementById(id);
let language = (navigator.languages || [navigator.language || "ja"]).some((l) => l.startsWith("ja"))
  ? "ja" : "en";
let messages = null;  // the program's own texts, from the worker
let worker = null;
let pending = null;  // a file waiting for the worker to be ready
let saveUrl = null;
let records = null;  // the last run's records, a Blob
let last = null;  // the last run: { counts, oddLines, readFailed, error }
let progress = { done: 0, total: 0 };
let runs = 0;
let started = 0;  // when the file of this run was given, in milliseconds

function count(n, one, many) {
  return `${n.toLocaleString("en")} ${n === 1 ? one : many}`;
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
    error.textContent = texts().readFailed(messages.readFailed);
  } else if (last && last.error) {
    error.textContent = texts().failed(last.error);
  }
  error.hidden = !(last && (last.readFailed || last.error));
  if (last && last.counts) showNotes();
}

function showNotes() {
  const linksShown = $("links").children.length;
  $("links-note").hidden = linksShown >= last.counts.records;
  $("links-note").textContent = texts().linksNote(linksShown, last.counts.records);
  $("odd-note").hidden = last.oddLines.length >= last.counts.oddLines;
  $("odd-note").textContent = texts().oddNote(last.oddLines.length, last.counts.oddLines);
}

function startWorker() {
  const source = $("worker-source").textContent;
  try {
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
  } catch (error) {
    $("error").textContent = texts().noWorker;
    $("error").hidden = false;
    return;
  }
  worker.onmessage = (event) => onWorkerMessage(event.data);
  // The worker itself failed (out of memory, say): what was converted is
  // gone with it, and the page says so and stays usable.
  worker.onerror = (event) => {
    event.preventDefault();
    replaceWorker();
    finish({ type: "failed", error: event.message || "worker error" });
  };
}

function convert(file) {
  started = performance.now();
  document.body.dataset.state = "working";
  last = null;
  window.kakolinkResult = null;
  progress = { done: 0, total: file.size };
  $("progress").setAttribute("value", "0");
  $("links").replaceChildren();
  $("odd").querySelector("tbody").replaceChildren();
  $("odd").hidden = true;
  $("save").hidden = true;
  $("copy").hidden = true;
  $("error").hidden = true;
  $("links-note").hidden = true;
  $("odd-note").hidden = true;
  if (saveUrl) URL.revokeObjectURL(saveUrl);
  saveUrl = null;
  records = null;
  showStatus();
  if (messages === null) {
    pending = file;
  } else {
    worker.postMessage({ file: file });
  }
}

function replaceWorker() {
  worker.terminate();
  messages = null;
  startWorker();
}

async function onWorkerMessage(message) {
  if (message.type === "ready") {
    messages = message.messages;
    if (pending) {
      worker.postMessage({ file: pending });
      pending = null;
    }
  } else if (message.type === "progress") {
    progress = { done: message.done, total: message.total };
    $("progress").setAttribute("max", String(Math.max(1, message.total)));
    $("progress").setAttribute("value", String(message.done));
    showStatus();
  } else if (message.type === "done" || message.type === "failed") {
    await finish(message);
  }
}

async function finish(message) {
  last = {
    counts: message.counts || null,
    oddLines: message.oddLines || [],
    readFailed: Boolean(message.counts && message.counts.readFailed),
    error: message.type === "failed" ? message.error : "",
  };
  if (message.records) {
    records = message.records;
    saveUrl = URL.createObjectURL(records);
    $("save").href = saveUrl;
    $("save").hidden = false;
    $("copy").hidden = message.records.size === 0;
    await showLinks(message.records);
  }
  showOddLines();
  // What the run gave, for whoever drives the page (its tests): the counts,
  // the odd lines and where the records are.
  window.kakolinkResult = { counts: last.counts, oddLines: last.oddLines, records: records,
                            error: last.error, milliseconds: performance.now() - started };
  document.body.dataset.state = "done";
  document.body.dataset.runs = String(++runs);
  showStatus();
}

async function showLinks(records) {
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
  $("links").replaceChildren(list);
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
    number.textContent = odd.line.toLocaleString();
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
  const hex = $("example-bytes").textContent.trim();
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
  return new File([bytes], "uho.txt", { type: "text/plain" });
}

async function copyAll() {
  await navigator.clipboard.writeText(await records.text());
  const copy = $("copy");
  copy.textContent = texts().copied;
  setTimeout(() => { copy.textContent = texts().copy; }, 2000);
}

function take(file) {
  // A run in progress is dropped for the new one.
  if (worker && document.body.dataset.state === "working") replaceWorker();
  convert(file);
}

$("language").addEventListener("click", () => {
  language = language === "ja" ? "en" : "ja";
  applyLanguage();
  if (last) showOddLines();
});
$("example").addEventListener("click", async () => {
  const file = exampleFile();
  $("paste").value = await file.text();
  take(file);
});
$("file").addEventListener("change", () => {
  if ($("file").files.length > 0) take($("file").files[0]);
});
$("convert-paste").addEventListener("click", () => {
  take(new File([new TextEncoder().encode($("paste").value)], "uho.txt", { type: "text/plain" }));
});
$("copy").addEventListener("click", () => {
  copyAll().catch((error) => {
    $("error").textContent = String(error);
    $("error").hidden = false;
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
  if (event.dataTransfer.files.length > 0) take(event.dataTransfer.files[0]);
});

document.body.dataset.state = "idle";
applyLanguage();
startWorker();
