// The conflicts dialog and the guided git panel as a person meets them, on
// real repositories in temporary folders: the sides shown, the choices, the
// edited result written and staged, and a commit made from the panel.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "core/ferramentas/git/git_fluxo.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/git_guiado/dialogo_conflitos_git.hpp"
#include "ui/git_guiado/painel_git_guiado.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string textoDaVista(GtkWidget* v) {
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(v));
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(b, &i, &f);
  char* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
  std::string r = s;
  g_free(s);
  return r;
}

void escreverNaVista(GtkWidget* v, const std::string& texto) {
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v)), texto.c_str(), -1);
}

struct GitGuiado : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    char* p = g_dir_make_tmp("git-guiado-XXXXXX", nullptr);
    raiz = p;
    g_free(p);
    repo = raiz + "/repo";
    fs::create_directories(repo);
    git("init -q -b main");
    git("config user.email p@exemplo.com");
    git("config user.name P");
    for (const char* f : {"a.txt", "b.txt"}) teste::escreverArquivo(repo + "/" + f, std::string("base ") + f + "\n");
    git("add -A");
    git("commit -q -m base");
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 800);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
  }
  void TearDown() override {
    if (GtkWidget* d = teste::janelaChamada("conflitos-git")) gtk_widget_destroy(d);
    if (janela) gtk_widget_destroy(janela);
    fs::remove_all(raiz);
  }
  std::string git(const std::string& args) {
    std::string s = teste::saidaDoGit(repo, args);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  // Both files changed on both sides, then merged: two conflicts.
  void emConflito() {
    git("checkout -q -b outra");
    for (const char* f : {"a.txt", "b.txt"}) teste::escreverArquivo(repo + "/" + f, std::string("deles ") + f + "\n");
    git("commit -q -am deles");
    git("checkout -q main");
    for (const char* f : {"a.txt", "b.txt"}) teste::escreverArquivo(repo + "/" + f, std::string("nossa ") + f + "\n");
    git("commit -q -am nossa");
    git("merge -q outra");
  }
  GtkWidget* abrirConflitos(std::optional<std::string>* fim, bool* fechou) {
    auto fluxo = std::make_shared<FluxoGit>(repo);
    const auto lista = base::rodar(fluxo->conflitos());
    GtkWidget* d = abrirConflitosGit(GTK_WINDOW(janela), fluxo, lista, [fim, fechou](std::optional<std::string> t) {
      *fim = std::move(t);
      *fechou = true;
    });
    carregado(d, "nossa a.txt\n");
    return d;
  }
  void carregado(GtkWidget* d, const std::string& atual) {
    ASSERT_TRUE(teste::esperarAte([&] {
      return gtk_widget_get_visible(teste::achar(d, "conflito-atual")) &&
             textoDaVista(teste::achar(d, "conflito-atual")) == atual;
    })) << atual;
  }
  void clicar(GtkWidget* d, const char* nome) {
    GtkWidget* b = teste::achar(d, nome);
    ASSERT_TRUE(b) << nome;
    ASSERT_TRUE(gtk_widget_is_sensitive(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  std::string raiz, repo;
  GtkWidget* janela = nullptr;
};

TEST(MedidasDosConflitos, LarguraEscolheOFormato) {
  struct Caso {
    int w, h;
    MedidasDosConflitos m;
  };
  const Caso casos[] = {{759, 500, {6, 759, 500, true}},
                        {760, 500, {24, 780, 580, false}},
                        {2000, 1200, {24, 1280, 840, false}},
                        {1000, 700, {24, 1000, 700, false}}};
  for (const auto& c : casos) {
    const auto m = medidasDosConflitos(c.w, c.h);
    EXPECT_EQ(m.margem, c.m.margem) << c.w;
    EXPECT_EQ(m.largura, c.m.largura) << c.w;
    EXPECT_EQ(m.altura, c.m.altura) << c.w;
    EXPECT_EQ(m.estreito, c.m.estreito) << c.w;
  }
}

TEST_F(GitGuiado, EscolhasDoDialogoResolvemArquivoPorArquivo) {
  emConflito();
  std::optional<std::string> fim;
  bool fechou = false;
  GtkWidget* d = abrirConflitos(&fim, &fechou);
  EXPECT_EQ(textoDaVista(teste::achar(d, "conflito-recebido")), "deles a.txt\n");
  EXPECT_EQ(textoDaVista(teste::achar(d, "conflito-resultado")), "nossa a.txt\n");

  // Markers left in the result: refused, the path stays and the text is kept.
  escreverNaVista(teste::achar(d, "conflito-resultado"), "a\n=======\nb\n");
  clicar(d, "salvar-resolucao");
  ASSERT_TRUE(teste::esperarAte([&] { return !teste::textoDe(teste::achar(d, "conflito-mensagem")).empty(); }));
  EXPECT_EQ(teste::textoDe(teste::achar(d, "conflito-mensagem")), "Arquivo ou resultado de conflito inválido.");
  EXPECT_EQ(textoDaVista(teste::achar(d, "conflito-resultado")), "a\n=======\nb\n");

  // The received side, edited: what is written is the edit.
  clicar(d, "usar-recebido");
  EXPECT_EQ(textoDaVista(teste::achar(d, "conflito-resultado")), "deles a.txt\n");
  escreverNaVista(teste::achar(d, "conflito-resultado"), "deles a.txt\ne mais\n");
  clicar(d, "salvar-resolucao");
  carregado(d, "nossa b.txt\n");
  EXPECT_FALSE(fechou);
  EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "deles a.txt\ne mais\n");
  EXPECT_EQ(git("diff --name-only --diff-filter=U"), "b.txt");
  GtkWidget* escolha = teste::achar(d, "conflito-arquivo");
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_combo_box_get_model(GTK_COMBO_BOX(escolha)), nullptr), 1);

  // The last one closes the dialog with its text.
  clicar(d, "usar-atual");
  clicar(d, "salvar-resolucao");
  ASSERT_TRUE(teste::esperarAte([&] { return fechou; }));
  ASSERT_TRUE(fim);
  EXPECT_EQ(fim->rfind("Conflito resolvido e marcado no Git. Backup: ", 0), 0u) << *fim;
  EXPECT_EQ(teste::lerArquivo(repo + "/b.txt"), "nossa b.txt\n");
  EXPECT_EQ(git("diff --name-only --diff-filter=U"), "");
  EXPECT_FALSE(teste::janelaChamada("conflitos-git"));
}

TEST_F(GitGuiado, FecharNoMeioDevolveNadaEMantemOQueFoiResolvido) {
  emConflito();
  std::optional<std::string> fim = std::string("não tocado");
  bool fechou = false;
  GtkWidget* d = abrirConflitos(&fim, &fechou);
  // Escape and the window's own close do nothing.
  gtk_window_close(GTK_WINDOW(d));
  teste::girar(30ms);
  ASSERT_TRUE(teste::janelaChamada("conflitos-git"));

  clicar(d, "salvar-resolucao");
  carregado(d, "nossa b.txt\n");
  clicar(d, "fechar-conflitos");
  ASSERT_TRUE(fechou);
  EXPECT_FALSE(fim);
  EXPECT_EQ(git("diff --name-only --diff-filter=U"), "b.txt");
  EXPECT_EQ(teste::lerArquivo(repo + "/a.txt"), "nossa a.txt\n");
}

TEST_F(GitGuiado, PainelMostraOEstadoEFazOCommitPedido) {
  teste::escreverArquivo(repo + "/a.txt", "mudou\n");
  std::string pasta = repo;
  GtkWidget* painel = painelGitGuiado(
      [pasta]() -> base::Tarefa<std::optional<std::string>> { co_return pasta; }, "## Evidências do Zerezi\n");
  gtk_container_add(GTK_CONTAINER(janela), painel);
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_visible(painel); }));
  EXPECT_EQ(teste::textoDe(teste::achar(painel, "git-titulo")), "Publicar com Git · main");
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(painel, "git-sem-pr") != nullptr; }));
  // No remote and no signed-in tool: those steps wait; the local ones do not.
  for (const char* nome : {"git-enviar-branch", "git-atualizar-branch", "git-abrir-pr", "git-mesclar-pr"})
    EXPECT_FALSE(gtk_widget_is_sensitive(teste::achar(painel, nome))) << nome;
  for (const char* nome : {"git-ver-diff", "git-conflitos", "git-criar-branch", "git-commit"})
    EXPECT_TRUE(gtk_widget_is_sensitive(teste::achar(painel, nome))) << nome;

  gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "git-conflitos")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::textoDe(teste::achar(painel, "git-saida")) == "Nenhum conflito encontrado."; }));

  gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "git-commit")));
  GtkWidget* pedido = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (pedido = teste::janelaChamada("git-pedir")) != nullptr; }));
  gtk_entry_set_text(GTK_ENTRY(teste::achar(pedido, "git-campo")), "Commit pelo painel");
  gtk_dialog_response(GTK_DIALOG(pedido), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return git("log -1 --format=%s") == "Commit pelo painel"; }));
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_is_sensitive(teste::achar(painel, "git-commit")); }));
  EXPECT_NE(teste::textoDe(teste::achar(painel, "git-saida")).find("Commit pelo painel"), std::string::npos);

  // A message refused by the flow shows its own text; cancelling runs nothing.
  gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "git-commit")));
  ASSERT_TRUE(teste::esperarAte([&] { return (pedido = teste::janelaChamada("git-pedir")) != nullptr; }));
  gtk_dialog_response(GTK_DIALOG(pedido), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] {
    return teste::textoDe(teste::achar(painel, "git-saida")) == "Use uma mensagem de commit entre 3 e 240 caracteres.";
  }));
  gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "git-criar-branch")));
  ASSERT_TRUE(teste::esperarAte([&] { return (pedido = teste::janelaChamada("git-pedir")) != nullptr; }));
  gtk_dialog_response(GTK_DIALOG(pedido), GTK_RESPONSE_CANCEL);
  teste::girar(100ms);
  EXPECT_EQ(git("branch --show-current"), "main");
}

TEST_F(GitGuiado, SemPastaOuForaDoGitOPainelNaoAparece) {
  for (std::optional<std::string> pasta : {std::optional<std::string>(), std::optional<std::string>(raiz)}) {
    GtkWidget* painel = painelGitGuiado(
        [pasta]() -> base::Tarefa<std::optional<std::string>> { co_return pasta; }, "");
    GtkWidget* caixa = gtk_bin_get_child(GTK_BIN(janela));
    if (caixa) gtk_widget_destroy(caixa);
    gtk_container_add(GTK_CONTAINER(janela), painel);
    gtk_widget_show_all(janela);
    teste::girar(300ms);
    EXPECT_FALSE(gtk_widget_get_visible(painel)) << (pasta ? *pasta : "none");
  }
}

} // namespace
