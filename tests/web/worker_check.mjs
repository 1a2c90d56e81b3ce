// The page's worker and engine, taken out of the built page and run in
// Node.js, fed each input in chunks of many sizes: however the browser cuts
// a file into chunks, the records and the odd lines must be the same, and
// the records the program's.
//   node worker_check.mjs PAGE SEED CASE_DIR...
// Each CASE_DIR holds uho.txt, the program's yaranaika.txt, odd.txt: for
// each odd piece, the number of its line and the name of its reason, one
// piece a line, and counts.json: the counts of the run (web_run.h). Prints a line for each case that fails, and exits 1 if
// any did.
import fs from "node:fs";
import path from "node:path";
import vm from "node:vm";

const [pagePath, seedText, ...cases] = process.argv.slice(2);
const page = fs.readFileSync(pagePath, "utf8");

function part(id) {
  const match = page.match(new RegExp(`<script type="text/plain" id="${id}">([\\s\\S]*?)</script>`));
  if (!match) throw new Error(`the page has no ${id}`);
  return match[1];
}

function carriedBytes(text) {
  return new Uint8Array(Buffer.from(text.trim(), "base64"));
}

const workerSource = new vm.Script(part("worker-source"), { filename: "worker.js" });
const engines = { simd: carriedBytes(part("engine-simd")), portable: carriedBytes(part("engine-portable")) };

// A small generator of its own, so that a seed gives the same chunks.
let seed = Number(seedText) >>> 0 || 1;
function random(limit) {
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed % limit;
}

// A worker as the browser starts one: its own global scope, its messages.
async function startWorker(form) {
  const answers = [];
  let wake = null;
  const scope = {
    postMessage: (message) => { answers.push(message); if (wake) wake(); },
    Blob, TextDecoder, TextEncoder, WebAssembly, console, setTimeout, clearTimeout, performance,
    location: { href: "blob:null/worker" }, importScripts: () => {},
  };
  scope.self = scope;
  vm.createContext(scope);
  workerSource.runInContext(scope);
  const send = (message) => scope.onmessage({ data: message });
  const next = async () => {
    while (answers.length === 0) await new Promise((resolve) => { wake = resolve; });
    return answers.shift();
  };
  send({ type: "engine", bytes: engines[form] });
  const ready = await next();
  if (ready.type !== "ready") throw new Error(`the ${form} engine: ${JSON.stringify(ready)}`);
  return { send, next, answers };
}

// Chunk sizes: one byte at a time, a few bytes, sizes around the longest
// piece, the sizes browsers read in, and the whole file at once.
const kChunkings = [
  () => 1,
  () => 1 + random(7),
  () => 100 + random(60),
  () => 1 + random(300),
  () => 1 + random(70000),
  () => [32768, 65536, 524288][random(3)],
  () => Infinity,
];

let failed = 0;
let runs = 0;
let parts = 0;
for (const form of Object.keys(engines)) {
  const worker = await startWorker(form);
  for (const folder of cases) {
    const input = fs.readFileSync(path.join(folder, "uho.txt"));
    const want = fs.readFileSync(path.join(folder, "yaranaika.txt"));
    const wantOdd = fs.readFileSync(path.join(folder, "odd.txt"), "utf8").split("\n").filter(Boolean);
    const wantCounts = JSON.parse(fs.readFileSync(path.join(folder, "counts.json"), "utf8"));
    wantCounts.readFailed = false;
    for (const [which, size] of kChunkings.entries()) {
      // A long input is cut in pieces of a few bytes only where it is short.
      if (which < 3 && input.length > 20000) continue;
      const run = ++runs;
      worker.send({ type: "begin", run });
      // The worker's answer to what was sent last: a part of the records
      // is taken as the page takes it, and the run goes on.
      const answer = async () => {
        for (;;) {
          const got = await worker.next();
          if (got.type !== "part") return got;
          parts += 1;
          // Nothing goes on before the page takes the part: no chunk is
          // taken and no run ends, so that parts never pile up.
          await new Promise((resolve) => setTimeout(resolve, 0));
          if (worker.answers.length > 0) {
            throw new Error(`the worker went on before its part was taken: ${worker.answers[0].type}`);
          }
          worker.send({ type: "kept", run });
        }
      };
      let done = null;
      for (let at = 0; at < input.length && done === null;) {
        const count = Math.min(input.length - at, size());
        const chunk = input.subarray(at, at + count);
        worker.send({ type: "chunk", run, bytes: chunk.buffer.slice(chunk.byteOffset, chunk.byteOffset + count) });
        at += count;
        const got = await answer();
        if (got.type !== "took") done = got;
      }
      if (done === null) {
        worker.send({ type: "end", run, failed: false });
        done = await answer();
      }
      const problems = [];
      if (done.type !== "done" || done.run !== run) problems.push(`ended ${JSON.stringify(done)}`);
      const records = Buffer.from(done.records ? await done.records.arrayBuffer() : new ArrayBuffer(0));
      if (!records.equals(want)) problems.push(`records differ (${records.length} bytes, want ${want.length})`);
      const odd = done.oddLines.map((o) => `${o.line} ${o.reason}`);
      const counts = JSON.stringify(done.counts);
      if (counts !== JSON.stringify(wantCounts)) {
        problems.push(`counts ${counts}, want ${JSON.stringify(wantCounts)}`);
      }
      if (JSON.stringify(odd) !== JSON.stringify(wantOdd.slice(0, 2000))) problems.push("odd lines differ");
      if (problems.length > 0) {
        ++failed;
        console.log(`FAIL ${form} ${path.basename(folder)} chunking ${which}: ${problems.join(", ")}`);
      }
    }
  }
}
console.log(`worker: ${runs} runs in ${cases.length} cases, ${parts} parts, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
