// Work beyond the model's own turn, through the executor and the real gate:
// background commands as real process trees, workers that only their own
// conversation sees, agent teams and their journal.
#include <gtest/gtest.h>
#include <glib.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/trabalho/trabalho_ferramentas.hpp"
#include "core/governanca/equipes/coordenador_equipes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/core/governanca/fixture.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;
using nlohmann::ordered_json;

class TrabalhoAtras : public teste_governanca::ComPermissoes {
protected:
  void SetUp() override {
    ComPermissoes::SetUp();
    registrarFerramentasDeTrabalho();
    base::rodar(p().aplicar(Politica::acessoCompleto));
    char* d = g_dir_make_tmp("trabalho-XXXXXX", nullptr);
    pasta = d;
    g_free(d);
    auto& t = Tarefas::instance();
    // Workers as the application would run them: each gets a child conversation.
    t.executarTrabalhador = [this](Tarefa x) -> base::Tarefa<void> {
      for (auto& y : Tarefas::instance().lista)
        if (y.id == x.id) y.conversaFilhaId = "filha-" + x.id;
      iniciados.push_back(x);
      co_return;
    };
    t.orientarTrabalhador = [this](Tarefa x, std::string texto) -> base::Tarefa<bool> {
      orientacoes.push_back(x.id + ":" + texto);
      co_return true;
    };
    t.cancelarTrabalhador = [this](Tarefa x) -> base::Tarefa<void> {
      cancelados.push_back(x.id);
      co_return;
    };
    // The team catalogue goes to a folder of this test.
    g_setenv("XDG_DATA_HOME", pasta.c_str(), TRUE);
    CoordenadorEquipes::instance().iniciarTrabalhador = [](const PlanoEquipeAgentes& plano, const FrenteAgente& f,
                                                           std::string instrucao) -> base::Tarefa<Tarefa> {
      auto iniciar = Tarefas::instance().iniciarTrabalhador(plano.conversaId, std::move(instrucao), f.titulo, "",
                                                            f.orcamentoTokens, {}, f.perfilId);
      Tarefa t = co_await std::move(iniciar);
      co_return t;
    };
  }
  void TearDown() override {
    for (const auto& t : Tarefas::instance().lista)
      if (t.ativa() && !t.agente) base::rodar(Tarefas::instance().parar(t.id));
    Tarefas::instance().lista.clear();
    auto& t = Tarefas::instance();
    t.executarTrabalhador = nullptr;
    t.orientarTrabalhador = nullptr;
    t.cancelarTrabalhador = nullptr;
    base::rodar(CoordenadorEquipes::instance().aguardarPendencias());
    CoordenadorEquipes::instance().planos.clear();
    CoordenadorEquipes::instance().iniciarTrabalhador = nullptr;
    g_unsetenv("XDG_DATA_HOME");
    ComPermissoes::TearDown();
  }

  Acao executar(const std::string& nome, ordered_json args, std::string conversa = "c1") {
    ChamadaDeFerramenta chamada;
    chamada.conversaId = std::move(conversa);
    chamada.projeto = Projeto{.nome = "p", .caminho = pasta};
    return base::rodar(Ferramentas::instance().executar(nome, ValorJson(std::move(args)), std::move(chamada)));
  }
  static std::string idDe(const Acao& a) {
    const auto i = a.texto.find("id=");
    return i == std::string::npos ? "" : a.texto.substr(i + 3, a.texto.find_first_of(". ", i + 3) - i - 3);
  }
  static void ateAcabar(const std::string& id) {
    base::rodar([&]() -> base::Tarefa<void> {
      for (int i = 0; i < 500; ++i) {
        const Tarefa* t = Tarefas::instance().porId(id);
        if (!t || !t->ativa()) co_return;
        co_await base::esperar(10ms);
      }
    }());
  }
  static void pausa(std::chrono::milliseconds d) {
    base::rodar([d]() -> base::Tarefa<void> { co_await base::esperar(d); }());
  }
  static bool vivo(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string campo, nome, estado;
    return (stat >> campo >> nome >> estado) && estado != "Z" && estado != "X";
  }

  std::string pasta;
  std::vector<Tarefa> iniciados;
  std::vector<std::string> orientacoes, cancelados;
};

TEST_F(TrabalhoAtras, ABackgroundCommandRunsInTheProjectAndIsReadAndStoppedById) {
  const Acao rodando = executar("rodar_em_segundo_plano", {{"comando", "pwd; echo $$ > pid; sleep 30 & wait"},
                                                           {"titulo", "servidor"}});
  ASSERT_TRUE(rodando.ok) << rodando.texto;
  EXPECT_EQ(rodando.rotulo, "Rodando atrás: servidor");
  EXPECT_EQ(rodando.detalhe, "pwd; echo $$ > pid; sleep 30 & wait");
  const std::string id = idDe(rodando);
  EXPECT_EQ(rodando.texto,
            "Comecei em segundo plano. id=" + id + ". Use ver_tarefas para acompanhar; a pessoa também vê e pode parar.");
  int pid = 0;
  for (int i = 0; i < 200 && pid == 0; ++i) {
    pausa(10ms);
    std::ifstream(pasta + "/pid") >> pid;
  }
  ASSERT_GT(pid, 0);

  const Acao vista = executar("ver_tarefas", {{"id", " " + id + " "}});
  EXPECT_TRUE(vista.ok);
  EXPECT_EQ(vista.rotulo, "servidor — rodando");
  EXPECT_NE(vista.texto.find("\"estado\":\"rodando\""), std::string::npos) << vista.texto;
  EXPECT_NE(vista.texto.find("--- saída ---\n" + pasta), std::string::npos) << vista.texto;

  const Acao lista = executar("ver_tarefas", ordered_json::object(), "outra");
  EXPECT_EQ(lista.rotulo, "1 tarefa(s)") << "any conversation lists every task";

  const Acao parada = executar("parar_tarefa", {{"id", id}});
  EXPECT_TRUE(parada.ok);
  EXPECT_EQ(parada.rotulo, "Parou " + id);
  ateAcabar(id);
  bool morto = false;
  for (int i = 0; i < 100 && !morto; ++i) {
    morto = !vivo(pid);
    if (!morto) pausa(20ms);
  }
  EXPECT_TRUE(morto) << "the whole tree stopped";

  const Acao deNovo = executar("parar_tarefa", {{"id", id}});
  EXPECT_FALSE(deNovo.ok);
  EXPECT_EQ(deNovo.texto, "A tarefa " + id + " não existe ou já tinha terminado.");
  const Acao nenhuma = executar("ver_tarefas", {{"id", "nada"}});
  EXPECT_FALSE(nenhuma.ok);
  EXPECT_EQ(nenhuma.rotulo, "Tarefa nada não existe");

  // The gate decides: with the terminal denied nothing starts.
  base::rodar(p().definir(Capacidade::terminalLocal, Permissao::negar));
  const Acao negada = executar("rodar_em_segundo_plano", {{"comando", "touch nao"}});
  EXPECT_FALSE(negada.ok);
  EXPECT_TRUE(negada.rotulo.starts_with("Recusado")) << negada.rotulo;
  EXPECT_TRUE(executar("ver_tarefas", ordered_json::object()).rotulo.starts_with("Recusado"));
  EXPECT_EQ(Tarefas::instance().lista.size(), 1u);
}

TEST_F(TrabalhoAtras, LongOutputShowsItsEnd) {
  Tarefa t;
  t.id = "longa";
  t.titulo = "longa";
  t.estado = EstadoTarefa::terminou;
  t.codigoSaida = 0;
  t.saida = std::string(6000, 'a') + std::string(4000, 'b');
  Tarefas::instance().lista.push_back(t);
  Tarefa w = t;
  w.id = "trab";
  w.agente = true;
  w.conversaId = "c1";
  w.saida = std::string(2000, 'a') + std::string(8000, 'b');
  Tarefas::instance().lista.push_back(w);
  const Acao tarefa = executar("ver_tarefas", {{"id", "longa"}});
  EXPECT_TRUE(tarefa.texto.ends_with("--- saída ---\n" + std::string(4000, 'b'))) << tarefa.texto.substr(0, 200);
  const Acao trabalho = executar("ver_trabalhos_em_segundo_plano", {{"id", "trab"}});
  EXPECT_TRUE(trabalho.texto.ends_with("--- resultado ---\n" + std::string(8000, 'b')));
  EXPECT_EQ(trabalho.rotulo, "longa — concluída");
}

TEST_F(TrabalhoAtras, AWorkerBelongsToTheConversationThatDelegatedItAndCannotDelegateAgain) {
  const Acao delegado = executar("delegar_em_segundo_plano", {{"instrucao", " revise os testes "},
                                                              {"titulo", "revisão"},
                                                              {"escopo", "só testes"},
                                                              {"orcamento_tokens", 1200.9}});
  ASSERT_TRUE(delegado.ok) << delegado.texto;
  EXPECT_EQ(delegado.rotulo, "Delegou revisão");
  EXPECT_EQ(delegado.detalhe, "revise os testes");
  ASSERT_EQ(iniciados.size(), 1u);
  const Tarefa& w = iniciados[0];
  EXPECT_EQ(w.conversaId, "c1");
  EXPECT_EQ(w.comando, "revise os testes");
  EXPECT_EQ(w.escopo, "só testes");
  EXPECT_EQ(w.orcamentoTokens, 1200);
  EXPECT_EQ(w.permissoesHerdadas, p().fotografia()) << "the delegating turn's settings go with it";
  const std::string filha = "filha-" + w.id;

  struct Caso {
    const char* ferramenta;
    ordered_json args;
    std::string conversa;
    bool ok;
    std::string rotulo;
  };
  const std::vector<Caso> casos = {
      {"delegar_em_segundo_plano", {{"instrucao", "mais"}}, filha, false, "Não abriu outro trabalhador"},
      {"criar_equipe_de_agentes", {{"frentes", ordered_json::array()}}, filha, false, "Não criou a equipe"},
      {"delegar_em_segundo_plano", {{"instrucao", "  "}}, "c1", false, "Não delegou o trabalho"},
      {"delegar_em_segundo_plano", {{"instrucao", "x"}}, " ", false, "Não delegou o trabalho"},
      {"ver_trabalhos_em_segundo_plano", ordered_json::object(), "c1", true, "1 trabalhador(es)"},
      {"ver_trabalhos_em_segundo_plano", ordered_json::object(), "c2", true, "0 trabalhador(es)"},
      {"ver_trabalhos_em_segundo_plano", {{"id", w.id}}, "c2", false, "Trabalhador " + w.id + " não encontrado"},
      {"orientar_trabalho_em_segundo_plano", {{"id", w.id}, {"orientacao", "pare no 3"}}, "c2", false,
       "Não orientou " + w.id},
      {"cancelar_trabalho_em_segundo_plano", {{"id", w.id}}, "c2", false, "Não cancelou " + w.id},
      {"orientar_trabalho_em_segundo_plano", {{"id", " " + w.id}, {"orientacao", " foque no parser "}}, "c1", true,
       "Orientou revisão"},
      {"cancelar_trabalho_em_segundo_plano", {{"id", w.id}}, "c1", true, "Cancelou revisão"},
      {"cancelar_trabalho_em_segundo_plano", {{"id", w.id}}, "c1", false, "Não cancelou " + w.id},
      {"orientar_trabalho_em_segundo_plano", {{"id", w.id}, {"orientacao", "tarde"}}, "c1", false,
       "Não orientou " + w.id},
  };
  for (const auto& c : casos) {
    const Acao a = executar(c.ferramenta, c.args, c.conversa);
    EXPECT_EQ(a.ok, c.ok) << c.ferramenta << " " << c.args.dump() << " " << a.texto;
    EXPECT_EQ(a.rotulo, c.rotulo) << c.ferramenta << " " << c.args.dump();
  }
  EXPECT_EQ(orientacoes, std::vector<std::string>{w.id + ":foque no parser"});
  EXPECT_EQ(cancelados, std::vector<std::string>{w.id});
  EXPECT_EQ(iniciados.size(), 1u);
  const Acao orcamentoRuim = executar("delegar_em_segundo_plano", {{"instrucao", "x"}, {"orcamento_tokens", "muito"}});
  EXPECT_EQ(orcamentoRuim.texto, "Erro em delegar_em_segundo_plano: orcamento_tokens precisa ser um número.");
}

// Each worker runs model turns of its own: four per conversation, eight in all.
TEST_F(TrabalhoAtras, WorkersAreLimitedPerConversationAndInAll) {
  const std::string porConversa = "Erro em delegar_em_segundo_plano: Esta conversa já tem 4 trabalhadores rodando. "
                                  "Aguarde ou cancele um deles antes de delegar outro.";
  const std::string emTodas = "Erro em delegar_em_segundo_plano: O Zerezi já tem 8 trabalhadores rodando neste "
                              "aparelho. Aguarde ou cancele um deles antes de delegar outro.";
  const std::vector<std::pair<std::string, std::string>> pedidos = {
      {"c1", ""}, {"c1", ""}, {"c1", ""}, {"c1", ""}, {"c1", porConversa}, {"c2", ""}, {"c2", ""},
      {"c2", ""}, {"c2", ""}, {"c3", emTodas},
  };
  for (const auto& [conversa, erro] : pedidos) {
    const Acao a = executar("delegar_em_segundo_plano", {{"instrucao", "x"}}, conversa);
    EXPECT_EQ(a.ok, erro.empty()) << conversa << ": " << a.texto;
    if (!erro.empty()) {
      EXPECT_EQ(a.texto, erro);
    }
  }
  EXPECT_EQ(iniciados.size(), 8u) << "a refused delegation adds nothing";
  EXPECT_EQ(Tarefas::instance().lista.size(), 8u);
  // One that ends makes room.
  Tarefas::instance().concluir(iniciados[0].id, EstadoTarefa::terminou, "feito");
  EXPECT_TRUE(executar("delegar_em_segundo_plano", {{"instrucao", "x"}}, "c1").ok);

  Tarefas::instance().executarTrabalhador = nullptr;
  EXPECT_EQ(executar("delegar_em_segundo_plano", {{"instrucao", "x"}}, "c9").texto,
            "Erro em delegar_em_segundo_plano: O executor de agentes ainda não foi inicializado.");
}

TEST_F(TrabalhoAtras, ATeamStartsItsReadyFrontsAndOnlyItsWorkersWriteToTheJournal) {
  const ordered_json frentes = {
      {{"id", "api"}, {"titulo", "API"}, {"ownership", {"src/api", " "}}},
      {{"id", "ui"}, {"titulo", "Tela"}, {"ownership", {"src/ui/"}}, {"dependencias", {"api"}}},
  };
  const std::pair<ordered_json, std::string> recusas[] = {
      {ordered_json{{"frentes", {frentes[0]}}}, "Informe de 2 a 4 frentes."},
      {ordered_json{{"frentes", {frentes[0], frentes[1], frentes[0], frentes[1], frentes[0]}}},
       "Informe de 2 a 4 frentes."},
      {ordered_json{{"frentes", {frentes[0], "ui"}}}, "Frente inválida."},
      {ordered_json{{"frentes", {frentes[0], {{"id", "b"}, {"titulo", "B"}, {"ownership", {"src/api/x.c"}}}}}},
       "Ownership paralelo em conflito: api e b (src/api ↔ src/api/x.c)."},
      {ordered_json{{"frentes",
                     {{{"id", "a"}, {"titulo", "A"}, {"ownership", {"a"}}, {"dependencias", {"b"}}},
                      {{"id", "b"}, {"titulo", "B"}, {"ownership", {"b"}}, {"dependencias", {"a"}}}}}},
       "O plano possui dependência circular."},
      {ordered_json{{"frentes", {frentes[0], {{"id", "b"}, {"ownership", {"b"}}, {"dependencias", {"z"}}}}}},
       "Frente sem título: b. Dependência ausente: b -> z."},
  };
  for (const auto& [args, erro] : recusas) {
    const Acao a = executar("criar_equipe_de_agentes", args);
    EXPECT_EQ(a.texto, "Erro em criar_equipe_de_agentes: " + erro);
  }
  EXPECT_TRUE(iniciados.empty()) << "nothing started for a refused team";
  EXPECT_TRUE(CoordenadorEquipes::instance().planos.empty());

  const Acao criada = executar("criar_equipe_de_agentes", {{"frentes", frentes}});
  ASSERT_TRUE(criada.ok) << criada.texto;
  EXPECT_EQ(criada.rotulo, "Criou equipe com 2 frentes");
  EXPECT_EQ(criada.detalhe, "API, Tela");
  ASSERT_EQ(iniciados.size(), 1u) << "the front that waits for another does not start";
  const auto j = ordered_json::parse(criada.texto);
  EXPECT_EQ(j["iniciadas"], ordered_json::array({iniciados[0].id}));
  EXPECT_EQ(j["frentes"][0]["ownership"], ordered_json::array({"src/api"}));
  EXPECT_EQ(j["frentes"][1]["estado"], "pendente");
  EXPECT_EQ(CoordenadorEquipes::instance().porConversa("c1")->permissoesHerdadas, p().fotografia())
      << "the team keeps its turn's settings for the fronts that start later";
  EXPECT_EQ(executar("criar_equipe_de_agentes", {{"frentes", frentes}}).texto,
            "Erro em criar_equipe_de_agentes: Esta conversa já possui uma equipe ativa.");

  const std::string filha = "filha-" + iniciados[0].id;
  EXPECT_EQ(executar("enviar_mensagem_equipe", {{"tipo", "progresso"}, {"para", "ui"}, {"resumo", "x"}}).rotulo,
            "Mensagem de equipe recusada")
      << "the main conversation";
  EXPECT_EQ(executar("enviar_mensagem_equipe", {{"tipo", "Progresso"}, {"para", "ui"}, {"resumo", "x"}}, filha).texto,
            "Erro em enviar_mensagem_equipe: Tipo inválido.");
  const Acao enviada =
      executar("enviar_mensagem_equipe", {{"tipo", "handoff"}, {"para", " ui "}, {"resumo", " rotas prontas "}}, filha);
  EXPECT_TRUE(enviada.ok);
  EXPECT_EQ(enviada.rotulo, "Mensagem enviada para ui");

  for (const std::string& conversa : {std::string("c1"), filha}) {
    const Acao vista = executar("ver_equipe_de_agentes", ordered_json::object(), conversa);
    EXPECT_TRUE(vista.ok);
    const auto e = ordered_json::parse(vista.texto);
    EXPECT_FALSE(e.contains("permissoes_herdadas")) << "the inherited settings stay with the application";
    ASSERT_EQ(e["mensagens"].size(), 1u);
    EXPECT_EQ(e["mensagens"][0]["de"], "api");
    EXPECT_EQ(e["mensagens"][0]["para"], "ui");
    EXPECT_EQ(e["mensagens"][0]["tipo"], "handoff");
    EXPECT_EQ(e["mensagens"][0]["resumo"], "rotas prontas");
  }
  EXPECT_EQ(executar("ver_equipe_de_agentes", ordered_json::object(), "c9").rotulo, "Nenhuma equipe ativa");

  // The first front ends well: the one waiting for it starts, told what it got.
  Tarefa fim = iniciados[0];
  fim.estado = EstadoTarefa::terminou;
  fim.saida = "rotas em src/api/rotas.c";
  CoordenadorEquipes::instance().sincronizarTarefa(fim);
  base::rodar(CoordenadorEquipes::instance().aguardarPendencias());
  ASSERT_EQ(iniciados.size(), 2u);
  EXPECT_TRUE(iniciados[1].comando.ends_with("Dependências concluídas:\n- API: rotas em src/api/rotas.c"))
      << iniciados[1].comando;
}

// A front that does not deliver leaves what waits for it pending; the team
// stops counting as active once nothing runs, so the conversation may make
// another.
TEST_F(TrabalhoAtras, AFrontThatDoesNotDeliverStartsNothingThatWaitsForIt) {
  const ordered_json frentes = {
      {{"id", "a"}, {"titulo", "A"}, {"ownership", {"a"}}},
      {{"id", "b"}, {"titulo", "B"}, {"ownership", {"b"}}, {"dependencias", {"a"}}},
      {{"id", "c"}, {"titulo", "C"}, {"ownership", {"c"}}, {"dependencias", {"b"}}},
      {{"id", "d"}, {"titulo", "D"}, {"ownership", {"d"}}},
  };
  struct Caso {
    EstadoTarefa fim;
    const char* estado;
    std::string resumo;
  };
  const Caso casos[] = {{EstadoTarefa::falhou, "falhou", "caiu no meio"}, {EstadoTarefa::parada, "cancelada", ""}};
  for (const auto& caso : casos) {
    iniciados.clear();
    ASSERT_TRUE(executar("criar_equipe_de_agentes", {{"frentes", frentes}}).ok);
    ASSERT_EQ(iniciados.size(), 2u);
    Tarefa a = iniciados[0];
    a.estado = caso.fim;
    a.saida = caso.resumo;
    CoordenadorEquipes::instance().sincronizarTarefa(a);
    base::rodar(CoordenadorEquipes::instance().aguardarPendencias());
    EXPECT_EQ(iniciados.size(), 2u) << "nothing waiting for it starts";
    const auto e = ordered_json::parse(executar("ver_equipe_de_agentes", ordered_json::object()).texto);
    EXPECT_EQ(e["frentes"][0]["estado"], caso.estado);
    EXPECT_EQ(e["frentes"][0].value("resumo", ""), caso.resumo);
    EXPECT_EQ(e["frentes"][1]["estado"], "pendente");
    EXPECT_EQ(e["frentes"][2]["estado"], "pendente");
    EXPECT_EQ(e["frentes"][3]["estado"], "rodando") << "an independent front goes on";
    EXPECT_FALSE(executar("criar_equipe_de_agentes", {{"frentes", frentes}}).ok) << "d still runs";
    Tarefa d = iniciados[1];
    d.estado = EstadoTarefa::terminou;
    CoordenadorEquipes::instance().sincronizarTarefa(d);
    base::rodar(CoordenadorEquipes::instance().aguardarPendencias());
    EXPECT_FALSE(CoordenadorEquipes::instance().porConversa("c1")->finalizado()) << "b and c never conclude";
    for (auto& t : Tarefas::instance().lista) t.estado = EstadoTarefa::terminou;
  }
}

TEST_F(TrabalhoAtras, AReplyIsTypedIntoTheWaitingCommandWithOrWithoutEnter) {
  registrarFerramentaDeComando();
  const char* conversa = "conversa-que-responde";
  Terminais::instance().de(conversa).limites.silencio = [](std::string_view) { return 1500ms; };
  const Acao pergunta = executar("rodar_comando", {{"comando", "read -p 'Nome? ' a; read b; echo \"fim $a$b\""}},
                                 conversa);
  ASSERT_NE(pergunta.texto.find("Use responder_no_terminal"), std::string::npos) << pergunta.texto;

  const Acao semEnter = executar("responder_no_terminal", {{"texto", "ze"}, {"enter", false}}, conversa);
  EXPECT_TRUE(semEnter.ok);
  EXPECT_EQ(semEnter.rotulo, "Respondeu no terminal");
  EXPECT_EQ(semEnter.detalhe, "ze");
  // Only the boolean false holds the carriage return back.
  const Acao primeira = executar("responder_no_terminal", {{"texto", "rezi"}, {"enter", "false"}}, conversa);
  const Acao segunda = executar("responder_no_terminal", {{"texto", "!"}, {"enter", false}}, conversa);
  EXPECT_EQ((primeira.texto + segunda.texto).find("fim"), std::string::npos)
      << "the second read is still waiting: " << segunda.texto;
  const Acao fim = executar("responder_no_terminal", {{"texto", "ok"}}, conversa);
  EXPECT_NE(fim.texto.find("fim zerezi!ok"), std::string::npos) << fim.texto;

  const std::string longa(70, 'x');
  const Acao calada = executar("responder_no_terminal", {{"texto", longa}, {"enter", false}}, conversa);
  EXPECT_EQ(calada.detalhe, std::string(60, 'x') + "…");
  base::rodar(Terminais::instance().fecharTodos());
  CatalogoDeFerramentas::instance().remover("rodar_comando");
}

TEST_F(TrabalhoAtras, EveryToolOfTheFamilyHasABody) {
  for (const char* nome : {"delegar_em_segundo_plano", "criar_equipe_de_agentes", "ver_equipe_de_agentes",
                           "enviar_mensagem_equipe", "ver_trabalhos_em_segundo_plano",
                           "orientar_trabalho_em_segundo_plano", "cancelar_trabalho_em_segundo_plano",
                           "rodar_em_segundo_plano", "ver_tarefas", "parar_tarefa", "responder_no_terminal"})
    EXPECT_TRUE(ferramentaTemCorpo(nome)) << nome;
}

} // namespace
} // namespace zerezi
