// The parallel-tasks panel over the real registry: each row's state, run
// time, branch and forecast, its menu reaching the registry and the git
// screen, a row of another account doing nothing, and the form handing the
// start over and showing its failure.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

#include "core/git/git_paralelo.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/tarefas/tarefas.hpp"
#include "core/terminal/terminal.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/core/governanca/fixture.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/tarefas_paralelas_painel/tarefas_paralelas_painel.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"

namespace zerezi {
namespace {

using namespace std::chrono_literals;

class PainelParalelo : public teste_governanca::ComPermissoes {
protected:
  static void SetUpTestSuite() {
    ComPermissoes::SetUpTestSuite();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  void SetUp() override {
    ComPermissoes::SetUp();
    char* d = g_dir_make_tmp("painel-paralelo-XXXXXX", nullptr);
    Tarefas::instance().definirRaizParaTestes(d);
    g_free(d);
    auto& tarefas = Tarefas::instance();
    tarefas.lista.clear();
    tarefas.pausarTrabalhador = [](Tarefa) -> base::Tarefa<bool> { co_return true; };
    base::rodar(Store::instance().setPerfilTarefaLonga(PerfilTarefaLonga::personalizado));
    base::rodar(Store::instance().setMaxTarefasLongasSimultaneas(1));
    dono = Store::instance().chaveDoDonoDasTarefas();
    agora = g_get_real_time() / 1000;
    Navegador::definirRaiz(&navegador);
    TelasNoLayout::instance().definirHospedaTelas(true);
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    TelasNoLayout::fechar();
    TelasNoLayout::instance().definirHospedaTelas(false);
    Navegador::definirRaiz(nullptr);
    auto& tarefas = Tarefas::instance();
    tarefas.chaveDoDono = nullptr;
    tarefas.pausarTrabalhador = nullptr;
    ComPermissoes::TearDown();
  }

  static std::string area(const std::string& id) {
    return nlohmann::json{{"id", id},
                          {"origem", "/r"},
                          {"caminho", "/w/" + id},
                          {"branch", "zerezi/tarefa-" + id},
                          {"branch_base", "main"},
                          {"commit_base", std::string(40, 'a')}}
        .dump();
  }
  // A record of this account, registered `idade` ms ago and started
  // `rodou` ms ago (none: never started).
  Tarefa& registrar(const std::string& id, const std::string& conversa, EstadoTarefa estado, std::int64_t idade,
                    std::optional<std::int64_t> rodou = std::nullopt) {
    Tarefa t;
    t.id = id;
    t.titulo = "Tarefa " + id;
    t.agente = true;
    t.conversaId = conversa;
    t.dono = dono;
    t.estado = estado;
    t.criadaEm = agora - idade;
    t.areaParalela = nlohmann::json::parse(area(id)).dump();
    t.serie = 1000 + Tarefas::instance().lista.size();
    if (rodou) t.eventos.push_back({"inicio", "Trabalho iniciado", "", agora - *rodou});
    Tarefas::instance().lista.push_back(t);
    return Tarefas::instance().lista.back();
  }
  // Three finished tasks of 40 s each teach the forecast; the newest ended
  // 30 s after it was registered.
  void aprender() {
    for (const char* id : {"f1", "f2", "f3"}) {
      Tarefa& t = registrar(id, "c1", EstadoTarefa::terminou, 100'000, 100'000);
      t.fim = agora - 60'000;
    }
    Tarefas::instance().lista.back().criadaEm = agora - 90'000;
  }
  // An empty id: every conversation's, as the tasks panel opened without one asks.
  void abrir(const std::string& conversa, InicioDaTarefaParalela iniciar = {},
             std::optional<AlcanceDasParalelas> alcance = std::nullopt) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 520, 640);
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    painel = TarefasParalelasPainel(conversa,
                                    alcance.value_or(conversa.empty() ? AlcanceDasParalelas::todasAsConversas
                                                                      : AlcanceDasParalelas::daConversa),
                                    std::move(iniciar));
    gtk_container_add(GTK_CONTAINER(sobre), painel);
    gtk_widget_show_all(janela);
    teste::girar(50ms);
  }
  GtkWidget* linha(const std::string& id) { return teste::achar(painel, "paralela-" + id); }
  std::string texto(const std::string& id, const char* parte) { return teste::textoDe(teste::achar(linha(id), parte)); }
  // The entries of the row's menu, opened from its button.
  GtkWidget* menuDe(const std::string& id) {
    GtkWidget* botao = teste::achar(linha(id), "paralela-mais");
    return teste::menuAbertoPor(botao, [&] { gtk_button_clicked(GTK_BUTTON(botao)); });
  }
  std::vector<std::string> itens(GtkWidget* menu) {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(menu, [](GtkWidget* w) { return GTK_IS_MENU_ITEM(w); })) {
      const std::string nome = gtk_widget_get_name(w);
      if (nome.rfind("paralela-", 0) == 0) r.push_back(nome);
    }
    return r;
  }
  void escolher(GtkWidget* menu, const char* item) {
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), teste::achar(menu, item), TRUE);
    teste::girar(50ms);
  }
  const Tarefa& registro(const std::string& id) { return *Tarefas::instance().porId(id); }
  std::optional<std::string> telaAberta() {
    const auto& a = TelasNoLayout::instance().atual();
    return a ? std::optional<std::string>(a->id) : std::nullopt;
  }

  teste::NavegadorDeTeste navegador;
  std::string dono;
  std::int64_t agora = 0;
  GtkWidget* janela = nullptr;
  GtkWidget* painel = nullptr;
};

TEST_F(PainelParalelo, RowsShowStateRunTimeBranchAndForecast) {
  aprender();
  registrar("r1", "c1", EstadoTarefa::rodando, 70'000, 10'000);
  // 35.95 s to go: "35s" for the best part of a second, however slow the build.
  registrar("outra", "c2", EstadoTarefa::rodando, 4'050, 4'050);
  const Tarefa q = base::rodar(Tarefas::instance().iniciarTrabalhadorParalelo("c1", "faça", "Na fila", area("q1")));
  abrir("c1");

  EXPECT_EQ(texto(q.id, "paralela-titulo"), "Na fila");
  EXPECT_EQ(texto(q.id, "paralela-estado"), "Esperando vaga · 0s");
  EXPECT_EQ(texto(q.id, "paralela-branch"), "zerezi/tarefa-q1");
  // One slot and two workers, 30 s and 35.95 s from their end by the 40 s
  // learned: the one that ends last holds it.
  EXPECT_EQ(texto(q.id, "paralela-espera"), "Espera estimada: 35s");
  EXPECT_EQ(texto("r1", "paralela-estado"), "rodando · 1min");
  EXPECT_EQ(texto("r1", "paralela-espera"), "Sem previsão ainda");
  EXPECT_EQ(texto("f3", "paralela-estado"), "concluída · 30s");
  EXPECT_EQ(linha("outra"), nullptr) << "another conversation's task";
  std::vector<std::string> ordem;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(teste::achar(painel, "tarefas-paralelas-lista")));
  for (GList* i = filhos; i; i = i->next) ordem.push_back(gtk_widget_get_name(GTK_WIDGET(i->data)));
  g_list_free(filhos);
  EXPECT_EQ(ordem, (std::vector<std::string>{"paralela-" + q.id, "paralela-r1", "paralela-f3", "paralela-f2",
                                             "paralela-f1"}))
      << "newest first";
  EXPECT_NE(teste::achar(painel, "formulario-paralelo-botao"), nullptr);
  EXPECT_EQ(teste::controlesMalNomeados(painel), std::vector<std::string>{});
  {
    teste::NoIdioma ingles("en");
    GtkWidget* outro = g_object_ref_sink(TarefasParalelasPainel("c1", AlcanceDasParalelas::daConversa));
    EXPECT_EQ(teste::controlesMalNomeados(outro), std::vector<std::string>{});
    gtk_widget_destroy(outro);
    g_object_unref(outro);
  }

  // A change of the registry shows without waiting for the clock.
  Tarefas::instance().concluir("r1", EstadoTarefa::falhou);
  ASSERT_TRUE(teste::esperarAte([&] { return texto("r1", "paralela-estado").rfind("falhou · ", 0) == 0; }, 2s));
}

TEST_F(PainelParalelo, WithoutAConversationEveryConversationAndNoForm) {
  aprender();
  registrar("a", "c1", EstadoTarefa::pausada, 1'000).aguardandoVaga = true;
  registrar("b", "c2", EstadoTarefa::rodando, 1'000, 1'000);
  registrar("alheia", "c3", EstadoTarefa::rodando, 1'000, 1'000).dono = std::string(64, 'f');
  abrir("");
  EXPECT_NE(linha("a"), nullptr);
  EXPECT_NE(linha("b"), nullptr);
  EXPECT_EQ(linha("alheia"), nullptr);
  EXPECT_EQ(teste::achar(painel, "formulario-paralelo-botao"), nullptr);
  // Another account's worker takes a slot this account cannot see the end of.
  EXPECT_EQ(texto("a", "paralela-espera"), "Sem previsão ainda");

  Tarefas::instance().lista.clear();
  Tarefas::instance().notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return linha("a") == nullptr; }, 2s));
  GtkWidget* vazio = teste::achar(painel, "tarefas-paralelas-vazias");
  EXPECT_TRUE(gtk_widget_get_visible(vazio));
  EXPECT_EQ(teste::textoDe(vazio), "Nenhuma tarefa em paralelo.");
}

// A conversation id that names none belongs to no conversation: nothing of
// the account's is listed, and no task can be started for it.
TEST_F(PainelParalelo, ABlankConversationListsNothingAndOffersNoForm) {
  registrar("a", "c1", EstadoTarefa::rodando, 1'000, 1'000);
  registrar("b", "", EstadoTarefa::rodando, 1'000, 1'000);
  for (const char* conversa : {"", "   "}) {
    SCOPED_TRACE(std::string("\"") + conversa + "\"");
    abrir(conversa, {}, AlcanceDasParalelas::daConversa);
    EXPECT_EQ(linha("a"), nullptr);
    EXPECT_EQ(linha("b"), nullptr);
    EXPECT_EQ(teste::achar(painel, "formulario-paralelo-botao"), nullptr);
    GtkWidget* vazio = teste::achar(painel, "tarefas-paralelas-vazias");
    ASSERT_NE(vazio, nullptr);
    EXPECT_TRUE(gtk_widget_get_visible(vazio));
    gtk_widget_destroy(janela);
    janela = nullptr;
  }
  // A padded id is its conversation's.
  abrir(" c1 ", {}, AlcanceDasParalelas::daConversa);
  EXPECT_NE(linha("a"), nullptr);
  EXPECT_EQ(linha("b"), nullptr);
}

TEST_F(PainelParalelo, TheMenuOffersWhatTheStateAllowsAndReachesTheRegistry) {
  registrar("r1", "c1", EstadoTarefa::rodando, 1'000, 1'000);
  const Tarefa q = base::rodar(Tarefas::instance().iniciarTrabalhadorParalelo("c1", "faça", "Na fila", area("q1")));
  abrir("c1");

  GtkWidget* menu = menuDe(q.id);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(itens(menu), (std::vector<std::string>{"paralela-git", "paralela-terminal", "paralela-cancelar"}));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  teste::girar(50ms);

  menu = menuDe("r1");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(itens(menu),
            (std::vector<std::string>{"paralela-git", "paralela-terminal", "paralela-pausar", "paralela-cancelar"}));
  escolher(menu, "paralela-pausar");
  ASSERT_TRUE(teste::esperarAte([&] { return registro("r1").estado == EstadoTarefa::pausada; }, 2s));
  ASSERT_TRUE(teste::esperarAte([&] { return texto("r1", "paralela-estado").rfind("pausada · ", 0) == 0; }, 2s));

  menu = menuDe("r1");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(itens(menu),
            (std::vector<std::string>{"paralela-git", "paralela-terminal", "paralela-retomar", "paralela-cancelar"}));
  escolher(menu, "paralela-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return registro("r1").estado == EstadoTarefa::parada; }, 2s));

  menu = menuDe("r1");
  ASSERT_NE(menu, nullptr);
  escolher(menu, "paralela-git");
  EXPECT_EQ(telaAberta(), "git-paralela-r1");

  // A secondary click on a row opens its menu at the pointer.
  GtkWidget* toque = gtk_bin_get_child(GTK_BIN(linha(q.id)));
  menu = teste::menuAbertoPor(linha(q.id), [&] {
    GdkEvent* e = gdk_event_new(GDK_BUTTON_PRESS);
    e->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toque)));
    e->button.button = GDK_BUTTON_SECONDARY;
    e->button.time = guint32(g_get_monotonic_time() / 1000);
    gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(toque, e);
    gdk_event_free(e);
  });
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(itens(menu), (std::vector<std::string>{"paralela-git", "paralela-terminal", "paralela-cancelar"}));
  escolher(menu, "paralela-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return registro(q.id).estado == EstadoTarefa::parada; }, 2s));

  // A tap on the row opens the same screen.
  TelasNoLayout::fechar();
  g_signal_emit_by_name(teste::achar(painel, "tarefas-paralelas-lista"), "row-activated", linha(q.id));
  EXPECT_EQ(telaAberta(), "git-paralela-" + q.id);
}

TEST_F(PainelParalelo, TheTerminalOpensAShellInTheTasksWorkTree) {
  Terminais::instance().usar(Store::instance());
  definir(Capacidade::terminalLocal, Permissao::permitir);
  char* d = g_dir_make_tmp("area-paralela-XXXXXX", nullptr);
  const std::string pasta = d;
  g_free(d);
  Tarefa& t = registrar("r1", "c1", EstadoTarefa::rodando, 1'000, 1'000);
  auto j = nlohmann::json::parse(t.areaParalela);
  j["caminho"] = pasta;
  t.areaParalela = j.dump();
  abrir("c1");
  escolher(menuDe("r1"), "paralela-terminal");
  ASSERT_TRUE(teste::esperarAte([&] { return telaAberta() == "terminal-paralela-r1"; }, 15s));
  Terminal* terminal = Terminais::instance().existente("r1");
  ASSERT_NE(terminal, nullptr);
  const auto saida = base::rodar(terminal->rodar("pwd", std::nullopt));
  ASSERT_TRUE(saida);
  EXPECT_NE(saida->texto.find(pasta), std::string::npos) << saida->texto;
  base::rodar(Terminais::instance().descartar("r1"));
  Terminais::instance().soltar();
  g_rmdir(pasta.c_str());
}

TEST_F(PainelParalelo, ARowBuiltBeforeTheAccountChangedDoesNothing) {
  registrar("r1", "c1", EstadoTarefa::rodando, 1'000, 1'000);
  abrir("c1");
  GtkWidget* form = teste::achar(painel, "formulario-paralelo");
  GtkWidget* menu = menuDe("r1");
  ASSERT_NE(menu, nullptr);
  // Another account signs in while the menu is open; the task keeps its
  // owner key, as if the earlier account came back.
  Tarefas::instance().chaveDoDono = [] { return std::string(64, 'e'); };
  escolher(menu, "paralela-pausar");
  teste::girar(50ms);
  Tarefas::instance().chaveDoDono = nullptr;
  EXPECT_EQ(registro("r1").estado, EstadoTarefa::rodando);
  EXPECT_EQ(telaAberta(), std::nullopt);

  // The new account gets a form of its own.
  Tarefas::instance().chaveDoDono = [] { return std::string(64, 'e'); };
  Tarefas::instance().notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(painel, "formulario-paralelo") != form; }, 2s));
  EXPECT_EQ(linha("r1"), nullptr);
}

TEST_F(PainelParalelo, TheFormStartsATaskAndShowsWhyItFailed) {
  struct Pedido {
    std::string conversa, instrucao, titulo;
  };
  std::vector<Pedido> pedidos;
  abrir("c1", [&](std::string c, std::string i, std::string t) -> base::Tarefa<void> {
    pedidos.push_back({c, i, t});
    throw FalhaGitParalelo("fila_cheia");
    co_return;
  });
  GtkWidget* botao = teste::achar(painel, "formulario-paralelo-botao");
  ASSERT_NE(botao, nullptr);
  EXPECT_EQ(std::string(gtk_button_get_label(GTK_BUTTON(botao))), "Nova tarefa em paralelo");
  gtk_button_clicked(GTK_BUTTON(botao));
  teste::girar(50ms);
  GtkWidget* nome = teste::acharNasJanelas("formulario-paralelo-campo-0");
  GtkWidget* oque = teste::acharNasJanelas("formulario-paralelo-campo-1");
  ASSERT_TRUE(nome && oque);
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(nome)), "Nome da tarefa");
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(oque)), "O que o agente deve fazer");
  gtk_entry_set_text(GTK_ENTRY(nome), " Corrigir login ");
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(oque)), "Conserte o teste de login", -1);
  gtk_button_clicked(GTK_BUTTON(teste::acharNasJanelas("formulario-paralelo-continuar")));
  ASSERT_TRUE(teste::esperarAte([&] { return !pedidos.empty(); }, 2s));
  EXPECT_EQ(pedidos[0].conversa, "c1");
  EXPECT_EQ(pedidos[0].instrucao, "Conserte o teste de login");
  EXPECT_EQ(pedidos[0].titulo, "Corrigir login");

  const std::string esperado = mensagemGitParalelo(FalhaGitParalelo("fila_cheia"));
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        for (GtkWidget* s : teste::todos(janela, [](GtkWidget* w) {
               return g_strcmp0(gtk_widget_get_name(w), "aviso_texto") == 0;
             }))
          if (teste::textoDe(s) == esperado) return true;
        return false;
      },
      2s));
  EXPECT_TRUE(gtk_widget_get_sensitive(botao)) << "ready for another try";
}

} // namespace
} // namespace zerezi
