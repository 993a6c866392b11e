// A delegated worker as the application runs it: a child conversation of the
// delegating one whose turn, over the fake provider, takes the brief within
// the delegating turn's settings and ends the task with its answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/familias/provedores.hpp"
#include "base/fluxo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/trabalho/trabalho_ferramentas.hpp"
#include "core/governanca/equipes/coordenador_equipes.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/projetos/projetos.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/banco/db.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"

namespace {

using fakes::RoteiroDaResposta;
using zerezi::EstadoTarefa;
using zerezi::Tarefa;
using zerezi::Tarefas;

class Trabalhador : public teste::TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    zerezi::boot::darGanchosDeTrabalhadores(*estado);
  }
  void TearDown() override {
    auto& t = Tarefas::instance();
    for (const auto& x : std::vector<Tarefa>(t.lista))
      if (x.ativa()) base::rodar(t.parar(x.id));
    TurnosTeste::TearDown();
    t.lista.clear();
    t.executarTrabalhador = nullptr;
    t.orientarTrabalhador = nullptr;
    t.retomarTrabalhador = nullptr;
    t.pausarTrabalhador = nullptr;
    t.cancelarTrabalhador = nullptr;
    t.fotografarDelegacao = nullptr;
  }
  const Tarefa* tarefa(const std::string& id) { return Tarefas::instance().porId(id); }
};

TEST_F(Trabalhador, ItsChildConversationAnswersTheBriefWithinTheInheritedSettingsAndEndsTheTask) {
  struct Caso {
    RoteiroDaResposta roteiro;
    EstadoTarefa estado;
    std::string saida;
  };
  const std::vector<Caso> casos = {
      {resposta({"Revisei 3 testes; ", "falta o parser."}), EstadoTarefa::terminou,
       "Revisei 3 testes; falta o parser."},
      {RoteiroDaResposta::inteira(500, R"({"error":{"message":"caiu"}})"), EstadoTarefa::falhou, "Falha: "},
  };
  const std::map<std::string, std::string> herdadas = {{"arquivos", "perguntar"}, {"terminalLocal", "negar"}};
  for (const auto& caso : casos) {
    auto pai = gravarConversa("Principal", 1000);
    provedor.esquecerPedidos();
    provedor.responder("POST", "/v1/chat/completions", caso.roteiro);
    const Tarefa w = base::rodar(Tarefas::instance().iniciarTrabalhador(pai.id(), "revise os testes", "revisão",
                                                                        "uma lista do que falta", 0, herdadas, ""));
    ASSERT_TRUE(teste::esperarAte([&] { return tarefa(w.id) && !tarefa(w.id)->ativa(); }))
        << "the worker's turn ends the task";
    EXPECT_EQ(tarefa(w.id)->estado, caso.estado);
    EXPECT_TRUE(tarefa(w.id)->saida.starts_with(caso.saida)) << tarefa(w.id)->saida;

    const std::string filhaId = tarefa(w.id)->conversaFilhaId;
    EXPECT_EQ(filhaId, w.id) << "the child conversation is named by the task";
    EXPECT_EQ(Tarefas::instance().porConversaFilha(filhaId)->id, w.id) << "its tools know it as a worker";
    const auto& eventos = tarefa(w.id)->eventos;
    const auto inicio = std::find_if(eventos.begin(), eventos.end(), [](const auto& e) { return e.tipo == "inicio"; });
    ASSERT_NE(inicio, eventos.end()) << "its run time counts from its start";
    EXPECT_EQ(inicio->detalhe, pai.model);
    const auto filha = base::rodar(db->getConversation(filhaId));
    ASSERT_TRUE(filha);
    EXPECT_TRUE(filha->segundoPlano);
    EXPECT_EQ(filha->conversaPaiId, pai.id());
    EXPECT_EQ(filha->title, "revisão");
    const std::string marca = caso.estado == EstadoTarefa::terminou ? "concluida" : "falhou";
    EXPECT_TRUE(
        teste::esperarAte([&] { return base::rodar(db->getConversation(filhaId))->estadoSegundoPlano == marca; }));

    const auto mensagens = linhas(filhaId);
    ASSERT_FALSE(mensagens.empty());
    EXPECT_EQ(mensagens[0].role, "user");
    EXPECT_EQ(zerezi::PlanoDaConversa::tetoDoRecado(mensagens[0]), herdadas)
        << "its turn runs within the delegating turn's settings";
    for (const auto& parte : mensagens[0].parts) {
      if (parte.type() != "recado") continue;
      EXPECT_EQ(nlohmann::json::parse(parte.text().value_or("{}")).value("modelo", "?"), pai.model)
          << "it comes from the delegating model";
    }
    ASSERT_FALSE(provedor.pedidos().empty());
    const auto pedido = historico(provedor.pedidos().back());
    ASSERT_FALSE(pedido.empty());
    EXPECT_EQ(pedido.back(), (std::pair<std::string, std::string>{"user", "revise os testes"}));
    EXPECT_EQ(pedido.front().first, "system");
    EXPECT_NE(pedido.front().second.find("Escopo obrigatório desta delegação: uma lista do que falta"),
              std::string::npos)
        << pedido.front().second;
    EXPECT_TRUE(linhas(pai.id()).empty()) << "nothing is written into the delegating conversation";
  }

  const Tarefa orfa = base::rodar(Tarefas::instance().iniciarTrabalhador("sumiu", "x", "", "", 0, {}, ""));
  ASSERT_TRUE(teste::esperarAte([&] { return !tarefa(orfa.id)->ativa(); }));
  EXPECT_EQ(tarefa(orfa.id)->estado, EstadoTarefa::falhou);
  EXPECT_EQ(tarefa(orfa.id)->saida, "A conversa que delegou este trabalho não existe mais.");
  EXPECT_EQ(tarefa(orfa.id)->titulo, "Trabalho delegado");

  auto daZu = gravarConversa("Na ZU", 1000);
  daZu.zu = true;
  base::rodar(db->upsertConversation(daZu));
  const Tarefa naZu = base::rodar(Tarefas::instance().iniciarTrabalhador(daZu.id(), "x", "", "", 0, {}, ""));
  ASSERT_TRUE(teste::esperarAte([&] { return !tarefa(naZu.id)->ativa(); }));
  EXPECT_EQ(tarefa(naZu.id)->saida, "A ZU usa o ciclo próprio da VPS e não abre trabalhadores locais.");
}

TEST_F(Trabalhador, GuidanceGivenWhileItWorksTakesAnotherTurnAndACancelledOneStaysCancelled) {
  auto pai = gravarConversa("Principal", 1000);
  auto lenta = resposta({"Comecei pelos testes."});
  lenta.atrasoDaCabeca = std::chrono::milliseconds(400);
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {lenta, resposta({"Parser revisto."})});
  const Tarefa w = base::rodar(
      Tarefas::instance().iniciarTrabalhador(pai.id(), "revise", "revisão", "", 0, {{"arquivos", "permitir"}}, ""));
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1; }));
  EXPECT_TRUE(base::rodar(Tarefas::instance().orientar(w.id, "foque no parser")));
  ASSERT_TRUE(teste::esperarAte([&] { return !tarefa(w.id)->ativa(); }));
  EXPECT_EQ(tarefa(w.id)->estado, EstadoTarefa::terminou);
  EXPECT_EQ(tarefa(w.id)->saida, "Parser revisto.") << "the answer after the guidance is the result";
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  EXPECT_NE(historico(provedor.pedidos()[1]).back().second.find("foque no parser"), std::string::npos);
  const auto orientacao = linhas(tarefa(w.id)->conversaFilhaId);
  ASSERT_GE(orientacao.size(), 3u);
  const std::map<std::string, std::string> teto = {{"arquivos", "permitir"}};
  EXPECT_EQ(zerezi::PlanoDaConversa::tetoDoRecado(orientacao[2]), teto) << "guidance runs within the same settings";

  provedor.esquecerPedidos();
  provedor.responder("POST", "/v1/chat/completions", resposta({"sem fim"}, false));
  const Tarefa c = base::rodar(Tarefas::instance().iniciarTrabalhador(pai.id(), "espere", "longa", "", 0, {}, ""));
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == 1; }));
  const std::string filha = tarefa(c.id)->conversaFilhaId;
  EXPECT_TRUE(base::rodar(Tarefas::instance().orientar(c.id, "mais uma coisa")));
  EXPECT_TRUE(base::rodar(Tarefas::instance().parar(c.id)));
  for (const auto& m : linhas(filha))
    EXPECT_EQ(m.text().find("mais uma coisa"), std::string::npos) << "queued guidance goes";
  ASSERT_TRUE(teste::esperarAte([&] { return !ocupada(filha); })) << "its turn stops";
  teste::girar(std::chrono::milliseconds(100));
  EXPECT_EQ(tarefa(c.id)->estado, EstadoTarefa::parada);
  EXPECT_EQ(base::rodar(db->getConversation(filha))->estadoSegundoPlano, "cancelada");
  EXPECT_FALSE(base::rodar(Tarefas::instance().orientar(c.id, "volte"))) << "a cancelled worker takes no guidance";
}

// A front that waits for another starts once the team's turn is long over:
// it still runs within that turn's settings, not the wider ones of now.
TEST_F(Trabalhador, AFrontStartedLaterRunsWithinTheSettingsOfTheTurnThatMadeTheTeam) {
  base::rodar(zerezi::boot::carregarEquipesDeAgentes(*estado));
  auto& coordenador = zerezi::CoordenadorEquipes::instance();
  auto pai = gravarConversa("Principal", 1000);
  provedor.responder("POST", "/v1/chat/completions", resposta({"feito"}));
  zerezi::FrenteAgente api{.id = "api", .titulo = "API", .ownership = {"src/api"}};
  zerezi::FrenteAgente ui{.id = "ui", .titulo = "Tela", .dependencias = {"api"}, .ownership = {"src/ui"}};
  zerezi::PlanoEquipeAgentes plano(pai.id(), {api, ui}, "e1");
  plano.permissoesHerdadas = {{"arquivos", "negar"}, {"agentes", "negar"}};
  base::rodar(coordenador.adicionar(plano));
  const auto iniciadas = base::rodar(coordenador.iniciarProntas("e1"));
  ASSERT_EQ(iniciadas.size(), 1u);
  ASSERT_TRUE(teste::esperarAte([&] { return !tarefa(iniciadas[0].id)->ativa(); }));
  coordenador.sincronizarTarefa(*tarefa(iniciadas[0].id));
  base::rodar(coordenador.aguardarPendencias());
  const std::string idUi = coordenador.porConversa(pai.id())->frentes[1].tarefaId;
  ASSERT_FALSE(idUi.empty()) << "the waiting front started";
  EXPECT_EQ(tarefa(idUi)->permissoesHerdadas, plano.permissoesHerdadas);
  ASSERT_TRUE(teste::esperarAte([&] { return !linhas(idUi).empty(); }));
  EXPECT_EQ(zerezi::PlanoDaConversa::tetoDoRecado(linhas(idUi)[0]), plano.permissoesHerdadas);
  base::rodar(coordenador.aguardarPendencias());
  coordenador.planos.clear();
  coordenador.iniciarTrabalhador = nullptr;
}

// A team of two fronts as the application runs it: the boot's starter and
// task-end hook, real workers answering over the fake provider, the journal
// and the catalogue file.
TEST_F(Trabalhador, ATwoWorkerTeamRunsItsFrontsInDependencyOrderAndTheCatalogueFollows) {
  zerezi::boot::ganchoDeTarefaConcluida(*estado);
  base::rodar(zerezi::boot::carregarEquipesDeAgentes(*estado));
  zerezi::registrarFerramentasDeTrabalho();
  auto& coordenador = zerezi::CoordenadorEquipes::instance();
  auto pai = gravarConversa("Principal", 1000);
  auto lenta = resposta({"Rotas em src/api/rotas.c"});
  lenta.atrasoDaCabeca = std::chrono::milliseconds(300);
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {lenta, resposta({"Tela ligada às rotas"})});
  zerezi::FrenteAgente api{.id = "api", .titulo = "API", .ownership = {"src/api"}, .orcamentoTokens = 5000};
  zerezi::FrenteAgente ui{.id = "ui", .titulo = "Tela", .dependencias = {"api"}, .ownership = {"src/ui", "assets"}};
  base::rodar(coordenador.adicionar(zerezi::PlanoEquipeAgentes(pai.id(), {api, ui}, "e1")));
  const auto iniciadas = base::rodar(coordenador.iniciarProntas("e1"));
  ASSERT_EQ(iniciadas.size(), 1u) << "the front that waits does not start";
  const std::string idApi = iniciadas[0].id;
  EXPECT_EQ(tarefa(idApi)->escopo, "src/api");
  EXPECT_EQ(tarefa(idApi)->orcamentoTokens, 5000);
  ASSERT_TRUE(teste::esperarAte([&] { return !tarefa(idApi)->conversaFilhaId.empty(); }));

  // The running worker writes to the journal from its own conversation.
  zerezi::ChamadaDeFerramenta chamada;
  chamada.conversaId = tarefa(idApi)->conversaFilhaId;
  const auto enviada = base::rodar(zerezi::Ferramentas::instance().executar(
      "enviar_mensagem_equipe", zerezi::ValorJson(nlohmann::ordered_json{{"tipo", "artefato"}, {"para", "ui"},
                                                                         {"resumo", "rotas.c"}}),
      std::move(chamada)));
  EXPECT_TRUE(enviada.ok) << enviada.texto;
  EXPECT_TRUE(coordenador.porConversa(pai.id())->frentes[1].tarefaId.empty()) << "ui waits while api runs";

  ASSERT_TRUE(teste::esperarAte([&] {
    const auto* p = coordenador.porConversa(pai.id());
    return p && p->finalizado();
  })) << "the task-end hook concludes api, which starts ui, which concludes";
  base::rodar(coordenador.aguardarPendencias());
  const auto& plano = *coordenador.porConversa(pai.id());
  EXPECT_EQ(plano.sinteseFinal(), "API [concluida]: Rotas em src/api/rotas.c\nTela [concluida]: Tela ligada às rotas");
  const std::string idUi = plano.frentes[1].tarefaId;
  EXPECT_EQ(tarefa(idUi)->escopo, "src/ui, assets");
  ASSERT_EQ(provedor.pedidos().size(), 2u);
  const std::string pedidoUi = historico(provedor.pedidos()[1]).back().second;
  EXPECT_NE(pedidoUi.find("Dependências concluídas:\n- API: Rotas em src/api/rotas.c"), std::string::npos) << pedidoUi;

  std::ifstream arquivo(zerezi::CoordenadorEquipes::arquivoDoCatalogo());
  const auto catalogo = nlohmann::json::parse(arquivo);
  ASSERT_EQ(catalogo["teams"].size(), 1u);
  const auto& e = catalogo["teams"][0];
  EXPECT_EQ(e["frentes"][0]["estado"], "concluida");
  EXPECT_EQ(e["frentes"][0]["tarefa_id"], idApi);
  EXPECT_EQ(e["frentes"][1]["estado"], "concluida");
  EXPECT_EQ(e["frentes"][1]["resumo"], "Tela ligada às rotas");
  ASSERT_EQ(e["mensagens"].size(), 1u);
  EXPECT_EQ(e["mensagens"][0]["de"], "api");
  EXPECT_EQ(e["mensagens"][0]["tipo"], "artefato");
  coordenador.planos.clear();
  coordenador.iniciarTrabalhador = nullptr;
  Tarefas::aoConcluir() = nullptr;
}

// A profile reaches both ends: the delegating turn names it to the model, and
// the worker delegated with it runs with its prompt and only its tools.
TEST_F(Trabalhador, AProfileIsOfferedToTheDelegatingTurnAndBindsTheWorkerDelegatedWithIt) {
  zerezi::registrarFerramentasDeTrabalho();
  base::rodar(store->setContaLocal("ana"));
  auto& perfis = zerezi::PerfisAgente::instance();
  base::rodar(perfis.carregar(*store));
  auto pai = abrir("Principal");
  zerezi::PerfilAgente qa;
  qa.id = "qa";
  qa.nome = "QA";
  qa.conta = pai.conta.empty() ? "ana" : pai.conta;
  qa.systemPrompt = "Rode só os testes de unidade.";
  qa.ferramentasPermitidas = std::vector<std::string>{"ver_equipe_de_agentes"};
  base::rodar(perfis.salvar(qa));

  provedor.responder("POST", "/v1/chat/completions", resposta({"certo"}));
  base::rodar(estado->send("delegue os testes", {}));
  ASSERT_TRUE(teste::esperarAte([&] { return !provedor.pedidos().empty() && !ocupada(pai.id()); }));
  const auto doPai = nlohmann::json::parse(provedor.pedidos().back().corpo);
  const std::string sistemaDoPai = doPai["messages"][0].value("content", "");
  const bool delega = doPai.contains("tools") && doPai["tools"].dump().find("delegar_em_segundo_plano") != std::string::npos;
  ASSERT_TRUE(delega) << "the delegation tool is offered";
  EXPECT_NE(sistemaDoPai.find("Perfis de trabalhadores disponíveis para esta conversa:\n- QA (perfil: qa)"),
            std::string::npos)
      << sistemaDoPai;

  provedor.esquecerPedidos();
  const Tarefa w = base::rodar(Tarefas::instance().iniciarTrabalhador(pai.id(), "rode", "qa", "", 0, {{"x", "y"}}, "qa"));
  ASSERT_TRUE(teste::esperarAte([&] { return tarefa(w.id) && !tarefa(w.id)->ativa(); }));
  ASSERT_FALSE(provedor.pedidos().empty());
  const auto doTrabalhador = nlohmann::json::parse(provedor.pedidos().back().corpo);
  const std::string sistema = doTrabalhador["messages"][0].value("content", "");
  const auto perfilAplicado = sistema.find("Perfil de agente aplicado: QA.");
  const auto doPerfil = sistema.find("Rode só os testes de unidade.");
  const auto trabalhador = sistema.find("Você é um trabalhador interno em segundo plano");
  ASSERT_NE(perfilAplicado, std::string::npos) << sistema;
  EXPECT_LT(perfilAplicado, doPerfil) << "the profile is named, then its prompt, then the worker's rules";
  EXPECT_LT(doPerfil, trabalhador);
  const auto ferramentas = doTrabalhador.value("tools", nlohmann::json::array());
  ASSERT_EQ(ferramentas.size(), 1u) << ferramentas.dump().substr(0, 400);
  EXPECT_EQ(ferramentas[0]["function"]["name"], "ver_equipe_de_agentes") << "only the profile's tools";
  EXPECT_THROW(base::rodar(Tarefas::instance().iniciarTrabalhador(pai.id(), "rode", "x", "", 0, {}, "ninguém")),
               std::runtime_error);
  perfis.soltar();
}

// A profile that switches AGENTS.md off keeps the project's AGENTS.md out of
// its worker's prompt, while a worker without it reads the file.
TEST_F(Trabalhador, AProfileWithoutAgentsMdKeepsTheProjectsAgentsMdOutOfItsWorker) {
  zerezi::registrarFerramentasDeTrabalho();
  base::rodar(store->setContaLocal("ana"));
  const std::string pasta = raiz_ + "/projeto";
  std::filesystem::create_directories(pasta);
  std::ofstream(pasta + "/AGENTS.md") << "Regra do agente: indente com tabulações.\n";
  zerezi::Projetos::instance().usar(*store);
  zerezi::Projeto projeto;
  projeto.nome = "projeto";
  projeto.caminho = pasta;
  base::rodar(zerezi::Projetos::instance().abrir(projeto));
  auto& perfis = zerezi::PerfisAgente::instance();
  base::rodar(perfis.carregar(*store));
  auto pai = gravarConversa("Principal", 1000, "projeto");
  zerezi::PerfilAgente semAgents;
  semAgents.id = "sem-agents";
  semAgents.nome = "Sem AGENTS";
  semAgents.conta = pai.conta.empty() ? "ana" : pai.conta;
  semAgents.injetarAgentsMd = false;
  base::rodar(perfis.salvar(semAgents));

  provedor.responder("POST", "/v1/chat/completions", resposta({"certo"}));
  const auto sistemaDe = [&](const std::string& perfil) {
    provedor.esquecerPedidos();
    const Tarefa w = base::rodar(Tarefas::instance().iniciarTrabalhador(pai.id(), "rode", "x", "", 0, {{"x", "y"}}, perfil));
    EXPECT_TRUE(teste::esperarAte([&] { return tarefa(w.id) && !tarefa(w.id)->ativa(); }));
    if (provedor.pedidos().empty()) return std::string();
    return nlohmann::json::parse(provedor.pedidos().back().corpo)["messages"][0].value("content", "");
  };
  EXPECT_NE(sistemaDe("").find("indente com tabulações"), std::string::npos) << "a worker without a profile reads it";
  EXPECT_EQ(sistemaDe("sem-agents").find("indente com tabulações"), std::string::npos);
  perfis.soltar();
}

// A worker pauses once its answers have spent its token budget, keeping what
// it has; guidance takes it up again.
TEST_F(Trabalhador, ASpentBudgetPausesTheWorkerAndGuidanceTakesItUpAgain) {
  const auto comUso = [](const std::string& texto) {
    return RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(
        {fakes::formato::deltaOpenAi(texto),
         nlohmann::json{{"choices", {{{"index", 0}, {"delta", nlohmann::json::object()}, {"finish_reason", "stop"}}}}}
             .dump(),
         R"({"choices":[],"usage":{"prompt_tokens":600,"completion_tokens":400}})"},
        true));
  };
  auto pai = gravarConversa("Principal", 1000);
  provedor.responderEmSequencia("POST", "/v1/chat/completions", {comUso("metade"), comUso("resto")});
  const Tarefa w =
      base::rodar(Tarefas::instance().iniciarTrabalhador(pai.id(), "revise", "revisão", "", 1500, {{"x", "y"}}, ""));
  ASSERT_TRUE(teste::esperarAte([&] { return tarefa(w.id)->estado != EstadoTarefa::rodando; }));
  EXPECT_EQ(tarefa(w.id)->tokensUsados, 1000);
  EXPECT_EQ(tarefa(w.id)->estado, EstadoTarefa::terminou) << "a budget not yet spent lets it finish";

  const Tarefa v =
      base::rodar(Tarefas::instance().iniciarTrabalhador(pai.id(), "revise", "revisão", "", 1000, {{"x", "y"}}, ""));
  ASSERT_TRUE(teste::esperarAte([&] { return tarefa(v.id)->estado != EstadoTarefa::rodando; }));
  EXPECT_EQ(tarefa(v.id)->estado, EstadoTarefa::pausada);
  EXPECT_EQ(tarefa(v.id)->saida, "resto");
  std::vector<std::string> trilha;
  for (const auto& e : tarefa(v.id)->eventos) trilha.push_back(e.tipo + " " + e.detalhe);
  EXPECT_NE(std::find(trilha.begin(), trilha.end(), "orcamento 1000/1000"), trilha.end());
  EXPECT_EQ(trilha.back(), "pausa ") << "its trail says it paused";
  EXPECT_TRUE(
      teste::esperarAte([&] { return base::rodar(db->getConversation(v.id))->estadoSegundoPlano == "pausada"; }));
  const auto pedidos = provedor.pedidos().size();
  EXPECT_TRUE(base::rodar(Tarefas::instance().orientar(v.id, "termine só o parser")));
  EXPECT_EQ(tarefa(v.id)->estado, EstadoTarefa::rodando);
  ASSERT_TRUE(teste::esperarAte([&] { return provedor.pedidos().size() == pedidos + 1; })) << "the guidance runs";
  ASSERT_TRUE(teste::esperarAte([&] { return tarefa(v.id)->estado != EstadoTarefa::rodando; }));
  EXPECT_EQ(tarefa(v.id)->estado, EstadoTarefa::pausada) << "still over its budget";
  EXPECT_EQ(tarefa(v.id)->tokensUsados, 2000);
  EXPECT_TRUE(base::rodar(Tarefas::instance().parar(v.id))) << "a paused worker can be cancelled";
  EXPECT_EQ(tarefa(v.id)->estado, EstadoTarefa::parada);
}

// The worker is offered what its delegating conversation is offered, and no more.
TEST_F(Trabalhador, AWorkerInheritsTheToolsOfItsDelegatingConversation) {
  zerezi::registrarFerramentasDeTrabalho();
  auto pai = gravarConversa("Principal", 1000);
  std::vector<std::string> doPai;
  for (const auto& f : zerezi::listaDeFerramentas(*estado).ferramentasPara(
           zerezi::provedoresEMotores(*estado).providers.front(), pai.model, pai))
    doPai.push_back(f.nome);
  ASSERT_FALSE(doPai.empty());
  provedor.responder("POST", "/v1/chat/completions", resposta({"feito"}));
  const Tarefa w = base::rodar(Tarefas::instance().iniciarTrabalhador(pai.id(), "revise", "revisão", "", 0, {}, ""));
  EXPECT_EQ(w.ferramentasPermitidas, doPai);
  ASSERT_TRUE(teste::esperarAte([&] { return !tarefa(w.id)->ativa(); }));
  ASSERT_FALSE(provedor.pedidos().empty());
  const auto corpo = nlohmann::json::parse(provedor.pedidos().back().corpo);
  for (const auto& f : corpo.value("tools", nlohmann::json::array())) {
    const std::string nome = f["function"].value("name", "");
    EXPECT_NE(std::find(doPai.begin(), doPai.end(), nome), doPai.end()) << nome << " was not the parent's";
  }
}

// A restart rebuilds each worker from its child conversation; the stored
// record adds only what the conversation cannot tell.
TEST_F(Trabalhador, ARestartRebuildsWorkersFromTheirConversationsAndMarksARunningOneInterrupted) {
  auto pai = gravarConversa("Principal", 1000);
  const auto filha = [&](const std::string& id, const std::string& estado, std::int64_t criada) {
    zerezi::Conversation c(id, pai.conta, pai.providerId, pai.model, "título " + id, criada, 2000);
    c.segundoPlano = true;
    c.conversaPaiId = pai.id();
    c.estadoSegundoPlano = estado;
    c.projeto = "loja";
    base::rodar(db->upsertConversation(c));
    base::rodar(db->upsertMessage(
        zerezi::Message("u-" + id, id, "user", {zerezi::ContentPart::text(" revise " + id + " ")}, criada, criada)));
    zerezi::Message r("r-" + id, id, "assistant", {zerezi::ContentPart::text("metade de " + id)}, criada + 1,
                      criada + 1);
    r.model = "m-filha";
    base::rodar(db->upsertMessage(r));
  };
  filha("viva", "rodando", 1100);
  filha("pronta", "concluida", 1200);
  filha("parou", "pausada", 1300);
  const nlohmann::json area = {{"id", "fila"},          {"origem", "/r"},        {"caminho", "/w/fila"},
                               {"branch", "zerezi/x-fila"}, {"branch_base", "main"}, {"commit_base", std::string(40, 'a')}};
  const nlohmann::json registros = {
      {"versao", 1},
      {"tarefas",
       {{{"id", "viva"}, {"tipo", "agente"}, {"estado", "rodando"}, {"titulo", "velho"}, {"escopo", "só testes"},
         {"orcamento_tokens", 500}, {"ferramentas_herdadas", {"ler_arquivo"}}, {"saida", "antiga"}},
        {{"id", "pfila"}, {"tipo", "agente"}, {"estado", "pausada"}, {"aguardando_vaga", true}, {"area_paralela", area}},
        {{"id", "orfa"}, {"tipo", "agente"}, {"estado", "rodando"}}}}};
  {
    std::ofstream f(std::filesystem::path(Tarefas::instance()._raiz()) / "agents.json");
    f << registros.dump();
  }
  base::rodar(Tarefas::instance().carregarAgentes(db.get()));

  ASSERT_TRUE(tarefa("viva") && tarefa("pronta") && tarefa("parou") && tarefa("pfila"));
  EXPECT_EQ(tarefa("orfa"), nullptr) << "a record with neither conversation nor area is dropped";
  const Tarefa& viva = *tarefa("viva");
  EXPECT_EQ(viva.estado, EstadoTarefa::parada) << "nothing runs a worker across a restart";
  const auto conversa = base::rodar(db->getConversation("viva"));
  EXPECT_EQ(conversa->estadoSegundoPlano, "interrompida");
  EXPECT_GT(conversa->updatedAt, 2000) << "its conversation was saved anew";
  EXPECT_EQ(viva.titulo, "título viva") << "the conversation's title, not the record's";
  EXPECT_EQ(viva.comando, "revise viva");
  EXPECT_EQ(viva.saida, "metade de viva");
  EXPECT_EQ(viva.modelo, "m-filha");
  EXPECT_EQ(viva.conversaId, pai.id());
  EXPECT_EQ(viva.conversaFilhaId, "viva");
  EXPECT_EQ(viva.escopo, "só testes") << "from the stored record";
  EXPECT_EQ(viva.orcamentoTokens, 500);
  EXPECT_EQ(viva.ferramentasPermitidas, std::vector<std::string>{"ler_arquivo"});
  EXPECT_TRUE(Tarefas::instance().pertenceAContaAtual(viva));
  EXPECT_EQ(tarefa("pronta")->estado, EstadoTarefa::terminou);
  EXPECT_EQ(tarefa("pronta")->escopo, "revise pronta") << "without a record the request is the scope";
  EXPECT_EQ(tarefa("pronta")->pasta, "loja");
  EXPECT_EQ(tarefa("parou")->estado, EstadoTarefa::pausada);
  EXPECT_EQ(tarefa("pfila")->estado, EstadoTarefa::pausada);
  EXPECT_FALSE(tarefa("pfila")->aguardandoVaga) << "a queued task without its worker waits for the person";

  // Without the stored records the conversations alone bring the workers back.
  base::rodar(Tarefas::instance()._persistir());
  std::filesystem::remove(std::filesystem::path(Tarefas::instance()._raiz()) / "agents.json");
  base::rodar(Tarefas::instance().carregarAgentes(db.get()));
  ASSERT_TRUE(tarefa("viva") && tarefa("pronta") && tarefa("parou"));
  EXPECT_EQ(tarefa("pfila"), nullptr);
  EXPECT_EQ(tarefa("viva")->escopo, "revise viva");
}

} // namespace
