// The page's side of the records' sink (worker.js writes them and states
// each form's contract): the file the user may pick for the next run, the
// parts the worker hands over in the Blobs form, and a run's records once
// kept, with the address Save gives and the first bytes read back.
//
//   store.forms               the forms the page allows: storage, picked,
//                             blobs (a test variant of the page narrows it)
//   store.storage             the worker has the origin's file system
//   store.canPick()           whether to offer "choose where to save"
//   store.pick()              the user picks the file: its name, or "" where
//                             the user declined (the next run then takes
//                             the usual form)
//   store.takePicked()        the picked file for the run that begins, once
//   store.takePart(part)      resolves once the part is held and readable
//   store.keep(records)       the run's records: gives Save's address
//   store.drop()              the last records are let go
//   store.head(records)       the first kPreviewBytes of them, as text
//   store.room()              the bytes the origin may still use, or null

// Bytes of records read back to show the first links.
const kPreviewBytes = 1024 * 1024;
// How long a part may stay unreadable before it counts as lost, in ms.
const kPartPatience = 2000;
// The rate at which the page takes parts of the records (Blobs).
const kPartBytesPerSecond = 200 * 1024 * 1024;
// The forms of the sink the page allows, in order of choice.
const kSinkForms = ["storage", "picked", "blobs"];

const store = {
  forms: kSinkForms,
  storage: false,
  picked: null,
  url: null,
  lastPart: 0,  // when the last part was taken, in ms

  canPick() {
    return this.forms.includes("picked") && !this.storage &&
           typeof window.showSaveFilePicker === "function";
  },

  async pick() {
    try {
      this.picked = await window.showSaveFilePicker({
        suggestedName: "yaranaika.txt",
        types: [{ description: "yaranaika.txt", accept: { "text/plain": [".txt"] } }],
      });
    } catch (error) {
      this.picked = null;
    }
    return this.picked ? this.picked.name : "";
  },

  takePicked() {
    const picked = this.picked;
    this.picked = null;
    return picked;
  },

  // A part is taken once its last byte reads back: the browser holds it.
  // A part the browser is still moving to its disk may not read for a
  // moment: it is read again, a few times, before it counts as lost.
  async takePart(part) {
    if (part.size === 0) return;
    // Chromium loses Blobs made faster than it can keep them, as its
    // memory for them fills and it moves them to disk: the parts are
    // taken no faster than kPartBytesPerSecond.
    const due = this.lastPart + (part.size / kPartBytesPerSecond) * 1000;
    const now = performance.now();
    if (due > now) await new Promise((resolve) => setTimeout(resolve, due - now));
    this.lastPart = Math.max(due, now);
    for (let wait = 50; ; wait *= 2) {
      try {
        await part.slice(part.size - 1).arrayBuffer();
        return;
      } catch (error) {
        if (wait > kPartPatience) throw error;
        await new Promise((resolve) => setTimeout(resolve, wait));
      }
    }
  },

  keep(records) {
    this.drop();
    this.url = URL.createObjectURL(records);
    return this.url;
  },

  drop() {
    if (this.url) URL.revokeObjectURL(this.url);
    this.url = null;
  },

  async head(records) {
    return new TextDecoder("latin1").decode(await records.slice(0, kPreviewBytes).arrayBuffer());
  },

  async room() {
    try {
      const { quota, usage } = await navigator.storage.estimate();
      return typeof quota === "number" ? Math.max(0, quota - (usage || 0)) : null;
    } catch (error) {
      return null;
    }
  },
};
