// The shared chat service following the team inbox, signed in to the fake
// account service on loopback, on a clock the test moves: sharings stopped
// and brought home as private conversations, sharings taken back, links
// learnt and aged, guests' rooms that left the inbox checked, and the
// follow-up tasks' limits.
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/comum/laco.hpp"
#include "tests/data/preferencias/apoio.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_chat_caixa {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::CaixaDaEquipe;
using zerezi::ChatCompartilhado;
using zerezi::ConversaDaCaixa;

constexpr std::int64_t kInicio = 1'800'000'000'000;

// What GET /sala answers, and whether that settles the case.
struct CasoDaSala {
  const char* nome;
  json respostaDaSala;
  bool certo;
};

class ChatNaCaixa : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    char* r = g_dir_make_tmp("chat-caixa-XXXXXX", nullptr);
    ASSERT_NE(r, nullptr);
    raiz_ = r;
    g_free(r);
    g_setenv("XDG_DATA_HOME", raiz_.c_str(), TRUE);
    fs::create_directories(pastaDoApp());
    store = std::make_unique<zerezi::Store>(std::make_unique<teste::CofreNaMemoria>(cofre));
    base::rodar(store->init(pastaDoApp() + "/configuracoes.json"));
    db = std::make_unique<zerezi::Db>();
    db->esperasDeNovaTentativa = {0ms, 5ms, 5ms, 5ms, 5ms, 5ms};

    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{servico.endereco(), conta, "conta-zerezi"};
    });
    zerezi::EquipeApi::usarChave([this](std::string) -> base::Tarefa<std::string> { co_return "chave-" + conta; });
    zerezi::EquipeApi::esquecer();
    caixa().parar();
    caixa().definirConversas({});
    novoChat();
  }

  void TearDown() override {
    if (chat) {
      teste::esperarAte([&] { return ocioso(); });
      chat.reset();
    }
    caixa().parar();
    caixa().definirConversas({});
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    base::rodar(db->fechar());
    db.reset();
    base::rodar(store->persistido());
    store.reset();
    base::rodar(zerezi::LogLocal::instance().esvaziar());
    std::error_code ec;
    fs::remove_all(raiz_, ec);
  }

  // A service with nothing in memory over the same store and database, an
  // empty conversation list and no request seen: the start of each case.
  void novoChat() {
    if (chat) {
      teste::esperarAte([&] { return ocioso(); });
      chat.reset();
    }
    idsLocais.clear();
    servico.esquecerPedidos();
    chat = std::make_unique<ChatCompartilhado>();
    chat->usar({
        .db = db.get(),
        .store = store.get(),
        .pessoa = [this] { return std::pair<std::string, std::string>(conta, conta.empty() ? "" : "Ana"); },
        .conversaAberta = [] { return std::optional<std::string>(); },
        .notificarApp = [this] { ++avisosDoApp; },
        .idsDasConversas = [this] { return idsLocais; },
        .apagarConversa = [this](std::string id) -> base::Tarefa<bool> {
          std::erase(idsLocais, id);
          auto apagar = db->deleteConversation(id);
          co_await std::move(apagar);
          co_return true;
        },
        .recarregarConversaExterna = [](std::string) -> base::Tarefa<void> { co_return; },
        .atualizarConversas = []() -> base::Tarefa<void> { co_return; },
        .renomear = [](std::string, std::string) -> base::Tarefa<void> { co_return; },
        .ajustarConversa = [](std::string, std::optional<std::vector<std::string>>, std::optional<std::string>,
                              std::optional<std::string>,
                              std::optional<std::string>) -> base::Tarefa<void> { co_return; },
    });
    chat->usarRelogio({.agoraMs = [this] { return agora; }, .esperar = {}});
    avisos = 0;
    chat->adicionarOuvinte([this] { ++avisos; });
  }

  static CaixaDaEquipe& caixa() { return CaixaDaEquipe::instance(); }

  // The inbox shows these conversations, loaded (an answer of the service)
  // or not yet, and the service hears of it.
  void caixaCom(const std::vector<json>& conversas, bool carregada = true) {
    if (carregada) {
      caixa().aplicar(json{{"conversas", conversas}, {"seq", ++seq_}});
    } else {
      std::vector<ConversaDaCaixa> lista;
      for (const auto& c : conversas) lista.emplace_back(c);
      caixa().definirConversas(std::move(lista));
    }
    chat->_aoMudarCaixa();
  }

  static json salaIa(const std::string& id, json campos) {
    json s = {{"id", id}, {"tipo", "ia"}, {"nome", "Plano"}};
    s.update(campos);
    return s;
  }

  // GET /sala/<id> answers this from now on.
  void salaResponde(const std::string& sala, unsigned status, const json& corpo,
                    std::chrono::milliseconds atraso = 0ms) {
    servico.responder("GET", "/zu/equipe/sala/" + sala, fakes::RespostaDoServico{status, corpo.dump(), {}, atraso});
  }

  // A whole room's answer: the room map and an exchange of two messages.
  static json salaInteira(const std::string& sala, bool ativo, bool completo, const std::string& origem,
                          const std::string& resposta = "A resposta final.") {
    return {
        {"sala", salaIa(sala, {{"compartilhamento_ativo", ativo}, {"origem", origem}, {"sou_dono_conversa", true}})},
        {"completo", completo},
        {"seq", 9},
        {"mensagens", json::array({
                          {{"id", "m1"},
                           {"tipo", "texto"},
                           {"texto", "Qual é o plano?"},
                           {"estado", "ok"},
                           {"ordem", 1},
                           {"criada_em", kInicio / 1000},
                           {"autor_id", "u1"},
                           {"autor_nome", "Ana"}},
                          {{"id", "m2"},
                           {"tipo", "ia"},
                           {"texto", resposta},
                           {"estado", "ok"},
                           {"ordem", 2},
                           {"criada_em", kInicio / 1000 + 1}},
                      })},
    };
  }

  // The room's GETs so far, with the `limite` each asked for.
  std::vector<std::string> limitesPedidos(const std::string& sala) const {
    std::vector<std::string> r;
    for (const auto& p : servico.pedidos()) {
      if (p.metodo != "GET" || p.caminho != "/zu/equipe/sala/" + sala) continue;
      auto campos = fakes::camposDaConsulta(p.consulta);
      r.push_back(campos.count("limite") ? campos["limite"] : "");
    }
    return r;
  }

  bool ocioso() const {
    return chat->tarefasDaCaixa.empty() && chat->verificacoesEmCurso.empty() && chat->recuperacoesEmCurso.empty();
  }
  void esperarTarefas() {
    teste::girar(20ms);
    ASSERT_TRUE(teste::esperarAte([&] { return ocioso(); }, 10s));
  }

  zerezi::Conversation gravarConversa(const std::string& id, const std::string& pergunta = {}) {
    zerezi::Conversation c(id, "ana@exemplo.com", "", "", "Plano", kInicio - 60'000, kInicio - 60'000);
    base::rodar(db->upsertConversation(c));
    if (!pergunta.empty()) {
      zerezi::Message m(id + "-p", id, "user", {zerezi::ContentPart::text(pergunta)}, kInicio - 60'000,
                        kInicio - 60'000);
      m.status = "completed";
      base::rodar(db->upsertMessage(m));
    }
    idsLocais.push_back(id);
    return c;
  }
  // The owner's conversation c1 afresh, holding her question alone.
  void c1ComAPergunta() {
    base::rodar(db->deleteConversation("c1"));
    gravarConversa("c1", "Qual é o plano?");
  }
  bool existe(const std::string& id) { return base::rodar(db->getConversation(id)).has_value(); }
  std::vector<std::string> textos(const std::string& id) {
    std::vector<std::string> r;
    for (const auto& m : base::rodar(db->listMessages(id))) r.push_back(m.text());
    return r;
  }

  std::vector<json> eventos(const std::string& nome) {
    base::rodar(zerezi::LogLocal::instance().esvaziar());
    std::vector<json> r;
    std::ifstream in(pastaDoApp() + "/logs/zerezi.jsonl");
    std::string linha;
    while (std::getline(in, linha)) {
      auto j = json::parse(linha, nullptr, false);
      if (j.is_object() && j.value("evento", "") == nome) r.push_back(j);
    }
    return r;
  }

  std::string pastaDoApp() const { return raiz_ + "/zu.varnoque.varnoque_zu"; }

  fakes::ServicoDeConta servico;
  std::shared_ptr<teste::CofreNaMemoria::Estado> cofre = std::make_shared<teste::CofreNaMemoria::Estado>();
  std::unique_ptr<zerezi::Store> store;
  std::unique_ptr<zerezi::Db> db;
  std::unique_ptr<ChatCompartilhado> chat;
  std::string conta = "u1";
  std::int64_t agora = kInicio;
  std::vector<std::string> idsLocais;
  int avisos = 0;
  int avisosDoApp = 0;

private:
  std::string raiz_;
  std::int64_t seq_ = 0;
};

// ---- a sharing stopped ----

TEST_F(ChatNaCaixa, SoADonaDeUmaSalaVinculadaEsperaOFimDoCompartilhamento) {
  enum class Vinculo { origens, copiaNaLista, origemNaLista, nenhum };
  struct Caso {
    const char* nome;
    bool dona;
    Vinculo vinculo;
    bool privada;
    bool pendente;
  };
  const std::vector<Caso> casos = {
      {"dona, vinculada por origens", true, Vinculo::origens, false, true},
      {"dona, cópia na lista", true, Vinculo::copiaNaLista, false, true},
      {"dona, origem na lista", true, Vinculo::origemNaLista, false, true},
      {"dona sem conversa deste computador", true, Vinculo::nenhum, false, false},
      {"convidada com a cópia", false, Vinculo::copiaNaLista, false, false},
      {"dona de uma sala já privada", true, Vinculo::origens, true, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    novoChat();
    const std::string sala = std::string("s-") + std::to_string(&c - casos.data());
    // The room answers with sharing still on, so a recovery never completes.
    salaResponde(sala, 200, salaInteira(sala, true, true, "c-local"));
    if (c.vinculo == Vinculo::origens) chat->_vincular("c-local", sala);
    if (c.vinculo == Vinculo::copiaNaLista) idsLocais.push_back("sala_" + sala);
    if (c.vinculo == Vinculo::origemNaLista) idsLocais.push_back("c-local");
    if (c.privada) chat->_privadas().insert(sala);

    caixaCom({salaIa(sala, {{"compartilhamento_ativo", false}, {"origem", "c-local"}, {"sou_dono_conversa", c.dona}})});
    EXPECT_EQ(chat->_finsPendentes().count(sala), c.pendente ? 1u : 0u);
    EXPECT_EQ(chat->_convidadas().at(sala), !c.dona);
    EXPECT_GE(avisos, 1); // the role was learnt
    esperarTarefas();
    EXPECT_EQ(limitesPedidos(sala), c.pendente ? std::vector<std::string>{"2000"} : std::vector<std::string>{});
    // Still shared on the service: nothing was settled.
    EXPECT_EQ(chat->_finsPendentes().count(sala), c.pendente ? 1u : 0u);
  }
}

TEST_F(ChatNaCaixa, OFimDaDonaTrazOConteudoFinalETornaAConversaPrivada) {
  c1ComAPergunta();
  chat->_vincular("c1", "R");
  const json naCaixa = salaIa("R", {{"compartilhamento_ativo", false}, {"origem", "c1"}, {"sou_dono_conversa", true}});

  // The first pull fails: the end stays pending.
  salaResponde("R", 500, json{{"error", {{"message", "fora do ar"}}}});
  caixaCom({naCaixa});
  esperarTarefas();
  EXPECT_TRUE(chat->_finsPendentes().count("R"));
  EXPECT_EQ(chat->salaDe("c1"), "R"); // still reached while pending

  // Not asked again before 20 s; then the final content comes home.
  salaResponde("R", 200, salaInteira("R", false, true, "c1"));
  agora += 19'999;
  caixaCom({naCaixa});
  esperarTarefas();
  EXPECT_EQ(limitesPedidos("R").size(), 1u);
  agora += 1;
  caixaCom({naCaixa});
  esperarTarefas();
  EXPECT_EQ(limitesPedidos("R"), (std::vector<std::string>{"2000", "2000"}));

  EXPECT_TRUE(chat->_privadas().count("R"));
  EXPECT_FALSE(chat->_finsPendentes().count("R"));
  EXPECT_FALSE(chat->origens.count("c1"));
  EXPECT_EQ(chat->salaDe("c1"), std::nullopt);
  auto t = textos("c1");
  EXPECT_NE(std::find(t.begin(), t.end(), "A resposta final."), t.end());

  // A private room asks nothing more.
  agora += 60'000;
  caixaCom({naCaixa});
  esperarTarefas();
  EXPECT_EQ(limitesPedidos("R").size(), 2u);
}

TEST_F(ChatNaCaixa, ConfirmarOFimSoDaCertoComASalaInteiraEParada) {
  const std::vector<CasoDaSala> casos = {
      {"inteira e parada", salaInteira("R", false, true, "c1"), true},
      {"ainda incompleta", salaInteira("R", false, false, "c1"), false},
      {"ainda compartilhada", salaInteira("R", true, true, "c1"), false},
      {"sem mensagens", json{{"completo", true}, {"sala", salaIa("R", {{"compartilhamento_ativo", false}})}}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    novoChat();
    c1ComAPergunta();
    chat->_vincular("c1", "R");
    salaResponde("R", 200, c.respostaDaSala);
    const auto epoca = chat->_epocaDaSala("R");

    const json parada = salaIa("R", {{"compartilhamento_ativo", false}, {"origem", "c1"}, {"sou_dono_conversa", true}});
    EXPECT_EQ(base::rodar(chat->confirmarFimDoCompartilhamento("R", json{{"sala", parada}})), c.certo);
    EXPECT_GT(chat->_epocaDaSala("R"), epoca);
    EXPECT_EQ(chat->_privadas().count("R"), c.certo ? 1u : 0u);
    // Unsettled, the end waits to be tried again.
    EXPECT_EQ(chat->_finsPendentes().count("R"), c.certo ? 0u : 1u);
    ASSERT_NE(chat->estadoDeSala("R"), nullptr);
    EXPECT_EQ(chat->estadoDeSala("R")->sala.value("compartilhamento_ativo", true), false);
    EXPECT_GE(avisosDoApp, 1);
    auto t = textos("c1");
    EXPECT_EQ(std::find(t.begin(), t.end(), "A resposta final.") != t.end(), c.certo);
  }
}

TEST_F(ChatNaCaixa, UmFimSemOMapaDaSalaTrataASalaComoPerdida) {
  gravarConversa("sala_R");
  chat->_convidadas()["R"] = true;
  EXPECT_TRUE(base::rodar(chat->confirmarFimDoCompartilhamento("R", json{{"ok", true}})));
  EXPECT_FALSE(existe("sala_R"));
  EXPECT_TRUE(limitesPedidos("R").empty());
}

TEST_F(ChatNaCaixa, RecuperacoesSaoUmaPorSalaEDuasAoMesmoTempo) {
  for (const std::string s : {"R1", "R2", "R3"}) salaResponde(s, 200, salaInteira(s, true, true, "c"), 400ms);
  std::vector<std::optional<bool>> fins(3);
  base::EscopoDeTarefas escopo;
  auto recuperar = [&](int i, std::string sala) {
    escopo.disparar(
        [](ChatCompartilhado& c, std::string s, std::optional<bool>& fim) -> base::Tarefa<void> {
          auto t = c._recuperarFim(std::move(s), true);
          fim = co_await std::move(t);
        }(*chat, std::move(sala), fins[i]),
        "recuperar");
  };
  recuperar(0, "R1");
  EXPECT_FALSE(base::rodar(chat->_recuperarFim("R1", true))); // the same room already running
  recuperar(1, "R2");
  recuperar(2, "R3");
  EXPECT_EQ(fins[2], false); // two running already: refused at once
  ASSERT_TRUE(teste::esperarAte([&] { return fins[0] && fins[1]; }, 10s));
  EXPECT_EQ(limitesPedidos("R3").size(), 0u);
  // Only `agora` goes past the 20 s between tries.
  EXPECT_FALSE(base::rodar(chat->_recuperarFim("R1")));
  EXPECT_EQ(limitesPedidos("R1").size(), 1u);
}

TEST_F(ChatNaCaixa, UmFimQueVoltaDepoisDaTrocaDeContaNaoEscreveNada) {
  c1ComAPergunta();
  chat->_vincular("c1", "R");
  chat->_finsPendentes().insert("R");
  salaResponde("R", 200, salaInteira("R", false, true, "c1"), 300ms);
  std::optional<bool> fim;
  base::EscopoDeTarefas escopo;
  escopo.disparar(
      [](ChatCompartilhado& c, std::optional<bool>& f) -> base::Tarefa<void> {
        auto t = c._recuperarFim("R", true);
        f = co_await std::move(t);
      }(*chat, fim),
      "recuperar");
  base::rodar(store->setContaLocal("outra@exemplo.com"));
  ASSERT_TRUE(teste::esperarAte([&] { return fim.has_value(); }, 10s));
  EXPECT_FALSE(*fim);
  EXPECT_TRUE(chat->finsPendentesPorConta["u1"].count("R"));
  EXPECT_FALSE(chat->privadasPorConta["u1"].count("R"));
  EXPECT_EQ(textos("c1"), std::vector<std::string>{"Qual é o plano?"});
}

// ---- a sharing taken back ----

TEST_F(ChatNaCaixa, UmaSalaPrivadaSoVoltaComARespostaInteiraEAtiva) {
  const std::vector<CasoDaSala> casos = {
      {"inteira e ativa", salaInteira("R", true, true, "c1"), true},
      {"incompleta", salaInteira("R", true, false, "c1"), false},
      {"ainda parada", salaInteira("R", false, true, "c1"), false},
      {"falha do serviço", json{{"error", {{"message", "fora"}}}}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    novoChat();
    c1ComAPergunta();
    chat->_privadas().insert("R");
    salaResponde("R", c.respostaDaSala.contains("error") ? 503 : 200, c.respostaDaSala);

    const json ativa = salaIa("R", {{"compartilhamento_ativo", true}, {"origem", "c1"}, {"sou_dono_conversa", true}});
    caixaCom({ativa});
    // A private room is no link to learn until the room itself says so.
    EXPECT_FALSE(chat->origens.count("c1"));
    esperarTarefas();
    EXPECT_EQ(limitesPedidos("R"), std::vector<std::string>{"2000"});
    EXPECT_EQ(chat->_privadas().count("R"), c.certo ? 0u : 1u);
    EXPECT_EQ(chat->salaDe("c1"), c.certo ? std::optional<std::string>("R") : std::nullopt);

    // Not asked again within 20 s.
    agora += 19'000;
    caixaCom({ativa});
    esperarTarefas();
    EXPECT_EQ(limitesPedidos("R").size(), 1u);
    agora += 1'000;
  }
}

// ---- links ----

TEST_F(ChatNaCaixa, OsVinculosSeguemACaixaEUmNovoDuraDoisMinutos) {
  chat->_vincular("c-velha", "R-velha");     // restored at start, its room gone
  chat->_vincular("c-fica", "R-fica");       // its room still in the inbox
  chat->registrarOrigem("c-nova", "R-nova"); // just shared, not in the inbox yet
  const std::vector<json> conversas = {
      salaIa("R-fica", {{"compartilhamento_ativo", true}}),
      salaIa("R-aprendida", {{"compartilhamento_ativo", true}, {"origem", "c-aprendida"}}),
      {{"id", "canal-1"}, {"tipo", "canal"}, {"origem", "c-canal"}},
  };

  // Before the inbox has loaded, nothing is dropped.
  caixaCom(conversas, false);
  EXPECT_TRUE(chat->origens.count("c-velha"));
  EXPECT_EQ(chat->origens.at("c-aprendida"), "R-aprendida");
  EXPECT_FALSE(chat->origens.count("c-canal"));

  const int antes = avisos;
  caixaCom(conversas);
  EXPECT_FALSE(chat->origens.count("c-velha"));
  EXPECT_EQ(chat->origens.at("c-fica"), "R-fica");
  EXPECT_EQ(chat->origens.at("c-nova"), "R-nova");
  EXPECT_GT(avisos, antes);

  agora += 119'999;
  caixaCom(conversas);
  EXPECT_EQ(chat->origens.at("c-nova"), "R-nova");
  agora += 1;
  caixaCom(conversas);
  EXPECT_FALSE(chat->origens.count("c-nova"));
  EXPECT_EQ(chat->ordemDasOrigens, (std::vector<std::string>{"c-fica", "c-aprendida"}));

  // What changed reached the settings.
  esperarTarefas();
  const json esperado = {{"c-fica", "R-fica"}, {"c-aprendida", "R-aprendida"}};
  teste::esperarAte([&] {
    auto t = store->textoDoChatCompartilhado("chat_compartilhado_origens");
    return t && json::parse(*t, nullptr, false) == esperado;
  });
  auto salvo = store->textoDoChatCompartilhado("chat_compartilhado_origens");
  ASSERT_TRUE(salvo);
  EXPECT_EQ(json::parse(*salvo), esperado);
}

TEST_F(ChatNaCaixa, CompartilharDeNovoTiraASalaDasPrivadasEDosFins) {
  chat->_privadas().insert("R");
  chat->_finsPendentes().insert("R");
  const auto epoca = chat->_epocaDaSala("R");
  chat->registrarOrigem("c1", "R");
  EXPECT_FALSE(chat->_privadas().count("R"));
  EXPECT_FALSE(chat->_finsPendentes().count("R"));
  EXPECT_EQ(chat->origens.at("c1"), "R");
  EXPECT_EQ(chat->vinculadaEm.at("R"), agora);
  EXPECT_GT(chat->_epocaDaSala("R"), epoca);
  EXPECT_GE(avisos, 1);
}

// ---- guests' rooms that left the inbox ----

TEST_F(ChatNaCaixa, SoAsDuasPrimeirasSalasAusentesSaoVerificadasEUmaVezA30s) {
  for (const std::string s : {"A", "B", "C"}) {
    gravarConversa("sala_" + s);
    chat->_convidadas()[s] = true;
    salaResponde(s, 200, json{{"sala", salaIa(s, json::object())}, {"mensagens", json::array()}});
  }
  gravarConversa("sala_D"); // the owner's: never checked
  chat->_convidadas()["D"] = false;
  const std::vector<json> semElas = {salaIa("outra", json::object())};

  caixaCom(semElas);
  esperarTarefas();
  EXPECT_EQ(limitesPedidos("A"), std::vector<std::string>{"1"});
  EXPECT_EQ(limitesPedidos("B"), std::vector<std::string>{"1"});
  EXPECT_TRUE(limitesPedidos("C").empty());
  EXPECT_TRUE(limitesPedidos("D").empty());

  agora += 29'999;
  caixaCom(semElas);
  esperarTarefas();
  EXPECT_EQ(limitesPedidos("A").size() + limitesPedidos("B").size() + limitesPedidos("C").size(), 2u);

  agora += 1;
  caixaCom(semElas);
  esperarTarefas();
  EXPECT_EQ(limitesPedidos("A").size(), 2u);
  EXPECT_EQ(limitesPedidos("B").size(), 2u);
  // Nothing was lost on a success.
  for (const std::string s : {"A", "B", "C", "D"}) EXPECT_TRUE(existe("sala_" + s)) << s;

  // Not loaded yet: an empty list is no sign of anything.
  agora += 60'000;
  caixa().parar();
  caixaCom({}, false);
  esperarTarefas();
  EXPECT_EQ(limitesPedidos("A").size(), 2u);
}

TEST_F(ChatNaCaixa, UmaConvidadaQuePerdeuOAcessoPerdeACopia) {
  struct Caso {
    const char* nome;
    unsigned status;
    bool contaMuda;
    bool fica;
  };
  const std::vector<Caso> casos = {
      {"403", 403, false, false},
      {"404", 404, false, false},
      {"erro do servidor", 500, false, true},
      {"acesso ainda de pé", 200, false, true},
      {"403 depois da troca de conta", 403, true, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    novoChat();
    gravarConversa("sala_R");
    chat->_convidadas()["R"] = true;
    salaResponde("R", c.status, json{{"error", {{"message", "sem acesso"}}}}, c.contaMuda ? 300ms : 0ms);

    caixaCom({salaIa("outra", json::object())});
    if (c.contaMuda) {
      ASSERT_TRUE(teste::esperarAte([&] { return limitesPedidos("R").size() == 1; }));
      base::rodar(store->setContaLocal(std::string("outra-") + c.nome + "@exemplo.com"));
    }
    esperarTarefas();
    teste::esvaziar();
    EXPECT_EQ(existe("sala_R"), c.fica);
  }
}

// ---- the follow-up tasks ----

TEST_F(ChatNaCaixa, NoveTarefasPedidasDeUmaVezDeixamANonaDeFora) {
  base::Sinal soltar;
  int comecadas = 0;
  auto presa = [&]() -> base::Tarefa<void> {
    ++comecadas;
    co_await soltar.esperar();
  };
  for (int i = 0; i < 9; ++i) chat->_acompanharTarefaDaCaixa("t" + std::to_string(i), presa);
  chat->_acompanharTarefaDaCaixa("t0", presa); // already running under that key
  EXPECT_EQ(comecadas, 0);                     // scheduled, not run inside the inbox change
  ASSERT_TRUE(teste::esperarAte([&] { return comecadas == 8; }));
  teste::girar(30ms);
  EXPECT_EQ(comecadas, 8);
  EXPECT_EQ(chat->tarefasDaCaixa.size(), 8u);
  EXPECT_TRUE(chat->tarefasDaCaixa.count("u1:" + std::to_string(store->geracaoDaConta()) + ":t0"));
  EXPECT_FALSE(chat->tarefasDaCaixa.count("u1:" + std::to_string(store->geracaoDaConta()) + ":t8"));

  soltar.disparar();
  ASSERT_TRUE(teste::esperarAte([&] { return chat->tarefasDaCaixa.empty(); }));
  // With room again, the same key runs anew.
  chat->_acompanharTarefaDaCaixa("t8", presa);
  ASSERT_TRUE(teste::esperarAte([&] { return comecadas == 9; }));
}

TEST_F(ChatNaCaixa, UmaTarefaDeOutraContaNaoCorreEUmaFalhaVaiAoLogUmaVezPorMinuto) {
  int corridas = 0;
  auto conta1 = [&]() -> base::Tarefa<void> {
    ++corridas;
    co_return;
  };
  chat->_acompanharTarefaDaCaixa("x", conta1);
  base::rodar(store->setContaLocal("outra@exemplo.com"));
  esperarTarefas();
  EXPECT_EQ(corridas, 0);

  auto falha = []() -> base::Tarefa<void> {
    throw std::runtime_error("sem rede");
    co_return;
  };
  for (int i = 0; i < 3; ++i) {
    chat->_acompanharTarefaDaCaixa("f" + std::to_string(i), falha);
    esperarTarefas();
    agora += 20'000;
  }
  EXPECT_EQ(eventos("chat_compartilhado_watcher_falhou").size(), 1u);
  chat->_acompanharTarefaDaCaixa("f3", falha);
  esperarTarefas();
  auto linhas = eventos("chat_compartilhado_watcher_falhou");
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].value("nivel", ""), "aviso");
}

// ---- restore at start ----

TEST_F(ChatNaCaixa, UmaListaDePrivadasQueNaoEJsonGuardaOQueFoiLidoAntes) {
  base::rodar(store->setTextoDoChatCompartilhado("chat_compartilhado_origens", R"({"c1":"R1"})"));
  base::rodar(store->setTextoDoChatCompartilhado("chat_compartilhado_privadas", "{não é json"));
  base::rodar(store->setTextoDoChatCompartilhado("chat_compartilhado_fins_pendentes", R"({"u1":["R9"]})"));
  base::rodar(store->setTextoDoChatCompartilhado("chat_compartilhado_papeis", R"({"u1":{"R9":true}})"));
  base::rodar(store->setTextoDoChatCompartilhado("chat_compartilhado_cortes", R"({"R9":4})"));
  chat->privadasPorConta["u1"] = {"P"};
  chat->finsPendentesPorConta["u1"] = {"F"};
  chat->convidadasPorConta["u1"] = {{"G", true}};
  chat->cortes = {{"K", 2}};

  base::rodar(chat->_restaurarVinculos());
  EXPECT_EQ(chat->origens, (std::map<std::string, std::string>{{"c1", "R1"}}));
  EXPECT_EQ(chat->privadasPorConta["u1"], std::set<std::string>{"P"});
  EXPECT_EQ(chat->finsPendentesPorConta["u1"], std::set<std::string>{"F"});
  EXPECT_EQ(chat->convidadasPorConta["u1"], (std::map<std::string, bool>{{"G", true}}));
  EXPECT_EQ(chat->cortes, (std::map<std::string, std::int64_t>{{"K", 2}}));
}

} // namespace teste_chat_caixa
