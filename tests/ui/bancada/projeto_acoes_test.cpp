// The project bar's run configurations and quick open, and the row menu's
// other editors: what the person confirms is what runs, the index's hit
// opens in the editor, an installed editor gets the project and the file.
#include <glib.h>

#include "core/permissoes/permissoes.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/ui/bancada/comum_da_bancada.hpp"
#include "ui/projeto_painel/projeto_painel.hpp"

namespace {

using namespace std::chrono_literals;
using teste::achar;
using teste::esperarAte;
namespace fs = std::filesystem;

bool visivelNoProjeto(GtkWidget* w) { return w && gtk_widget_is_visible(w); }

// The visible widget named `nome` in any open window (menus included).
GtkWidget* abertoEmAlgumaJanela(const std::string& nome) {
  GtkWidget* achado = nullptr;
  GList* lista = gtk_window_list_toplevels();
  for (GList* l = lista; l && !achado; l = l->next) {
    if (!gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    for (GtkWidget* c : teste::todos(GTK_WIDGET(l->data), [&](GtkWidget* x) { return nome == gtk_widget_get_name(x); }))
      if (gtk_widget_is_visible(c)) achado = c;
  }
  g_list_free(lista);
  return achado;
}

class ProjetoAcoes : public teste::BancadaTeste {
protected:
  void TearDown() override {
    for (const char* n : {"painel-execucoes", "busca-rapida", "dialogo-rodar-configuracao"})
      while (GtkWidget* w = teste::janelaChamada(n)) gtk_widget_destroy(w);
    if (!pathAntigo.empty()) g_setenv("PATH", pathAntigo.c_str(), TRUE);
    BancadaTeste::TearDown();
  }

  GtkWidget* abrirPainel(const std::string& id) {
    GtkWidget* p = mostrar(zerezi::ProjetoPainel(*estado, {.conversaId = id}), 900, 700);
    EXPECT_TRUE(esperarAte([&] { return !linhas(p).empty(); }));
    return p;
  }

  // The tasks of the conversation that have ended.
  std::vector<zerezi::Tarefa> terminadas(const std::string& id) {
    std::vector<zerezi::Tarefa> r;
    for (const auto& t : zerezi::Tarefas::instance().daConversa(id))
      if (!t.ativa()) r.push_back(t);
    return r;
  }

  // A PATH holding one fake editor, `code`, which writes its arguments one per line.
  fs::path editorFalso() {
    const fs::path bin = fs::path(raiz_) / "bin";
    fs::create_directories(bin);
    fs::create_symlink("/usr/bin/which", bin / "which");
    teste::escreverArquivo((bin / "code").string(),
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                           "/bin/mv \"$0.args.tmp\" \"$0.args\"\n");
    fs::permissions(bin / "code", fs::perms::owner_all);
    pathAntigo = g_getenv("PATH");
    g_setenv("PATH", bin.c_str(), TRUE);
    return bin / "code.args";
  }

  std::string pathAntigo;
};

TEST_F(ProjetoAcoes, ARunConfigurationShowsItsExactCommandAndRunsOnlyOnceConfirmed) {
  escrever(".zerezi/run.json", R"j({"configurations":[
    {"name":"Ola","command":"echo ola-de-$(basename \"$PWD\")","debugCommand":"echo depurando"},
    {"name":"Simples","command":"echo simples"}]})j");
  abrirConversa("A");
  const std::string id = zerezi::nucleo(*estado).current->id();
  base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::terminalLocal, zerezi::Permissao::permitir));
  GtkWidget* p = abrirPainel(id);
  ASSERT_TRUE(visivelNoProjeto(achar(p, "projeto-execucoes"))) << "a local project offers its run configurations";

  auto abrirLista = [&]() -> GtkWidget* {
    gtk_button_clicked(GTK_BUTTON(achar(p, "projeto-execucoes")));
    GtkWidget* lista = nullptr;
    EXPECT_TRUE(esperarAte([&] { return (lista = teste::janelaChamada("painel-execucoes")) != nullptr; }));
    return lista;
  };
  GtkWidget* lista = abrirLista();
  ASSERT_NE(lista, nullptr);
  EXPECT_EQ(teste::textoDe(achar(achar(lista, "execucao-1"), "execucao-comando")), ".zerezi/run.json · echo simples");
  EXPECT_NE(achar(lista, "execucao-depurar-0"), nullptr);
  EXPECT_EQ(achar(lista, "execucao-depurar-1"), nullptr) << "no debug command, no debug button";

  // Cancelling the question runs nothing.
  gtk_button_clicked(GTK_BUTTON(achar(lista, "execucao-depurar-0")));
  GtkWidget* pergunta = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (pergunta = teste::janelaChamada("dialogo-rodar-configuracao")) != nullptr; }));
  EXPECT_EQ(teste::janelaChamada("painel-execucoes"), nullptr) << "the list closes first";
  EXPECT_EQ(teste::textoDe(achar(pergunta, "dialogo-texto")), "echo depurando");
  EXPECT_EQ(teste::textoDe(achar(pergunta, "dialogo-titulo")), "Iniciar depuração?");
  gtk_button_clicked(GTK_BUTTON(achar(pergunta, "dialogo-botao-cancelar")));
  ASSERT_TRUE(esperarAte([&] { return teste::janelaChamada("dialogo-rodar-configuracao") == nullptr; }));
  teste::girar(100ms);
  EXPECT_TRUE(zerezi::Tarefas::instance().daConversa(id).empty());

  lista = abrirLista();
  ASSERT_NE(lista, nullptr);
  gtk_button_clicked(GTK_BUTTON(achar(lista, "execucao-executar-0")));
  ASSERT_TRUE(esperarAte([&] { return (pergunta = teste::janelaChamada("dialogo-rodar-configuracao")) != nullptr; }));
  EXPECT_EQ(teste::textoDe(achar(pergunta, "dialogo-texto")), "echo ola-de-$(basename \"$PWD\")");
  EXPECT_EQ(teste::textoDe(achar(pergunta, "dialogo-titulo")), "Executar configuração?");
  EXPECT_TRUE(gtk_label_get_selectable(GTK_LABEL(achar(pergunta, "dialogo-texto")))) << "the command can be copied";
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(achar(pergunta, "dialogo-botao-rodar"))), "Executar");
  gtk_button_clicked(GTK_BUTTON(achar(pergunta, "dialogo-botao-rodar")));
  ASSERT_TRUE(esperarAte([&] { return terminadas(id).size() == 1; }, 10s));
  const auto tarefa = terminadas(id).front();
  EXPECT_EQ(tarefa.titulo, "Execução · Ola");
  EXPECT_NE(tarefa.saida.find("ola-de-app"), std::string::npos) << "in the project's folder: " << tarefa.saida;
}

TEST_F(ProjetoAcoes, QuickOpenSearchesTheIndexAndOpensTheChosenHitInTheEditor) {
  escrever("src/calculo.py", "def somar_tudo(a, b):\n    return a + b\n");
  escrever("LEIA.md", "# app\n");
  abrirConversa("A");
  GtkWidget* p = abrirPainel(zerezi::nucleo(*estado).current->id());
  GtkWidget* botao = achar(p, "projeto-busca-rapida");
  ASSERT_TRUE(visivelNoProjeto(botao));

  auto abrirBusca = [&]() -> GtkWidget* {
    gtk_button_clicked(GTK_BUTTON(botao));
    GtkWidget* d = nullptr;
    EXPECT_TRUE(esperarAte([&] { return (d = teste::janelaChamada("busca-rapida")) != nullptr; }, 15s));
    return d;
  };
  GtkWidget* d = abrirBusca();
  ASSERT_NE(d, nullptr);
  int largura = 0, altura = 0;
  gtk_window_get_default_size(GTK_WINDOW(d), &largura, &altura);
  EXPECT_EQ(std::pair(largura, altura), std::pair(560, 420));
  GtkWidget* campo = achar(d, "busca-rapida-campo");
  EXPECT_TRUE(gtk_widget_is_focus(campo)) << "the field takes the keyboard at once";
  gtk_entry_set_text(GTK_ENTRY(campo), "nada-assim-existe");
  EXPECT_NE(achar(d, "busca-rapida-vazia"), nullptr);
  // Closing it any other way opens nothing.
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
  ASSERT_TRUE(esperarAte([&] { return teste::janelaChamada("busca-rapida") == nullptr; }));
  teste::girar(100ms);
  EXPECT_FALSE(visivelNoProjeto(achar(p, "editor-codigo")));

  d = abrirBusca();
  ASSERT_NE(d, nullptr);
  // A symbol finds its file, which opens in the editor.
  gtk_entry_set_text(GTK_ENTRY(achar(d, "busca-rapida-campo")), "somar_tudo");
  GtkWidget* primeiro = achar(d, "busca-rapida-0");
  ASSERT_NE(primeiro, nullptr);
  EXPECT_EQ(teste::textoDe(achar(primeiro, "busca-rapida-linguagem")), "Python");
  gtk_button_clicked(GTK_BUTTON(primeiro));
  ASSERT_TRUE(esperarAte([&] { return teste::janelaChamada("busca-rapida") == nullptr; }));
  ASSERT_TRUE(esperarAte([&] { return visivelNoProjeto(achar(p, "editor-codigo")); }));
  EXPECT_EQ(teste::textoDe(achar(p, "editor-nome")), "calculo.py");
}

TEST_F(ProjetoAcoes, AnotherEditorGetsTheProjectFolderAndTheRowsPath) {
  const fs::path argumentos = editorFalso();
  escrever("src/main.c", "int main(void) { return 0; }\n");
  abrirConversa("A");
  GtkWidget* p = abrirPainel(zerezi::nucleo(*estado).current->id());
  ASSERT_TRUE(esperarAte([&] { return linhas(p) == std::vector<std::string>{"src"}; }));

  // The folder row passes the folder itself.
  GtkWidget* menu = menuDaLinha(p, "src");
  ASSERT_NE(menu, nullptr);
  GtkWidget* outro = nullptr;
  for (GtkWidget* w : teste::todos(menu, [](GtkWidget* w) { return GTK_IS_MENU_ITEM(w); }))
    for (GtkWidget* l : teste::todos(w, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
      if (teste::textoDe(l) == "Abrir em outro editor") outro = w;
  ASSERT_NE(outro, nullptr) << "a local project of this device offers other editors";
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), outro, TRUE);

  GtkWidget* editores = nullptr;
  ASSERT_TRUE(esperarAte([&] { return (editores = abertoEmAlgumaJanela("menu-com-secoes")) != nullptr; }, 5s));
  const auto rotulos = [&] {
    std::vector<std::string> r;
    for (GtkWidget* w : teste::todos(editores, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) r.push_back(teste::textoDe(w));
    return r;
  }();
  EXPECT_EQ(rotulos, (std::vector<std::string>{"Abrir projeto em", "Abrir pasta no sistema", "Visual Studio Code"}));
  GtkWidget* vscode = achar(editores, "ide-vscode");
  ASSERT_NE(vscode, nullptr);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(editores), vscode, TRUE);
  ASSERT_TRUE(esperarAte([&] { return fs::exists(argumentos); }, 10s));
  std::ifstream f(argumentos);
  const std::string recebidos((std::istreambuf_iterator<char>(f)), {});
  EXPECT_NE(recebidos.find(pastaDoProjeto + "\n"), std::string::npos) << recebidos;
  EXPECT_NE(recebidos.find(pastaDoProjeto + "/src\n"), std::string::npos) << recebidos;
  fs::remove(argumentos);

  // The editor's own button passes the file it holds.
  ASSERT_TRUE(ativar(p, "src"));
  ASSERT_TRUE(esperarAte([&] { return linhas(p).size() == 2; }));
  ASSERT_TRUE(ativar(p, "main.c"));
  ASSERT_TRUE(esperarAte([&] { return visivelNoProjeto(achar(p, "editor-abrir-em")); }));
  gtk_button_clicked(GTK_BUTTON(achar(p, "editor-abrir-em")));
  ASSERT_TRUE(esperarAte([&] { return (editores = abertoEmAlgumaJanela("menu-com-secoes")) != nullptr; }, 5s));
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(editores), achar(editores, "ide-vscode"), TRUE);
  ASSERT_TRUE(esperarAte([&] { return fs::exists(argumentos); }, 10s));
  std::ifstream g(argumentos);
  const std::string doEditor((std::istreambuf_iterator<char>(g)), {});
  EXPECT_EQ(doEditor, "--reuse-window\n" + pastaDoProjeto + "\n--goto\n" + pastaDoProjeto + "/src/main.c\n");
}

} // namespace
