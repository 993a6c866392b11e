// The extension's installation by hand: the files it writes (a manifest the
// browser loads, icons of their sizes), the programs it starts, and the
// reading of a typed blocked site.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/navegadores/instalacao_da_extensao.hpp"

namespace fs = std::filesystem;
using namespace zerezi::extensao_navegador;

namespace {

// Runs `argumentos` to its end; its exit status, with stdout and stderr.
struct Saida {
  int status = -1;
  std::string texto;
};
Saida rodar(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  gchar* saida = nullptr;
  gchar* erros = nullptr;
  Saida r;
  if (g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &saida, &erros, &r.status,
                   nullptr))
    r.texto = std::string(saida ? saida : "") + (erros ? erros : "");
  g_free(saida);
  g_free(erros);
  return r;
}

// The extension's service worker in node, with the browser's APIs and the
// socket played by the harness: pairing, hello, each command and its answer,
// and the sites the person allowed or blocked.
constexpr const char* kArreio = R"JS("use strict";
const fs = require("fs");
const vm = require("vm");
const assert = require("assert");
const pasta = process.argv[2];

const enviados = [];
let ws = null;
class SoqueteFalso {
  constructor(url) { this.url = url; this.readyState = 0; ws = this; }
  send(texto) { enviados.push(JSON.parse(texto)); }
}
SoqueteFalso.CONNECTING = 0;
SoqueteFalso.OPEN = 1;
const guardado = {};
const concedidas = { permissions: new Set(), origins: new Set() };
const aba = { id: 7, windowId: 1, title: "Página", url: "https://exemplo.com/p" };
let aoMensagem = null;
const chrome = {
  runtime: {
    getManifest: () => JSON.parse(fs.readFileSync(pasta + "/manifest.json", "utf8")),
    onStartup: { addListener() {} },
    onInstalled: { addListener() {} },
    onMessage: { addListener(f) { aoMensagem = f; } },
  },
  alarms: { create() {}, onAlarm: { addListener() {} } },
  storage: {
    local: {
      async get(k) { const r = {}; for (const x of [].concat(k)) if (x in guardado) r[x] = guardado[x]; return r; },
      async set(o) { Object.assign(guardado, o); },
      async remove(k) { for (const x of [].concat(k)) delete guardado[x]; },
    },
  },
  permissions: {
    async contains(q) {
      return (q.permissions || []).every((p) => concedidas.permissions.has(p)) &&
        (q.origins || []).every((o) => concedidas.origins.has(o));
    },
  },
  tabs: {
    async query() { return [aba]; },
    async update(id, p) { assert.strictEqual(id, aba.id); aba.url = p.url; return aba; },
    async captureVisibleTab(janela, o) { assert.strictEqual(o.format, "png"); return "data:image/png;base64,iVBORw0KGgo="; },
    onActivated: { addListener() {} },
    onUpdated: { addListener() {} },
  },
  scripting: { async executeScript({ target, func, args }) { assert.strictEqual(target.tabId, aba.id); return [{ result: func(...(args || [])) }]; } },
  history: { async search(q) { return [{ title: "T", url: "https://a.com/x", lastVisitTime: 5 }]; } },
};
const clicados = [];
const contexto = {
  chrome, WebSocket: SoqueteFalso, navigator: { userAgent: "Mozilla/5.0 Chrome/156.0" }, console, URL,
  innerWidth: 800, innerHeight: 600, location: { href: aba.url },
  document: {
    title: "Página", body: { innerText: "texto da página" }, images: [], documentElement: { scrollWidth: 900 },
    activeElement: null,
    querySelectorAll: () => [],
    querySelector: (s) => (s === "#b" ? { click() { clicados.push(s); } } : null),
  },
  window: { scrollTo() {} },
  Event: class { constructor(t) { this.type = t; } },
};
vm.createContext(contexto);
vm.runInContext(fs.readFileSync(pasta + "/background.js", "utf8"), contexto);

const pausa = () => new Promise((r) => setTimeout(r, 5));
async function chegar(m) { ws.onmessage({ data: JSON.stringify(m) }); for (let i = 0; i < 5; i++) await pausa(); }
async function popup(m) { return new Promise((r) => { aoMensagem(m, {}, r); }); }
async function comando(action, extra) {
  enviados.length = 0;
  await chegar(Object.assign({ type: "command", id: "id-" + action, action }, extra || {}));
  assert.strictEqual(enviados.length, 1, action + ": " + JSON.stringify(enviados));
  const r = enviados[0];
  assert.strictEqual(r.type, "result");
  assert.strictEqual(r.id, "id-" + action);
  return r;
}

(async () => {
  assert.strictEqual(ws.url, "ws://127.0.0.1:43871/ws");
  ws.readyState = 1;
  await ws.onopen();
  assert.deepStrictEqual(enviados, [], "nothing before a pairing");

  await popup({ tipo: "pedir_pareamento" });
  assert.deepStrictEqual(enviados.pop(), { type: "request_pair", browser: "Mozilla/5.0 Chrome/156.0" });
  await popup({ tipo: "codigo", codigo: " 123456 " });
  assert.deepStrictEqual(enviados.pop(), { type: "pair", code: "123456", browser: "Mozilla/5.0 Chrome/156.0" });

  await chegar({ type: "pair_result", ok: true, token: "tk", clientId: "c1", browser: "Google Chrome" });
  assert.strictEqual(guardado.token, "tk");
  assert.deepStrictEqual(enviados.pop(), { type: "hello", token: "tk", browser: "Mozilla/5.0 Chrome/156.0", version: "1.0.0" });
  await chegar({ type: "hello_result", ok: true, config: { policy: "perguntar", blocked: ["bloq.com"] } });
  assert.deepStrictEqual(enviados.pop(), { type: "tab", title: "Página", url: "https://exemplo.com/p" });
  assert.strictEqual((await popup({ tipo: "estado" })).autenticado, true);

  assert.deepStrictEqual(await comando("history_permission"), { type: "result", id: "id-history_permission", ok: true, allowed: false });
  assert.strictEqual((await comando("read_history", { days: 3 })).error, "history_permission_required");
  concedidas.permissions.add("history");
  assert.deepStrictEqual((await comando("read_history", { days: 0 })).items, [{ title: "T", domain: "a.com", time: 5 }]);

  // Only sites the person allowed, never a blocked one.
  assert.strictEqual((await comando("read_active_tab")).error, "site_not_allowed");
  assert.strictEqual((await comando("capture_screenshot")).error, "site_not_allowed");
  concedidas.origins.add("https://exemplo.com/*");
  const lida = await comando("read_active_tab");
  assert.strictEqual(lida.ok, true);
  assert.strictEqual(lida.text, "texto da página");
  assert.strictEqual(lida.visual.overflow, true);
  assert.ok((await comando("capture_screenshot")).dataUrl.startsWith("data:image/png;base64,"));
  assert.strictEqual((await comando("click", { selector: "#b" })).ok, true);
  assert.deepStrictEqual(clicados, ["#b"]);
  assert.strictEqual((await comando("click", { selector: "#nada" })).ok, false);
  assert.strictEqual((await comando("scroll", { y: 400 })).ok, true);

  for (const [url, erro] of [["", "empty_url"], ["file:///etc/passwd", "file_url_use_app"], ["ftp://x/", "invalid_url"],
                             ["https://bloq.com/", "site_not_allowed"], ["https://outro.com/", "site_not_allowed"]])
    assert.strictEqual((await comando("open_url", { url })).error, erro, url);
  concedidas.origins.add("<all_urls>");
  await chegar({ type: "config", config: { policy: "todos", blocked: ["bloq.com"] } });
  assert.strictEqual((await comando("open_url", { url: "https://outro.com/" })).ok, true);
  assert.strictEqual(aba.url, "https://outro.com/");
  assert.strictEqual((await comando("open_url", { url: "https://sub.bloq.com/" })).error, "site_not_allowed");
  assert.strictEqual((await comando("eval")).error, "unknown_action");

  await chegar({ type: "hello_result", ok: false, error: "invalid_token" });
  assert.strictEqual(guardado.token, undefined, "a refused token is forgotten");
  console.log("ok");
})().catch((e) => { console.error(e && e.stack || e); process.exit(1); });
)JS";

TEST(InstalacaoDaExtensao, WritesEveryFileTheManifestNamesOverwritingOldOnes) {
  gchar* p = g_dir_make_tmp("extensao-XXXXXX", nullptr);
  const std::string suporte = p;
  g_free(p);
  fs::create_directories(suporte + "/extensao-navegador");
  {
    std::FILE* velho = std::fopen((suporte + "/extensao-navegador/manifest.json").c_str(), "w");
    std::fputs("velho e bem mais comprido que qualquer coisa", velho);
    std::fclose(velho);
  }
  const std::string pasta = extrairExtensao(suporte);
  EXPECT_EQ(pasta, suporte + "/extensao-navegador");
  gchar* texto = nullptr;
  ASSERT_TRUE(g_file_get_contents((pasta + "/manifest.json").c_str(), &texto, nullptr, nullptr));
  const auto manifesto = nlohmann::json::parse(texto);
  g_free(texto);
  EXPECT_EQ(manifesto["manifest_version"], 3);
  EXPECT_EQ(manifesto["background"]["service_worker"], "background.js");
  EXPECT_EQ(manifesto["action"]["default_popup"], "popup.html");
  std::set<std::string> nomeados = {"background.js", "popup.html"};
  for (const auto& [lado, icone] : manifesto["icons"].items()) {
    nomeados.insert(icone.get<std::string>());
    GError* e = nullptr;
    GdkPixbuf* imagem = gdk_pixbuf_new_from_file((pasta + "/" + icone.get<std::string>()).c_str(), &e);
    ASSERT_NE(imagem, nullptr) << icone;
    EXPECT_EQ(gdk_pixbuf_get_width(imagem), std::stoi(lado));
    EXPECT_EQ(gdk_pixbuf_get_height(imagem), std::stoi(lado));
    g_object_unref(imagem);
  }
  for (const auto& n : nomeados) EXPECT_TRUE(fs::exists(pasta + "/" + n)) << n;
  EXPECT_EQ(arquivosDaExtensao().size(), 9u);
  for (const auto& a : arquivosDaExtensao()) EXPECT_GT(fs::file_size(pasta + "/" + a), 0u) << a;
  // The popup loads only files that are there.
  for (const char* usado : {"popup.css", "popup.js"})
    EXPECT_NE(conteudoDaExtensao("popup.html").find(usado), std::string::npos) << usado;
  EXPECT_NE(conteudoDaExtensao("background.js").find("ws://127.0.0.1:43871/ws"), std::string::npos);
  fs::remove_all(suporte);

  EXPECT_THROW(extrairExtensao(""), std::runtime_error);
}

TEST(InstalacaoDaExtensao, OpensTheBrowserFoundThenTheStepsOrSaysWhichIsMissing) {
  struct Caso {
    const char* navegador;
    std::set<std::string> existem;
    bool abre;
    std::vector<std::vector<std::string>> lancados;
    std::optional<std::string> erro;
  };
  const auto dialogo = argumentosDoDialogo("/dados/extensao-navegador");
  const Caso casos[] = {
      {"edge", {"/usr/bin/microsoft-edge-stable", "/usr/bin/google-chrome"}, true,
       {{"/usr/bin/microsoft-edge-stable", "edge://extensions"}, dialogo}, std::nullopt},
      {"chrome", {"/usr/bin/google-chrome", "/usr/bin/google-chrome-stable"}, true,
       {{"/usr/bin/google-chrome", "chrome://extensions"}, dialogo}, std::nullopt},
      {"chrome", {"/usr/bin/microsoft-edge"}, true, {},
       "Preparei a pasta, mas não achei o Google Chrome instalado neste computador. Abra a página de extensões do "
       "navegador e cole o caminho copiado."},
      {"edge", {"/usr/bin/microsoft-edge"}, false, {{"/usr/bin/microsoft-edge", "edge://extensions"}},
       "Não consegui abrir o Microsoft Edge."},
  };
  for (const auto& c : casos) {
    std::vector<std::vector<std::string>> lancados;
    const auto erro = abrirInstalacao(
        c.navegador, "/dados/extensao-navegador", [&c](const std::string& x) { return c.existem.contains(x); },
        [&](const std::vector<std::string>& a) {
          lancados.push_back(a);
          return c.abre;
        });
    EXPECT_EQ(erro, c.erro) << c.navegador;
    EXPECT_EQ(lancados, c.lancados) << c.navegador;
  }
  EXPECT_EQ(dialogo, (std::vector<std::string>{"zenity", "--info", "--title=Zerezi", "--no-markup", "--width=420",
                                               "--text=1. Ligue o Modo do desenvolvedor.\n\n2. Clique em Carregar sem "
                                               "compactação.\n\n3. Cole o caminho copiado e confirme a pasta.\n\n"
                                               "/dados/extensao-navegador"}));
}

TEST(InstalacaoDaExtensao, ABlockedSiteIsItsHostInLowerCase) {
  struct Caso {
    const char* digitado;
    const char* host;
  };
  const Caso casos[] = {
      {"HTTPS://Exemplo.COM/caminho?x=1", "exemplo.com"},
      {"  sub.Exemplo.com.br ", "sub.exemplo.com.br"},
      {"exemplo.com:8080/x", "exemplo.com"},
      {"file:///sem/host", ""},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(hostDoSite(c.digitado), c.host) << c.digitado;
}

TEST(InstalacaoDaExtensao, TheGuideFollowsTheInterfaceLanguage) {
  EXPECT_EQ(enderecoDoGuia("en"), "https://zerezi.ai/wiki/en/usar-zerezi-no-navegador/");
  EXPECT_EQ(enderecoDoGuia("ja"), "https://zerezi.ai/wiki/ja/usar-zerezi-no-navegador/");
  EXPECT_EQ(enderecoDoGuia("es"), "https://zerezi.ai/wiki/usar-zerezi-no-navegador/");
  EXPECT_EQ(enderecoDoGuia("pt"), "https://zerezi.ai/wiki/usar-zerezi-no-navegador/");
}

TEST(InstalacaoDaExtensao, TheServiceWorkerSpeaksTheBridgesProtocolOnAllowedSitesOnly) {
  gchar* achado = g_find_program_in_path("node");
  if (!achado) GTEST_SKIP() << "node is not installed";
  g_free(achado);
  gchar* p = g_dir_make_tmp("extensao-node-XXXXXX", nullptr);
  const std::string suporte = p;
  g_free(p);
  const std::string pasta = extrairExtensao(suporte);
  const std::string arreio = suporte + "/arreio.js";
  ASSERT_TRUE(g_file_set_contents(arreio.c_str(), kArreio, -1, nullptr));
  for (const char* js : {"background.js", "popup.js"}) {
    const Saida s = rodar({"node", "--check", pasta + "/" + js});
    EXPECT_EQ(s.status, 0) << js << ": " << s.texto;
  }
  const Saida s = rodar({"node", arreio, pasta});
  EXPECT_EQ(s.status, 0) << s.texto;
  EXPECT_EQ(s.texto, "ok\n");
  fs::remove_all(suporte);
}

} // namespace
