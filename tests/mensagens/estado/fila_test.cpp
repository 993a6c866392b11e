// The queue receiver against stand-in ports: what is acknowledged, what
// comes back, and the pauses of the loop on a clock of the test's own.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "mensagens/estado/fila_de_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/llm_exception.hpp"

using nlohmann::json;
using zerezi::EventoImpossivel;
using zerezi::PortasDoLote;
using zerezi::PortasDoReceptor;
using zerezi::ResultadoDoLote;

namespace {

// Envelopes in these tests are the event's JSON; "ruim" never opens and
// "falha" fails the way a closed store does.
struct Lote {
  std::vector<json> aplicados;
  std::vector<std::vector<std::int64_t>> confirmacoes;
  std::vector<std::string> linhas;
  std::map<std::int64_t, int> tentativas;
  bool prepararFalha = false;
  bool confirmarFalha = false;

  PortasDoLote portas() {
    PortasDoLote p;
    p.preparar = [this]() -> base::Tarefa<void> {
      if (prepararFalha) throw std::runtime_error("banco local indisponível");
      co_return;
    };
    p.abrir = [](std::string envelope) -> base::Tarefa<json> {
      if (envelope == "ruim") throw EventoImpossivel("envelope cifrado inválido");
      co_return json::parse(envelope);
    };
    p.aplicar = [this](json evento) -> base::Tarefa<void> {
      if (evento.value("t", "") == "falha") throw std::runtime_error("database is locked");
      if (evento.value("t", "") == "torto") (void)evento.at("conta").get<int>(); // a field of the wrong kind
      if (evento.value("t", "") == "formato") throw zerezi::ErroDeFormatoMensagens("evento_sem_mensagem");
      aplicados.push_back(evento);
      co_return;
    };
    p.confirmar = [this](std::vector<std::int64_t> ids) -> base::Tarefa<void> {
      if (confirmarFalha) throw std::runtime_error("503");
      confirmacoes.push_back(ids);
      co_return;
    };
    p.registrar = [this](std::string_view l) { linhas.emplace_back(l); };
    return p;
  }

  ResultadoDoLote processar(const json& lote) {
    return base::rodar(zerezi::processarEventosDoLote(lote, portas(), tentativas));
  }
};

json entrada(json id, std::string envelope) { return json{{"id", std::move(id)}, {"envelope", std::move(envelope)}}; }
std::string evento(const std::string& t, const std::string& conversa = "c1") {
  return json{{"t", t}, {"conta", "whatsapp:1"}, {"conversa", conversa}}.dump();
}

} // namespace

TEST(LoteDaFila, WhatIsAcknowledgedAndWhatComesBack) {
  struct Caso {
    const char* nome;
    json eventos;
    std::vector<std::string> aplicados;      // conversations applied, in order
    std::vector<std::int64_t> confirmados;  // one acknowledgement, empty for none
    bool falhou;
  };
  const std::vector<Caso> casos = {
      {"applied events are acknowledged in order",
       json::array({entrada(1, evento("msg", "a")), entrada(2, evento("status", "b"))}), {"a", "b"}, {1, 2}, false},
      {"an envelope that never opens is acknowledged at once",
       json::array({entrada(1, "ruim"), entrada(2, evento("msg", "b"))}), {"b"}, {1, 2}, false},
      {"a malformed event is given up, the next one still applies",
       json::array({entrada(1, evento("torto")), entrada(2, evento("formato")), entrada(3, evento("msg", "c"))}),
       {"c"}, {1, 2, 3}, false},
      {"a store failure stops the batch: it and what follows stay",
       json::array({entrada(1, evento("msg", "a")), entrada(2, evento("falha")), entrada(3, evento("msg", "c"))}),
       {"a"}, {1}, true},
      {"a failure on the first event acknowledges nothing",
       json::array({entrada(7, evento("falha")), entrada(8, evento("msg", "b"))}), {}, {}, true},
      {"entries without a numeric id are skipped, never acknowledged",
       json::array({entrada("x", evento("msg", "a")), json{{"envelope", evento("msg", "b")}}, "texto",
                    entrada(4.0, evento("msg", "d"))}),
       {"d"}, {4}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Lote l;
    const ResultadoDoLote r = l.processar(json{{"versao", 3}, {"eventos", c.eventos}});
    std::vector<std::string> conversas;
    for (const auto& e : l.aplicados) conversas.push_back(e["conversa"]);
    EXPECT_EQ(conversas, c.aplicados);
    if (c.confirmados.empty()) {
      EXPECT_TRUE(l.confirmacoes.empty());
    } else {
      ASSERT_EQ(l.confirmacoes.size(), 1u);
      EXPECT_EQ(l.confirmacoes[0], c.confirmados);
    }
    EXPECT_EQ(static_cast<bool>(r.falha), c.falhou);
    EXPECT_EQ(r.versao, 3);
    EXPECT_TRUE(r.comEventos);
  }
}

TEST(LoteDaFila, AnEventThatKeepsFailingIsNeverDroppedAndItsCountGoesOnceItApplies) {
  Lote l;
  const json lote{{"eventos", json::array({entrada(42, evento("falha"))})}};
  for (int i = 1; i <= 4; ++i) {
    const auto r = l.processar(lote);
    EXPECT_TRUE(r.falha);
    EXPECT_EQ(l.tentativas[42], i);
  }
  EXPECT_TRUE(l.confirmacoes.empty());
  ASSERT_FALSE(l.linhas.empty());
  EXPECT_EQ(l.linhas.back(), "[mensagens] evento não aplicado (4): database is locked");

  l.processar(json{{"eventos", json::array({entrada(42, evento("msg"))})}});
  EXPECT_FALSE(l.tentativas.contains(42));
  ASSERT_EQ(l.confirmacoes.size(), 1u);
  EXPECT_EQ(l.confirmacoes[0], std::vector<std::int64_t>{42});
}

TEST(LoteDaFila, NoStoreOrAFailedAcknowledgementFailsTheBatch) {
  Lote semBanco;
  semBanco.prepararFalha = true;
  EXPECT_THROW(semBanco.processar(json{{"eventos", json::array({entrada(1, evento("msg"))})}}), std::runtime_error);
  EXPECT_TRUE(semBanco.aplicados.empty());
  EXPECT_TRUE(semBanco.confirmacoes.empty());

  Lote semConfirmar;
  semConfirmar.confirmarFalha = true;
  EXPECT_THROW(semConfirmar.processar(json{{"eventos", json::array({entrada(1, evento("msg"))})}}),
               std::runtime_error);

  // Without events nothing is prepared, opened or acknowledged.
  Lote vazio;
  vazio.prepararFalha = true;
  const auto r = vazio.processar(json{{"versao", 7}, {"eventos", json::array()}});
  EXPECT_FALSE(r.comEventos);
  EXPECT_EQ(r.versao, 7);
  EXPECT_FALSE(vazio.processar(json::object()).versao);
}

namespace {

// A receiver whose polls answer from a script; the pauses are recorded, not slept.
struct Receptor {
  std::vector<std::function<json()>> respostas; // one per poll; throw to fail
  std::size_t polls = 0;
  int registros = 0;
  std::vector<long> pausas;
  std::vector<json> processados;
  bool geracaoMuda = false; // the account changes while the next poll is open
  std::int64_t geracao = 1;

  void rodar() {
    PortasDoReceptor p;
    p.continuar = [this] { return polls < respostas.size() && geracao == 1; };
    p.mesmaGeracao = [this] { return geracao == 1; };
    p.registrar = [this]() -> base::Tarefa<void> {
      ++registros;
      co_return;
    };
    p.buscar = [this]() -> base::Tarefa<json> {
      auto& r = respostas[polls++];
      if (geracaoMuda) geracao = 2;
      co_return r();
    };
    p.processar = [this](json lote) -> base::Tarefa<void> {
      processados.push_back(lote);
      co_return;
    };
    p.esperar = [this](std::chrono::milliseconds ms) -> base::Tarefa<void> {
      pausas.push_back(static_cast<long>(ms.count()));
      co_return;
    };
    base::rodar(zerezi::receberDaFila(p));
  }
};

json falhaDeRede() { throw std::runtime_error("connection refused"); }
json recusaDoAparelho() {
  throw zerezi::LlmException("aparelho", zerezi::LlmException::Extras{404, "mensagens_aparelho", nullptr});
}
json loteVazio() { return json{{"eventos", json::array()}}; }

} // namespace

TEST(ReceptorDaFila, FailuresBackOffTwoSecondsThenFifteenFromTheSixthAndAnAnswerResetsTheCount) {
  Receptor r;
  for (int i = 0; i < 7; ++i) r.respostas.push_back(falhaDeRede);
  r.respostas.push_back(loteVazio);
  r.respostas.push_back(falhaDeRede);
  r.rodar();
  EXPECT_EQ(r.pausas, (std::vector<long>{2000, 2000, 2000, 2000, 2000, 15000, 15000, 250, 2000}));
  EXPECT_EQ(r.processados.size(), 1u);
  EXPECT_EQ(r.registros, 1);
}

TEST(ReceptorDaFila, ARefusedDeviceRegistersAgainBeforeTheNextPollButOtherFailuresDoNot) {
  Receptor r;
  r.respostas = {loteVazio, falhaDeRede, recusaDoAparelho, loteVazio};
  r.rodar();
  EXPECT_EQ(r.registros, 2);
  EXPECT_EQ(r.processados.size(), 2u);
}

TEST(ReceptorDaFila, AnAnswerThatArrivesAfterTheAccountChangedIsNotProcessed) {
  Receptor r;
  r.respostas = {[] { return json{{"eventos", json::array({entrada(1, evento("msg"))})}}; }, loteVazio};
  r.geracaoMuda = true;
  r.rodar();
  EXPECT_TRUE(r.processados.empty());
  EXPECT_EQ(r.polls, 1u);
  EXPECT_TRUE(r.pausas.empty());
}

TEST(PresencaDaFila, RecordsHoldUntilTheirTimeAndABatchWithoutPresenceEmptiesIt) {
  zerezi::PresencaDaFila p;
  p.substituir(json{{"presenca",
                     {{"whatsapp:1", {{"c1", {{"nome", "Ana"}}}, {"c2", {{"nome", "Bia"}, {"ate", 1010.5}}}}},
                      {"site:2", "não é objeto"}}}},
               1000.0);
  ASSERT_TRUE(p.quem("whatsapp:1", "c1"));
  EXPECT_EQ(p.quem("whatsapp:1", "c1")->json().value("ate", 0.0), 1006.0);
  EXPECT_FALSE(p.quem("site:2", "c1"));

  EXPECT_FALSE(p.expirar(1005.9));
  EXPECT_TRUE(p.expirar(1006.0));
  EXPECT_FALSE(p.quem("whatsapp:1", "c1"));
  EXPECT_TRUE(p.quem("whatsapp:1", "c2"));
  EXPECT_FALSE(p.vazia());
  EXPECT_TRUE(p.expirar(1011));
  EXPECT_TRUE(p.vazia());

  p.substituir(json{{"presenca", {{"whatsapp:1", {{"c1", {{"nome", "Ana"}, {"ate", "amanhã"}}}}}}}}, 1000.0);
  EXPECT_TRUE(p.expirar(1000.0)); // a time that is not a number counts as gone
  p.substituir(json{{"presenca", {{"whatsapp:1", {{"c1", {{"nome", "Ana"}}}}}}}}, 1000.0);
  p.substituir(json{{"eventos", json::array()}}, 1001.0);
  EXPECT_FALSE(p.quem("whatsapp:1", "c1"));
}
