// The browser bridge driven as the extension drives it: a real libsoup
// WebSocket client on loopback, HTTP checks with a real session, and the
// tokens read back from the secret store.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/navegacao/integracao_navegador.hpp"
#include "core/ferramentas/navegacao/navegador_ferramentas.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "tests/core/ferramentas/extensao_de_teste.hpp"
#include "tests/data/preferencias/store_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::IntegracaoNavegador;

constexpr const char* kOrigem = teste::kOrigemDaExtensao;

// Iterates the loop until `pronto` holds or the time runs out.
bool ate(const std::function<bool()>& pronto, std::chrono::milliseconds limite = 5s) {
  const gint64 fim = g_get_monotonic_time() + limite.count() * 1000;
  guint tique = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool ok = pronto();
  while (!ok && g_get_monotonic_time() < fim) {
    g_main_context_iteration(nullptr, TRUE);
    ok = pronto();
  }
  g_source_remove(tique);
  return ok;
}

void girar(std::chrono::milliseconds tempo) { ate([] { return false; }, tempo); }

struct RespostaHttp {
  guint status = 0;
  std::string corpo;
  std::string permitida;
  std::string cache;
};

using teste::Extensao;

class PonteNavegador : public teste::StoreTest {
protected:
  void SetUp() override {
    teste::StoreTest::SetUp();
    integracao.usarPortaEmTestes(0);
    integracao.relogio = [this] { return std::chrono::system_clock::now() + avanco; };
    base::rodar(integracao.iniciar(*store));
    ASSERT_TRUE(integracao.rodando());
    porta = integracao.portaEmUso();
    ASSERT_GT(porta, 0);
  }
  void TearDown() override {
    integracao.parar();
    g_object_unref(sessao);
  }

  RespostaHttp http(const std::string& caminho, const char* origem) {
    const std::string url = "http://127.0.0.1:" + std::to_string(porta) + caminho;
    SoupMessage* msg = soup_message_new("GET", url.c_str());
    if (origem) soup_message_headers_replace(soup_message_get_request_headers(msg), "Origin", origem);
    GBytes* corpo = nullptr;
    bool fim = false;
    struct Estado {
      GBytes** corpo;
      bool* fim;
    } estado{&corpo, &fim};
    soup_session_send_and_read_async(
        sessao, msg, G_PRIORITY_DEFAULT, nullptr,
        [](GObject* s, GAsyncResult* r, gpointer d) {
          auto* e = static_cast<Estado*>(d);
          *e->corpo = soup_session_send_and_read_finish(SOUP_SESSION(s), r, nullptr);
          *e->fim = true;
        },
        &estado);
    ate([&] { return fim; });
    RespostaHttp r;
    r.status = soup_message_get_status(msg);
    if (corpo) {
      gsize n = 0;
      const auto* p = static_cast<const char*>(g_bytes_get_data(corpo, &n));
      r.corpo.assign(p ? p : "", n);
      g_bytes_unref(corpo);
    }
    auto* h = soup_message_get_response_headers(msg);
    const char* acao = soup_message_headers_get_one(h, "Access-Control-Allow-Origin");
    const char* cache = soup_message_headers_get_one(h, "Cache-Control");
    r.permitida = acao ? acao : "";
    r.cache = cache ? cache : "";
    g_object_unref(msg);
    return r;
  }

  std::unique_ptr<Extensao> conectar(const char* origem = kOrigem) {
    return std::make_unique<Extensao>(sessao, porta, origem);
  }
  // A connected, paired and authenticated extension.
  std::unique_ptr<Extensao> autenticada(const std::string& navegador = "Chrome") {
    auto e = conectar();
    auto r = e->pareadaComCodigo(integracao.novoCodigoPareamento(), navegador);
    EXPECT_TRUE(r.value("ok", false)) << r.dump();
    return e;
  }
  std::map<std::string, std::string> tokensGuardados() { return base::rodar(store->tokensNavegador()); }

  IntegracaoNavegador integracao;
  std::chrono::seconds avanco{0};
  SoupSession* sessao = soup_session_new();
  int porta = 0;
};

TEST_F(PonteNavegador, SoExtensoesPassamPeloHttp) {
  struct Caso {
    const char* caminho;
    const char* origem;
    guint status;
  };
  for (const Caso& c : std::vector<Caso>{{"/health", kOrigem, 200},
                                         {"/health", "moz-extension://x", 200},
                                         {"/health", "safari-web-extension://x", 200},
                                         {"/health", "https://exemplo.com", 403},
                                         {"/health", "null", 403},
                                         {"/health", nullptr, 403},
                                         {"/ws", "https://exemplo.com", 403},
                                         {"/ws", kOrigem, 404},
                                         {"/outro", kOrigem, 404},
                                         {"/", kOrigem, 404}}) {
    auto r = http(c.caminho, c.origem);
    EXPECT_EQ(r.status, c.status) << c.caminho << " " << (c.origem ? c.origem : "(sem origem)");
    if (c.status != 200) {
      EXPECT_EQ(r.corpo, "") << c.caminho;
    }
  }
  auto saude = http("/health", kOrigem);
  EXPECT_EQ(json::parse(saude.corpo), (json{{"ok", true}, {"paired", false}}));
  EXPECT_EQ(saude.permitida, kOrigem);
  EXPECT_EQ(saude.cache, "no-store");

  // A web page cannot open the socket at all.
  EXPECT_FALSE(conectar("https://exemplo.com")->aberta());
  EXPECT_TRUE(conectar()->aberta());

  autenticada();
  EXPECT_EQ(json::parse(http("/health", kOrigem).corpo)["paired"], true);
}

TEST_F(PonteNavegador, PareiaComCodigoUmaVezESoOTokenAutentica) {
  auto e = conectar();
  ASSERT_TRUE(e->aberta());
  EXPECT_EQ(e->pedir({{"type", "tab"}, {"title", "x"}}), (json{{"type", "error"}, {"message", "not_authenticated"}}));
  EXPECT_EQ(e->pedir({{"type", "result"}, {"id", "1"}})["message"], "not_authenticated");
  e->enviarTexto("não é json");
  EXPECT_EQ(e->proximo(), (json{{"type", "error"}, {"message", "invalid_json"}}));
  e->enviarTexto("[1, 2]");
  EXPECT_EQ(e->proximo()["message"], "invalid_json");

  const std::string codigo = integracao.novoCodigoPareamento();
  ASSERT_EQ(codigo.size(), 6u);
  json par = e->pedir({{"type", "pair"}, {"code", codigo}, {"browser", "Edg/120"}});
  ASSERT_EQ(par["ok"], true) << par.dump();
  const std::string token = par["token"];
  const std::string id = par["clientId"];
  EXPECT_EQ(token.size(), 43u);
  EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(par["browser"], "Microsoft Edge");
  EXPECT_EQ(tokensGuardados(), (std::map<std::string, std::string>{{id, token}}));
  EXPECT_FALSE(integracao.codigoPareamento());

  // Paired is not authenticated, and a code is used once.
  EXPECT_FALSE(integracao.conectado());
  EXPECT_EQ(e->pedir({{"type", "tab"}})["message"], "not_authenticated");
  EXPECT_EQ(e->pedir({{"type", "pair"}, {"code", codigo}})["error"], "invalid_code");

  EXPECT_EQ(e->pedir({{"type", "hello"}, {"token", token + "x"}}),
            (json{{"type", "hello_result"}, {"ok", false}, {"error", "invalid_token"}}));
  EXPECT_EQ(e->pedir({{"type", "hello"}, {"token", ""}})["error"], "invalid_token");
  json ola = e->pedir({{"type", "hello"}, {"token", token}, {"browser", "Chrome"}, {"version", "1.2"}});
  EXPECT_EQ(ola, (json{{"type", "hello_result"},
                       {"ok", true},
                       {"config", {{"policy", "perguntar"}, {"blocked", json::array()}}}}));
  ASSERT_EQ(integracao.clientes().size(), 1u);
  const auto& c = integracao.clientes()[0];
  EXPECT_EQ(c.id, id);
  EXPECT_EQ(c.nome, "Google Chrome");
  EXPECT_EQ(c.versao, "1.2");
  EXPECT_FALSE(c.titulo);
  EXPECT_FALSE(c.url);

  // Tab reports: a blank title keeps the old one; result frames report too.
  e->enviar({{"type", "tab"}, {"title", "Primeira"}, {"url", "https://a.example/"}});
  ASSERT_TRUE(ate([&] { return integracao.clientes()[0].titulo == std::optional<std::string>("Primeira"); }));
  e->enviar({{"type", "tab"}, {"title", "   "}, {"url", "https://b.example/"}});
  ASSERT_TRUE(ate([&] { return integracao.clientes()[0].url == std::optional<std::string>("https://b.example/"); }));
  EXPECT_EQ(integracao.clientes()[0].titulo, "Primeira");
  e->enviar({{"type", "result"}, {"id", "ninguém espera"}, {"title", "Do resultado"}});
  ASSERT_TRUE(ate([&] { return integracao.clientes()[0].titulo == std::optional<std::string>("Do resultado"); }));

  // A restart reads the same token from the secret store.
  integracao.parar();
  IntegracaoNavegador outra;
  outra.usarPortaEmTestes(0);
  base::rodar(outra.iniciar(*store));
  EXPECT_EQ(outra.tokensPareados(), 1u);
  Extensao denovo(sessao, outra.portaEmUso());
  EXPECT_EQ(denovo.pedir({{"type", "hello"}, {"token", token}})["ok"], true);
  outra.parar();
}

TEST_F(PonteNavegador, CodigosErradosEncerramOCodigoMostrado) {
  int avisos = 0;
  integracao.aoInvalidarCodigo = [&] { ++avisos; };
  const std::string codigo = integracao.novoCodigoPareamento();
  const std::string errado = codigo == "123456" ? "654321" : "123456";
  // Guesses from several sockets count together: a program can open many.
  std::vector<std::unique_ptr<Extensao>> adivinhos;
  for (int i = 0; i < IntegracaoNavegador::kTentativasDoCodigo; ++i) {
    EXPECT_TRUE(integracao.codigoPareamento()) << i;
    adivinhos.push_back(conectar());
    EXPECT_EQ(adivinhos.back()->pedir({{"type", "pair"}, {"code", errado}})["error"], "invalid_code");
  }
  EXPECT_EQ(avisos, 1);
  EXPECT_TRUE(integracao.codigoInvalidadoPorTentativas());
  EXPECT_FALSE(integracao.codigoPareamento());
  // The right code no longer pairs once the tries are spent.
  auto certa = conectar();
  EXPECT_EQ(certa->pedir({{"type", "pair"}, {"code", codigo}})["error"], "invalid_code");
  EXPECT_TRUE(tokensGuardados().empty());

  // A new code starts with its tries again; wrong codes below the limit leave it valid.
  const std::string novo = integracao.novoCodigoPareamento();
  EXPECT_FALSE(integracao.codigoInvalidadoPorTentativas());
  for (int i = 0; i + 1 < IntegracaoNavegador::kTentativasDoCodigo; ++i)
    EXPECT_EQ(certa->pedir({{"type", "pair"}, {"code", novo + "0"}})["error"], "invalid_code");
  EXPECT_EQ(certa->pedir({{"type", "pair"}, {"code", std::stoi(novo)}})["ok"], true);
  EXPECT_EQ(avisos, 1);

  // An expired code is refused, and refusing it spends no tries.
  const std::string velho = integracao.novoCodigoPareamento();
  avanco = 301s;
  EXPECT_EQ(certa->pedir({{"type", "pair"}, {"code", velho}})["error"], "invalid_code");
  EXPECT_EQ(integracao.codigoPareamento(), velho);
  EXPECT_FALSE(integracao.codigoInvalidadoPorTentativas());
}

TEST_F(PonteNavegador, SemCofreOPareamentoNaoEntregaToken) {
  auto e = conectar();
  const std::string codigo = integracao.novoCodigoPareamento();
  cofre->indisponivel = true;
  e->enviar({{"type", "pair"}, {"code", codigo}});
  // The token could not be kept, so the extension is not handed one.
  EXPECT_TRUE(e->proximo(300ms).is_null());
  EXPECT_TRUE(e->aberta());
  EXPECT_EQ(e->pedir({{"type", "tab"}})["message"], "not_authenticated");
}

TEST_F(PonteNavegador, PedidoDePareamentoEsperaAConfirmacao) {
  auto a = conectar();
  auto b = conectar();
  a->enviar({{"type", "request_pair"}, {"browser", "Mozilla Safari Chrome"}});
  ASSERT_TRUE(ate([&] { return !integracao.pedidosDePareamento().empty(); }));
  EXPECT_EQ(integracao.pedidosDePareamento(), std::vector<std::string>{"Safari"});
  EXPECT_EQ(b->pedir({{"type", "request_pair"}}), (json{{"type", "pair_result"}, {"ok", false}, {"error", "pair_busy"}}));
  EXPECT_EQ(a->pedir({{"type", "request_pair"}})["error"], "pair_busy");

  base::rodar(integracao.confirmarPareamento());
  json par = a->proximo();
  EXPECT_EQ(par["ok"], true);
  EXPECT_EQ(par["browser"], "Safari");
  EXPECT_EQ(tokensGuardados().size(), 1u);
  EXPECT_TRUE(b->recebidos.empty());

  // A request expires after 60 s: it is not shown, not confirmed, and a new one is taken.
  b->enviar({{"type", "request_pair"}});
  ASSERT_TRUE(ate([&] { return integracao.pedidosDePareamento().size() == 1; }));
  avanco = 61s;
  EXPECT_TRUE(integracao.pedidosDePareamento().empty());
  base::rodar(integracao.confirmarPareamento());
  EXPECT_EQ(tokensGuardados().size(), 1u);
  a->enviar({{"type", "request_pair"}, {"browser", ""}});
  ASSERT_TRUE(ate([&] { return integracao.pedidosDePareamento().size() == 1; }));
  EXPECT_EQ(integracao.pedidosDePareamento(), std::vector<std::string>{"Navegador"});

  // Closing the socket drops its request.
  a.reset();
  EXPECT_TRUE(ate([&] { return integracao.pedidosDePareamento().empty(); }));
}

TEST_F(PonteNavegador, ComandosVaoParaAPrimeiraExtensaoAutenticada) {
  auto primeira = autenticada("Chrome");
  auto segunda = autenticada("Edge");
  ASSERT_EQ(integracao.clientes().size(), 2u);

  // The extension answers the command it receives.
  auto responder = [](Extensao& e, json resposta) {
    json comando = e.proximo();
    if (comando.is_null()) return comando;
    resposta["type"] = "result";
    resposta["id"] = comando["id"];
    e.enviar(resposta);
    return comando;
  };
  auto agir = integracao.agir("scroll", {{"y", 400}, {"acao", "scroll"}});
  std::string resultado;
  bool pronto = false;
  auto corpo = [&]() -> base::Tarefa<void> {
    resultado = co_await std::move(agir);
    pronto = true;
  };
  base::disparar(corpo(), "agir");
  json comando = responder(*primeira, {{"ok", true}, {"message", "Rolou."}, {"title", "Depois"}});
  ASSERT_TRUE(ate([&] { return pronto; }));
  EXPECT_EQ(resultado, "Rolou.");
  ASSERT_TRUE(comando.is_object());
  EXPECT_EQ(comando["type"], "command");
  EXPECT_EQ(comando["action"], "scroll");
  EXPECT_EQ(comando["y"], 400);
  EXPECT_EQ(comando.size(), 4u) << comando.dump();
  const std::string id = comando["id"];
  const auto hifen = id.find('-');
  ASSERT_NE(hifen, std::string::npos);
  EXPECT_LE(std::stoi(id.substr(hifen + 1)), 9998);
  EXPECT_EQ(integracao.clientes()[0].titulo, "Depois");
  EXPECT_TRUE(segunda->recebidos.empty());

  // A refusal carries the extension's explanation; a stranger's result changes nothing.
  auto falha = integracao.agir("open_url", {{"url", "file:///x"}});
  pronto = false;
  auto corpo2 = [&]() -> base::Tarefa<void> {
    resultado = co_await std::move(falha);
    pronto = true;
  };
  base::disparar(corpo2(), "agir");
  json aberto = primeira->proximo();
  primeira->enviar({{"type", "result"}, {"id", "outro"}, {"ok", true}});
  primeira->enviar({{"type", "result"}, {"id", aberto["id"]}, {"ok", false}, {"error", "file_url_use_app"}});
  ASSERT_TRUE(ate([&] { return pronto; }));
  EXPECT_TRUE(resultado.starts_with("Não foi possível agir no navegador: Arquivos locais são abertos")) << resultado;

  // History: days below 1 ask for 7; 300 items at most, objects only.
  json itens = json::array({1, "x"});
  for (int i = 0; i < 500; ++i) itens.push_back({{"title", "t" + std::to_string(i)}, {"domain", "d"}, {"time", i}});
  auto historico = integracao.lerHistorico(0);
  json lidos;
  pronto = false;
  auto corpo3 = [&]() -> base::Tarefa<void> {
    lidos = co_await std::move(historico);
    pronto = true;
  };
  base::disparar(corpo3(), "histórico");
  json pedidoDoHistorico = responder(*primeira, {{"ok", true}, {"items", itens}});
  ASSERT_TRUE(ate([&] { return pronto; }));
  EXPECT_EQ(pedidoDoHistorico["days"], 7);
  ASSERT_EQ(lidos.size(), 298u);
  EXPECT_EQ(lidos[0], (json{{"titulo", "t0"}, {"dominio", "d"}, {"hora", 0}}));

  // Once the first goes away, the next one receives the commands.
  primeira.reset();
  ASSERT_TRUE(ate([&] { return integracao.clientes().size() == 1; }));
  auto ler = integracao.lerAbaAtiva();
  std::optional<std::string> aba;
  pronto = false;
  auto corpo4 = [&]() -> base::Tarefa<void> {
    aba = co_await std::move(ler);
    pronto = true;
  };
  base::disparar(corpo4(), "ler");
  json leitura =
      responder(*segunda, {{"ok", true}, {"title", " T "}, {"url", "https://s.example/"}, {"text", "\n corpo \n"}});
  ASSERT_TRUE(ate([&] { return pronto; }));
  EXPECT_EQ(leitura["action"], "read_active_tab");
  ASSERT_TRUE(aba);
  EXPECT_EQ(json::parse(*aba), (json{{"title", "T"}, {"url", "https://s.example/"}, {"text", "corpo"}}));
}

TEST_F(PonteNavegador, RevogarFechaTodosOsSoquetesDoCliente) {
  auto a = conectar();
  json par = a->pareadaComCodigo(integracao.novoCodigoPareamento());
  const std::string token = par["token"];
  auto b = conectar();
  EXPECT_EQ(b->pedir({{"type", "hello"}, {"token", token}})["ok"], true);
  auto outro = autenticada();
  ASSERT_EQ(integracao.clientes().size(), 3u);

  base::rodar(integracao.revogar(par["clientId"]));
  ASSERT_TRUE(ate([&] { return a->fechada && b->fechada; }));
  for (Extensao* e : {a.get(), b.get()}) {
    EXPECT_EQ(e->codigoDoFechamento, 1008);
    EXPECT_EQ(e->motivoDoFechamento, "Pareamento revogado");
  }
  EXPECT_TRUE(outro->aberta());
  EXPECT_EQ(integracao.clientes().size(), 1u);
  EXPECT_EQ(tokensGuardados().size(), 1u);
  auto c = conectar();
  EXPECT_EQ(c->pedir({{"type", "hello"}, {"token", token}})["error"], "invalid_token");

  // The extension may revoke its own pairing.
  outro->enviar({{"type", "revoke"}});
  ASSERT_TRUE(ate([&] { return outro->fechada; }));
  EXPECT_EQ(outro->codigoDoFechamento, 1008);
  EXPECT_TRUE(tokensGuardados().empty());
}

TEST_F(PonteNavegador, PoliticaDeSitesVaiParaTodasAsExtensoes) {
  base::rodar(store->setSitesBloqueadosNavegador({"ruim.example"}));
  auto a = autenticada();
  auto b = autenticada();
  for (const char* invalida : {"nenhuma", "", "TODOS"}) a->enviar({{"type", "site_policy"}, {"policy", invalida}});
  girar(200ms);
  EXPECT_TRUE(a->recebidos.empty());
  EXPECT_TRUE(b->recebidos.empty());
  EXPECT_EQ(store->politicaSitesNavegador(), "perguntar");

  a->enviar({{"type", "site_policy"}, {"policy", "todos"}});
  const json esperado = {{"type", "config"}, {"config", {{"policy", "todos"}, {"blocked", {"ruim.example"}}}}};
  EXPECT_EQ(a->proximo(), esperado);
  EXPECT_EQ(b->proximo(), esperado);
  EXPECT_EQ(store->politicaSitesNavegador(), "todos");
}

TEST_F(PonteNavegador, PararFechaOsSoquetesEFalhaOsComandosPendentes) {
  auto e = autenticada();
  auto acao = integracao.agir("click", {{"selector", "#a"}});
  std::string resultado;
  bool pronto = false;
  auto corpo = [&]() -> base::Tarefa<void> {
    resultado = co_await std::move(acao);
    pronto = true;
  };
  base::disparar(corpo(), "agir");
  ASSERT_FALSE(e->proximo().is_null());
  integracao.parar();
  ASSERT_TRUE(ate([&] { return pronto && e->fechada; }));
  EXPECT_EQ(resultado, "Não foi possível agir no navegador: integração encerrada");
  EXPECT_EQ(e->codigoDoFechamento, 1001);
  EXPECT_EQ(e->motivoDoFechamento, "Zerezi encerrado");
  EXPECT_FALSE(integracao.rodando());
  EXPECT_FALSE(integracao.conectado());
  EXPECT_EQ(http("/health", kOrigem).status, 0u); // nothing listens

  // Started again, the bridge listens and the token still works.
  integracao.usarPortaEmTestes(0);
  base::rodar(integracao.iniciar(*store));
  porta = integracao.portaEmUso();
  EXPECT_EQ(json::parse(http("/health", kOrigem).corpo)["paired"], true);
}

TEST_F(PonteNavegador, ComandoSemRespostaEsgotaOPrazoMesmoComOSoqueteFechado) {
  integracao.usarPrazoEmTestes(1s);
  auto e = autenticada();
  std::string resultado;
  bool pronto = false;
  auto agir = [&](json args) -> base::Tarefa<void> {
    auto acao = integracao.agir("click", std::move(args));
    resultado = co_await std::move(acao);
    pronto = true;
  };
  base::disparar(agir({{"selector", "#a"}}), "agir");
  json comando = e->proximo();
  ASSERT_TRUE(comando.is_object());
  ASSERT_TRUE(ate([&] { return pronto; }, 5s));
  EXPECT_EQ(resultado, "Não foi possível agir no navegador: a extensão do navegador não respondeu a tempo.");
  // The late answer is dropped; its tab report still counts.
  e->enviar({{"type", "result"}, {"id", comando["id"]}, {"ok", true}, {"title", "Tarde"}});
  ASSERT_TRUE(ate([&] { return integracao.clientes()[0].titulo == std::optional<std::string>("Tarde"); }));

  // A socket that closes leaves its command to its time-out, not failed at once.
  pronto = false;
  base::disparar(agir({{"selector", "#b"}}), "agir");
  ASSERT_TRUE(e->proximo().is_object());
  e.reset();
  ASSERT_TRUE(ate([&] { return !integracao.conectado(); }));
  girar(300ms);
  EXPECT_FALSE(pronto);
  ASSERT_TRUE(ate([&] { return pronto; }, 5s));
  EXPECT_EQ(resultado, "Não foi possível agir no navegador: a extensão do navegador não respondeu a tempo.");

  // With nobody connected, nothing is sent and the queries answer at once.
  EXPECT_FALSE(base::rodar(integracao.permiteHistorico()));
  EXPECT_FALSE(base::rodar(integracao.lerAbaAtiva()));
  EXPECT_THROW(base::rodar(integracao.lerHistorico(3)), std::runtime_error);
}

TEST_F(PonteNavegador, PortaOcupadaDeixaAPonteParada) {
  IntegracaoNavegador segunda;
  segunda.usarPortaEmTestes(porta);
  base::rodar(segunda.iniciar(*store));
  EXPECT_FALSE(segunda.rodando());
  EXPECT_EQ(segunda.portaEmUso(), 0);
  EXPECT_EQ(http("/health", kOrigem).status, 200u);
}

// The two reading tools through the executor, the bridge behind them as
// start-up binds it, the extension answering on its socket.
class FerramentasDoNavegador : public PonteNavegador {
protected:
  void SetUp() override {
    PonteNavegador::SetUp();
    zerezi::registrarFerramentasDoNavegador();
    auto& f = zerezi::Ferramentas::instance();
    f.vizinhos.autorizar = [this](zerezi::Capacidade c, std::string pedido) -> base::Tarefa<void> {
      EXPECT_EQ(c, zerezi::Capacidade::navegador);
      pedidos.push_back(pedido);
      if (negar) throw zerezi::SemPermissao(c, pedido);
      co_return;
    };
    f.lerAbaAtiva = [this](std::optional<std::string>) { return integracao.lerAbaAtiva(); };
    f.capturarAbaAtiva = [this]() -> base::Tarefa<std::optional<std::string>> {
      auto png = co_await integracao.capturarAbaAtiva();
      if (!png) co_return std::nullopt;
      const std::string caminho = pasta.caminho() + "/aba.png";
      g_file_set_contents(caminho.c_str(), reinterpret_cast<const gchar*>(png->data()),
                          static_cast<gssize>(png->size()), nullptr);
      co_return json{{"path", caminho}, {"mime", "image/png"}, {"bytes", png->size()}, {"url", "https://aba.example/"}}
          .dump();
    };
  }
  void TearDown() override {
    auto& f = zerezi::Ferramentas::instance();
    f.vizinhos = {};
    f.lerAbaAtiva = nullptr;
    f.capturarAbaAtiva = nullptr;
    for (const char* n : {"ver_navegador_aberto", "capturar_navegador"}) zerezi::CatalogoDeFerramentas::instance().remover(n);
    PonteNavegador::TearDown();
  }

  // Runs the tool while the extension answers its one command with `resposta`.
  zerezi::Acao executar(const std::string& nome, Extensao* e = nullptr, json resposta = json::object()) {
    std::optional<zerezi::Acao> r;
    auto corpo = [&]() -> base::Tarefa<void> {
      auto chamada = zerezi::Ferramentas::instance().executar(nome, zerezi::ValorJson(nlohmann::ordered_json::object()), {});
      r = co_await std::move(chamada);
    };
    base::disparar(corpo(), nome);
    if (e) {
      json comando = e->proximo();
      if (comando.is_object()) {
        resposta["type"] = "result";
        resposta["id"] = comando["id"];
        e->enviar(resposta);
      }
    }
    EXPECT_TRUE(ate([&] { return r.has_value(); }, 15s)) << nome;
    return r.value_or(zerezi::Acao{});
  }

  std::vector<std::string> pedidos;
  bool negar = false;
};

TEST_F(FerramentasDoNavegador, VerNavegadorAbertoLeAAbaPelaPonte) {
  auto sem = executar("ver_navegador_aberto");
  EXPECT_FALSE(sem.ok);
  EXPECT_EQ(sem.rotulo, "Leu a aba aberta");
  EXPECT_EQ(sem.texto, "Não há uma página aberta no navegador desta conversa.");
  EXPECT_EQ(sem.detalhe, "Navegador conectado ao Zerezi");

  auto e = autenticada();
  auto lida = executar("ver_navegador_aberto", e.get(),
                       {{"ok", true}, {"title", " Título "}, {"url", "https://aba.example/"}, {"text", "corpo da aba"}});
  EXPECT_TRUE(lida.ok);
  EXPECT_EQ(json::parse(lida.texto)["text"], "corpo da aba");
  EXPECT_EQ(integracao.clientes()[0].titulo, " Título ");
  EXPECT_EQ(pedidos, (std::vector<std::string>{"ler a aba aberta no navegador", "ler a aba aberta no navegador"}));

  negar = true;
  auto negada = executar("ver_navegador_aberto");
  EXPECT_FALSE(negada.ok);
  EXPECT_TRUE(negada.rotulo.starts_with("Recusado")) << negada.rotulo;
  EXPECT_TRUE(e->recebidos.empty()); // nothing was asked of the extension
}

TEST_F(FerramentasDoNavegador, CapturarNavegadorAnexaOPrintDaAba) {
  auto sem = executar("capturar_navegador");
  EXPECT_FALSE(sem.ok);
  EXPECT_EQ(sem.rotulo, "Não capturou o navegador");
  EXPECT_EQ(sem.texto, "Não há extensão Zerezi conectada a uma aba autorizada.");
  EXPECT_EQ(sem.detalhe, "Evidência visual da aba autorizada");

  auto e = autenticada();
  const std::string png = "\x89PNG\r\n\x1a\nfalso";
  gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(png.data()), png.size());
  const std::string dados = b64;
  g_free(b64);
  auto capturada = executar("capturar_navegador", e.get(), {{"ok", true}, {"dataUrl", "data:image/png;base64," + dados}});
  EXPECT_TRUE(capturada.ok);
  EXPECT_EQ(capturada.rotulo, "Capturou o navegador");
  EXPECT_EQ(capturada.texto, "Print da aba ativa anexado abaixo.");
  EXPECT_EQ(capturada.detalhe, "https://aba.example/");
  ASSERT_EQ(capturada.imagens.size(), 1u);
  EXPECT_EQ(capturada.imagens[0].base64, dados);
  EXPECT_EQ(capturada.imagens[0].mime, "image/png");

  // A JPEG where a PNG was asked for is no capture.
  auto jpeg = executar("capturar_navegador", e.get(), {{"ok", true}, {"dataUrl", "data:image/jpeg;base64," + dados}});
  EXPECT_FALSE(jpeg.ok);
  EXPECT_TRUE(jpeg.imagens.empty());
  EXPECT_EQ(pedidos.back(), "capturar a aba aberta no navegador");
}

TEST_F(FerramentasDoNavegador, OCatalogoDeCodigoOfereceAsDuasConformeACapacidade) {
  auto oferecidas = [] {
    std::vector<std::string> r;
    for (const auto& f : zerezi::especsDoCatalogo(true))
      if (zerezi::ferramentaTemCorpo(f.nome)) r.push_back(f.nome);
    return r;
  };
  auto tem = [](const std::vector<std::string>& v, const char* n) { return std::find(v.begin(), v.end(), n) != v.end(); };
  const auto todas = oferecidas();
  EXPECT_TRUE(tem(todas, "ver_navegador_aberto"));
  EXPECT_TRUE(tem(todas, "capturar_navegador"));
  zerezi::ZonaDoCatalogo::capacidadePermitida = [](zerezi::Capacidade c) { return c != zerezi::Capacidade::navegador; };
  const auto semNavegador = oferecidas();
  zerezi::ZonaDoCatalogo::capacidadePermitida = {};
  EXPECT_FALSE(tem(semNavegador, "ver_navegador_aberto"));
  EXPECT_FALSE(tem(semNavegador, "capturar_navegador"));
}

TEST(NomeDoNavegador, NormalizaComoAExtensaoSeApresenta) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"Chrome", "Google Chrome"},   {"Edge", "Microsoft Edge"},       {"Microsoft Edge", "Microsoft Edge"},
      {"Mozilla/5.0 Safari Chrome", "Safari"}, {"  Brave  ", "Brave"}, {"   ", "Navegador"},
      {"", "Navegador"},             {"EDG/120 Chrome", "Microsoft Edge"}};
  for (const auto& [nome, esperado] : casos) EXPECT_EQ(IntegracaoNavegador::normalizarNavegador(nome), esperado) << nome;
}

} // namespace
