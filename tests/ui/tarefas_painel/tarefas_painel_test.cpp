// The tasks panel over the real registry: its tabs and counters, a command
// task steered on its real process, a worker of the application's own hooks
// over the fake provider whose view opens, takes guidance and is cancelled,
// and the team card.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/janela/pedido_de_aba_das_tarefas.hpp"
#include "core/governanca/equipes/coordenador_equipes.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/registros/message.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

class PainelDeTarefas : public teste::TurnosTeste {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    TurnosTeste::SetUp();
    boot::darGanchosDeTrabalhadores(*estado);
    base::rodar(Permissoes::instance().aplicar(Politica::acessoCompleto));
    Tarefas::instance().definirRaizParaTestes(raiz_ + "/tarefas");
    Tarefas::instance().intervaloDoMonitor = 100ms;
    pai = gravarConversa("Principal", 1000).id();
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    auto& t = Tarefas::instance();
    for (const auto& x : std::vector<Tarefa>(t.lista))
      if (x.ativa() || x.estado == EstadoTarefa::pausada) base::rodar(t.parar(x.id));
    TurnosTeste::TearDown();
    t.lista.clear();
    CoordenadorEquipes::instance().planos.clear();
    pedidoDeAbaDasTarefas().definir(std::nullopt);
  }

  GtkWidget* mostrar(CamposDoTarefasPainel campos) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 520, 700);
    painel = TarefasPainel(std::move(campos));
    gtk_container_add(GTK_CONTAINER(janela), painel);
    gtk_widget_show_all(janela);
    teste::girar(20ms);
    return painel;
  }
  // The first shown widget of that name, waiting for the panel to draw it.
  GtkWidget* ate(const std::string& nome, GtkWidget* dentro = nullptr) {
    GtkWidget* w = nullptr;
    teste::esperarAte(
        [&] {
          auto achados = teste::todos(dentro ? dentro : painel, [&](GtkWidget* x) {
            return gtk_widget_get_name(x) == nome && gtk_widget_is_visible(x);
          });
          w = achados.empty() ? nullptr : achados.front();
          return w != nullptr;
        },
        5s);
    return w;
  }
  bool mostrado(const std::string& nome, GtkWidget* dentro = nullptr) {
    return !teste::todos(dentro ? dentro : painel, [&](GtkWidget* x) {
              return gtk_widget_get_name(x) == nome && gtk_widget_is_visible(x);
            }).empty();
  }
  void clicar(GtkWidget* w) {
    ASSERT_NE(w, nullptr);
    gtk_button_clicked(GTK_BUTTON(w));
    teste::girar(10ms);
  }
  const Tarefa* tarefa(const std::string& id) { return Tarefas::instance().porId(id); }
  Tarefa registrada(std::string id, EstadoTarefa estado, std::string conversa) {
    Tarefa t;
    t.id = std::move(id);
    t.titulo = "tarefa " + t.id;
    t.estado = estado;
    t.conversaId = std::move(conversa);
    t.dono = Tarefas::instance().chaveDoDonoAtual();
    t.criadaEm = 1000;
    t.fim = estado == EstadoTarefa::rodando || estado == EstadoTarefa::pausada ? std::nullopt
                                                                               : std::optional<std::int64_t>(5000);
    return t;
  }

  // The text of a message in a worker's view.
  static std::string textoDaFala(GtkWidget* fala) {
    GtkWidget* vista = teste::achar(fala, "texto-com-links");
    if (!vista) return "";
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista)), &a, &b);
    char* bruto = gtk_text_iter_get_text(&a, &b);
    std::string r = bruto ? bruto : "";
    g_free(bruto);
    return r;
  }

  std::string pai;
  GtkWidget* janela = nullptr;
  GtkWidget* painel = nullptr;
};

TEST_F(PainelDeTarefas, TheTabsStartOnTheRequestedOneCountTheirWorkAndNameEveryControl) {
  auto& tarefas = Tarefas::instance();
  for (int i = 0; i < 150; ++i)
    tarefas.lista.push_back(registrada("r" + std::to_string(i), EstadoTarefa::rodando, pai));
  Tarefa saida1 = registrada("falhou", EstadoTarefa::terminou, pai);
  saida1.codigoSaida = 1;
  tarefas.lista.push_back(saida1);
  tarefas.lista.push_back(registrada("outra", EstadoTarefa::terminou, "outra-conversa"));

  pedidoDeAbaDasTarefas().definir("historico");
  mostrar({.estado = *estado, .conversaId = pai});
  EXPECT_EQ(pedidoDeAbaDasTarefas().valor(), std::nullopt) << "the request is taken";
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(painel, "aba-historico"))));
  EXPECT_EQ(teste::textoDe(teste::achar(painel, "tarefas-contador-agora")), "99+");
  EXPECT_EQ(teste::textoDe(teste::achar(painel, "tarefas-contador-historico")), "1");
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(painel, "tarefas-contador-longa"))) << "no pill at 0";
  GtkWidget* historica = ate("historico-falhou");
  ASSERT_NE(historica, nullptr);
  const std::string meta = teste::textoDe(teste::achar(historica, "subtitulo-da-tarefa"));
  EXPECT_TRUE(meta.starts_with("falhou · 4s · saída 1")) << meta;
  EXPECT_FALSE(mostrado("historico-outra")) << "another conversation's task stays out";
  EXPECT_TRUE(mostrado("limpar-terminadas"));

  pedidoDeAbaDasTarefas().definir("nenhuma");
  teste::girar(50ms);
  EXPECT_EQ(pedidoDeAbaDasTarefas().valor(), std::optional<std::string>("nenhuma")) << "an unknown tab is left alone";
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(painel, "aba-historico"))));
  pedidoDeAbaDasTarefas().definir("agora");
  teste::girar(50ms);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(painel, "aba-agora"))));
  ASSERT_NE(ate("tarefa-r0"), nullptr);
  // A long list makes its first rows, and the rest as it is scrolled.
  EXPECT_FALSE(mostrado("tarefa-r149"));
  GtkAdjustment* rolagem = gtk_scrolled_window_get_vadjustment(
      GTK_SCROLLED_WINDOW(gtk_widget_get_ancestor(ate("tarefa-r0"), GTK_TYPE_SCROLLED_WINDOW)));
  EXPECT_TRUE(teste::esperarAte([&] {
    gtk_adjustment_set_value(rolagem, gtk_adjustment_get_upper(rolagem));
    return mostrado("tarefa-r149");
  }));
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});

  // Clearing removes the account's ended commands of every conversation.
  clicar(teste::achar(painel, "aba-historico"));
  clicar(ate("limpar-terminadas"));
  EXPECT_EQ(tarefa("falhou"), nullptr);
  EXPECT_EQ(tarefa("outra"), nullptr);
  ASSERT_NE(ate("tarefas-vazias", teste::achar(painel, "historico")), nullptr);
}

// The side panel gives the tasks panel about a third of a 1280-px window:
// in 320 px every tab, every row and the worker view fit, and a tab out of
// sight comes into view when it takes the focus.
TEST_F(PainelDeTarefas, EverythingFitsTheSidePanelAndEveryTabIsReachable) {
  auto& tarefas = Tarefas::instance();
  Tarefa w = registrada("w", EstadoTarefa::rodando, pai);
  w.agente = true;
  w.titulo = "Revisar os testes do parser e da tela de configurações";
  w.modelo = "modelo-de-nome-bem-comprido-v2";
  w.escopo = "src/parser src/ui/configuracoes src/ui/tela";
  tarefas.lista.push_back(w);
  for (int i = 0; i < 3; ++i) tarefas.lista.push_back(registrada("r" + std::to_string(i), EstadoTarefa::rodando, pai));
  tarefas.lista.push_back(registrada("h", EstadoTarefa::terminou, pai));
  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 320, 600);
  painel = TarefasPainel({.estado = *estado, .conversaId = pai});
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_widget_show_all(janela);
  ASSERT_NE(ate("tarefa-w"), nullptr);
  auto cabe = [&](const char* onde) {
    teste::girar(60ms);
    int minimo = 0, natural = 0;
    gtk_widget_get_preferred_width(painel, &minimo, &natural);
    EXPECT_LE(minimo, 320) << onde;
    EXPECT_LE(natural, 320) << onde;
    EXPECT_LE(gtk_widget_get_allocated_width(janela), 320) << onde << ": the window grew";
  };
  // The worker's title and state take two lines rather than a few letters.
  GtkWidget* linha = ate("tarefa-w");
  for (GtkWidget* l : teste::todos(linha, [](GtkWidget* x) { return GTK_IS_LABEL(x) && gtk_widget_is_visible(x); })) {
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(l));
    EXPECT_FALSE(pango_layout_is_ellipsized(layout) && pango_layout_get_line_count(layout) < 2) << teste::textoDe(l);
  }
  cabe("the list");
  for (const char* aba : {"aba-agora", "aba-longa", "aba-historico", "aba-automacoes", "aba-paralelas"}) {
    GtkWidget* b = teste::achar(painel, aba);
    gtk_widget_grab_focus(b);
    cabe(aba);
    int x = 0, y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(b, painel, 0, 0, &x, &y));
    EXPECT_GE(x, 0) << aba;
    EXPECT_LE(x + gtk_widget_get_allocated_width(b), gtk_widget_get_allocated_width(painel)) << aba;
    gtk_button_clicked(GTK_BUTTON(b));
    cabe(aba);
  }
  clicar(teste::achar(painel, "aba-agora"));
  clicar(teste::achar(ate("tarefa-w"), "linha-da-tarefa"));
  ASSERT_NE(ate("vista-do-agente"), nullptr);
  cabe("the worker view");
}

TEST_F(PainelDeTarefas, ALiveExecutionIsCurrentWorkAndAnInterruptedOneOffersItsResumeInTheHistory) {
  auto execucao = [&](std::string id, std::string status, bool retomada) {
    Message m(std::move(id), pai, "assistant", {}, 1000, 2000);
    m.status = std::move(status);
    m.execucao = ExecucaoDaTarefa();
    m.execucao->etapa = "executando";
    m.execucao->pedido = "arrume o build";
    m.execucao->retomadaDisponivel = retomada;
    m.execucao->pendencias = {"teste do parser"};
    return m;
  };
  const std::vector<Message> mensagens = {execucao("viva", "streaming", false), execucao("parou", "completed", true)};
  mostrar({.estado = *estado, .conversaId = pai, .mensagens = [&] { return std::optional(mensagens); }});
  EXPECT_NE(ate("tarefa-principal-viva"), nullptr);
  EXPECT_FALSE(mostrado("tarefa-principal-parou")) << "an answer no longer streaming is not current work";
  clicar(teste::achar(painel, "aba-historico"));
  GtkWidget* linha = ate("tarefa-principal-parou");
  ASSERT_NE(linha, nullptr);
  EXPECT_TRUE(teste::textoDe(teste::achar(linha, "subtitulo-da-tarefa")).starts_with("Execução pronta para retomar"));
  clicar(teste::achar(linha, "linha-da-tarefa"));
  linha = ate("tarefa-principal-parou");
  ASSERT_NE(linha, nullptr);
  EXPECT_FALSE(teste::todos(linha, [](GtkWidget* w) {
                 return GTK_IS_LABEL(w) && teste::textoDe(w).find("teste do parser") != std::string::npos;
               }).empty())
      << "the open row lists what is pending";
}

TEST_F(PainelDeTarefas, ABlankConversationShowsNoWork) {
  Tarefas::instance().lista.push_back(registrada("r", EstadoTarefa::rodando, pai));
  mostrar({.estado = *estado, .conversaId = "   "});
  EXPECT_NE(ate("tarefas-vazias"), nullptr);
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(painel, "tarefas-contador-agora")));
  EXPECT_FALSE(mostrado("tarefa-r"));
}

// The "Em paralelo" tab lists what its counter counts: for a panel of no
// conversation nothing, for every conversation all of the account's.
TEST_F(PainelDeTarefas, TheParallelTabListsWhatItsCounterCounts) {
  const auto paralela = [&](std::string id, std::string conversa) {
    // Ended, so that the fixture has no worker to stop afterwards.
    Tarefa t = registrada(std::move(id), EstadoTarefa::terminou, std::move(conversa));
    t.agente = true;
    t.areaParalela = nlohmann::json{{"id", t.id}, {"origem", "/r"}, {"caminho", "/w/" + t.id},
                                    {"branch", "zerezi/tarefa-" + t.id}, {"branch_base", "main"},
                                    {"commit_base", std::string(40, 'a')}}
                         .dump();
    return t;
  };
  auto& tarefas = Tarefas::instance();
  tarefas.lista.push_back(paralela("p1", pai));
  tarefas.lista.push_back(paralela("p2", "outra-conversa"));
  struct Caso {
    const char* nome;
    std::optional<std::string> conversa;
    bool todas;
    std::vector<std::string> linhas;
  };
  const Caso casos[] = {
      {"no conversation", std::nullopt, false, {}},
      {"a blank conversation", "  ", false, {}},
      {"one conversation", pai, false, {"p1"}},
      {"every conversation", std::nullopt, true, {"p1", "p2"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    pedidoDeAbaDasTarefas().definir("paralelas");
    mostrar({.estado = *estado, .conversaId = c.conversa, .todasAsConversas = c.todas});
    ASSERT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(teste::achar(painel, "aba-paralelas"))));
    GtkWidget* contador = teste::achar(painel, "tarefas-contador-paralelas");
    ASSERT_NE(contador, nullptr);
    EXPECT_EQ(gtk_widget_get_visible(contador), !c.linhas.empty());
    if (!c.linhas.empty()) {
      EXPECT_EQ(teste::textoDe(contador), std::to_string(c.linhas.size()));
    }
    GtkWidget* vista = teste::achar(painel, "tarefas-paralelas-painel");
    ASSERT_NE(vista, nullptr);
    for (const char* id : {"p1", "p2"}) {
      const bool esperada = std::find(c.linhas.begin(), c.linhas.end(), id) != c.linhas.end();
      EXPECT_EQ(teste::achar(vista, std::string("paralela-") + id) != nullptr, esperada) << id;
    }
    EXPECT_EQ(gtk_widget_get_visible(teste::achar(vista, "tarefas-paralelas-vazias")), c.linhas.empty());
    gtk_widget_destroy(janela);
    janela = nullptr;
  }
}

TEST_F(PainelDeTarefas, ACommandTaskIsPausedResumedAndStoppedOnItsRealProcess) {
  const Tarefa t = base::rodar(
      Tarefas::instance().iniciar("echo comecou; sleep 60", pai, "dormir", {.pasta = std::nullopt, .porIA = false}));
  ASSERT_TRUE(t.pidOs);
  mostrar({.estado = *estado, .conversaId = pai});
  auto estadoDoProcesso = [&] {
    std::ifstream stat("/proc/" + std::to_string(*tarefa(t.id)->pidOs) + "/stat");
    std::string linha;
    std::getline(stat, linha);
    const auto fim = linha.rfind(')');
    return fim == std::string::npos ? '?' : linha[fim + 2];
  };
  // The row's hover controls show while the keyboard is on one of them.
  GtkWidget* pausar = ate("pausar-tarefa", ate("tarefa-" + t.id));
  ASSERT_NE(pausar, nullptr);
  EXPECT_EQ(gtk_widget_get_opacity(gtk_widget_get_parent(pausar)), 0) << "hidden until hovered";
  gtk_widget_grab_focus(pausar);
  EXPECT_EQ(gtk_widget_get_opacity(gtk_widget_get_parent(pausar)), 1);
  clicar(pausar);
  ASSERT_TRUE(teste::esperarAte([&] { return tarefa(t.id)->estado == EstadoTarefa::pausada; }, 10s));
  EXPECT_EQ(estadoDoProcesso(), 'T') << "the process is frozen";
  ASSERT_TRUE(teste::esperarAte([&] { return !mostrado("pausar-tarefa"); }));

  clicar(ate("retomar-tarefa", ate("tarefa-" + t.id)));
  ASSERT_TRUE(teste::esperarAte([&] { return tarefa(t.id)->estado == EstadoTarefa::rodando; }, 10s));
  EXPECT_NE(estadoDoProcesso(), 'T');

  // A command's row opens on its output.
  clicar(ate("linha-da-tarefa", ate("tarefa-" + t.id)));
  GtkWidget* saida = ate("saida-da-tarefa");
  ASSERT_NE(saida, nullptr);
  EXPECT_TRUE(teste::esperarAte([&] {
    saida = ate("saida-da-tarefa");
    return saida && teste::textoDe(saida).find("comecou") != std::string::npos;
  }));
  ASSERT_NE(ate("comando-da-tarefa"), nullptr) << "a titled command shows what it runs";
  EXPECT_EQ(teste::textoDe(ate("comando-da-tarefa")), "echo comecou; sleep 60");

  clicar(ate("parar-tarefa", ate("tarefa-" + t.id)));
  ASSERT_TRUE(teste::esperarAte([&] { return tarefa(t.id)->estado == EstadoTarefa::parada; }, 10s));
  ASSERT_NE(ate("tarefas-vazias"), nullptr) << "a stopped task leaves the current list";
  clicar(teste::achar(painel, "aba-historico"));
  EXPECT_NE(ate("historico-" + t.id), nullptr);
}

TEST_F(PainelDeTarefas, AWorkersViewOpensTakesGuidanceAndIsCancelled) {
  provedor.responder("POST", "/v1/chat/completions", resposta({"Comecei pelos testes."}, false));
  const Tarefa w =
      base::rodar(Tarefas::instance().iniciarTrabalhador(pai, "revise os testes", "revisão", "uma lista", 0, {}, ""));
  // The person opens the view once the worker has written its brief.
  ASSERT_TRUE(teste::esperarAte([&] { return !linhas(tarefa(w.id)->conversaFilhaId).empty(); }));
  mostrar({.estado = *estado, .conversaId = pai});
  clicar(ate("linha-da-tarefa", ate("tarefa-" + w.id)));
  GtkWidget* vista = ate("vista-do-agente");
  ASSERT_NE(vista, nullptr) << "a worker's row opens its view";
  EXPECT_NE(ate("pausar-tarefa", vista), nullptr);
  EXPECT_NE(ate("parar-tarefa", vista), nullptr);
  GtkWidget* mensagem = ate("mensagem-do-agente", vista);
  ASSERT_NE(mensagem, nullptr) << "the child conversation's brief is shown";
  EXPECT_EQ(teste::controlesMalNomeados(vista), std::vector<std::string>{});

  GtkWidget* campo = ate("campo-de-orientacao", vista);
  ASSERT_NE(campo, nullptr);
  GtkTextBuffer* texto = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));
  gtk_text_buffer_set_text(texto, "  foque no parser ", -1);
  clicar(ate("enviar-orientacao", vista));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_text_buffer_get_char_count(texto) == 0; }))
      << "accepted guidance clears the field";

  clicar(ate("parar-tarefa", vista));
  ASSERT_TRUE(teste::esperarAte([&] { return tarefa(w.id)->estado == EstadoTarefa::parada; }, 10s));
  ASSERT_TRUE(teste::esperarAte([&] { return !mostrado("parar-tarefa", vista); }));
  EXPECT_FALSE(mostrado("pausar-tarefa", vista));
  EXPECT_FALSE(mostrado("campo-de-orientacao", vista)) << "a stopped worker takes no guidance";

  clicar(ate("voltar-lista-agentes"));
  EXPECT_FALSE(mostrado("vista-do-agente"));
  EXPECT_NE(ate("tarefas-vazias"), nullptr);
}

// A worker streams its answer into its own conversation: the open view
// follows it as it grows, in the same widget, and the guidance sent from
// the view joins it while the worker is still busy.
TEST_F(PainelDeTarefas, TheWorkersViewFollowsItsStreamingAnswerAndShowsTheGuidanceSent) {
  std::vector<std::string> eventos;
  for (int i = 1; i <= 40; ++i) eventos.push_back(fakes::formato::deltaOpenAi("passo " + std::to_string(i) + "\n"));
  auto roteiro = fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(eventos, false), 30ms);
  roteiro.parar = true; // the worker stays busy after its last step
  motorDeTurnos(*estado).relogio = nullptr; // the repaints of a stream come on the application's own clock
  provedor.responder("POST", "/v1/chat/completions", roteiro);
  const Tarefa w =
      base::rodar(Tarefas::instance().iniciarTrabalhador(pai, "revise os testes", "revisão", "uma lista", 0, {}, ""));
  ASSERT_TRUE(teste::esperarAte([&] { return !linhas(tarefa(w.id)->conversaFilhaId).empty(); }));
  mostrar({.estado = *estado, .conversaId = pai});
  clicar(teste::achar(ate("tarefa-" + w.id), "linha-da-tarefa"));
  GtkWidget* vista = ate("vista-do-agente");
  ASSERT_NE(vista, nullptr);
  auto falaCom = [&](const std::string& trecho) -> GtkWidget* {
    for (GtkWidget* m : teste::todos(vista, [](GtkWidget* x) {
           return gtk_widget_get_name(x) == std::string("mensagem-do-agente") && gtk_widget_is_visible(x);
         }))
      if (textoDaFala(m).find(trecho) != std::string::npos) return m;
    return nullptr;
  };
  auto resposta = [&] { return falaCom("passo 1"); };
  ASSERT_TRUE(teste::esperarAte([&] { return resposta() != nullptr; })) << "the answer shows while it streams";
  GtkWidget* primeira = resposta();
  EXPECT_EQ(textoDaFala(primeira).find("passo 40"), std::string::npos)
      << "seen before its end";
  EXPECT_TRUE(teste::esperarAte([&] {
    GtkWidget* r = resposta();
    return r && textoDaFala(r).find("passo 40") != std::string::npos;
  })) << "the view follows the worker to its last step";
  EXPECT_EQ(resposta(), primeira) << "the growing answer keeps its widget";
  EXPECT_EQ(tarefa(w.id)->estado, EstadoTarefa::rodando);

  GtkTextBuffer* texto = gtk_text_view_get_buffer(GTK_TEXT_VIEW(ate("campo-de-orientacao", vista)));
  gtk_text_buffer_set_text(texto, "foque no parser", -1);
  clicar(ate("enviar-orientacao", vista));
  EXPECT_TRUE(teste::esperarAte([&] {
    GtkWidget* orientacao = falaCom("foque no parser");
    return orientacao && !teste::todos(orientacao, [](GtkWidget* x) {
                            return GTK_IS_LABEL(x) && teste::textoDe(x) == "Orientação";
                          }).empty();
  })) << "the guidance sent shows in the view";
}

TEST_F(PainelDeTarefas, TheTeamCardShowsItsFrontsAndOpensAWorkerFromOne) {
  base::rodar(boot::carregarEquipesDeAgentes(*estado));
  auto& tarefas = Tarefas::instance();
  Tarefa trabalhador = registrada("a1", EstadoTarefa::rodando, pai);
  trabalhador.agente = true;
  tarefas.lista.push_back(trabalhador);
  FrenteAgente api{.id = "api", .titulo = "API", .ownership = {"src/api", "src/db", "src/x", "src/y"}};
  api.estado = EstadoFrenteAgente::concluida;
  FrenteAgente tela{.id = "tela", .titulo = "Tela", .ownership = {"src/ui"}};
  tela.estado = EstadoFrenteAgente::falhou;
  tela.tarefaId = "sumiu";
  FrenteAgente docs{.id = "docs", .titulo = "Docs", .ownership = {"docs"}};
  docs.estado = EstadoFrenteAgente::rodando;
  docs.tarefaId = "a1";
  base::rodar(CoordenadorEquipes::instance().adicionar(PlanoEquipeAgentes(pai, {api, tela, docs}, "e1")));
  mostrar({.estado = *estado, .conversaId = pai});
  GtkWidget* cartao = ate("equipe-do-painel");
  ASSERT_NE(cartao, nullptr);
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "progresso-da-equipe")), "1/3");
  EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(teste::achar(cartao, "barra-da-equipe"))), 1.0 / 3, 1e-9);
  EXPECT_EQ(teste::textoDe(teste::achar(teste::achar(cartao, "frente-api"), "areas-da-frente")), "src/api, src/db");
  EXPECT_FALSE(mostrado("sintese-da-equipe")) << "not finished yet";
  clicar(teste::achar(cartao, "frente-tela"));
  teste::girar(150ms);
  EXPECT_FALSE(mostrado("vista-do-agente")) << "a front whose worker is gone ignores the tap";
  clicar(teste::achar(cartao, "frente-docs"));
  EXPECT_NE(ate("vista-do-agente"), nullptr);
  EXPECT_NE(ate("agente-esperando"), nullptr) << "a worker without a child conversation waits for its first answer";

  // Its events count up in the view as they come, the diary with them.
  for (int i = 1; i <= 2; ++i) {
    for (auto& t : tarefas.lista)
      if (t.id == "a1") tarefas._adicionarEvento(t, "ferramenta", "Leu main.cpp");
    tarefas.notifyListeners();
    const std::string esperado = i == 1 ? "1 evento" : "2 eventos";
    EXPECT_TRUE(teste::esperarAte([&] {
      GtkWidget* eventos = ate("eventos-do-agente");
      return eventos && teste::textoDe(eventos) == esperado;
    })) << esperado;
  }
  GtkWidget* diario = ate("diario-do-agente");
  ASSERT_NE(diario, nullptr);
  EXPECT_EQ(std::string(gtk_expander_get_label(GTK_EXPANDER(diario))), "Diário do agente · 2");
  gtk_expander_set_expanded(GTK_EXPANDER(diario), TRUE);
  EXPECT_EQ(teste::todos(diario, [](GtkWidget* w) { return gtk_widget_get_name(w) == std::string("evento-do-diario"); })
                .size(),
            2u)
      << "an opened diary lists the events";
}

} // namespace
} // namespace zerezi
