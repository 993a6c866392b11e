// The coding chat as a person drives it: "Vou codar", a folder through the
// desktop chooser, a question, the permission dialog, the edits card and the
// turn undone from its task card, over the fake provider and a real git
// repository.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/familias/lista_de_ferramentas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"
#include "core/ferramentas/comando/rodar_comando.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/contexto_de_edicao.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/navegador_de_teste.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/chat/chat_page.hpp"
#include "ui/governanca/dialogos.hpp"
#include "ui/governanca/publico/permissoes_page.hpp"
#include "ui/terminal/emulador_na_tela.hpp"
#include "ui/terminal/terminal_view.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
using nlohmann::json;
using teste::achar;

namespace {

fakes::RoteiroDaResposta chamada(const std::string& nome, const json& args) {
  json calls = json::array({{{"index", 0},
                             {"id", "c-" + nome},
                             {"type", "function"},
                             {"function", {{"name", nome}, {"arguments", args.dump()}}}}});
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(
      {json{{"choices", {{{"index", 0}, {"delta", {{"tool_calls", calls}}}}}}}.dump(),
       json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "tool_calls"}}}}}.dump()}));
}

fakes::RoteiroDaResposta texto(const std::string& t) {
  return fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(
      {json{{"choices", {{{"index", 0}, {"delta", {{"content", t}}}}}}}.dump(),
       json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "stop"}}}}}.dump()}));
}

GtkWidget* janelaMapeada(const std::function<bool(GtkWidget*)>& e) {
  GtkWidget* achada = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next)
    if (gtk_widget_get_mapped(GTK_WIDGET(l->data)) && e(GTK_WIDGET(l->data))) achada = GTK_WIDGET(l->data);
  g_list_free(janelas);
  return achada;
}

// A key addressed to that window, put on the loop's event queue so that GTK
// routes it as it routes a real one: through grabs to the window's focus.
void codarTecla(GtkWidget* janela, guint valor, GdkModifierType modificadores = GdkModifierType(0)) {
  GdkDisplay* tela = gdk_display_get_default();
  GdkKeymapKey* chaves = nullptr;
  gint n = 0;
  GdkKeymapKey chave{};
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(tela), valor, &chaves, &n) && n) chave = chaves[0];
  g_free(chaves);
  for (GdkEventType tipo : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* e = gdk_event_new(tipo);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    e->key.send_event = TRUE;
    e->key.keyval = valor;
    e->key.state = modificadores;
    e->key.hardware_keycode = static_cast<guint16>(chave.keycode);
    e->key.group = static_cast<guint8>(chave.group);
    e->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(e, gdk_seat_get_keyboard(gdk_display_get_default_seat(tela)));
    gdk_event_put(e);
    gdk_event_free(e);
  }
  teste::girar(5ms);
}

struct Codar : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
    repo = teste::pastaSozinha("zerezi-codar");
    teste::saidaDoGit(repo, "init -q -b principal");
    teste::saidaDoGit(repo, "config user.email pessoa@exemplo.com");
    teste::saidaDoGit(repo, "config user.name Pessoa");
    teste::escreverArquivo(repo + "/README.md", "Olá\n");
    teste::escreverArquivo(repo + "/outro.py", "x = 1\n");
    teste::saidaDoGit(repo, "add -A");
    teste::saidaDoGit(repo, "commit -q -m inicial");
    // The person's own uncommitted work, which the undo must not touch.
    teste::escreverArquivo(repo + "/outro.py", "x = 2\n");
    head = teste::saidaDoGit(repo, "rev-parse HEAD");

    ProviderProfile perfil("p1");
    perfil.name = "Local";
    perfil.baseUrl = provedor.endereco() + "/v1";
    perfil.model = "m";
    provedoresEMotores(*estado).providers.push_back(perfil);
    registrarFerramentasDeArquivo();
    ligarVizinhosDasFerramentasDeArquivo();
    ligarZonaDoCatalogo();

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1280, 760);
    nav = std::make_unique<teste::NavegadorDeTeste>(GTK_WINDOW(janela));
    Navegador::definirRaiz(nav.get());
    Permissoes::instance().aoPerguntar = [this](Capacidade c, std::string motivo) -> base::Tarefa<bool> {
      co_return co_await permissoes_page::pedirAutorizacao(nav.get(), c, std::move(motivo),
                                                          ContextoDeEdicao::cancelamento());
    };
  }
  void TearDown() override {
    // A chooser a failed step left open would answer the next test's steps.
    while (GtkWidget* aberto = janelaMapeada([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); })) {
      gtk_dialog_response(GTK_DIALOG(aberto), GTK_RESPONSE_CANCEL);
      teste::esperarAte([&] { return !gtk_widget_get_mapped(aberto); });
      if (gtk_widget_get_mapped(aberto)) gtk_widget_destroy(aberto);
    }
    Permissoes::instance().aoPerguntar = {};
    Ferramentas::instance().vizinhos = {};
    Navegador::definirRaiz(nullptr);
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    Projetos::instance().usar(*store);
    teste::EstadoTeste::TearDown();
  }

  // "Vou codar" opens the selector; "Novo projeto" closes it, then the
  // desktop's folder chooser opens: the chooser, or nothing in time.
  GtkWidget* abrirOEscolhedor(GtkWidget* pagina) {
    gtk_button_clicked(GTK_BUTTON(achar(pagina, "modo-codar")));
    GtkWidget* seletor = nullptr;
    if (!teste::esperarAte([&] { return (seletor = teste::acharNasJanelas("escolher-projeto")) != nullptr; }))
      return nullptr;
    gtk_button_clicked(GTK_BUTTON(achar(seletor, "acao-novo-projeto")));
    GtkWidget* escolhedor = nullptr;
    teste::esperarAte([&] {
      return (escolhedor = janelaMapeada([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); })) != nullptr;
    });
    return escolhedor;
  }

  // The chat page in the test window, drawn.
  GtkWidget* mostrarPagina() {
    GtkWidget* pagina = ChatPage(*estado);
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    teste::girar(80ms);
    return pagina;
  }

  // "Vou codar" on the page, the test repository picked in the chooser, and
  // the conversation on it.
  void escolherORepositorio(GtkWidget* pagina) {
    GtkWidget* escolhedor = abrirOEscolhedor(pagina);
    ASSERT_NE(escolhedor, nullptr);
    EXPECT_FALSE(teste::acharNasJanelas("escolher-projeto"));
    ASSERT_TRUE(gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(escolhedor), repo.c_str()));
    ASSERT_TRUE(teste::esperarAte([&] {
      char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(escolhedor));
      const bool pronto = f && repo == f;
      g_free(f);
      return pronto;
    }));
    gtk_dialog_response(GTK_DIALOG(escolhedor), GTK_RESPONSE_ACCEPT);
    const std::string nome = repo.substr(repo.rfind('/') + 1);
    ASSERT_TRUE(teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->projeto == nome; }));
  }

  // Whether the conversation's turn has ended (or never started).
  bool turnoParado(const std::string& id) {
    auto& s = motorDeTurnos(*estado).sessoes;
    auto it = s.find(id);
    return it == s.end() || !it->second || !it->second->gerando;
  }

  // Answers the permission dialog the next time it shows.
  void executarUmaVez() { responderAutorizacao("executar_autorizacao"); }
  void responderAutorizacao(const char* botao) {
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return (d = janelaMapeada([](GtkWidget* w) {
                                                  return achar(w, "executar_autorizacao") != nullptr;
                                                })) != nullptr; },
                                  5s));
    gtk_button_clicked(GTK_BUTTON(achar(d, botao)));
    ASSERT_TRUE(teste::esperarAte([&] { return !janelaMapeada([](GtkWidget* w) {
      return achar(w, "executar_autorizacao") != nullptr;
    }); }));
  }

  fakes::ProvedorDeIa provedor;
  std::string repo, head;
  GtkWidget* janela = nullptr;
  std::unique_ptr<teste::NavegadorDeTeste> nav;
};

TEST_F(Codar, FolderQuestionPermissionEditsAndUndo) {
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {chamada("ler_arquivo", {{"caminho", "README.md"}}),
                                 chamada("editar_arquivo",
                                         {{"caminho", "README.md"}, {"trecho_antigo", "Olá"}, {"trecho_novo", "Olá, mundo"}}),
                                 texto("Troquei Olá por Olá, mundo.")});
  GtkWidget* pagina = mostrarPagina();
  auto* p = PaginaDoChat::de(pagina);
  escolherORepositorio(pagina);
  if (HasFatalFailure()) return;

  // The question; the gate asks before the read and before the edit.
  p->entrada().definirTexto("Mude o README");
  teste::girar(20ms);
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "compositor-enviar")));
  executarUmaVez();
  executarUmaVez();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::lerArquivo(repo + "/README.md") == "Olá, mundo\n"; }, 5s));
  const std::string id = nucleo(*estado).current->id();
  ASSERT_TRUE(teste::esperarAte([&] { return turnoParado(id); }, 5s));

  // The edits card and the task card's undo, once the answer is settled.
  teste::girar(300ms);
  ASSERT_NE(achar(pagina, "cartao-de-edicoes"), nullptr);
  GtkWidget* cartao = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (cartao = achar(pagina, "cartao-tarefa-slim")) != nullptr; }, 5s));
  // The audit closed the task: the card tells its real end, not a stop
  // midway, and no check ran after the edit to call it verified.
  EXPECT_EQ(teste::textoDe(achar(cartao, "titulo-do-cartao")), "Tarefa concluída");
  gtk_button_clicked(GTK_BUTTON(achar(cartao, "cartao-tarefa-cabecalho")));
  GtkWidget* desfazer = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    cartao = achar(pagina, "cartao-tarefa-slim");
    return cartao && (desfazer = achar(cartao, "desfazer-turno")) != nullptr;
  }));
  gtk_button_clicked(GTK_BUTTON(desfazer));
  GtkWidget* confirmar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (confirmar = teste::janelaChamada("confirmar-desfazer")) != nullptr; }));
  gtk_dialog_response(GTK_DIALOG(confirmar), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return teste::lerArquivo(repo + "/README.md") == "Olá\n"; }, 5s)) << [&] {
    std::string r;
    for (const auto& m : base::rodar(db->listMessages(id)))
      if (m.execucao) r += m.execucao->toJson().dump() + "\n";
    return r;
  }();
  EXPECT_EQ(teste::lerArquivo(repo + "/outro.py"), "x = 2\n");
  EXPECT_EQ(teste::saidaDoGit(repo, "rev-parse HEAD"), head);
  EXPECT_EQ(teste::saidaDoGit(repo, "status --porcelain"), " M outro.py\n");
}

// The folder typed into the chooser as a person does: Ctrl+L, the path, its
// accept button. The selector must be gone and the chooser hold the keys.
TEST_F(Codar, TheFolderTypedIntoTheChooserBecomesTheProject) {
  GtkWidget* pagina = mostrarPagina();
  GtkWidget* escolhedor = abrirOEscolhedor(pagina);
  ASSERT_NE(escolhedor, nullptr);
  EXPECT_FALSE(teste::acharNasJanelas("escolher-projeto"));
  // The X focus is not the app's to give: on the test display, with no window
  // manager, it goes to the window under the pointer or to whichever program
  // took it last. What the app decides is that the chooser holds the grab and
  // that nothing of its own still grabs the keyboard away from it.
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(escolhedor)));
  EXPECT_EQ(gtk_grab_get_current(), escolhedor) << "the window behind still takes the clicks";
  GdkDisplay* tela = gdk_display_get_default();
  EXPECT_FALSE(gdk_display_device_is_grabbed(tela, gdk_seat_get_keyboard(gdk_display_get_default_seat(tela))));

  codarTecla(escolhedor, GDK_KEY_l, GDK_CONTROL_MASK);
  GtkWidget* local = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    local = gtk_window_get_focus(GTK_WINDOW(escolhedor));
    return GTK_IS_ENTRY(local);
  })) << "Ctrl+L did not reach the chooser";
  // Its suggestions arrive as the folders load, in the middle of keys typed
  // this fast, and would garble the path; a person reads them first.
  gtk_entry_completion_set_match_func(gtk_entry_get_completion(GTK_ENTRY(local)),
                                      [](GtkEntryCompletion*, const gchar*, GtkTreeIter*, gpointer) { return FALSE; },
                                      nullptr, nullptr);
  // Whatever the entry starts with goes: the typing replaces it.
  codarTecla(escolhedor, GDK_KEY_a, GDK_CONTROL_MASK);
  // One key at a time, each seen before the next: a busy machine's chooser
  // (loading a crowded /tmp) can take longer than one wait for the lot.
  for (std::size_t i = 0; i < repo.size(); ++i) {
    codarTecla(escolhedor, gdk_unicode_to_keyval(static_cast<guchar>(repo[i])));
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_entry_get_text(GTK_ENTRY(local)) == repo.substr(0, i + 1); }))
        << gtk_entry_get_text(GTK_ENTRY(local));
  }
  // Enter on a folder's path keeps this chooser open; its accept button takes it.
  GtkWidget* aceitar = gtk_window_get_default_widget(GTK_WINDOW(escolhedor));
  ASSERT_TRUE(GTK_IS_BUTTON(aceitar));
  gtk_button_clicked(GTK_BUTTON(aceitar));
  const std::string nome = repo.substr(repo.rfind('/') + 1);
  // The chooser answers and the project is registered off a loaded machine's main loop.
  ASSERT_TRUE(teste::esperarAte([&] { return nucleo(*estado).current && nucleo(*estado).current->projeto == nome; },
                                std::chrono::milliseconds(20000)));
  EXPECT_EQ(Projetos::instance().porNome(nome)->caminho, repo);
  EXPECT_FALSE(janelaMapeada([](GtkWidget* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); }));
}

// Twenty numbered lines with the second and the seventeenth given: two hunks.
std::string vinteLinhas(const std::string& segunda, const std::string& decimaSetima) {
  std::string r;
  for (int i = 1; i <= 20; ++i)
    r += i == 2 ? segunda : i == 17 ? decimaSetima : "linha " + std::to_string(i) + "\n";
  return r;
}

// The edits card's "Revisar" opens the code review; one hunk refused there
// is put back on disk and the other stays.
TEST_F(Codar, TheEditsCardReviewUndoesOneHunk) {
  teste::escreverArquivo(repo + "/notas.txt", vinteLinhas("linha 2\n", "linha 17\n"));
  const std::string daIa = vinteLinhas("segunda da IA\n", "décima sétima da IA\n");
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {chamada("escrever_arquivo", {{"caminho", "notas.txt"}, {"conteudo", daIa}}),
                                 texto("Reescrevi as notas.")});
  GtkWidget* pagina = mostrarPagina();
  auto* p = PaginaDoChat::de(pagina);
  escolherORepositorio(pagina);
  if (HasFatalFailure()) return;

  p->entrada().definirTexto("Reescreva as notas");
  teste::girar(20ms);
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "compositor-enviar")));
  executarUmaVez();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::lerArquivo(repo + "/notas.txt") == daIa; }, 5s));
  const std::string id = nucleo(*estado).current->id();
  ASSERT_TRUE(teste::esperarAte([&] { return turnoParado(id); }, 5s));
  teste::girar(300ms);

  GtkWidget* revisar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* cartao = achar(pagina, "cartao-de-edicoes");
    return cartao && (revisar = achar(cartao, "revisar-edicoes")) != nullptr;
  }, 5s));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(revisar)), "Revisar");
  gtk_button_clicked(GTK_BUTTON(revisar));
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("revisao-de-codigo")) != nullptr; }));
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialogo)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialogo)), GTK_WINDOW(janela));
  // The window manager's close is refused: only the close button closes it.
  GdkEvent* fechar = gdk_event_new(GDK_DELETE);
  fechar->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(dialogo)));
  gtk_main_do_event(fechar);
  gdk_event_free(fechar);
  teste::girar(20ms);
  ASSERT_EQ(teste::janelaChamada("revisao-de-codigo"), dialogo);

  GtkWidget* rejeitar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (rejeitar = achar(dialogo, "rejeitar-trecho-16")) != nullptr; }, 5s));
  EXPECT_NE(achar(dialogo, "aceitar-trecho-1"), nullptr);
  gtk_button_clicked(GTK_BUTTON(rejeitar));
  GtkWidget* confirmar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (confirmar = teste::janelaChamada("confirmar-revisao")) != nullptr; }));
  gtk_dialog_response(GTK_DIALOG(confirmar), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte(
      [&] { return teste::lerArquivo(repo + "/notas.txt") == vinteLinhas("segunda da IA\n", "linha 17\n"); }, 5s))
      << teste::lerArquivo(repo + "/notas.txt");
  // The pane loads again with the one hunk left.
  ASSERT_TRUE(teste::esperarAte([&] {
    return achar(dialogo, "rejeitar-trecho-1") != nullptr && achar(dialogo, "rejeitar-trecho-16") == nullptr;
  }, 5s));
  EXPECT_EQ(teste::lerArquivo(repo + "/outro.py"), "x = 2\n");
  EXPECT_EQ(teste::saidaDoGit(repo, "rev-parse HEAD"), head);
  gtk_button_clicked(GTK_BUTTON(achar(dialogo, "fechar-revisao")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("revisao-de-codigo") == nullptr; }));
}

// The command the model runs shows, as typed, in the conversation's terminal
// below the messages.
TEST_F(Codar, TheCommandTheModelRanShowsInTheTerminalBelowTheMessages) {
  instalarEmuladorDeTerminal();
  registrarFerramentaDeComando();
  auto& area = AreaTrabalho::instance();
  area.conversaAtual = [this]() -> std::optional<std::string> {
    return nucleo(*estado).current ? std::optional<std::string>(nucleo(*estado).current->id()) : std::nullopt;
  };
  area.modoCodigo = [this] { return nucleo(*estado).current && nucleo(*estado).current->codigo; };
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {chamada("rodar_comando", {{"comando", "echo feito-pelo-modelo; ls"}}),
                                 texto("Rodei.")});
  GtkWidget* pagina = mostrarPagina();
  auto* p = PaginaDoChat::de(pagina);
  escolherORepositorio(pagina);
  if (HasFatalFailure()) return;
  const std::string id = nucleo(*estado).current->id();
  // The project's own permissions: this computer's terminal allowed.
  base::rodar(Permissoes::instance().definir(Capacidade::terminalLocal, Permissao::permitir));

  // The title bar's terminal button opens the dock.
  area.alternarDoca();
  GtkWidget* doca = achar(pagina, "doca-do-terminal");
  ASSERT_TRUE(doca && gtk_widget_get_visible(doca));
  GtkWidget* vista = achar(doca, "terminal-view");
  ASSERT_NE(vista, nullptr);
  Terminal& t = Terminais::instance().de(id);
  EXPECT_EQ(terminal_view::terminalDe(vista), &t);
  ASSERT_TRUE(teste::esperarAte([&] { return t.aberto; }, 10s)) << t.erro.value_or("");

  p->entrada().definirTexto("Rode o eco");
  teste::girar(20ms);
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "compositor-enviar")));
  auto* tela = EmuladorNaTela::de(t.emulador());
  ASSERT_NE(tela, nullptr);
  auto naTela = [&](const std::string& texto) {
    const auto l = tela->linhasNaTela(200);
    return std::find(l.begin(), l.end(), texto) != l.end();
  };
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        // The gate may ask once before the command.
        if (GtkWidget* d = janelaMapeada([](GtkWidget* w) { return achar(w, "executar_autorizacao") != nullptr; }))
          gtk_button_clicked(GTK_BUTTON(achar(d, "executar_autorizacao")));
        // ls sorts by the locale's collation: pt_BR puts lower case first.
        return naTela("feito-pelo-modelo") && (naTela("README.md  outro.py") || naTela("outro.py  README.md"));
      },
      15s))
      << ::testing::PrintToString(tela->linhasNaTela(20));
  ASSERT_TRUE(teste::esperarAte([&] { return turnoParado(id); }, 10s));
  area.conversaAtual = {};
  area.modoCodigo = {};
  auto fechar = Terminais::instance().fecharTodos();
  base::rodar(std::move(fechar));
}

// The top of `w` and its bottom in the page's coordinates.
std::pair<int, int> alturasNaPagina(GtkWidget* w, GtkWidget* pagina) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(w, pagina, 0, 0, &x, &y);
  return {y, y + gtk_widget_get_allocated_height(w)};
}

// A finished three-tool answer as a new person first sees it: the tools
// card, the text right under it and the table tight in the text, with no
// blank band between them however the answer was laid out while it streamed.
TEST_F(Codar, AFinishedThreeToolAnswerHasNoBlankBandsAroundItsText) {
  provedor.responderEmSequencia(
      "POST", "/v1/chat/completions",
      {chamada("ler_arquivo", {{"caminho", "README.md"}}), chamada("ler_arquivo", {{"caminho", "outro.py"}}),
       chamada("listar_pasta", {{"caminho", "."}}),
       texto("Li os dois arquivos do projeto.\n\nO README tem uma linha.\n\nO outro.py também.\n\n"
             "## Resumo\n\n- um item\n- outro item\n\n| Arquivo | Linhas |\n|---|---|\n| README.md | 1 |\n"
             "| outro.py | 1 |\n\nNada mais a fazer.\n\nSe quiser, continuo.\n\nAté logo.")});
  GtkWidget* pagina = mostrarPagina();
  auto* p = PaginaDoChat::de(pagina);
  escolherORepositorio(pagina);
  if (HasFatalFailure()) return;
  const std::string id = nucleo(*estado).current->id();
  p->entrada().definirTexto("Leia o projeto");
  teste::girar(20ms);
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "compositor-enviar")));
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        if (GtkWidget* d = janelaMapeada([](GtkWidget* w) { return achar(w, "executar_autorizacao") != nullptr; }))
          gtk_button_clicked(GTK_BUTTON(achar(d, "executar_autorizacao")));
        return turnoParado(id) && nucleo(*estado).messages.size() == 2;
      },
      15s));
  const std::string resposta = nucleo(*estado).messages.back().id();
  // The bands measured on the answer as the page shows it now.
  auto medir = [&](const char* quando) {
    SCOPED_TRACE(quando);
    teste::girar(400ms);
    GtkWidget* corpo = achar(pagina, "conteudo-" + resposta);
    ASSERT_NE(corpo, nullptr);
    GtkWidget* ferramentas = achar(corpo, "sanfona-intercalada-de-acoes");
    GtkWidget* tabela = achar(corpo, "tabela-da-conversa");
    ASSERT_NE(ferramentas, nullptr);
    ASSERT_NE(tabela, nullptr);
    // The shown label or text view holding that text, outside the table.
    auto comTexto = [&](const std::string& trecho) -> GtkWidget* {
      auto achados = teste::todos(corpo, [&](GtkWidget* w) {
        if (!gtk_widget_get_mapped(w) || gtk_widget_get_ancestor(w, GTK_TYPE_GRID)) return false;
        std::string texto;
        if (GTK_IS_LABEL(w)) texto = gtk_label_get_text(GTK_LABEL(w));
        if (GTK_IS_TEXT_VIEW(w)) {
          GtkTextIter a, b;
          GtkTextBuffer* buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
          gtk_text_buffer_get_bounds(buf, &a, &b);
          char* t = gtk_text_buffer_get_text(buf, &a, &b, FALSE);
          texto = t;
          g_free(t);
        }
        return texto.find(trecho) != std::string::npos;
      });
      return achados.empty() ? nullptr : achados.front();
    };
    GtkWidget* primeiro = comTexto("Li os dois");
    GtkWidget* antesDaTabela = comTexto("outro item");
    GtkWidget* depoisDaTabela = comTexto("Nada mais");
    ASSERT_TRUE(primeiro && antesDaTabela && depoisDaTabela);
    const int cartaoFim = alturasNaPagina(ferramentas, pagina).second;
    const auto [tabelaTopo, tabelaFim] = alturasNaPagina(tabela, pagina);
    const int textoTopo = alturasNaPagina(primeiro, pagina).first;
    EXPECT_LE(cartaoFim, textoTopo);
    EXPECT_LE(textoTopo - cartaoFim, 32) << "between the tools card and the text";
    EXPECT_LE(tabelaTopo - alturasNaPagina(antesDaTabela, pagina).second, 48) << "between the text and the table";
    EXPECT_LE(alturasNaPagina(depoisDaTabela, pagina).first - tabelaFim, 32) << "between the table and the text below";
  };
  medir("as the turn ended");
  // Opened again, as after a restart: the answer is drawn whole at once.
  base::rodar(operacoesDaBiblioteca(*estado).newConversation());
  teste::girar(100ms);
  base::rodar(operacoesDaBiblioteca(*estado).openConversation(id));
  medir("opened again");
}

// A turn whose two file calls each asked the person: the read refused, the
// write allowed once. The permissions page's history shows both, newest first.
TEST_F(Codar, ThePermissionHistoryAfterATurnThatAskedTwice) {
  provedor.responderEmSequencia("POST", "/v1/chat/completions",
                                {chamada("ler_arquivo", {{"caminho", "README.md"}}),
                                 chamada("escrever_arquivo", {{"caminho", "notas.txt"}, {"conteudo", "nota\n"}}),
                                 texto("Não pude ler o README; gravei as notas.")});
  GtkWidget* pagina = mostrarPagina();
  auto* p = PaginaDoChat::de(pagina);
  escolherORepositorio(pagina);
  if (HasFatalFailure()) return;
  base::rodar(Permissoes::instance().limparHistorico());

  p->entrada().definirTexto("Leia o README e grave notas");
  teste::girar(20ms);
  gtk_button_clicked(GTK_BUTTON(achar(pagina, "compositor-enviar")));
  responderAutorizacao("recusar_autorizacao");
  executarUmaVez();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::lerArquivo(repo + "/notas.txt") == "nota\n"; }, 5s));
  const std::string id = nucleo(*estado).current->id();
  ASSERT_TRUE(teste::esperarAte([&] { return turnoParado(id); }, 5s));

  GtkWidget* outra = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(outra), 1000, 700);
  GtkWidget* permissoes = PermissoesPage();
  gtk_container_add(GTK_CONTAINER(outra), permissoes);
  gtk_widget_show_all(outra);
  EXPECT_EQ(teste::textoDe(achar(permissoes, "aba-historico")), "Histórico 2");
  gtk_notebook_set_current_page(GTK_NOTEBOOK(achar(permissoes, "abas-permissoes")), 1);
  teste::girar(30ms);
  const auto cartoes = teste::todos(achar(permissoes, "historico-corpo"), [](GtkWidget* x) {
    return g_strcmp0(gtk_widget_get_name(x), "registro-historico") == 0;
  });
  ASSERT_EQ(cartoes.size(), 2u);
  const auto linha = [](GtkWidget* cartao) {
    const std::string l = teste::textoDe(achar(cartao, "registro-linha"));
    return l.substr(0, l.rfind(" · ")); // without the time
  };
  EXPECT_EQ(teste::textoDe(achar(cartoes[0], "registro-detalhe")), repo + "/notas.txt");
  EXPECT_EQ(linha(cartoes[0]), "Arquivos · gravado");
  EXPECT_NE(achar(cartoes[0], "registro-realizado"), nullptr);
  EXPECT_TRUE(teste::textoDe(achar(cartoes[1], "registro-detalhe")).ends_with("README.md"))
      << teste::textoDe(achar(cartoes[1], "registro-detalhe"));
  EXPECT_EQ(linha(cartoes[1]), "Arquivos · negado");
  EXPECT_NE(achar(cartoes[1], "registro-bloqueado"), nullptr);
  gtk_widget_destroy(outra);
}

} // namespace
