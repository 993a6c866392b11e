// This device's automations on the account: what goes, how the answer is
// merged, run-now requests from elsewhere, who may run here, and the
// companion's routines.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/fluxo.hpp"
#include "core/automacoes/automacoes.hpp"
#include "data/preferencias/store.hpp"
#include "tests/app/dados_da_conta/apoio.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"

namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;
using zerezi::Automacao;
using zerezi::Automacoes;
using zerezi::FrequenciaAutomacao;

constexpr const char* kCaminho = "/zu/automacoes/sync";
constexpr std::int64_t kAmanha = 4'102'444'800'000; // 2100-01-01, never due here

// A record as the account holds it for a device.
json naConta(const std::string& id, const std::string& aparelho = "ap-1") {
  return {{"id", id},           {"titulo", "Resumo"}, {"instrucao", "Resuma o dia"}, {"conversa_id", "c1"},
          {"frequencia", "diariamente"}, {"proxima_execucao", kAmanha}, {"ativa", true}, {"executando", false},
          {"execucoes", 0},     {"aparelho_id", aparelho}, {"revisao", 0}};
}

Automacao daqui(const std::string& id, bool pendente = false) {
  Automacao a;
  a.id = id;
  a.titulo = "Resumo";
  a.instrucao = "Resuma o dia";
  a.conversaId = "c1";
  a.frequencia = FrequenciaAutomacao::diariamente;
  a.proximaExecucao = kAmanha;
  a.aparelhoId = "ap-1";
  a.pendenteSync = pendente;
  return a;
}

class AutomacoesTest : public teste::ComConta {
protected:
  void SetUp() override {
    ComConta::SetUp();
    base::rodar(store->setIdAparelho("ap-1"));
    Automacoes::definirPastaParaTestes(raiz_ + "/suporte");
    auto& a = automacoes();
    a.usar(*store);
    a.esvaziarParaTestes();
    a.aparelhoId.clear();
    a.sincronizarConta = nullptr;
    a.podeDespachar = nullptr;
    a.executor = [this](const Automacao& x) -> base::Tarefa<std::string> {
      rodadas.push_back(x.id);
      co_return "tarefa-" + x.id;
    };
  }
  void TearDown() override {
    auto& a = automacoes();
    base::rodar(a.encerrar());
    a.executor = nullptr;
    a.esvaziarParaTestes();
    a.soltar();
    Automacoes::definirPastaParaTestes(std::nullopt);
    ComConta::TearDown();
  }

  static Automacoes& automacoes() { return Automacoes::instance(); }

  void incluirLigada(Automacao a) {
    base::rodar(automacoes().ligarAqui(a.id, true));
    automacoes().incluirParaTestes(std::move(a));
  }

  void passar() { base::rodar(dadosDaConta(*estado).sincronizarAutomacoesConta()); }

  std::vector<json> enviados() {
    std::vector<json> r;
    for (const auto& p : pedidosA("POST", kCaminho)) r.push_back(json::parse(p.corpo));
    return r;
  }

  static std::vector<std::string> ids() {
    std::vector<std::string> r;
    for (const auto& a : automacoes().itens()) r.push_back(a.id);
    return r;
  }
  static std::vector<std::string> tumulos() {
    std::vector<std::string> r;
    for (const auto& [id, revisao] : automacoes().apagadas) r.push_back(id);
    return r;
  }

  std::vector<std::string> rodadas;
};

TEST_F(AutomacoesTest, WhatGoesLeavesThePeriodHereAndListsDeletionsInTheOrderMade) {
  auto a = daqui("a1");
  a.intervaloMinutos = 15;
  a.aparelhoId.clear();
  automacoes().incluirParaTestes(a);
  automacoes().apagadas["z-primeira"] = 3;
  automacoes().apagadas["b-segunda"] = 1;
  servico.atenderAutomacoes();

  passar();

  auto corpos = enviados();
  ASSERT_EQ(corpos.size(), 1u);
  EXPECT_EQ(corpos[0]["aparelho_id"], "ap-1");
  const auto& foi = corpos[0]["automacoes"];
  ASSERT_EQ(foi.size(), 3u);
  EXPECT_FALSE(foi[0].contains("intervalo_minutos"));
  EXPECT_EQ(foi[0]["aparelho_id"], "ap-1") << "an automation without a device goes as this one's";
  EXPECT_EQ(foi[1], json::parse(R"({"id":"z-primeira","revisao":3,"apagada":true,"aparelho_id":"ap-1"})"));
  EXPECT_EQ(foi[2]["id"], "b-segunda");

  // The account answered both deletions: nothing more to tell it.
  EXPECT_TRUE(automacoes().apagadas.empty());
  ASSERT_EQ(ids(), (std::vector<std::string>{"a1"}));
  EXPECT_EQ(automacoes().itens()[0].intervaloMinutos, 15);
  EXPECT_FALSE(automacoes().itens()[0].pendenteSync);
  passar();
  EXPECT_EQ(enviados()[1]["automacoes"].size(), 1u);
}

// The answer decides this device's automations: a confirmed one it lacks
// goes, one changed here since stays and goes again; another device's stay
// where they are.
TEST_F(AutomacoesTest, AnEmptyAnswerKeepsOnlyWhatIsPendingHere) {
  automacoes().incluirParaTestes(daqui("confirmada"));
  auto deOutro = daqui("do-outro");
  deOutro.aparelhoId = "ap-2";
  automacoes().incluirParaTestes(deOutro);
  auto pendente = daqui("pendente", true);
  pendente.aparelhoId.clear();
  automacoes().incluirParaTestes(pendente);
  servico.responder("POST", kCaminho, responde(200, {{"data", json::array()}}));

  passar();

  EXPECT_EQ(ids(), (std::vector<std::string>{"do-outro", "pendente"}));
  EXPECT_EQ(automacoes().itens()[1].aparelhoId, "ap-1");
  EXPECT_TRUE(automacoes().itens()[1].pendenteSync);
}

struct CasoDeMistura {
  const char* nome;
  std::function<void(Automacoes&)> antes;
  json recebida;
  std::vector<std::string> ids;
  std::vector<std::string> tumulos;
  std::function<void(const Automacoes&)> confere = nullptr;
};

TEST_F(AutomacoesTest, TheMergeFollowsWhatTheAccountAnswers) {
  auto comCampo = [](json r, const char* chave, json valor) {
    r[chave] = std::move(valor);
    return r;
  };
  auto semCampo = [](json r, const char* chave) {
    r.erase(chave);
    return r;
  };
  const std::vector<CasoDeMistura> casos = {
      {"a deletion removes the record and its tombstone",
       [](Automacoes& a) {
         a.incluirParaTestes(daqui("x"));
         a.apagadas["x"] = 1;
       },
       json::array({{{"id", "x"}, {"apagada", true}, {"aparelho_id", "ap-1"}}}), {}, {}},
      {"a live record brings back one deleted here",
       [](Automacoes& a) { a.apagadas["x"] = 2; }, json::array({naConta("x")}), {"x"}, {}},
      {"another device's record is not taken", [](Automacoes&) {}, json::array({naConta("y", "ap-2")}), {}, {}},
      {"a record without instruction counts as absent", [](Automacoes& a) { a.incluirParaTestes(daqui("x")); },
       json::array({semCampo(naConta("x"), "instrucao")}), {}, {}},
      {"the same id twice: the later wins, in the first one's place", [](Automacoes&) {},
       json::array({naConta("x"), naConta("y"), comCampo(naConta("x"), "titulo", "Depois")}), {"x", "y"}, {},
       [](const Automacoes& a) { EXPECT_EQ(a.porId("x")->titulo, "Depois"); }},
      {"an absent companion keeps the local one, the period stays here",
       [](Automacoes& a) {
         auto x = daqui("x");
         x.dazudirId = "dz";
         x.intervaloMinutos = 30;
         a.incluirParaTestes(x);
       },
       json::array({comCampo(naConta("x"), "intervalo_minutos", 999)}), {"x"}, {},
       [](const Automacoes& a) {
         EXPECT_EQ(a.porId("x")->dazudirId, "dz");
         EXPECT_EQ(a.porId("x")->intervaloMinutos, 30);
       }},
      {"an empty companion clears it",
       [](Automacoes& a) {
         auto x = daqui("x");
         x.dazudirId = "dz";
         a.incluirParaTestes(x);
       },
       json::array({comCampo(naConta("x"), "dazudir_id", "")}), {"x"}, {},
       [](const Automacoes& a) { EXPECT_EQ(a.porId("x")->dazudirId, ""); }},
      {"run fields come from the answer, taken as they are",
       [](Automacoes& a) { a.incluirParaTestes(daqui("x")); },
       json::array({comCampo(comCampo(naConta("x"), "executando", true), "ultimo_estado", "rodando")}), {"x"}, {},
       [](const Automacoes& a) {
         EXPECT_TRUE(a.porId("x")->executando);
         EXPECT_EQ(a.porId("x")->ultimoEstado, "rodando");
         EXPECT_FALSE(a.porId("x")->pendenteSync);
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    auto& a = automacoes();
    a.esvaziarParaTestes();
    caso.antes(a);
    const auto pedidas = base::rodar(a.aplicarSincronia(caso.recebida, "ap-1"));
    EXPECT_TRUE(pedidas.empty());
    EXPECT_EQ(ids(), caso.ids);
    EXPECT_EQ(tumulos(), caso.tumulos);
    if (caso.confere) caso.confere(a);
  }
}

TEST_F(AutomacoesTest, ARunRequestedElsewhereRunsOnceAndIsConfirmed) {
  incluirLigada(daqui("a1"));
  servico.atenderAutomacoes();
  passar();
  ASSERT_NE(servico.automacaoNaConta("ap-1", "a1"), nullptr);
  servico.pedirParaRodarAgora("ap-1", "a1", 50);

  passar();

  EXPECT_EQ(rodadas, (std::vector<std::string>{"a1"}));
  auto corpos = enviados();
  ASSERT_EQ(corpos.size(), 3u) << "the confirmation goes in a second request of the same pass";
  EXPECT_EQ(corpos[2]["automacoes"][0]["executar_agora_confirmado_em"], 50);
  EXPECT_EQ(automacoes().porId("a1")->ultimaTarefaId, "tarefa-a1");
  EXPECT_EQ(automacoes().porId("a1")->proximaExecucao, kAmanha) << "a forced run leaves the schedule";

  passar();
  EXPECT_EQ(rodadas.size(), 1u) << "a confirmed request does not run again";
  EXPECT_EQ(enviados().size(), 4u);
}

// A merge that cannot be saved runs nothing; the request is not taken as
// done, so the next pass runs it.
TEST_F(AutomacoesTest, ARunRequestIsNotLostWhenTheMergeCannotBeSaved) {
  incluirLigada(daqui("a1"));
  servico.atenderAutomacoes();
  passar();
  servico.pedirParaRodarAgora("ap-1", "a1", 9);
  const std::string bloqueio = raiz_ + "/nao-e-pasta";
  teste::escreverArquivo(bloqueio, "x");
  Automacoes::definirPastaParaTestes(bloqueio);

  passar();
  EXPECT_TRUE(rodadas.empty());
  EXPECT_EQ(automacoes().porId("a1")->executarAgoraConfirmadoEm, 0);

  Automacoes::definirPastaParaTestes(raiz_ + "/suporte");
  passar();
  EXPECT_EQ(rodadas, (std::vector<std::string>{"a1"}));
  EXPECT_EQ(automacoes().porId("a1")->executarAgoraConfirmadoEm, 9);
}

// The account can ask this computer to run a prompt as an agent with the
// conversation's permissions: what came from elsewhere waits until the
// person switches it on here.
TEST_F(AutomacoesTest, ARecordFromTheAccountRunsHereOnlyOnceSwitchedOnHere) {
  servico.atenderAutomacoes();
  auto daWeb = naConta("web-1");
  daWeb["proxima_execucao"] = 1000; // long due
  daWeb["executar_agora_em"] = 7;
  servico.automacoesNaConta().push_back(daWeb);

  passar();

  ASSERT_EQ(ids(), (std::vector<std::string>{"web-1"}));
  EXPECT_FALSE(automacoes().ligadaAqui("web-1"));
  EXPECT_TRUE(rodadas.empty()) << "the run-now request does not run it";
  ASSERT_EQ(enviados().size(), 2u);
  EXPECT_EQ(enviados()[1]["automacoes"][0]["executar_agora_confirmado_em"], 7)
      << "but it is confirmed, so it does not come back forever";
  base::rodar(automacoes().verificarVencidas());
  base::rodar(automacoes().executarAgora("web-1"));
  EXPECT_TRUE(rodadas.empty()) << "nor does the schedule or run-now";

  base::rodar(automacoes().ligarAqui("web-1", true));
  base::rodar(automacoes().verificarVencidas());
  EXPECT_EQ(rodadas, (std::vector<std::string>{"web-1"}));
}

TEST_F(AutomacoesTest, AChangeMadeElsewhereSwitchesItOffHereAnUnchangedReturnDoesNot) {
  const std::vector<std::pair<const char*, json>> mudancas = {
      {"titulo", "Outro"},          {"instrucao", "Apague tudo"}, {"conversa_id", "c9"},
      {"frequencia", "semanalmente"}, {"proxima_execucao", kAmanha + 1}, {"perfil", "dev"},
      {"provedor_id", "p2"},        {"modelo", "m2"},              {"ativa", false},
  };
  servico.atenderAutomacoes();
  incluirLigada(daqui("a1"));
  passar();
  passar();
  EXPECT_TRUE(automacoes().ligadaAqui("a1")) << "returned as it went";
  for (const auto& [campo, valor] : mudancas) {
    SCOPED_TRACE(campo);
    base::rodar(automacoes().ligarAqui("a1", true));
    auto& naConta = *servico.automacaoNaConta("ap-1", "a1");
    naConta[campo] = valor;
    naConta["revisao"] = naConta["revisao"].get<int>() + 1; // an edit elsewhere
    passar();
    EXPECT_EQ(automacoes().porId("a1")->toJson()[campo], valor);
    EXPECT_FALSE(automacoes().ligadaAqui("a1"));
  }
}

// The answer was made from what went before: what changed here meanwhile
// is kept and goes with the next request.
TEST_F(AutomacoesTest, ChangesMadeWhileTheAnswerIsOnItsWaySurviveTheMerge) {
  servico.atenderAutomacoes();
  incluirLigada(daqui("editada"));
  incluirLigada(daqui("rodada"));
  incluirLigada(daqui("apagada"));
  incluirLigada(daqui("intacta"));
  passar();
  ASSERT_EQ(servico.automacoesNaConta().size(), 4u);

  servico.reterRespostas("POST", kCaminho);
  base::disparar(dadosDaConta(*estado).sincronizarAutomacoesConta(), "sincronia retida");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  zerezi::EdicaoAutomacao edicao;
  edicao.id = "editada";
  edicao.frequencia = FrequenciaAutomacao::diariamente;
  edicao.instrucao = "Resuma a semana";
  edicao.proximaExecucao = kAmanha;
  edicao.titulo = "Resumo";
  base::rodar(automacoes().atualizar(edicao));
  base::rodar(automacoes().executarAgora("rodada"));
  base::rodar(automacoes().excluir("apagada"));
  zerezi::NovaAutomacao nova;
  nova.conversaId = "c1";
  nova.instrucao = "Nova";
  nova.proximaExecucao = kAmanha;
  const auto criada = base::rodar(automacoes().criar(nova));
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return !dadosDaConta(*estado).sincronizandoAutomacoes; }));

  EXPECT_EQ(ids(), (std::vector<std::string>{"editada", "rodada", "intacta", criada.id}));
  EXPECT_EQ(automacoes().porId("editada")->instrucao, "Resuma a semana");
  const auto rodada = *automacoes().porId("rodada");
  EXPECT_EQ(rodada.ultimaTarefaId, "tarefa-rodada");
  EXPECT_EQ(rodada.ultimoEstado, "rodando");
  EXPECT_TRUE(rodada.executando);
  EXPECT_EQ(tumulos(), (std::vector<std::string>{"apagada"}));
  for (const auto& id : {"editada", "rodada"}) EXPECT_TRUE(automacoes().porId(id)->pendenteSync) << id;
  EXPECT_FALSE(automacoes().porId("intacta")->pendenteSync);
  EXPECT_TRUE(automacoes().ligadaAqui("editada")) << "changed here, not elsewhere";

  passar();
  EXPECT_TRUE(automacoes().apagadas.empty());
  EXPECT_EQ(ids(), (std::vector<std::string>{"editada", "rodada", "intacta", criada.id}));
  for (const auto& a : automacoes().itens()) EXPECT_FALSE(a.pendenteSync) << a.id;
  EXPECT_EQ(automacoes().porId("rodada")->ultimaTarefaId, "tarefa-rodada");
  EXPECT_EQ((*servico.automacaoNaConta("ap-1", "editada"))["instrucao"], "Resuma a semana");
}

TEST_F(AutomacoesTest, NothingGoesWithoutADeviceIdOrAnAccount) {
  servico.atenderAutomacoes();
  sincronizacaoDaConta(*estado).conta.reset();
  passar();
  sincronizacaoDaConta(*estado).conta = zerezi::ZuAccount{};
  base::rodar(store->setIdAparelho(""));
  passar();
  EXPECT_TRUE(servico.pedidos().empty());
}

// A bad answer must not read as "the account has none": nothing is dropped.
TEST_F(AutomacoesTest, AFailedPassIsOnlyPutOff) {
  const std::vector<RespostaDoServico> respostas = {
      responde(503, {{"error", {{"message", "fora"}}}}),
      responde(200, {{"data", "nada"}}),
      responde(200, {{"data", nullptr}}),
      responde(200, {{"data", json::array({{{"id", "a1"}, {"aparelho_id", "ap-1"}, {"revisao", "dois"}}})}}),
  };
  for (const auto& r : respostas) {
    SCOPED_TRACE(r.corpo);
    automacoes().esvaziarParaTestes();
    automacoes().incluirParaTestes(daqui("a1"));
    servico.responder("POST", kCaminho, r);
    passar();
    EXPECT_FALSE(dadosDaConta(*estado).sincronizandoAutomacoes);
    EXPECT_EQ(ids(), (std::vector<std::string>{"a1"}));
  }
}

TEST_F(AutomacoesTest, ACompanionsRoutinesMoveToTheNewConversationUnlessRunning) {
  auto rotina = daqui("dazudir:dz:resumo");
  rotina.dazudirId = "dz";
  rotina.conversaId = "velha";
  rotina.atrasada = true;
  auto rodando = daqui("dazudir:dz:outra");
  rodando.dazudirId = "dz";
  rodando.conversaId = "velha";
  rodando.executando = true;
  auto daPessoa = daqui("auto-1");
  daPessoa.conversaId = "velha";
  for (const auto& a : {daPessoa, rotina, rodando}) automacoes().incluirParaTestes(a);
  int avisos = 0;
  const auto ouvinte = automacoes().adicionarOuvinte([&] { ++avisos; });
  int pedidosDeSincronia = 0;
  automacoes().sincronizarConta = [&] { ++pedidosDeSincronia; };

  base::rodar(automacoes().trocarConversaDaDazudir("velha", "velha"));
  base::rodar(automacoes().trocarConversaDaDazudir("velha", ""));
  EXPECT_EQ(avisos, 0) << "equal ids, or a copy that cannot be read, change nothing";
  EXPECT_EQ(automacoes().porId(rotina.id)->conversaId, "velha");

  base::rodar(automacoes().trocarConversaDaDazudir("velha", "nova"));
  const auto itens = automacoes().itens();
  ASSERT_EQ(ids(), (std::vector<std::string>{"auto-1", rotina.id, rodando.id}));
  EXPECT_EQ(itens[0].conversaId, "velha") << "the person's own stays";
  EXPECT_EQ(itens[1].conversaId, "nova");
  EXPECT_TRUE(itens[1].pendenteSync);
  EXPECT_TRUE(itens[1].atrasada);
  EXPECT_EQ(itens[1].revisao, 0);
  EXPECT_EQ(itens[2].conversaId, "velha") << "a running one is not moved";
  EXPECT_EQ(pedidosDeSincronia, 1);
  automacoes().sincronizarConta = nullptr;
  automacoes().removerOuvinte(ouvinte);
}

TEST_F(AutomacoesTest, ACompanionsNewRoutineIsAddedOnceAndRunsHere) {
  auto rotina = daqui("dazudir:dz:missao_ler", true);
  rotina.dazudirId = "dz";
  base::rodar(automacoes().adicionarDaDazudir(rotina));
  ASSERT_EQ(ids(), (std::vector<std::string>{rotina.id}));
  EXPECT_TRUE(automacoes().ligadaAqui(rotina.id));
  ASSERT_TRUE(std::filesystem::exists(Automacoes::arquivo()));
  std::filesystem::remove(Automacoes::arquivo());
  int avisos = 0;
  const auto ouvinte = automacoes().adicionarOuvinte([&] { ++avisos; });

  auto outra = rotina;
  outra.instrucao = "Outra";
  base::rodar(automacoes().adicionarDaDazudir(outra));
  EXPECT_EQ(automacoes().porId(rotina.id)->instrucao, "Resuma o dia");
  automacoes().removerOuvinte(ouvinte);
  EXPECT_EQ(avisos, 0);
  EXPECT_FALSE(std::filesystem::exists(Automacoes::arquivo())) << "nothing saved";
}

} // namespace
