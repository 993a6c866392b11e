// The parallel task's git page on a real repository and its real area: the
// person's confirmation decides, a merge lands as a merge commit, a conflict
// shows its files, and a busy agent or another account leave only reading.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>

#include "core/git_paralelo/git_paralelo.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/governanca/fixture.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/git_tarefa_paralela_page/formulario_paralelo.hpp"
#include "ui/git_tarefa_paralela_page/git_tarefa_paralela_page.hpp"

namespace zerezi {
namespace {

namespace fs = std::filesystem;

class PaginaGitParalela : public teste_governanca::ComPermissoes {
protected:
  static void SetUpTestSuite() {
    ComPermissoes::SetUpTestSuite();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  void SetUp() override {
    ComPermissoes::SetUp();
    definir(Capacidade::terminalLocal, Permissao::permitir);
    char* p = g_dir_make_tmp("pagina-git-paralela-XXXXXX", nullptr);
    raiz = fs::canonical(p).string();
    g_free(p);
    projeto = raiz + "/projeto";
    fs::create_directories(projeto);
    git("init -q -b main");
    git("config user.email pessoa@exemplo.com");
    git("config user.name Pessoa");
    teste::escreverArquivo(projeto + "/a.txt", "um\ndois\n");
    git("add -A");
    git("commit -q -m inicial");
    area = base::rodar(GitParalelo().criar({}, "Corrigir", projeto, raiz + "/areas"));
    tarefa.id = "tarefa-1";
    tarefa.titulo = "Corrigir";
    tarefa.estado = EstadoTarefa::terminou;
    tarefa.dono = Store::instance().chaveDoDonoDasTarefas();
  }
  void TearDown() override {
    if (janela) gtk_widget_destroy(janela);
    fs::remove_all(raiz);
    ComPermissoes::TearDown();
  }

  std::string git(const std::string& args, const std::string& pasta = {}) {
    auto s = teste::saidaDoGit(pasta.empty() ? projeto : pasta, args);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void commitNaArea(const std::string& conteudo) {
    teste::escreverArquivo(area.caminho + "/a.txt", conteudo);
    git("commit -q -am tarefa", area.caminho);
  }
  void abrir() {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    pagina = git_tarefa_paralela::GitTarefaParalelaPage(
        tarefa, area, [this](GtkWidget*, std::string titulo, std::string corpo) -> base::Tarefa<bool> {
          perguntas.push_back(titulo + "\n" + corpo);
          co_return responder;
        });
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    esperarLivre();
  }
  GtkWidget* em(const char* nome) { return teste::achar(pagina, nome); }
  bool mostrado(const char* nome) {
    GtkWidget* w = em(nome);
    return w && gtk_widget_is_visible(w);
  }
  void esperarLivre() {
    ASSERT_TRUE(teste::esperarAte(
        [&] {
          GtkWidget* progresso = em("git-paralelo-progresso");
          return !progresso || !gtk_widget_is_visible(progresso);
        },
        std::chrono::seconds(30)));
  }
  void clicar(const char* nome) {
    ASSERT_TRUE(mostrado(nome)) << nome;
    gtk_button_clicked(GTK_BUTTON(em(nome)));
    teste::girar(std::chrono::milliseconds(20));
    esperarLivre();
  }
  std::string saida() {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(em("git-paralelo-saida")));
    GtkTextIter i, f;
    gtk_text_buffer_get_bounds(b, &i, &f);
    gchar* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
    std::string r = s;
    g_free(s);
    return r;
  }
  bool ladoProjeto() { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(em("git-paralelo-lado-projeto"))); }

  std::string raiz, projeto;
  AreaGitParalela area;
  Tarefa tarefa;
  GtkWidget* janela = nullptr;
  GtkWidget* pagina = nullptr;
  std::vector<std::string> perguntas;
  bool responder = true;
};

TEST_F(PaginaGitParalela, JuntarSoDepoisDeConfirmarEComMergeCommit) {
  commitNaArea("um\nDA TAREFA\n");
  abrir();
  EXPECT_EQ(teste::textoDe(em("git-paralelo-titulo")), "Corrigir · Git");
  EXPECT_EQ(teste::textoDe(em("git-paralelo-branch")), area.branch);
  const std::string head = git("rev-parse HEAD");

  responder = false;
  clicar("git-paralelo-juntar");
  ASSERT_EQ(perguntas.size(), 1u);
  EXPECT_EQ(perguntas[0].substr(0, perguntas[0].find('\n')), "Juntar a tarefa ao projeto original?");
  EXPECT_NE(perguntas[0].find(area.branch), std::string::npos);
  EXPECT_EQ(git("rev-parse HEAD"), head);
  EXPECT_FALSE(ladoProjeto());

  responder = true;
  clicar("git-paralelo-juntar");
  EXPECT_EQ(git("rev-parse HEAD^1"), head);
  EXPECT_EQ(git("rev-parse HEAD^2"), git("rev-parse HEAD", area.caminho));
  EXPECT_EQ(teste::lerArquivo(projeto + "/a.txt"), "um\nDA TAREFA\n");
  EXPECT_TRUE(ladoProjeto());
  EXPECT_EQ(saida().find("Falhou"), std::string::npos) << saida();
}

TEST_F(PaginaGitParalela, ConflitoMostraOsArquivosAteAbortar) {
  commitNaArea("um\nDA TAREFA\n");
  teste::escreverArquivo(projeto + "/a.txt", "um\nDO PROJETO\n");
  git("commit -q -am projeto");
  abrir();
  EXPECT_FALSE(mostrado("git-paralelo-conflitos"));
  clicar("git-paralelo-juntar");
  EXPECT_EQ(saida().rfind("Falhou: ", 0), 0u) << saida();
  EXPECT_TRUE(ladoProjeto());
  EXPECT_TRUE(mostrado("git-paralelo-conflitos"));
  const auto rotulos = teste::todos(em("git-paralelo-conflitos"), [](GtkWidget* w) {
    return GTK_IS_LABEL(w) && teste::textoDe(w) == "a.txt";
  });
  EXPECT_EQ(rotulos.size(), 1u);
  clicar("git-paralelo-abortar");
  EXPECT_FALSE(mostrado("git-paralelo-conflitos"));
  EXPECT_EQ(base::rodar(GitParalelo().operacaoPendente(projeto)), "");
  EXPECT_EQ(teste::lerArquivo(projeto + "/a.txt"), "um\nDO PROJETO\n");

  // Reading still works on either side: the task's status and diff show its change.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(em("git-paralelo-lado-tarefa")), TRUE);
  esperarLivre();
  teste::escreverArquivo(area.caminho + "/a.txt", "um\nEDITADO\n");
  clicar("git-paralelo-status");
  EXPECT_EQ(saida(), " M a.txt");
  clicar("git-paralelo-diff");
  EXPECT_NE(saida().find("+EDITADO"), std::string::npos) << saida();
}

TEST_F(PaginaGitParalela, AgenteVivoOuOutraContaSoDeixamLer) {
  struct Caso {
    EstadoTarefa estado;
    std::string dono;
    bool mudancas, aviso, contaMudou;
  };
  const Caso casos[] = {
      {EstadoTarefa::terminou, Store::instance().chaveDoDonoDasTarefas(), true, false, false},
      {EstadoTarefa::rodando, Store::instance().chaveDoDonoDasTarefas(), false, true, false},
      {EstadoTarefa::terminou, "outra-conta", false, false, true},
  };
  for (const auto& c : casos) {
    tarefa.estado = c.estado;
    tarefa.dono = c.dono;
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    abrir();
    EXPECT_EQ(mostrado("git-paralelo-juntar"), c.mudancas);
    EXPECT_EQ(mostrado("git-paralelo-agente-vivo"), c.aviso);
    EXPECT_EQ(mostrado("git-paralelo-conta-mudou"), c.contaMudou);
    EXPECT_EQ(mostrado("git-paralelo-status"), !c.contaMudou);
  }
}

TEST_F(PaginaGitParalela, CommitDaTarefaSoNaBranchDaTarefa) {
  abrir();
  teste::escreverArquivo(area.caminho + "/novo.txt", "da tarefa\n");
  const std::string headProjeto = git("rev-parse HEAD");
  const std::string headArea = git("rev-parse HEAD", area.caminho);
  ASSERT_TRUE(mostrado("git-paralelo-commit"));
  gtk_button_clicked(GTK_BUTTON(teste::achar(em("git-paralelo-commit"), "formulario-paralelo-botao")));
  teste::girar(std::chrono::milliseconds(20));
  GtkWidget* mensagem = teste::acharNasJanelas("formulario-paralelo-campo-0");
  ASSERT_NE(mensagem, nullptr) << "the drop-down did not open";
  gtk_entry_set_text(GTK_ENTRY(mensagem), "Ajusta a tarefa");
  gtk_button_clicked(GTK_BUTTON(teste::acharNasJanelas("formulario-paralelo-continuar")));
  ASSERT_TRUE(teste::esperarAte([&] { return git("rev-parse HEAD", area.caminho) != headArea; },
                                std::chrono::seconds(30)));
  esperarLivre();
  ASSERT_EQ(perguntas.size(), 1u);
  EXPECT_EQ(perguntas[0].substr(0, perguntas[0].find('\n')), "Registrar commit da tarefa?");
  EXPECT_EQ(git("log -1 --format=%s", area.caminho), "Ajusta a tarefa");
  EXPECT_EQ(git("status --porcelain", area.caminho), "");
  EXPECT_EQ(git("rev-parse HEAD"), headProjeto);

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(em("git-paralelo-lado-projeto")), TRUE);
  esperarLivre();
  EXPECT_FALSE(mostrado("git-paralelo-commit"));
  EXPECT_TRUE(mostrado("git-paralelo-juntar"));
}

TEST_F(PaginaGitParalela, FormularioSoEnviaComTodosOsCamposPreenchidos) {
  std::vector<std::vector<std::string>> enviados;
  bool falhar = false;
  auto enviar = [&](std::vector<std::string> valores) -> base::Tarefa<void> {
    enviados.push_back(std::move(valores));
    if (falhar) throw FalhaGitParalelo("token_git");
    co_return;
  };
  // One form per window; its fields live in the drop-down.
  auto abrirFormulario = [&](GtkWidget* form) {
    if (janela) gtk_widget_destroy(janela);
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(janela), form);
    gtk_widget_show_all(janela);
    gtk_button_clicked(GTK_BUTTON(teste::achar(form, "formulario-paralelo-botao")));
    teste::girar(std::chrono::milliseconds(20));
  };
  GtkWidget* pr = git_tarefa_paralela::FormularioParalelo("Criar PR", {"Título", "Descrição"}, {"Meu título"}, false,
                                                          enviar);
  abrirFormulario(pr);
  GtkWidget* titulo = teste::acharNasJanelas("formulario-paralelo-campo-0");
  GtkWidget* descricao = teste::acharNasJanelas("formulario-paralelo-campo-1");
  GtkWidget* continuar = teste::acharNasJanelas("formulario-paralelo-continuar");
  ASSERT_TRUE(titulo && descricao && continuar);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(titulo)), "Meu título");
  gtk_button_clicked(GTK_BUTTON(continuar));
  teste::girar(std::chrono::milliseconds(20));
  EXPECT_TRUE(enviados.empty());
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(descricao)), "  corpo da PR \n", -1);
  gtk_button_clicked(GTK_BUTTON(continuar));
  ASSERT_TRUE(teste::esperarAte([&] { return enviados.size() == 1; }));
  EXPECT_EQ(enviados[0], (std::vector<std::string>{"Meu título", "corpo da PR"}));

  // A failure leaves the form ready for another try.
  falhar = true;
  gtk_button_clicked(GTK_BUTTON(continuar));
  ASSERT_TRUE(teste::esperarAte([&] { return enviados.size() == 2; }));
  teste::girar(std::chrono::milliseconds(20));
  EXPECT_TRUE(gtk_widget_get_sensitive(teste::achar(pr, "formulario-paralelo-botao")));

  abrirFormulario(git_tarefa_paralela::FormularioParalelo("Token no cofre do sistema", {"Token"}, {}, true, enviar));
  GtkWidget* segredo = teste::acharNasJanelas("formulario-paralelo-campo-0");
  ASSERT_TRUE(segredo && GTK_IS_ENTRY(segredo));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(segredo)));
  EXPECT_EQ(gtk_entry_get_invisible_char(GTK_ENTRY(segredo)), 0x2022u);
}

} // namespace
} // namespace zerezi
