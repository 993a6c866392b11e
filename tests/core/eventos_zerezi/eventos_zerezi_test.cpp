#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/eventos_zerezi/eventos_zerezi.hpp"
#include "core/eventos_zerezi/historico_dos_hooks.hpp"
#include "core/permissoes/modo_plano.hpp"
#include "tests/comum/laco.hpp"

using zerezi::EventosZerezi;
using zerezi::EventoZerezi;
using zerezi::TipoEventoZerezi;

namespace {

// What an event keeps of its data: nothing that names file contents, paths,
// output or credentials, and no lists or maps.
TEST(EventoZerezi, KeepsOnlyHarmlessScalarDataUnderCleanKeys) {
  const nlohmann::ordered_json dados{{" path ", "/etc"},
                             {"Nome", "ler_arquivo"},
                             {"tool_output", "x"},
                             {"itens", {1, 2}},
                             {"codigos", 3},
                             {"prompt_id", "p"},
                             {"tokens", 4},
                             {"mapa", {{"a", 1}}},
                             {"ok", false},
                             {"", "vazia"}};
  const EventoZerezi e(TipoEventoZerezi::depoisFerramenta, "c1", dados, "");
  EXPECT_EQ(e.dados(), nlohmann::ordered_json::parse(R"({"nome":"ler_arquivo","codigos":3,"tokens":4,"ok":false})"));
}

TEST(EventoZerezi, CutsTextsAfter160Characters) {
  struct Caso {
    std::string texto;
    std::string esperado;
  } casos[] = {
      {std::string(160, 'a'), std::string(160, 'a')},
      {std::string(161, 'a'), std::string(160, 'a') + "…"},
      // Characters, not bytes.
      {std::string(80, 'a') + [] { std::string s; for (int i = 0; i < 81; ++i) s += "é"; return s; }(),
       std::string(80, 'a') + [] { std::string s; for (int i = 0; i < 80; ++i) s += "é"; return s; }() + "…"},
  };
  for (const auto& c : casos) {
    const EventoZerezi e(TipoEventoZerezi::teste, "c1", {{"nome", c.texto}}, "");
    EXPECT_EQ(e.dados().at("nome"), c.esperado);
  }
}

TEST(EventoZerezi, ItsJsonLeavesEmptyIdsAndDataOut) {
  const auto vazio = EventoZerezi(TipoEventoZerezi::checkpoint, "", nlohmann::ordered_json::object(), "").toJson();
  std::vector<std::string> chaves;
  for (const auto& [k, v] : vazio.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"tipo", "conversa_id", "quando"}));
  EXPECT_EQ(vazio.at("tipo"), "checkpoint");
  EXPECT_EQ(vazio.at("conversa_id"), "");
  EXPECT_TRUE(std::regex_match(vazio.at("quando").get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(\d{3})?Z)")));

  const auto cheio =
      EventoZerezi(TipoEventoZerezi::antesFerramenta, "c1", {{"ferramenta", "ler_arquivo"}}, "proj", "t9").toJson();
  chaves.clear();
  for (const auto& [k, v] : cheio.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"tipo", "conversa_id", "tarefa_id", "projeto_id", "quando", "dados"}));
  EXPECT_EQ(cheio.at("dados").at("ferramenta"), "ler_arquivo");
}

TEST(EventosZerezi, ListenersHearAnEmissionUnlessItRunsInPlanMode) {
  EventosZerezi bus;
  std::vector<std::string> ouvidos;
  const auto id = bus.ouvir([&](const EventoZerezi& e) { ouvidos.push_back(zerezi::nomeDoTipo(e.tipo())); });
  EXPECT_TRUE(base::rodar(bus.emitir(EventoZerezi(TipoEventoZerezi::antesFerramenta, "c1", {}, ""))).empty());
  auto noPlano = [&] { return bus.emitir(EventoZerezi(TipoEventoZerezi::depoisFerramenta, "c1", {}, "")); };
  EXPECT_TRUE(base::rodar(zerezi::ModoPlano::comModo(true, noPlano)).empty());
  bus.pararDeOuvir(id);
  base::rodar(bus.emitir(EventoZerezi(TipoEventoZerezi::teste, "c1", {}, "")));
  EXPECT_EQ(ouvidos, std::vector<std::string>{"antesFerramenta"});
}


namespace hooks_no_barramento {

using zerezi::HookZerezi;
using zerezi::ResultadoHookZerezi;
using zerezi::TipoAcaoHookZerezi;

HookZerezi hook(std::string id, TipoAcaoHookZerezi acao = TipoAcaoHookZerezi::notificacao,
                std::vector<TipoEventoZerezi> eventos = {TipoEventoZerezi::antesFerramenta}) {
  HookZerezi h;
  h.id = std::move(id);
  h.acao = acao;
  h.eventos = std::move(eventos);
  h.habilitado = true;
  return h;
}

EventoZerezi evento(std::string conversa = "c1", std::string projeto = "p1") {
  return EventoZerezi(TipoEventoZerezi::antesFerramenta, std::move(conversa), {{"ferramenta", "ler_arquivo"}},
                      std::move(projeto));
}

std::vector<std::string> textos(const std::vector<ResultadoHookZerezi>& rs) {
  std::vector<std::string> r;
  for (const auto& x : rs) r.push_back(x.id + (x.concluiu ? " ok" : " falhou: " + x.erro));
  return r;
}

// An executor that takes `ms` and records who ran it; a negative time throws.
EventosZerezi::Executor demorado(std::vector<std::string>* rodaram, std::map<std::string, int> ms) {
  return [rodaram, ms](const HookZerezi& h, const EventoZerezi&) -> base::Tarefa<void> {
    const int espera = ms.count(h.id) ? ms.at(h.id) : 0;
    const std::string id = h.id;
    if (espera > 0) co_await base::esperar(std::chrono::milliseconds(espera));
    if (espera < 0) throw std::runtime_error("quebrou " + id);
    rodaram->push_back(id);
  };
}

TEST(EventosZerezi, RegisteringChecksTheIdThenRepeatsThenEvents) {
  struct Caso {
    std::string id;
    std::vector<TipoEventoZerezi> eventos;
    std::string erro;
  } casos[] = {
      {"ab", {TipoEventoZerezi::teste}, "ID de hook inválido."},
      {"a.b", {TipoEventoZerezi::teste}, ""},
      {"9_-", {TipoEventoZerezi::teste}, ""},
      {".ab", {TipoEventoZerezi::teste}, "ID de hook inválido."},
      {"Abc", {TipoEventoZerezi::teste}, "ID de hook inválido."},
      {"a b", {TipoEventoZerezi::teste}, "ID de hook inválido."},
      {std::string(128, 'a'), {TipoEventoZerezi::teste}, ""},
      {std::string(129, 'a'), {TipoEventoZerezi::teste}, "ID de hook inválido."},
      {"a.b", {TipoEventoZerezi::teste}, "Hook já registrado: a.b."},
      // The id is checked before the events.
      {"x", {}, "ID de hook inválido."},
      {"sem-evento", {}, "Hook sem evento não pode ser registrado."},
  };
  EventosZerezi bus;
  std::vector<std::string> esperados;
  for (const auto& c : casos) {
    std::string erro;
    try {
      bus.registrarHook(hook(c.id, TipoAcaoHookZerezi::shell, c.eventos));
      esperados.push_back(c.id);
    } catch (const std::invalid_argument& e) {
      erro = e.what();
    }
    EXPECT_EQ(erro, c.erro) << c.id;
  }
  std::vector<std::string> registrados;
  for (const auto& h : bus.hooks()) registrados.push_back(h.id);
  EXPECT_EQ(registrados, esperados);
  bus.removerHook("a.b");
  bus.removerHook("nenhum");
  EXPECT_EQ(bus.hooks().size(), esperados.size() - 1);
}

// Only enabled hooks of the event's kind and within their limits run; their
// results come in the hooks' order whatever order they end in.
TEST(EventosZerezi, AnEmissionRunsTheAcceptingHooksAndAnswersInTheirOrder) {
  EventosZerezi bus;
  std::vector<std::string> rodaram;
  bus.registrarExecutor(TipoAcaoHookZerezi::notificacao, demorado(&rodaram, {{"lento", 60}, {"quebra", -1}}));
  bus.registrarHook(hook("lento"));
  bus.registrarHook(hook("rapido"));
  bus.registrarHook(hook("quebra"));
  auto desligado = hook("desligado");
  desligado.habilitado = false;
  bus.registrarHook(desligado);
  bus.registrarHook(hook("outro-tipo", TipoAcaoHookZerezi::notificacao, {TipoEventoZerezi::teste}));
  auto daConversa = hook("da-conversa");
  daConversa.conversaId = "c2";
  bus.registrarHook(daConversa);
  auto doProjeto = hook("do-projeto");
  doProjeto.projetoId = "p1";
  bus.registrarHook(doProjeto);

  std::vector<std::string> ouvidos;
  bus.ouvir([&](const EventoZerezi& e) {
    // Listeners hear before any hook runs.
    ouvidos.push_back(std::to_string(rodaram.size()) + " " + e.conversaId());
  });
  const auto resultados = base::rodar(bus.emitir(evento()));
  EXPECT_EQ(textos(resultados),
            (std::vector<std::string>{"lento ok", "rapido ok", "quebra falhou: quebrou quebra", "do-projeto ok"}));
  EXPECT_EQ(rodaram, (std::vector<std::string>{"rapido", "do-projeto", "lento"}));
  EXPECT_EQ(ouvidos, std::vector<std::string>{"0 c1"});

  rodaram.clear();
  EXPECT_EQ(textos(base::rodar(bus.emitir(evento("c2", "")))),
            (std::vector<std::string>{"lento ok", "rapido ok", "quebra falhou: quebrou quebra", "da-conversa ok"}));
}

TEST(EventosZerezi, InPlanModeNoHookRuns) {
  EventosZerezi bus;
  std::vector<std::string> rodaram;
  bus.registrarExecutor(TipoAcaoHookZerezi::notificacao, demorado(&rodaram, {}));
  bus.registrarHook(hook("um.hook"));
  auto noPlano = [&] { return bus.emitir(evento()); };
  EXPECT_TRUE(base::rodar(zerezi::ModoPlano::comModo(true, noPlano)).empty());
  EXPECT_TRUE(rodaram.empty());
}

// A slow hook costs the emission its limit, no more; a kind with no executor
// fails at once; the quick one succeeds; the slow action is not stopped.
TEST(EventosZerezi, TheLimitEndsTheWaitNotTheAction) {
  auto bus = std::make_unique<EventosZerezi>();
  bus->limiteDoHook = std::chrono::milliseconds(150);
  std::vector<std::string> rodaram;
  bus->registrarExecutor(TipoAcaoHookZerezi::notificacao, demorado(&rodaram, {{"lento", 400}, {"rapido", 10}}));
  bus->registrarHook(hook("lento"));
  bus->registrarHook(hook("sem-mcp", TipoAcaoHookZerezi::mcp));
  bus->registrarHook(hook("sem-agente", TipoAcaoHookZerezi::agente));
  bus->registrarHook(hook("rapido"));

  const auto inicio = std::chrono::steady_clock::now();
  const auto resultados = base::rodar(bus->emitir(evento()));
  const auto passou = std::chrono::steady_clock::now() - inicio;
  EXPECT_GE(passou, std::chrono::milliseconds(150));
  EXPECT_LT(passou, std::chrono::milliseconds(390));
  EXPECT_EQ(textos(resultados), (std::vector<std::string>{
                                    "lento falhou: O hook lento não terminou em 150 ms.",
                                    "sem-mcp falhou: Executor não disponível para mcp.",
                                    "sem-agente falhou: Executor não disponível para agente.",
                                    "rapido ok",
                                }));
  EXPECT_EQ(rodaram, std::vector<std::string>{"rapido"});
  // The abandoned action goes on and its end is ignored.
  EXPECT_TRUE(teste::esperarAte([&] { return rodaram.size() == 2; }));
  EXPECT_EQ(rodaram.back(), "lento");

  // A bus that goes while an action still runs takes the action with it.
  base::rodar(bus->emitir(evento()));
  bus.reset();
  teste::girar(std::chrono::milliseconds(450));
  EXPECT_EQ(rodaram.size(), 3u);
}

// A hook that cannot run says why in its history, and the history keeps the
// newest runs of each hook only, newest first.
TEST(HistoricoDosHooks, AHookWithNoExecutorSaysWhyAndEachHookKeepsItsNewestRuns) {
  auto& historico = zerezi::HistoricoDosHooks::instance();
  historico.esquecer();
  int avisos = 0;
  const auto ouvinte = historico.adicionarOuvinte([&] { ++avisos; });
  EventosZerezi bus;
  bus.registrarHook(hook("sem-mcp", TipoAcaoHookZerezi::mcp));
  base::rodar(bus.emitir(evento()));
  const auto uma = historico.de("sem-mcp");
  ASSERT_EQ(uma.size(), 1u);
  EXPECT_FALSE(uma[0].ok);
  EXPECT_EQ(uma[0].erro, "Executor não disponível para mcp.");
  EXPECT_EQ(uma[0].evento, zerezi::nomeDoTipo(evento().tipo()));
  EXPECT_GT(uma[0].quandoMs, 0);
  EXPECT_EQ(avisos, 1);

  for (int i = 0; i < 12; ++i) historico.registrar("outro", {.quandoMs = i, .ok = true});
  const auto outras = historico.de("outro");
  ASSERT_EQ(outras.size(), zerezi::HistoricoDosHooks::kPorHook);
  EXPECT_EQ(outras.front().quandoMs, 11);
  EXPECT_EQ(outras.back().quandoMs, 2);
  EXPECT_EQ(historico.de("sem-mcp").size(), 1u) << "one hook's runs do not push out another's";
  EXPECT_TRUE(historico.de("nenhum").empty());
  historico.removerOuvinte(ouvinte);
  historico.esquecer();
}

// An emission's hooks are those of the moment it began.
TEST(EventosZerezi, TheSelectionIsFixedWhenTheEmissionBegins) {
  EventosZerezi bus;
  std::vector<std::string> rodaram;
  bool mudou = false;
  bus.registrarExecutor(TipoAcaoHookZerezi::notificacao,
                        [&](const HookZerezi& h, const EventoZerezi&) -> base::Tarefa<void> {
                          const std::string id = h.id;
                          if (id == "primeiro" && !mudou) {
                            mudou = true;
                            bus.removerHook("segundo");
                            bus.registrarHook(hook("terceiro"));
                            co_await base::esperar(std::chrono::milliseconds(5));
                          }
                          rodaram.push_back(id);
                        });
  bus.registrarHook(hook("primeiro"));
  bus.registrarHook(hook("segundo"));
  EXPECT_EQ(textos(base::rodar(bus.emitir(evento()))), (std::vector<std::string>{"primeiro ok", "segundo ok"}));
  EXPECT_EQ(textos(base::rodar(bus.emitir(evento()))), (std::vector<std::string>{"primeiro ok", "terceiro ok"}));
}

} // namespace hooks_no_barramento

} // namespace
