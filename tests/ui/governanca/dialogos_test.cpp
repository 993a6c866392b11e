#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/janela/navegador.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/permissoes/politica.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/comum/store_no_app.hpp"
#include "ui/governanca/dialogos.hpp"
#include "ui/governanca/publico/permissoes_page.hpp"

using namespace std::chrono_literals;
using zerezi::Capacidade;

namespace {

using teste::NavegadorDeTeste;

GtkWidget* procurar(GtkWidget* w, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(w), nome) == 0) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* l = filhos; l && !achado; l = l->next) achado = procurar(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return achado;
}

// The open dialog of that name, waited for on the loop.
GtkWidget* dialogoAberto(const char* nome) {
  GtkWidget* achado = nullptr;
  teste::esperarAte([&] {
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (gtk_widget_get_visible(GTK_WIDGET(l->data)) && g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), nome) == 0)
        achado = GTK_WIDGET(l->data);
    g_list_free(tops);
    return achado != nullptr;
  });
  return achado;
}

// Toplevels of that name still alive.
int vivos(const char* nome) {
  GList* tops = gtk_window_list_toplevels();
  int n = 0;
  for (GList* l = tops; l; l = l->next)
    if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(l->data)), nome) == 0) ++n;
  g_list_free(tops);
  return n;
}

template <typename T>
struct Resultado {
  std::optional<T> valor;
};

template <typename T>
base::Tarefa<void> guardar(base::Tarefa<T> t, Resultado<T>* r) {
  r->valor = co_await std::move(t);
}

struct Dialogos : ::testing::Test {
  // The application's services read the process's store for each test.
  teste::StoreNoApp uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override { zerezi::Navegador::definirRaiz(&nav); }
  void TearDown() override { zerezi::Navegador::definirRaiz(nullptr); }
  NavegadorDeTeste nav;
  base::EscopoDeTarefas escopo;
};

} // namespace

TEST_F(Dialogos, PermissionDialogIsModalOverTheRootWindowAndGrants) {
  Resultado<bool> r;
  escopo.disparar(guardar(zerezi::permissoes_page::pedirAutorizacao(&nav, Capacidade::arquivos, "gravar a.txt"), &r),
                  "pedido");
  GtkWidget* d = dialogoAberto("dialogo_autorizacao");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), nav.janela());
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(procurar(d, "motivo_autorizacao"))), "gravar a.txt");
  gtk_dialog_response(GTK_DIALOG(d), 1);
  ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
  EXPECT_TRUE(*r.valor);
}

TEST_F(Dialogos, ACancelledEditClosesThePermissionDialogAsRefused) {
  base::Cancelamento c;
  Resultado<bool> r;
  escopo.disparar(guardar(zerezi::permissoes_page::pedirAutorizacao(&nav, Capacidade::terminalLocal, "ls", c), &r),
                  "pedido");
  ASSERT_NE(dialogoAberto("dialogo_autorizacao"), nullptr);
  c.cancelar();
  ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
  EXPECT_FALSE(*r.valor);
  EXPECT_EQ(vivos("dialogo_autorizacao"), 0);
}

std::string textoDe(GtkWidget* d, const char* nome) {
  GtkWidget* w = procurar(d, nome);
  return w ? gtk_label_get_text(GTK_LABEL(w)) : "(ausente)";
}

TEST_F(Dialogos, EachKindOfRequestHasItsTitleBodyNoteAndButtons) {
  struct Caso {
    const char* detalhe;
    bool somenteUmaVez;
    const char* titulo;
    const char* corpo;
    const char* nota;
    bool sempre;
  };
  const char* kUnica = "Esta confirmação vale uma única vez. Confira o alvo e o efeito antes de executar.";
  const Caso casos[] = {
      {"npm test", false, "A IA quer executar isto", "npm test", "Leia antes de aceitar. Não há desfazer.", true},
      {"[CONFIRMAÇÃO OBRIGATÓRIA — apaga arquivos]\nrm -rf build", false, "Confirme esta ação sensível",
       "rm -rf build", kUnica, false},
      {"[REDE DESTA TAREFA — pypi.org]\npip install x", false, "Liberar rede nesta tarefa", "pip install x",
       "A liberação vale somente para este destino durante esta tarefa.", false},
      {"[REDE DESTA TAREFA — pypi.org]\npip install x", true, "Aprovar antes de gravar",
       "[REDE DESTA TAREFA — pypi.org]\npip install x", kUnica, false},
      {"[CONFIRMAÇÃO OBRIGATÓRIA — efeito do comando não legível no texto]\nNão dá para saber pelo texto o que "
       "este comando faz de verdade: eval executa um texto. A análise de risco não vale para ele.\n\neval \"$X\"",
       false, "Confirme esta ação sensível",
       "Não dá para saber pelo texto o que este comando faz de verdade: eval executa um texto. A análise de risco "
       "não vale para ele.\n\neval \"$X\"",
       kUnica, false},
      {"[CONFIRMAÇÃO OBRIGATÓRIA — sem quebra]", false, "Confirme esta ação sensível",
       "[CONFIRMAÇÃO OBRIGATÓRIA — sem quebra]", kUnica, false},
  };
  for (const auto& c : casos) {
    Resultado<bool> r;
    escopo.disparar(guardar(zerezi::permissoes_page::pedirAutorizacao(&nav, Capacidade::terminalLocal, c.detalhe,
                                                                      std::nullopt, c.somenteUmaVez),
                            &r),
                    "pedido");
    GtkWidget* d = dialogoAberto("dialogo_autorizacao");
    ASSERT_NE(d, nullptr) << c.detalhe;
    EXPECT_EQ(textoDe(d, "titulo_autorizacao"), c.titulo) << c.detalhe;
    EXPECT_EQ(textoDe(d, "motivo_autorizacao"), c.corpo) << c.detalhe;
    EXPECT_EQ(textoDe(d, "nota_autorizacao"), c.nota) << c.detalhe;
    EXPECT_EQ(textoDe(d, "capacidade_autorizacao"), "Terminal deste computador:");
    EXPECT_EQ(procurar(d, "sempre_autorizacao") != nullptr, c.sempre) << c.detalhe;
    // Every control carries a name for screen readers.
    for (const char* nome : {"recusar_autorizacao", "executar_autorizacao", "motivo_autorizacao"}) {
      const char* acessivel = atk_object_get_name(gtk_widget_get_accessible(procurar(d, nome)));
      EXPECT_TRUE(acessivel && *acessivel) << nome;
    }
    gtk_button_clicked(GTK_BUTTON(procurar(d, "recusar_autorizacao")));
    ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
    EXPECT_FALSE(*r.valor);
  }
}

// "Não há desfazer." only where a command truly has no undo: in a local
// project, git or not, a command runs between two photographs of the files
// and undoes with its turn, even for a guest; with no project it does not.
// Other kinds of request keep the warning.
TEST_F(Dialogos, TheNoUndoWarningFollowsWhetherTheProjectsCommandsCanBeUndone) {
  namespace fs = std::filesystem;
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-desfazer-XXXXXX").string();
  ASSERT_NE(mkdtemp(modelo.data()), nullptr);
  const std::string raiz = modelo;
  fs::create_directories(raiz + "/repo/sub");
  fs::create_directories(raiz + "/solta");
  ASSERT_EQ(std::system(("git init -q '" + raiz + "/repo'").c_str()), 0);
  // The open project and the account live in the process's store.
  if (!zerezi::Store::instance().pronto()) {
    char* pasta = g_dir_make_tmp("dialogos-desfazer-XXXXXX", nullptr);
    base::rodar(zerezi::Store::instance().init(std::string(pasta) + "/configuracoes.json"));
    g_free(pasta);
  }
  base::rodar(zerezi::Store::instance().setContaLocal("pessoa@exemplo.invalid"));
  auto& projetos = zerezi::Projetos::instance();
  struct Limpar {
    std::string raiz;
    ~Limpar() {
      base::rodar(zerezi::Projetos::instance().fechar());
      base::rodar(zerezi::Store::instance().setContaLocal(""));
      std::filesystem::remove_all(raiz);
    }
  } limpar{raiz};

  const std::string comDesfazer = "A IA faz tudo sem perguntar, inclusive rodar comando no seu computador.";
  const std::string semDesfazer = comDesfazer + " Não há desfazer.";
  struct Caso {
    std::string pasta; // empty: no project
    Capacidade capacidade;
    const char* nota;
    std::string acessoCompleto;
  } casos[] = {
      {"", Capacidade::terminalLocal, "Leia antes de aceitar. Não há desfazer.", semDesfazer},
      {raiz + "/repo/sub", Capacidade::terminalLocal, "Leia antes de aceitar.", comDesfazer},
      {raiz + "/solta", Capacidade::terminalLocal, "Leia antes de aceitar.", comDesfazer},
      {raiz + "/repo", Capacidade::redeExterna, "Leia antes de aceitar. Não há desfazer.", comDesfazer},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.pasta);
    if (c.pasta.empty()) {
      base::rodar(projetos.fechar());
    } else {
      zerezi::Projeto p;
      p.nome = fs::path(c.pasta).filename().string();
      p.caminho = c.pasta;
      base::rodar(projetos.abrir(p));
    }
    EXPECT_EQ(zerezi::subtituloDaPolitica(zerezi::kNomesDasPoliticas[2]), c.acessoCompleto);
    Resultado<bool> r;
    escopo.disparar(guardar(zerezi::permissoes_page::pedirAutorizacao(&nav, c.capacidade, "make"), &r), "pedido");
    GtkWidget* d = dialogoAberto("dialogo_autorizacao");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(textoDe(d, "nota_autorizacao"), c.nota);
    gtk_button_clicked(GTK_BUTTON(procurar(d, "recusar_autorizacao")));
    ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
  }
}

TEST_F(Dialogos, EachAnswerOfThePermissionDialog) {
  auto& p = zerezi::Permissoes::instance();
  struct Caso {
    const char* botao; // null: the window is closed
    bool esperado;
    bool lembrado;
  };
  const Caso casos[] = {
      {"executar_autorizacao", true, false},
      {"recusar_autorizacao", false, false},
      {"sempre_autorizacao", true, true},
      {nullptr, false, false},
  };
  for (const auto& c : casos) {
    const std::string comando = std::string("make ") + (c.botao ? c.botao : "fechar");
    // Asked outside the gate, "always" keeps the text exactly.
    const std::string chave = "terminal_local|" + zerezi::Permissoes::lembrancaExata(comando).assinatura;
    Resultado<bool> r;
    escopo.disparar(guardar(zerezi::permissoes_page::pedirAutorizacao(&nav, Capacidade::terminalLocal, comando), &r),
                    "pedido");
    GtkWidget* d = dialogoAberto("dialogo_autorizacao");
    ASSERT_NE(d, nullptr);
    if (c.botao) gtk_button_clicked(GTK_BUTTON(procurar(d, c.botao)));
    else gtk_window_close(GTK_WINDOW(d));
    ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); })) << comando;
    EXPECT_EQ(*r.valor, c.esperado) << comando;
    EXPECT_EQ(p.estado().sempre.count(chave) > 0, c.lembrado) << comando;
    EXPECT_EQ(vivos("dialogo_autorizacao"), 0) << comando;
  }
}

TEST_F(Dialogos, ACancellationAfterTheAnswerChangesNothing) {
  base::Cancelamento c;
  Resultado<bool> r;
  escopo.disparar(guardar(zerezi::permissoes_page::pedirAutorizacao(&nav, Capacidade::arquivos, "a.txt", c), &r),
                  "pedido");
  GtkWidget* d = dialogoAberto("dialogo_autorizacao");
  ASSERT_NE(d, nullptr);
  gtk_button_clicked(GTK_BUTTON(procurar(d, "executar_autorizacao")));
  c.cancelar();
  ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
  EXPECT_TRUE(*r.valor);
}

TEST_F(Dialogos, TheGateWaitsForTheDialogWithoutHoldingTheLoopAndARefusalIsTheModelsText) {
  auto& p = zerezi::Permissoes::instance();
  p.aoPerguntar = [this](Capacidade c, std::string pedido) {
    return zerezi::permissoes_page::pedirAutorizacao(&nav, c, std::move(pedido));
  };
  base::rodar(p.definir(Capacidade::mcp, zerezi::Permissao::perguntar));
  std::optional<std::string> resultado;
  auto exigir = [&]() -> base::Tarefa<void> {
    try {
      auto t = p.exigir(Capacidade::mcp, "servidor.ferramenta");
      co_await std::move(t);
      resultado = "ok";
    } catch (const zerezi::SemPermissao& e) {
      resultado = e.what();
    }
  };
  escopo.disparar(exigir(), "porta");
  GtkWidget* d = dialogoAberto("dialogo_autorizacao");
  ASSERT_NE(d, nullptr);
  int voltas = 0;
  const guint relogio = g_timeout_add(5, +[](gpointer n) -> gboolean { ++*static_cast<int*>(n); return G_SOURCE_CONTINUE; },
                                      &voltas);
  // The first frames of the dialog may take a while under Xvfb: count ticks, not time.
  EXPECT_TRUE(teste::esperarAte([&] { return voltas > 3; })) << "the loop runs while the person reads";
  EXPECT_FALSE(resultado);
  gtk_window_close(GTK_WINDOW(d));
  ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));
  g_source_remove(relogio);
  EXPECT_EQ(*resultado, "Sem permissão para \"servidor.ferramenta\": a porta \"Ferramentas MCP\" recusou.");
  EXPECT_EQ(p.historico().front().resultado, "negado");
  p.aoPerguntar = {};
}

// Through the gate, the dialog says what "always" keeps, and keeps exactly that.
TEST_F(Dialogos, AlwaysKeepsWhatTheDialogSaidItCovers) {
  auto& p = zerezi::Permissoes::instance();
  p.aoPerguntar = [this](Capacidade c, std::string pedido) {
    return zerezi::permissoes_page::pedirAutorizacao(&nav, c, std::move(pedido));
  };
  p.analisarComando = [](const std::string&) { return zerezi::AnaliseDeComando{}; };
  for (Capacidade c : {Capacidade::terminalLocal, Capacidade::mcp, Capacidade::arquivos})
    base::rodar(p.definir(c, zerezi::Permissao::perguntar));
  using Pedido = std::function<base::Tarefa<void>()>;
  const auto comando = [&p](std::string linha) -> Pedido {
    return [&p, linha] { return p.exigirComando(Capacidade::terminalLocal, linha); };
  };
  const std::string kMcp = "«Sempre» vale daqui em diante só para esta ferramenta deste servidor, com exatamente estes "
                           "argumentos.";
  const auto ferramenta = [&p, kMcp](std::string nome) -> Pedido {
    return [&p, kMcp, nome] {
      return p.exigir(Capacidade::mcp, "Meu Servidor: " + nome + " {}",
                      zerezi::Permissoes::lembrancaDeCampos("mcp", {"meu_servidor", "Meu Servidor", nome, "{}"}, kMcp));
    };
  };
  const auto arquivo = [&p](std::string caminho) -> Pedido {
    return [&p, caminho] { return p.exigir(Capacidade::arquivos, caminho); };
  };
  std::optional<std::string> resultado;
  const auto rodar = [&](Pedido pedido) {
    resultado.reset();
    escopo.disparar(
        [](Pedido pedido, std::optional<std::string>* r) -> base::Tarefa<void> {
          try {
            auto t = pedido();
            co_await std::move(t);
            *r = "ok";
          } catch (const zerezi::SemPermissao& e) {
            *r = e.what();
          }
        }(std::move(pedido), &resultado),
        "porta");
  };
  struct Caso {
    Pedido lembrado;
    std::string alcance;
    Pedido mesmo;
    Pedido outro;
  };
  const Caso casos[] = {
      {comando("git status"),
       "«Sempre» vale daqui em diante para todo comando que comece com estas duas palavras (maiúsculas ou minúsculas "
       "tanto faz), com outros argumentos depois, desde que não encadeie, redirecione nem substitua comandos: git status",
       comando("git status --short"), comando("git status; rm -rf ~")},
      {ferramenta("a"), kMcp, ferramenta("a"), ferramenta("b")},
      {arquivo("/home/a"), "«Sempre» vale daqui em diante só para este pedido, exatamente igual.", arquivo("/home/a"),
       arquivo("/home/ab")},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.alcance);
    rodar(c.lembrado);
    GtkWidget* d = dialogoAberto("dialogo_autorizacao");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(textoDe(d, "alcance_autorizacao"), c.alcance);
    gtk_button_clicked(GTK_BUTTON(procurar(d, "sempre_autorizacao")));
    ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));
    EXPECT_EQ(*resultado, "ok");
    ASSERT_TRUE(teste::esperarAte([&] { return vivos("dialogo_autorizacao") == 0; }));

    rodar(c.mesmo);
    ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); })) << "kept: passes without a dialog";
    EXPECT_EQ(*resultado, "ok");

    rodar(c.outro);
    d = dialogoAberto("dialogo_autorizacao");
    ASSERT_NE(d, nullptr) << "not kept: asked again";
    gtk_window_close(GTK_WINDOW(d));
    ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));
    EXPECT_NE(*resultado, "ok");
    ASSERT_TRUE(teste::esperarAte([&] { return vivos("dialogo_autorizacao") == 0; }));
  }

  // Inside the companion's fence no entry would be read: none is offered.
  rodar([&p] {
    return zerezi::Permissoes::rodarNaCercaDaDazudir(std::vector<std::string>{"/tmp"}, [&p] {
      return p.exigir(Capacidade::terminalLocal, "ls");
    });
  });
  GtkWidget* d = dialogoAberto("dialogo_autorizacao");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(procurar(d, "sempre_autorizacao"), nullptr);
  EXPECT_EQ(procurar(d, "alcance_autorizacao"), nullptr);
  gtk_window_close(GTK_WINDOW(d));
  ASSERT_TRUE(teste::esperarAte([&] { return resultado.has_value(); }));

  p.aoPerguntar = {};
  p.analisarComando = {};
  for (Capacidade c : {Capacidade::terminalLocal, Capacidade::mcp, Capacidade::arquivos})
    base::rodar(p.definir(c, zerezi::permissaoPadrao(c)));
}

TEST_F(Dialogos, QuestionDialogAnswersTheTypedTextOrAnOption) {
  Resultado<std::optional<std::string>> r;
  escopo.disparar(
      guardar(zerezi::pergunta_pessoa_dialogo::pedirRespostaDaPessoa(&nav, {"Qual nome?", {"Ana", "Bia"}, "c1"}), &r),
      "pergunta");
  GtkWidget* d = dialogoAberto("dialogo_pergunta");
  ASSERT_NE(d, nullptr);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(procurar(d, "resposta_pergunta"))), "  Carla ", -1);
  gtk_button_clicked(GTK_BUTTON(procurar(d, "enviar_resposta_pergunta")));
  ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
  EXPECT_EQ(*r.valor, std::optional<std::string>("Carla"));

  Resultado<std::optional<std::string>> r2;
  escopo.disparar(
      guardar(zerezi::pergunta_pessoa_dialogo::pedirRespostaDaPessoa(&nav, {"Qual nome?", {"Ana", "Bia"}, "c1"}), &r2),
      "pergunta");
  d = dialogoAberto("dialogo_pergunta");
  ASSERT_NE(d, nullptr);
  gtk_button_clicked(GTK_BUTTON(procurar(d, "opcao_pergunta_1")));
  ASSERT_TRUE(teste::esperarAte([&] { return r2.valor.has_value(); }));
  EXPECT_EQ(*r2.valor, std::optional<std::string>("Bia"));
}

TEST_F(Dialogos, DroppingTheWaitDestroysTheDialog) {
  Resultado<std::optional<std::string>> r;
  {
    base::EscopoDeTarefas curto;
    curto.disparar(guardar(zerezi::pergunta_pessoa_dialogo::pedirRespostaDaPessoa(&nav, {"?", {}, ""}), &r), "p");
    ASSERT_NE(dialogoAberto("dialogo_pergunta"), nullptr);
  }
  teste::girar(20ms);
  EXPECT_EQ(vivos("dialogo_pergunta"), 0);
  EXPECT_FALSE(r.valor);
}

namespace {

std::string dialogosRotulo(GtkWidget* d, const char* nome) {
  GtkWidget* w = procurar(d, nome);
  if (!w) return "(ausente)";
  if (GTK_IS_BUTTON(w) && !GTK_IS_LABEL(w)) {
    GtkWidget* filho = gtk_bin_get_child(GTK_BIN(w));
    if (GTK_IS_LABEL(filho)) return gtk_label_get_text(GTK_LABEL(filho));
    return gtk_button_get_label(GTK_BUTTON(w)) ? gtk_button_get_label(GTK_BUTTON(w)) : "";
  }
  return gtk_label_get_text(GTK_LABEL(w));
}

// A key as the field gets it from the keyboard.
bool dialogosTeclar(GtkWidget* campo, guint tecla, GdkModifierType modificadores) {
  GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
  e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(campo)));
  e->key.keyval = tecla;
  e->key.state = modificadores;
  e->key.send_event = TRUE;
  gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gboolean tratado = FALSE;
  g_signal_emit_by_name(campo, "key-press-event", e, &tratado);
  gdk_event_free(e);
  return tratado;
}

} // namespace

TEST_F(Dialogos, TheQuestionDialogShowsTheAIsTextsAndItsOwnTranslatedOnes) {
  for (const bool outra : {true, false}) {
    SCOPED_TRACE(outra);
    zerezi::PerguntaParaPessoa p{"Qual banco usar?", {"Postgres", "SQLite local"}, "c1", outra};
    Resultado<std::optional<std::string>> r;
    escopo.disparar(guardar(zerezi::pergunta_pessoa_dialogo::pedirRespostaDaPessoa(&nav, p), &r), "pergunta");
    GtkWidget* d = dialogoAberto("dialogo_pergunta");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), nav.janela());
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
    EXPECT_EQ(dialogosRotulo(d, "titulo_pergunta"), "A IA quer sua opinião");
    EXPECT_EQ(dialogosRotulo(d, "texto_pergunta"), "Qual banco usar?");
    EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(procurar(d, "texto_pergunta"))));
    EXPECT_EQ(dialogosRotulo(d, "opcao_pergunta_0"), "Postgres");
    EXPECT_EQ(dialogosRotulo(d, "opcao_pergunta_1"), "SQLite local");
    EXPECT_EQ(procurar(d, "opcao_pergunta_2"), nullptr);
    EXPECT_EQ(dialogosRotulo(d, "nota_pergunta"), "Sem resposta, a IA segue pela opção mais segura e conta qual escolheu.");
    EXPECT_EQ(dialogosRotulo(d, "deixar_pergunta"), "Deixar a IA decidir");
    EXPECT_EQ(procurar(d, "resposta_pergunta") != nullptr, outra);
    if (outra) {
      EXPECT_EQ(dialogosRotulo(d, "rotulo_outra"), "Outra");
      EXPECT_EQ(dialogosRotulo(d, "dica_resposta_pergunta"), "Escreva sua resposta");
      gchar* dica = gtk_widget_get_tooltip_text(procurar(d, "enviar_resposta_pergunta"));
      EXPECT_STREQ(dica, "Enviar resposta");
      g_free(dica);
    }
    // Closing the window (Escape, the title bar) does not drop the question.
    gtk_window_close(GTK_WINDOW(d));
    teste::girar(20ms);
    EXPECT_FALSE(r.valor);
    EXPECT_TRUE(gtk_widget_get_visible(d));
    gtk_button_clicked(GTK_BUTTON(procurar(d, "deixar_pergunta")));
    ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
    EXPECT_EQ(*r.valor, std::nullopt);
    EXPECT_EQ(vivos("dialogo_pergunta"), 0);
  }
}

TEST_F(Dialogos, TheFreeAnswerSendsOnEnterKeepsShiftEnterAndIgnoresBlanks) {
  Resultado<std::optional<std::string>> r;
  zerezi::PerguntaParaPessoa p{"Qual nome?", {"Ana", "Bia"}, "c1"};
  escopo.disparar(guardar(zerezi::pergunta_pessoa_dialogo::pedirRespostaDaPessoa(&nav, p), &r), "pergunta");
  GtkWidget* d = dialogoAberto("dialogo_pergunta");
  ASSERT_NE(d, nullptr);
  GtkWidget* campo = procurar(d, "resposta_pergunta");
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_realized(campo); }));
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo));

  // Blanks only: neither the button nor Enter closes the dialog.
  gtk_text_buffer_set_text(b, " \n\t ", -1);
  gtk_button_clicked(GTK_BUTTON(procurar(d, "enviar_resposta_pergunta")));
  EXPECT_TRUE(dialogosTeclar(campo, GDK_KEY_Return, GdkModifierType(0)));
  teste::girar(20ms);
  EXPECT_FALSE(r.valor);
  EXPECT_TRUE(gtk_widget_get_visible(d));

  // Shift+Enter is the field's own (a new line), not a send.
  gtk_text_buffer_set_text(b, "Bia", -1);
  dialogosTeclar(campo, GDK_KEY_Return, GDK_SHIFT_MASK);
  teste::girar(20ms);
  EXPECT_FALSE(r.valor);
  EXPECT_TRUE(gtk_widget_get_visible(d));

  // Keypad Enter sends; an answer equal to an option comes back as that option.
  gtk_text_buffer_set_text(b, " Bia ", -1);
  EXPECT_TRUE(dialogosTeclar(campo, GDK_KEY_KP_Enter, GdkModifierType(0)));
  ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
  EXPECT_EQ(*r.valor, std::optional<std::string>("Bia"));
  EXPECT_EQ(vivos("dialogo_pergunta"), 0);
}

TEST_F(Dialogos, TheQuestionDialogClosesItselfWithNoAnswerWhenItsTimeRunsOut) {
  Resultado<std::optional<std::string>> r;
  zerezi::PerguntaParaPessoa p{"Continuar?", {"Sim", "Não"}, "c1"};
  p.tempoLimite = 50ms;
  escopo.disparar(guardar(zerezi::pergunta_pessoa_dialogo::pedirRespostaDaPessoa(&nav, p), &r), "pergunta");
  ASSERT_TRUE(teste::esperarAte([&] { return r.valor.has_value(); }));
  EXPECT_EQ(*r.valor, std::nullopt);
  EXPECT_EQ(vivos("dialogo_pergunta"), 0);

  // Answered before its time, the dialog's timer goes with it.
  Resultado<std::optional<std::string>> r2;
  p.tempoLimite = 200ms;
  escopo.disparar(guardar(zerezi::pergunta_pessoa_dialogo::pedirRespostaDaPessoa(&nav, p), &r2), "pergunta");
  GtkWidget* d = dialogoAberto("dialogo_pergunta");
  ASSERT_NE(d, nullptr);
  gtk_button_clicked(GTK_BUTTON(procurar(d, "opcao_pergunta_0")));
  ASSERT_TRUE(teste::esperarAte([&] { return r2.valor.has_value(); }));
  EXPECT_EQ(*r2.valor, std::optional<std::string>("Sim"));
  teste::girar(300ms);
  EXPECT_EQ(vivos("dialogo_pergunta"), 0);
}
