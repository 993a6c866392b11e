// What the conversation's latest task changed, marked in the explorer and
// opened from its list; single files run or tested from the row menu as
// background tasks of the conversation; renaming in the row itself; the open
// file's problems as whoever
// reads its diagnostics publishes them; the editor's find bar; a Markdown
// file in the viewer.
#include <nlohmann/json.hpp>

#include "core/area_trabalho/visualizadores_de_arquivo.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "core/inteligencia/lsp_diagnosticos.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "core/tarefas/tarefas.hpp"
#include "data/registros/message.hpp"
#include "tests/ui/bancada/comum_da_bancada.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"
#include "ui/projeto_painel/visualizador_arquivo.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;

bool visivelNoExplorador(GtkWidget* w) { return w && gtk_widget_is_visible(w); }

class ExploradorAcoes : public teste::BancadaTeste {
protected:
  // An assistant answer of the open conversation whose task recorded these area changes.
  void tarefaMudou(std::vector<std::string> mudancas) {
    auto& n = zerezi::nucleo(*estado);
    zerezi::Message m("m-" + std::to_string(n.messages.size()), n.current->id(), "assistant", {}, 2000, 2000);
    zerezi::ExecucaoDaTarefa e;
    e.etapa = "executando";
    e.mudancasNaArea = std::move(mudancas);
    m.execucao = std::move(e);
    n.messages.push_back(std::move(m));
    n.notifyListeners();
  }

  // The change letter the tree row named `nome` carries ("" for none).
  std::string letraDaLinha(GtkWidget* painel, const std::string& nome) {
    GtkTreeModel* m = gtk_tree_view_get_model(GTK_TREE_VIEW(achar(painel, "arvore-do-projeto")));
    GtkTreeIter it;
    for (bool ok = m && gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gchar* n = nullptr;
      gchar* letra = nullptr;
      gtk_tree_model_get(m, &it, 1, &n, 6, &letra, -1);
      const bool esta = n && nome == n;
      const std::string r = letra ? letra : "";
      g_free(n);
      g_free(letra);
      if (esta) return r;
    }
    return "-";
  }
};

TEST_F(ExploradorAcoes, TheTaskChangesListAndMarkTheirFilesAndOpenInTheEditor) {
  escrever("src/main.py", "print('oi')\n");
  escrever("novo.txt", "novo\n");
  escrever("igual.txt", "igual\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 3; }));
  EXPECT_FALSE(visivelNoExplorador(achar(p, "mudancas-da-missao"))) << "no task yet, no list";

  tarefaMudou({"M\tsrc/main.py", "A\tnovo.txt", "D\tvelho.txt", "M\t../fora.txt", "A\tsrc/main.py"});
  ASSERT_TRUE(esperarAte([&] { return visivelNoExplorador(achar(p, "mudancas-da-missao")); }));
  EXPECT_EQ(teste::textoDe(achar(p, "mudancas-da-missao-contagem")), "3") << "an unsafe or repeated path is left out";
  EXPECT_EQ(letraDaLinha(p, "novo.txt"), "A");
  EXPECT_EQ(letraDaLinha(p, "igual.txt"), "");
  EXPECT_EQ(letraDaLinha(p, "src"), "") << "folders carry no mark";
  ASSERT_TRUE(ativar(p, "src"));
  ASSERT_TRUE(esperarAte([&] { return letraDaLinha(p, "main.py") == "M"; }));
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(p, "mudanca-da-missao-2"))) << "a removed file has nothing to open";

  // Filtering hides the list.
  gtk_entry_set_text(GTK_ENTRY(achar(p, "filtro-arquivos-projeto")), "main");
  EXPECT_FALSE(visivelNoExplorador(achar(p, "mudancas-da-missao")));
  gtk_entry_set_text(GTK_ENTRY(achar(p, "filtro-arquivos-projeto")), "");
  EXPECT_TRUE(visivelNoExplorador(achar(p, "mudancas-da-missao")));

  // A row opens its file, however deep, in the editor.
  gtk_button_clicked(GTK_BUTTON(achar(p, "mudanca-da-missao-0")));
  ASSERT_TRUE(esperarAte([&] { return visivelNoExplorador(achar(p, "editor-codigo")); }));
  EXPECT_EQ(teste::textoDe(achar(p, "editor-nome")), "main.py");

  // A file the task adds later shows in the tree once the folders are listed again.
  escrever("depois.txt", "x\n");
  tarefaMudou({"A\tdepois.txt"});
  ASSERT_TRUE(esperarAte([&] { return letraDaLinha(p, "depois.txt") == "A"; }, 5s));
  EXPECT_EQ(letraDaLinha(p, "novo.txt"), "") << "only the latest task's changes count";
}

TEST_F(ExploradorAcoes, TheRowMenuRunsOrTestsAFileAsATaskOfTheConversationInTheProjectFolder) {
  escrever("test_soma.py", "def test_soma():\n    assert 1 + 1 == 2\n");
  escrever("rodar.sh", "echo rodou-em-$(basename \"$PWD\")\n");
  escrever("LEIA.md", "# app\n");
  abrirConversa("A");
  const std::string id = zerezi::nucleo(*estado).current->id();
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = id}), 500, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 3; }));

  struct Caso {
    std::string arquivo;
    bool executar, testar;
  };
  for (const Caso& c : {Caso{"test_soma.py", true, true}, Caso{"rodar.sh", true, false}, Caso{"LEIA.md", false, false}}) {
    GtkWidget* menu = menuDaLinha(p, c.arquivo);
    ASSERT_NE(menu, nullptr) << c.arquivo;
    const auto rotulos = rotulosDoMenu(menu);
    auto tem = [&](const char* r) { return std::find(rotulos.begin(), rotulos.end(), r) != rotulos.end(); };
    EXPECT_EQ(tem("Executar arquivo"), c.executar) << c.arquivo;
    EXPECT_EQ(tem("Testar arquivo"), c.testar) << c.arquivo;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    teste::girar(50ms);
  }

  GtkWidget* menu = menuDaLinha(p, "rodar.sh");
  ASSERT_NE(menu, nullptr);
  GtkWidget* executar = itemDoMenu(menu, "Executar arquivo");
  ASSERT_NE(executar, nullptr);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), executar, TRUE);
  std::optional<zerezi::Tarefa> tarefa;
  ASSERT_TRUE(esperarAte([&] {
    for (const auto& t : zerezi::Tarefas::instance().daConversa(id))
      if (!t.ativa()) tarefa = t;
    return tarefa.has_value();
  }, 10s));
  EXPECT_EQ(tarefa->titulo, "Executar rodar.sh");
  EXPECT_NE(tarefa->saida.find("rodou-em-app"), std::string::npos) << "it runs in the project's folder: " << tarefa->saida;
  EXPECT_TRUE(esperarAte([] { return zerezi::AreaTrabalho::instance().lateralAberto() == zerezi::Painel::tarefas; }));
}

TEST_F(ExploradorAcoes, TheEditorHearsTheDiagnosticsOfItsFileWhoeverReadThem) {
  escrever("a.c", "int a = 1\n");
  escrever("b.c", "int b;\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 2; }));
  ASSERT_TRUE(ativar(p, "a.c"));
  ASSERT_TRUE(esperarAte([&] { return visivelNoExplorador(achar(p, "editor-codigo")); }));
  GtkWidget* chip = achar(p, "editor-problemas");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(chip)), "Problemas 0");
  const auto dois = nlohmann::ordered_json::parse(R"([{"message":"falta ;"},{"severity":2,"message":"x"}])");
  // Another file's list changes nothing; a malformed one is left out.
  zerezi::DiagnosticosLsp::instance().anotar(pastaDoProjeto + "/b.c", dois);
  zerezi::DiagnosticosLsp::instance().anotar(pastaDoProjeto + "/a.c", nlohmann::ordered_json::parse(R"([{"severity":"1"}])"));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(chip)), "Problemas 0");
  zerezi::DiagnosticosLsp::instance().anotar(pastaDoProjeto + "/./a.c", dois);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(chip)), "Problemas 2");
}

TEST_F(ExploradorAcoes, TheViewerDrawsAMarkdownFileAsTheChatDrawsItAndOtherTextAsItStands) {
  escrever("LEIA.md", "# Título\n\nUm **texto** com `código`.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
  escrever("notas.txt", "# Título\n");
  abrirConversa("A");
  const std::string id = zerezi::nucleo(*estado).current->id();
  auto& v = zerezi::VisualizadoresDeArquivo::instance();
  v.definir({.caminhoLocal = pastaDoProjeto + "/LEIA.md", .nome = "LEIA.md"}, id);
  GtkWidget* janelaDoVisualizador = mostrar(zerezi::VisualizadorArquivo(*estado, id), 600, 500);
  GtkWidget* md = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (md = achar(janelaDoVisualizador, "visualizador-markdown")) != nullptr; }, 5s));
  std::string texto;
  ASSERT_TRUE(esperarAte([&] {
    texto.clear();
    for (GtkWidget* w : teste::todos(md, [](GtkWidget* w) { return GTK_IS_TEXT_VIEW(w); })) {
      GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w));
      GtkTextIter i, f;
      gtk_text_buffer_get_bounds(b, &i, &f);
      gchar* t = gtk_text_buffer_get_text(b, &i, &f, FALSE);
      texto += t;
      g_free(t);
    }
    return texto.find("Título") != std::string::npos;
  }, 5s));
  EXPECT_EQ(texto.find("# Título"), std::string::npos) << "the heading is drawn, not its marks: " << texto;
  EXPECT_EQ(texto.find("**"), std::string::npos) << texto;
  EXPECT_EQ(zerezi::visualizador_arquivo::tipoDe("notas.txt"), zerezi::visualizador_arquivo::TipoDeVisualizacao::texto);
  EXPECT_EQ(zerezi::visualizador_arquivo::tipoDe("A.MARKDOWN"), zerezi::visualizador_arquivo::TipoDeVisualizacao::markdown);
  v.fecharTodas(id);
}

TEST_F(ExploradorAcoes, TheFindBarWalksTheMatchesOfTheTrimmedTextWhateverTheirCaseAndWraps) {
  escrever("a.txt", "ação Foo\nfoo\nxFOOx\n");
  escrever("b.txt", "b\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 2; }));
  ASSERT_TRUE(ativar(p, "a.txt"));
  GtkWidget* codigo = nullptr;
  ASSERT_TRUE(esperarAte([&] { return visivelNoExplorador(codigo = achar(p, "editor-codigo")); }));
  EXPECT_FALSE(visivelNoExplorador(achar(p, "editor-busca")));
  gtk_button_clicked(GTK_BUTTON(achar(p, "editor-alternar-busca")));
  ASSERT_TRUE(visivelNoExplorador(achar(p, "editor-busca")));
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(codigo));
  auto selecao = [&] {
    GtkTextIter i, f;
    gtk_text_buffer_get_selection_bounds(b, &i, &f);
    return std::pair{gtk_text_iter_get_offset(&i), gtk_text_iter_get_offset(&f)};
  };
  GtkWidget* campo = achar(p, "busca-no-editor");
  gtk_entry_set_text(GTK_ENTRY(campo), "  foo ");
  // Character offsets, though "ação" takes six bytes.
  const std::pair<int, int> esperadas[] = {{5, 8}, {9, 12}, {14, 17}};
  struct Passo {
    const char* botao;
    int indice;
  };
  EXPECT_EQ(teste::textoDe(achar(p, "editor-busca-contador")), "1/3");
  EXPECT_EQ(selecao(), esperadas[0]);
  for (const Passo& passo : {Passo{"editor-busca-proxima", 1}, Passo{"editor-busca-proxima", 2},
                             Passo{"editor-busca-proxima", 0}, Passo{"editor-busca-anterior", 2}}) {
    gtk_button_clicked(GTK_BUTTON(achar(p, passo.botao)));
    EXPECT_EQ(selecao(), esperadas[passo.indice]) << passo.botao << " " << passo.indice;
    EXPECT_EQ(teste::textoDe(achar(p, "editor-busca-contador")), std::to_string(passo.indice + 1) + "/3");
  }
  gtk_entry_set_text(GTK_ENTRY(campo), "   ");
  EXPECT_EQ(teste::textoDe(achar(p, "editor-busca-contador")), "0/0");
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(p, "editor-busca-proxima")));
  EXPECT_FALSE(gtk_widget_get_sensitive(achar(p, "editor-busca-anterior")));

  // Another file opens with the bar closed and empty.
  gtk_entry_set_text(GTK_ENTRY(campo), "foo");
  ASSERT_TRUE(ativar(p, "b.txt"));
  ASSERT_TRUE(esperarAte([&] { return teste::textoDe(achar(p, "editor-nome")) == "b.txt"; }));
  EXPECT_FALSE(visivelNoExplorador(achar(p, "editor-busca")));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "");
}

TEST_F(ExploradorAcoes, RenamingHappensInTheRowAndGoesThroughTheProjectsRules) {
  escrever("velho.txt", "x\n");
  escrever("outro.txt", "y\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 2; }));
  auto renomear = [&](const std::string& de, const char* para) {
    GtkWidget* menu = menuDaLinha(p, de);
    ASSERT_NE(menu, nullptr) << de;
    GtkWidget* item = itemDoMenu(menu, "Renomear");
    ASSERT_NE(item, nullptr);
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
    GtkWidget* campo = nullptr;
    ASSERT_TRUE(esperarAte([&] { return (campo = achar(p, "nome-inline-campo")) != nullptr; }, 3s)) << de;
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), de.c_str()) << "the field starts with the name";
    gtk_entry_set_text(GTK_ENTRY(campo), para);
    gtk_widget_activate(campo);
  };
  renomear("velho.txt", "  novo.txt ");
  ASSERT_TRUE(esperarAte([&] { return std::filesystem::exists(pastaDoProjeto + "/novo.txt"); }, 5s));
  EXPECT_FALSE(std::filesystem::exists(pastaDoProjeto + "/velho.txt"));
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"novo.txt", "outro.txt"}; }));
  // A name the project refuses changes nothing on disk.
  renomear("outro.txt", "a/b.txt");
  teste::girar(200ms);
  EXPECT_TRUE(std::filesystem::exists(pastaDoProjeto + "/outro.txt"));
  EXPECT_EQ(ler("outro.txt"), "y\n");
}

TEST_F(ExploradorAcoes, ARebuildWhileANameIsTypedKeepsTheFieldOpen) {
  escrever("velho.txt", "x\n");
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 1; }));
  // The panel settles first: a layout pass still pending on a loaded machine
  // resizes the tree, and GTK ends a cell's editing when its column resizes.
  ASSERT_TRUE(esperarAte([&] { return !gtk_widget_get_visible(achar(p, "projeto-carregando")); }));
  teste::girar(300ms);
  GtkWidget* menu = menuDaLinha(p, "velho.txt");
  ASSERT_NE(menu, nullptr);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), itemDoMenu(menu, "Renomear"), TRUE);
  GtkWidget* campo = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (campo = achar(p, "nome-inline-campo")) != nullptr; }, 3s));
  // The window losing the focus ends the edit, as it should; what is tested
  // here is the rebuild. On a display without a window manager the focus
  // follows the pointer, so another test's window, or a tooltip popping up
  // under a pointer left over this window, takes it.
  g_signal_handlers_block_matched(campo, G_SIGNAL_MATCH_ID, g_signal_lookup("focus-out-event", GTK_TYPE_WIDGET), 0,
                                  nullptr, nullptr, nullptr);
  g_signal_connect(gtk_widget_get_toplevel(p), "focus-out-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }), nullptr);
  gtk_entry_set_text(GTK_ENTRY(campo), "meio-digitado");
  // The conversation and the tree change while the name is typed.
  escrever("chegou.txt", "y\n");
  zerezi::nucleo(*estado).notifyListeners();
  gtk_entry_set_text(GTK_ENTRY(achar(p, "filtro-arquivos-projeto")), "");
  teste::girar(100ms);
  ASSERT_EQ(achar(p, "nome-inline-campo"), campo) << "the same field, still open";
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(campo)), "meio-digitado");
  gtk_entry_set_text(GTK_ENTRY(campo), "novo.txt");
  gtk_widget_activate(campo);
  ASSERT_TRUE(esperarAte([&] { return std::filesystem::exists(pastaDoProjeto + "/novo.txt"); }, 5s));
  EXPECT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"chegou.txt", "novo.txt"}; }));
}

TEST_F(ExploradorAcoes, AWebFileOpensServedFromTheProjectInTheConversationsOwnBrowser) {
  escrever("index.html", "<h1>oi</h1>\n");
  escrever("LEIA.md", "# app\n");
  abrirConversa("A");
  const std::string id = zerezi::nucleo(*estado).current->id();
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = id}), 500, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 2; }));
  for (const auto& [arquivo, previa] : {std::pair<std::string, bool>{"index.html", true}, {"LEIA.md", false}}) {
    GtkWidget* menu = menuDaLinha(p, arquivo);
    ASSERT_NE(menu, nullptr) << arquivo;
    const auto rotulos = rotulosDoMenu(menu);
    for (const char* r : {"Abrir no Zerezi", "Abrir no navegador"})
      EXPECT_EQ(std::find(rotulos.begin(), rotulos.end(), r) != rotulos.end(), previa) << arquivo << " " << r;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    teste::girar(50ms);
  }
  GtkWidget* menu = menuDaLinha(p, "index.html");
  ASSERT_NE(menu, nullptr);
  // As in the window, the browser takes the project panel's place: the
  // panel, and the task that asked for the browser, go when it shows.
  auto& area = zerezi::AreaTrabalho::instance();
  const auto ouvinte = area.adicionarOuvinte([&] {
    if (area.lateralAberto() == zerezi::Painel::navegador && janela) {
      gtk_widget_destroy(janela);
      janela = nullptr;
    }
  });
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), itemDoMenu(menu, "Abrir no Zerezi"), TRUE);
  auto& sessao = zerezi::Navegadores::instance().de(id);
  ASSERT_TRUE(esperarAte([&] { return sessao.ativa().url.starts_with("http://127.0.0.1:"); }, 10s)) << sessao.ativa().url;
  EXPECT_NE(sessao.ativa().url.find("index.html"), std::string::npos) << sessao.ativa().url;
  EXPECT_TRUE(esperarAte([] { return zerezi::AreaTrabalho::instance().lateralAberto() == zerezi::Painel::navegador; }));
  EXPECT_EQ(janela, nullptr);
  area.removerOuvinte(ouvinte);
}

// "Abrir no navegador" on a local page lets the person pick the browser: the
// open-with menu under the tree, without the app's own window (the row menu
// has it), and the chosen one gets the page from the preview server.
TEST_F(ExploradorAcoes, ALocalPageInTheBrowserGoesThroughTheOpenWithMenu) {
  escrever("index.html", "<h1>oi</h1>\n");
  std::vector<std::string> noPadrao;
  auto padraoAntes = zerezi::Previa::abrirNoNavegadorPadrao();
  zerezi::Previa::abrirNoNavegadorPadrao() = [&](std::string u) -> base::Tarefa<bool> {
    noPadrao.push_back(u);
    co_return true;
  };
  abrirConversa("A");
  GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = zerezi::nucleo(*estado).current->id()}), 500, 700);
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 1; }));
  GtkWidget* arvore = achar(p, "arvore-do-projeto");
  GtkWidget* abrirCom = teste::menuAbertoPor(arvore, [&] {
    GtkWidget* menu = menuDaLinha(p, "index.html");
    ASSERT_NE(menu, nullptr);
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), itemDoMenu(menu, "Abrir no navegador"), TRUE);
  });
  ASSERT_NE(abrirCom, nullptr);
  GtkWidget* entrada = achar(abrirCom, "abrir-com-navegadorPadrao");
  ASSERT_NE(entrada, nullptr);
  EXPECT_EQ(achar(abrirCom, "abrir-com-zerezi"), nullptr);
  EXPECT_NE(achar(abrirCom, "copiar-caminho"), nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(entrada));
  gtk_menu_shell_deactivate(GTK_MENU_SHELL(abrirCom));
  EXPECT_TRUE(esperarAte([&] { return !noPadrao.empty(); }, 10s));
  zerezi::Previa::abrirNoNavegadorPadrao() = padraoAntes;
  base::rodar(zerezi::ServidorPrevia::encerrar());
  ASSERT_EQ(noPadrao.size(), 1u);
  EXPECT_TRUE(noPadrao.front().starts_with("http://127.0.0.1:")) << noPadrao.front();
  EXPECT_NE(noPadrao.front().find("index.html"), std::string::npos) << noPadrao.front();
}

} // namespace
