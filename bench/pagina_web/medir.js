// Drives pagina.html in headless Chromium and prints, as markdown_bench's
// "cpu" case does for the app, the CPU time per second of each quarter of
// the words, summed over all of the browser's processes, and their PSS
// when the last word is drawn. Run through medir.sh, which installs what
// this needs. Arguments: the folder with pagina.html and node_modules, and
// the answer's size in KB.
"use strict";
const {spawn} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const pasta = path.resolve(process.argv[2]);
const kb = Number(process.argv[3] || 44);
const ticks = 100; // clock ticks per second of /proc/PID/stat on Linux

// The browser's processes: the one started and all below it.
function arvore(raiz) {
  const filhos = new Map();
  for (const nome of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(nome)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${nome}/stat`, "utf8");
      const campos = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const pai = Number(campos[1]);
      if (!filhos.has(pai)) filhos.set(pai, []);
      filhos.get(pai).push(Number(nome));
    } catch (_) { /* gone meanwhile */ }
  }
  const todos = [];
  const pilha = [raiz];
  while (pilha.length) {
    const p = pilha.pop();
    todos.push(p);
    for (const f of filhos.get(p) || []) pilha.push(f);
  }
  return todos;
}

// User and system time of the processes alive now, and of the children they
// have reaped, in ms.
function cpuMs(raiz) {
  let soma = 0;
  for (const p of arvore(raiz)) {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, "utf8");
      const c = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      // utime stime cutime cstime are fields 14-17, 12-15 after the name.
      soma += Number(c[11]) + Number(c[12]) + Number(c[13]) + Number(c[14]);
    } catch (_) { /* gone meanwhile */ }
  }
  return soma * 1000 / ticks;
}

function pssKb(raiz) {
  let soma = 0, processos = 0;
  for (const p of arvore(raiz)) {
    try {
      const m = /^Pss:\s+(\d+) kB/m.exec(fs.readFileSync(`/proc/${p}/smaps_rollup`, "utf8"));
      if (m) { soma += Number(m[1]); ++processos; }
    } catch (_) { /* gone meanwhile */ }
  }
  return {soma, processos};
}

const perfil = fs.mkdtempSync(path.join(os.tmpdir(), "pagina-web-"));
const args = ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-default-browser-check",
              "--disable-extensions", "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--window-size=800,900", "--enable-logging=stderr", "--v=0",
              `--user-data-dir=${perfil}`, `file://${pasta}/pagina.html?kb=${kb}`];
const navegador = spawn(process.env.CHROMIUM || "chromium", args, {stdio: ["ignore", "ignore", "pipe"], detached: true});
const marcas = [], horas = [];
let palavras = 0, resto = "", acabou = false;

function terminar(codigo) {
  if (acabou) return;
  acabou = true;
  try { process.kill(-navegador.pid, "SIGKILL"); } catch (_) { /* gone */ }
  fs.rmSync(perfil, {recursive: true, force: true});
  process.exitCode = codigo;
}

const limite = setTimeout(() => {
  console.error("the page did not finish in 40 minutes");
  terminar(1);
}, 2400000);

navegador.stderr.on("data", pedaco => {
  resto += pedaco.toString();
  let fim;
  while ((fim = resto.indexOf("\n")) >= 0) {
    const linha = resto.slice(0, fim);
    resto = resto.slice(fim + 1);
    let m = /"zerezi-marca (\d+)(?: (\d+))?"/.exec(linha);
    if (m) {
      if (m[2]) palavras = Number(m[2]);
      marcas.push(cpuMs(navegador.pid));
      horas.push(process.hrtime.bigint());
      continue;
    }
    m = /"zerezi-fim (\d+)"/.exec(linha);
    if (!m) continue;
    const memoria = pssKb(navegador.pid);
    while (marcas.length < 5) {
      marcas.push(cpuMs(navegador.pid));
      horas.push(process.hrtime.bigint());
    }
    const quartos = [], porSegundo = [];
    for (let q = 0; q < 4; ++q) {
      quartos.push(marcas[q + 1] - marcas[q]);
      const s = Number(horas[q + 1] - horas[q]) / 1e9;
      porSegundo.push(s > 0 ? quartos[q] / s : 0);
    }
    const f = v => v.map(x => x.toFixed(1)).join(" ");
    console.log(`== ${kb} KB answer of code and tables re-rendered whole on every word (marked, highlight.js, KaTeX)`);
    console.log(`answer: ${m[1]} UTF-16 units, ${palavras} words`);
    console.log(`CPU ms per quarter: ${f(quartos)}`);
    console.log(`CPU ms per second per quarter: ${f(porSegundo)}`);
    console.log(`last quarter / first, CPU per second: ${(porSegundo[0] > 0 ? porSegundo[3] / porSegundo[0] : 0).toFixed(2)}`);
    console.log(`PSS at the end: ${(memoria.soma / 1024).toFixed(1)} MB in ${memoria.processos} processes`);
    clearTimeout(limite);
    terminar(0);
    return;
  }
});
navegador.on("exit", codigo => {
  if (acabou) return;
  console.error(`the browser ended (${codigo}) before the page finished`);
  clearTimeout(limite);
  terminar(1);
});
