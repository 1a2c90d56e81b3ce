// The view: everything the page shows, in the page's language. It holds
// no run of its own: the controller (page.js) tells it the state and the
// result, and it shows them; it reads back nothing.
//
//   view.language               "ja" or "en": the one kept from the last
//                               visit where the browser keeps it, else the
//                               browser's
//   view.keepLanguage()         keeps view.language for the next visit,
//                               where the browser lets the page keep it
//   view.texts()                the texts of the language
//   view.apply()                shows every text in the language
//   view.clear(input)           a run begins: no earlier result is shown;
//                               `input` { kind, name, size }, what it reads
//                               (kind "file", "paste" or "example")
//   view.look(seen)             what the reading saw of the input's bytes
//                               (reading.js), for the notes on what it is
//   view.progress(done, total)  the input read so far
//   view.show(state, result)    the state ("idle", "working", "done") and
//                               the last result (page.js gives its shape)
//   view.links(list)            the links of the first records
//   view.failure(text, retry)   an error of its own (Copy, Share), and
//                               whether Try again can help
// The site's part adds its own texts to kTexts before the first apply().

const kTexts = {
  ja: {
    switchLanguage: "English",
    intro: "掲示板のスレッドのアドレスを、過去ログ倉庫のアドレスに変えます。ファイルもテキストもこのブラウザーの中だけで処理され、どこにも送られません。",
    tryExample: "例で試す",
    inputHeading: "入力",
    dropHere: "uho.txt などのファイルをここにドロップ",
    chooseFile: "ファイルを選ぶ",
    pickOutput: "保存先を選んでから変換",
    pasteLabel: "またはアドレスを貼り付け（1行に1つ）",
    pasteNote: "貼り付けたテキストは UTF-8 のバイト列として変換します。Shift_JIS のファイルはファイルとして選んでください。",
    convertPaste: "貼り付けたテキストを変換",
    resultHeading: "結果",
    progressLabel: "進み具合",
    save: "yaranaika.txt を保存",
    copy: "アドレスをすべてコピー",
    copied: "コピーしました",
    copying: "コピー中…",
    linksHeading: "過去ログのアドレス",
    oddHeading: "変換できなかった行",
    lineNumber: "行",
    lineText: "内容",
    message: "メッセージ",
    why: "理由",
    // Why a line is odd, by the name the engine gives the reason.
    reasons: {
      fields: "スレッドのアドレスではありません。「/」で区切られた部分が6つに足りません。https://サーバー/test/read.cgi/板/スレッドキー/ の形で、アドレス全体を書いてください。127バイトを超える行は、その先が別の行として読まれます。",
      host: "ホスト名が31バイトを超えています。https:// のすぐ後がサーバーのホスト名になっているか確かめてください。",
      board: "板の名前（read.cgi/ の後の部分）が15バイトを超えています。アドレスのその部分を確かめてください。",
      dots: "ホスト名がドットだけで、サーバー名がありません。https:// の後にサーバーのホスト名を書いてください。",
      cut: "行が127バイトを超えていて、スレッドキーが127バイト目で切れています。キーの最初の部分しか読めません。アドレスの前にある文字を消すか、アドレスを1行に1つずつ書いてください。",
      key: "スレッドキーがありません。板の後の部分が数字で始まっていないか、0です。板の後にスレッドの番号を書いてください。",
      sign: "スレッドキーにマイナス記号が付いています。数字の前の「-」を消してください。",
      short: "スレッドキーが短すぎます。10桁（2147483647まで）か、9で始まる9桁でなければなりません。数字が欠けていないか確かめてください。",
      large: "スレッドキーが大きすぎます（2147483647を超えるか、11桁以上です）。余分な数字がないか確かめてください。",
    },
    privacy: "kakolink はアドレスを作るだけで、何も取りに行きません。このページはオフラインで動きます。",
    working: (done, total) => `変換中… ${bytes(done)} / ${bytes(total)}`,
    finishing: "結果を確かめています…",
    summary: (c) => `完了: アドレス ${number(c.records)} 件、変換できなかった行 ${number(c.oddLines)} 件、空行 ${number(c.blankLines)} 件。`,
    linksNote: (shown, all) => `最初の ${number(shown)} 件を表示しています（全 ${number(all)} 件は「yaranaika.txt を保存」で保存できます）。`,
    linksNotePicked: (shown, all, name) => `最初の ${number(shown)} 件を表示しています（全 ${number(all)} 件は選んだファイル ${name} にあります）。`,
    oddNote: (shown, all) => `最初の ${number(shown)} 件を表示しています（全 ${number(all)} 件）。`,
    picked: (name) => `次の変換の結果は選んだファイル ${name} に書きます。ファイルを選ぶか、ドロップか貼り付けをしてください。`,
    pickedDone: (name) => `結果は選んだファイル ${name} に書きました。`,
    readFailed: (m) => `${m} 読み込めたところまでの結果は残っています。`,
    readStalled: (n) => `ブラウザーがファイルの ${bytes(n)} より先を読み出さなくなりました。そこまでの結果は下にあります。もう一度試すか、別のブラウザーか kakolink のプログラムをお使いください。`,
    failed: (e) => `変換が止まりました（${e}）。この変換の結果は残っていません。`,
    lost: (e) => `変換はできましたが、結果を保存する前にブラウザーが失いました（${e}）。保存できるものはありません。もう一度試すか、別のブラウザーか kakolink のプログラムをお使いください。`,
    quota: (needed, free) => `結果には ${bytes(needed)} 必要ですが、このブラウザーがこのページに使わせる領域は ${free === null ? "それより小さい" : "残り " + bytes(free)} です。ディスクの空きを増やしてもう一度試すか、kakolink のプログラムをお使いください。`,
    diskFull: (needed, name) => `結果には ${bytes(needed)} 必要ですが、${name} を書けなくなりました（ディスクがいっぱいです）。空きを増やすか、別の場所を選んでもう一度試してください。`,
    noWorker: "このブラウザーではバックグラウンドの処理を始められません。別のブラウザーか kakolink のプログラムをお使いください。",
    engineFailed: (e) => `変換の仕組みを始められませんでした（${e}）。もう一度試して、それでもだめなら別のブラウザーか kakolink のプログラムをお使いください。`,
    noAnswer: "変換の処理から応答がありません",
    noResult: "ブラウザーが結果を読み出せません",
    copyTooBig: (size) => `結果は ${bytes(size)} あり、クリップボードに入れるには大きすぎます（コピーは ${bytes(kCopyMaxBytes)} まで）。「yaranaika.txt を保存」で保存してください。`,
    retry: "もう一度試す",
    fromFile: (name, size) => `入力: ${name}（${size}）`,
    fromPaste: (size) => `入力: 貼り付けたテキスト（${size}）`,
    fromExample: "入力: 例（uho.txt）",
    toFix: (n) => `直す行が ${number(n)} 行あります`,
    thisFile: "このファイル",
    thisPaste: "貼り付けたテキスト",
    utf16: (what) => `${what}は UTF-16（Unicode）で、kakolink は読めません。エディターで Shift_JIS か UTF-8 で保存し直して、もう一度選んでください。`,
    utf8Bom: (what) => `${what}は UTF-8 の BOM（バイト順マーク）で始まっています。kakolink はこれを1行目の先頭として読みます。アドレスはそのまま変換できますが、1行目をそのまま保つには BOM なしの UTF-8 か Shift_JIS で保存してください。`,
    loneCr: (what) => `${what}の改行は CR だけ（古い Mac の改行）で、kakolink は改行として読みません。全体を1行として読み、127バイトごとに切ります。Windows（CR LF）か Unix（LF）の改行で保存してください。`,
    noLineEnd: (what) => `${what}には改行がありません。kakolink は全体を1行として読み、127バイトごとに切ります。アドレスを1行に1つずつ書いてください。`,
  },
  en: {
    switchLanguage: "日本語",
    intro: "Turns bulletin-board thread addresses into the addresses of the same threads on the log archive. Files and text are handled inside this browser only and sent nowhere.",
    tryExample: "Try the example",
    inputHeading: "Input",
    dropHere: "Drop a file such as uho.txt here",
    chooseFile: "Choose a file",
    pickOutput: "Choose where to save, then convert",
    pasteLabel: "Or paste addresses (one per line)",
    pasteNote: "Pasted text is converted as its UTF-8 bytes. Choose a Shift_JIS file as a file.",
    convertPaste: "Convert the pasted text",
    resultHeading: "Result",
    progressLabel: "Progress",
    save: "Save yaranaika.txt",
    copy: "Copy all addresses",
    copied: "Copied",
    copying: "Copying…",
    linksHeading: "Archive addresses",
    oddHeading: "Lines that could not be converted",
    lineNumber: "Line",
    lineText: "Text",
    message: "Message",
    why: "Why",
    reasons: {
      fields: "This line is not a thread address: it has fewer than six parts separated by \"/\". Write the whole address, like https://server.bbs.example/test/read.cgi/board/1234567890/. On a line longer than 127 bytes, everything after byte 127 is read as a line of its own.",
      host: "The host name is longer than 31 bytes. Check that the address starts with the server's host name right after https://.",
      board: "The board name (the part after read.cgi/) is longer than 15 bytes. Check that part of the address.",
      dots: "The host name is only dots, so there is no server name. Write the server's host name after https://.",
      cut: "The line is longer than 127 bytes and the thread key is cut at byte 127, so only its start can be read. Delete what stands before the address, or put each address on a line of its own.",
      key: "There is no thread key: the part after the board does not start with a number, or the number is 0. Add the thread's number after the board.",
      sign: "The thread key has a minus sign. Delete the \"-\" before the number.",
      short: "The thread key is too short. It must have ten digits (up to 2147483647), or nine digits starting with 9. Check for a missing digit.",
      large: "The thread key is too large: above 2147483647, or more than ten digits. Check for extra digits.",
    },
    privacy: "kakolink only composes addresses and fetches nothing. This page works offline.",
    working: (done, total) => `Converting… ${bytes(done)} of ${bytes(total)}`,
    finishing: "Checking the result…",
    summary: (c) => `Done: ${count(c.records, "address", "addresses")}, ${count(c.oddLines, "odd line", "odd lines")}, ${count(c.blankLines, "blank line", "blank lines")}.`,
    linksNote: (shown, all) => `The first ${number(shown)} are shown; Save gives all ${number(all)}.`,
    linksNotePicked: (shown, all, name) => `The first ${number(shown)} are shown; ${name}, the file you chose, holds all ${number(all)}.`,
    oddNote: (shown, all) => `The first ${number(shown)} of ${number(all)} are shown.`,
    picked: (name) => `The next result goes to ${name}, the file you chose. Now choose, drop or paste the input.`,
    pickedDone: (name) => `The result is written to ${name}, the file you chose.`,
    readFailed: (m) => `${m} (the file could not be read to its end; what was read is converted below).`,
    readStalled: (n) => `The browser stopped giving the file's bytes after ${bytes(n)}: what came before is converted below. Try again, or use another browser or the kakolink program.`,
    failed: (e) => `The conversion stopped (${e}); nothing of this run is kept.`,
    lost: (e) => `The addresses were converted, but the browser lost them before they were kept (${e}): there is nothing to save. Try again; if it happens again, use another browser or the kakolink program.`,
    quota: (needed, free) => `The result needs ${bytes(needed)}, more than this browser lets the page keep (${free === null ? "less" : bytes(free) + " free"}). Free some disk space and try again, or use the kakolink program.`,
    diskFull: (needed, name) => `The result needs ${bytes(needed)}, and ${name} could not take it all (the disk is full). Free some space or choose another place, and try again.`,
    noWorker: "This browser cannot start the background work: use another browser or the kakolink program.",
    engineFailed: (e) => `The converter could not start (${e}). Try again; if it fails again, use another browser or the kakolink program.`,
    noAnswer: "the converter stopped answering",
    noResult: "the browser cannot read the result back",
    copyTooBig: (size) => `The result is ${bytes(size)}, too large for the clipboard (Copy takes up to ${bytes(kCopyMaxBytes)}): save it with Save yaranaika.txt instead.`,
    retry: "Try again",
    fromFile: (name, size) => `From ${name} (${size})`,
    fromPaste: (size) => `From the pasted text (${size})`,
    fromExample: "From the example (uho.txt)",
    toFix: (n) => `${count(n, "line needs", "lines need")} fixing`,
    thisFile: "This file",
    thisPaste: "The pasted text",
    utf16: (what) => `${what} is UTF-16 (Unicode), which kakolink does not read: save it as Shift_JIS or UTF-8 in your editor, and choose it again.`,
    utf8Bom: (what) => `${what} starts with a UTF-8 byte order mark (BOM), which kakolink reads as the start of the first line: an address there converts all the same, but to keep that line as it is, save the file as UTF-8 without BOM, or as Shift_JIS.`,
    loneCr: (what) => `${what} ends its lines with CR alone (old Mac line ends), which kakolink does not read as line ends: it reads it all as one line, cut every 127 bytes. Save it with Windows (CR LF) or Unix (LF) line ends.`,
    noLineEnd: (what) => `${what} has no line end: kakolink reads it all as one line, cut every 127 bytes. Put each address on a line of its own.`,
  },
};

// Links shown on the page; Save gives them all.
const kMaxLinksShown = 3000;
// The largest result that Copy puts on the clipboard, which is made for
// text of a page or a few, not for hundreds of megabytes.
const kCopyMaxBytes = 16 * 1024 * 1024;

const $ = (id) => document.getElementById(id);

// A number as the page's language writes it, whatever the browser's own.
function number(n) {
  return n.toLocaleString(view.language);
}

// English plurals by the browser's rules where it has them.
const kPlurals = typeof Intl === "object" && typeof Intl.PluralRules === "function"
  ? new Intl.PluralRules("en") : null;

function count(n, one, many) {
  const single = kPlurals ? kPlurals.select(n) === "one" : n === 1;
  return `${number(n)} ${single ? one : many}`;
}

function bytes(size) {
  return size < 1024 * 1024 ? `${(size / 1024).toFixed(0)} KiB` : `${(size / 1048576).toFixed(1)} MiB`;
}

// An input's size: its bytes where it is small, as bytes() would give 0 KiB.
function inputSize(size) {
  if (size >= 1024) return bytes(size);
  return view.language === "ja" ? `${number(size)} バイト` : count(size, "byte", "bytes");
}

// Where the page keeps the language chosen, for the next visit.
const kLanguageKey = "kakolink-language";

// The language kept from the last visit, or null: a browser may refuse
// the page its storage (a file:// page, a private window, a setting), and
// the page then goes without it.
function keptLanguage() {
  try {
    const kept = window.localStorage.getItem(kLanguageKey);
    return kept === "ja" || kept === "en" ? kept : null;
  } catch (error) {
    return null;
  }
}

// The notes on an input that is not what it seems, from what the reading
// saw of it (`seen`, reading.js): UTF-16, a UTF-8 BOM, no line end. The
// conversion is the same: a note only says why it may not be what the
// user meant.
function inputNotes(seen, kind) {
  if (!seen || kind === "example") return [];
  const notes = [];
  const start = seen.start;
  if ((start[0] === 0xff && start[1] === 0xfe) || (start[0] === 0xfe && start[1] === 0xff) ||
      everyOther(start, 0) || everyOther(start, 1)) {
    notes.push("utf16");
  } else if (start[0] === 0xef && start[1] === 0xbb && start[2] === 0xbf) {
    notes.push("utf8Bom");
  }
  if (!seen.lf && !notes.includes("utf16")) {
    // A file of one line without a line end is as good as any: only more
    // than one piece's worth, or CRs between lines, is not.
    if (seen.innerCr) notes.push("loneCr");
    else if (seen.size > 127) notes.push("noLineEnd");
  }
  return notes;
}

// Whether the first bytes look like UTF-16 text of Latin letters: a NUL in
// every other byte (at `at`, 0 or 1) and none in the others.
function everyOther(start, at) {
  const length = start.length - (start.length % 2);
  if (length < 4) return false;
  for (let i = 0; i < length; ++i) {
    if ((start[i] === 0) !== (i % 2 === at)) return false;
  }
  return true;
}

// A line's bytes as text: UTF-8 where they are, else Shift_JIS.
function lineText(data) {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(data);
  } catch (error) {
    return new TextDecoder("shift_jis").decode(data);
  }
}

const view = {
  language: keptLanguage() ||
    ((navigator.languages || [navigator.language || "ja"]).some((l) => l.startsWith("ja"))
      ? "ja" : "en"),
  input: null,  // what the run reads: { kind, name, size }
  seen: null,  // what the reading saw of its bytes
  state: "idle",
  result: null,
  done: 0,
  total: 0,
  own: null,  // an error of the view's own: { text, retry }
  pickedName: "",  // the file the user picked for the next run

  texts() {
    return kTexts[this.language];
  },

  keepLanguage() {
    try {
      window.localStorage.setItem(kLanguageKey, this.language);
    } catch (error) {
      // No storage for this page: the language holds for this visit.
    }
  },

  look(seen) {
    this.seen = seen;
    this.status();
  },

  apply() {
    document.documentElement.lang = this.language;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = this.texts()[element.dataset.text];
    }
    for (const element of document.querySelectorAll("[data-reason]")) {
      element.textContent = this.texts().reasons[element.dataset.reason] || "";
    }
    $("language").setAttribute("lang", this.language === "ja" ? "en" : "ja");
    this.status();
  },

  clear(input) {
    const total = input.size;
    this.result = null;
    this.own = null;
    this.input = input;
    this.seen = null;
    this.done = 0;
    this.total = total;
    $("progress").setAttribute("max", String(Math.max(1, total)));
    $("progress").setAttribute("value", "0");
    $("links").replaceChildren();
    $("odd").querySelector("tbody").replaceChildren();
    $("odd").hidden = true;
    $("save").hidden = true;
    $("save").removeAttribute("href");
    $("copy").hidden = true;
    $("copy").textContent = this.texts().copy;
    $("links-note").hidden = true;
    $("odd-note").hidden = true;
  },

  progress(done, total) {
    this.done = done;
    this.total = total;
    $("progress").setAttribute("value", String(done));
    this.status();
  },

  show(state, result) {
    this.state = state;
    this.result = result;
    document.body.dataset.state = state === "finishing" ? "working" : state;
    if (state === "done") {
      // The input is over, at its end or before it (a Ctrl-Z, say).
      $("progress").setAttribute("value", String(Math.max(1, this.total)));
      this.oddLines(result);
    }
    this.status();
  },

  status() {
    const texts = this.texts();
    const result = this.result;
    const status = $("status");
    if (this.state === "working") {
      status.textContent = texts.working(this.done, this.total);
    } else if (this.state === "finishing") {
      status.textContent = texts.finishing;
    } else if (result && result.kept) {
      status.textContent = texts.summary(result.counts);
      if (result.form === "picked") status.textContent += " " + texts.pickedDone(result.name);
    } else if (this.pickedName && this.state !== "working") {
      status.textContent = texts.picked(this.pickedName);
    } else {
      status.textContent = "";
    }
    let error = "";
    let retry = false;
    if (this.own) {
      error = this.own.text;
      retry = this.own.retry;
    } else if (result && (this.state === "done" || this.state === "idle")) {
      ({ error, retry } = this.failureOf(result, texts));
    }
    $("error").textContent = error;
    $("failure").hidden = error === "";
    $("retry").hidden = !retry;
    if (result && result.kept) this.notes(result);
    this.parts(texts);
  },

  // What the result section holds now: its parts with nothing to show
  // are hidden, the section's heading too while it holds nothing.
  parts(texts) {
    const result = this.result;
    const input = this.input;
    const running = this.state === "working" || this.state === "finishing";
    $("progress-box").hidden = !running;
    const source = $("source");
    source.hidden = input === null;
    if (input !== null) {
      source.textContent = input.kind === "example" ? texts.fromExample
        : input.kind === "paste" ? texts.fromPaste(inputSize(input.size))
          : texts.fromFile(input.name, inputSize(input.size));
    }
    const what = input !== null && input.kind === "paste" ? texts.thisPaste : texts.thisFile;
    const notes = inputNotes(this.seen, input === null ? "" : input.kind);
    const shown = $("input-notes");
    shown.replaceChildren(...notes.map((note) => {
      const paragraph = document.createElement("p");
      paragraph.dataset.note = note;
      paragraph.textContent = texts[note](what);
      return paragraph;
    }));
    shown.hidden = notes.length === 0;
    // The lines to fix, reached at once from the status.
    const odd = result && result.counts && this.state === "done" ? result.counts.oddLines : 0;
    $("to-odd").hidden = odd === 0 || $("odd").hidden;
    $("to-odd").textContent = texts.toFix(odd);
    $("odd-heading").hidden = $("odd").hidden;
    $("links-heading").hidden = $("links").children.length === 0;
    $("result-heading").hidden = !running && input === null && $("status").textContent === "" &&
                                 $("failure").hidden;
  },

  // The odd lines' table, brought to the top, its heading focused.
  toOdd() {
    const heading = $("odd-heading");
    heading.tabIndex = -1;
    heading.scrollIntoView({ block: "start" });
    heading.focus({ preventScroll: true });
  },

  // What went wrong with a run, if anything, and whether Try again can
  // help: never for the file's own fault, nor for a browser without workers.
  failureOf(result, texts) {
    switch (result.outcome) {
      case "readFailed":
        // The browser itself stopped giving the file's bytes: trying again may help.
        if (result.stalled !== null) return { error: texts.readStalled(result.stalled), retry: true };
        return { error: texts.readFailed(result.readFailed), retry: false };
      case "failed": return { error: texts.failed(result.error), retry: true };
      case "lost": return { error: texts.lost(result.error), retry: true };
      case "quota":
        return { error: result.form === "picked" ? texts.diskFull(result.needed, result.name)
                                                 : texts.quota(result.needed, result.free),
                 retry: true };
      case "noWorker": return { error: texts.noWorker, retry: false };
      case "engine": return { error: texts.engineFailed(result.error), retry: true };
      default: return { error: "", retry: false };
    }
  },

  notes(result) {
    const texts = this.texts();
    const linksShown = $("links").children.length;
    $("links-note").hidden = linksShown >= result.counts.records;
    $("links-note").textContent = result.form === "picked"
      ? texts.linksNotePicked(linksShown, result.counts.records, result.name)
      : texts.linksNote(linksShown, result.counts.records);
    // A row for each odd piece: a line past 127 bytes may give several.
    $("odd-note").hidden = result.oddLines.length >= result.counts.oddPieces;
    $("odd-note").textContent = texts.oddNote(result.oddLines.length, result.counts.oddPieces);
  },

  // The links of the first records (`text`, as read back), and the Save
  // link to all of them at `url`.
  links(text, url, size) {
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
    $("save").href = url;
    $("save").hidden = false;
    $("copy").hidden = size === 0 || !navigator.clipboard;
  },

  oddLines(result) {
    const rows = document.createDocumentFragment();
    for (const odd of result.oddLines) {
      const row = document.createElement("tr");
      row.setAttribute("role", "row");
      const line = document.createElement("td");
      line.textContent = odd.line.toLocaleString(this.language);
      const text = document.createElement("td");
      text.className = "text";
      text.textContent = lineText(odd.bytes).replace(/\n$/, "");
      // What the program says of the line, in its own words, and why the
      // line is odd, in the page's.
      const said = document.createElement("td");
      said.lang = "ja";
      said.textContent = result.oddKey;
      const why = document.createElement("td");
      why.dataset.reason = odd.reason;
      why.textContent = this.texts().reasons[odd.reason] || "";
      for (const cell of [line, text, said, why]) cell.setAttribute("role", "cell");
      row.append(line, text, said, why);
      rows.append(row);
    }
    $("odd").querySelector("tbody").replaceChildren(rows);
    $("odd").hidden = result.oddLines.length === 0;
  },

  failure(text, retry) {
    this.own = text === "" ? null : { text: text, retry: retry };
    this.status();
  },

  // Brings the result into view, its heading at the top, where its status
  // is off screen or its heading lower than the screen's top quarter: on a
  // phone the result lies below the input.
  reveal() {
    const box = $("status").getBoundingClientRect();
    const heading = $("result-heading").getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight || heading.top > window.innerHeight / 4) {
      $("result-heading").scrollIntoView({ block: "start" });
    }
  },
};
