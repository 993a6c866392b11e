// The parallel task's git page on a real repository and its real area: the
// person's confirmation decides, a merge lands as a merge commit, a conflict
// shows its files, and a busy agent or another account leave only reading.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <set>

#include "app/estado/app_state.hpp"
#include "core/git_paralelo/git_paralelo.hpp"
#include "core/tarefas/tarefas.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/core/governanca/fixture.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/tarefas_painel/tarefas_painel.hpp"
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
  const std::string trabalhando = "Pause ou conclua o agente antes de alterar o Git.";
  const std::string naFila = "A tarefa aguarda uma vaga e pode começar a qualquer momento. Espere que ela termine "
                             "antes de alterar o Git.";
  struct Caso {
    EstadoTarefa estado;
    bool aguardandoVaga;
    std::string dono;
    bool mudancas, contaMudou;
    std::string aviso; // empty: none shown
  };
  const std::string eu = Store::instance().chaveDoDonoDasTarefas();
  const Caso casos[] = {
      {EstadoTarefa::terminou, false, eu, true, false, ""},
      {EstadoTarefa::rodando, false, eu, false, false, trabalhando},
      // Paused in the queue: the dispatcher may start the agent in the area at any moment.
      {EstadoTarefa::pausada, true, eu, false, false, naFila},
      {EstadoTarefa::terminou, false, "outra-conta", false, true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(nomeDoEstado(c.estado) + std::string(c.aguardandoVaga ? " na fila" : ""));
    tarefa.estado = c.estado;
    tarefa.aguardandoVaga = c.aguardandoVaga;
    tarefa.dono = c.dono;
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    abrir();
    for (const char* nome : {"git-paralelo-juntar", "git-paralelo-rebase", "git-paralelo-commit"})
      EXPECT_EQ(mostrado(nome), c.mudancas) << nome;
    EXPECT_EQ(mostrado("git-paralelo-agente-vivo"), !c.aviso.empty());
    if (!c.aviso.empty()) {
      EXPECT_EQ(teste::textoDe(em("git-paralelo-agente-vivo")), c.aviso);
    }
    EXPECT_EQ(mostrado("git-paralelo-conta-mudou"), c.contaMudou);
    EXPECT_EQ(mostrado("git-paralelo-status"), !c.contaMudou);
  }
}

// The page follows what happens while it is open, without a click: the
// registry taking the task off the queue and a turn of the task's own
// conversation starting and ending.
TEST_F(PaginaGitParalela, AvisoSegueAFilaEOTurnoDaConversa) {
  auto& tarefas = Tarefas::instance();
  const auto antes = tarefas.lista;
  struct Restaurar {
    Tarefas& tarefas;
    std::vector<Tarefa> lista;
    ~Restaurar() {
      tarefas.lista = lista;
      AppState::instance().sessoes.erase("tarefa-1");
    }
  } restaurar{tarefas, antes};
  Tarefa registrada = tarefa;
  registrada.estado = EstadoTarefa::pausada;
  registrada.aguardandoVaga = true;
  registrada.areaParalela = area.toJson().dump();
  tarefas.lista = {registrada};
  abrir();
  EXPECT_FALSE(mostrado("git-paralelo-juntar"));
  EXPECT_TRUE(mostrado("git-paralelo-agente-vivo"));

  tarefas.lista.front().aguardandoVaga = false;
  tarefas.lista.front().estado = EstadoTarefa::terminou;
  tarefas.notifyListeners();
  EXPECT_TRUE(mostrado("git-paralelo-juntar"));
  EXPECT_FALSE(mostrado("git-paralelo-agente-vivo"));

  AppState& estado = AppState::instance();
  estado._sessaoDe(tarefa.id).gerando = true;
  nucleo(estado).notifyListeners();
  EXPECT_FALSE(mostrado("git-paralelo-juntar")) << "the turn started";
  EXPECT_EQ(teste::textoDe(em("git-paralelo-agente-vivo")), "Pause ou conclua o agente antes de alterar o Git.");

  estado._sessaoDe(tarefa.id).gerando = false;
  nucleo(estado).notifyListeners();
  EXPECT_TRUE(mostrado("git-paralelo-juntar")) << "the turn ended";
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

TEST_F(PaginaGitParalela, OCommitComecaComAMensagemSugeridaSemApagarOQueAPessoaEscreveu) {
  teste::escreverArquivo(area.caminho + "/a.txt", "um\nmudado\n");
  teste::escreverArquivo(area.caminho + "/novo.txt", "da tarefa\n");
  abrir();
  gtk_button_clicked(GTK_BUTTON(teste::achar(em("git-paralelo-commit"), "formulario-paralelo-botao")));
  teste::girar(std::chrono::milliseconds(20));
  GtkWidget* mensagem = teste::acharNasJanelas("formulario-paralelo-campo-0");
  ASSERT_NE(mensagem, nullptr);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(mensagem)), "Atualiza a.txt, novo.txt");
  gtk_entry_set_text(GTK_ENTRY(mensagem), "Minha mensagem");
  clicar("git-paralelo-status");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(mensagem)), "Minha mensagem");
}

// The project itself changes only while every conversation of that project
// is at rest; the task's own branch does not wait for them.
TEST_F(PaginaGitParalela, OutraConversaDoProjetoOcupadaSoSeguraOQueMudaOProjeto) {
  tarefa.conversaId = "conversa-da-tarefa";
  std::set<std::string> ocupadas{"outra-do-projeto"};
  auto& conversas = git_tarefa_paralela::conversasDoGitParalelo();
  conversas.ocupada = [&](const std::string& id) { return ocupadas.count(id) > 0; };
  conversas.doMesmoProjeto = [](const std::string& id) {
    return std::vector<std::string>{id, "outra-do-projeto"};
  };
  struct Limpar {
    ~Limpar() { git_tarefa_paralela::conversasDoGitParalelo() = {}; }
  } limpar;
  commitNaArea("um\nDA TAREFA\n");
  const std::string headProjeto = git("rev-parse HEAD");
  abrir();
  clicar("git-paralelo-juntar");
  EXPECT_EQ(saida(), "Pause ou conclua o agente antes de alterar o Git.");
  EXPECT_EQ(git("rev-parse HEAD"), headProjeto) << "nothing joined";
  clicar("git-paralelo-rebase");
  EXPECT_NE(saida(), "Pause ou conclua o agente antes de alterar o Git.") << "the task side goes on";

  // A turn of the task's own conversation is the task's agent at work.
  ocupadas = {tarefa.id};
  clicar("git-paralelo-status");
  EXPECT_TRUE(mostrado("git-paralelo-agente-vivo"));
  EXPECT_FALSE(mostrado("git-paralelo-juntar"));

  ocupadas.clear();
  clicar("git-paralelo-status");
  clicar("git-paralelo-juntar");
  EXPECT_NE(git("rev-parse HEAD"), headProjeto) << saida();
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

// A merge that stops on a conflict: a file's button fills the editor with both
// versions, and marking it resolved writes the edited text and clears it in git.
TEST_F(PaginaGitParalela, ConflitoAbertoNoEditorEMarcadoComoResolvido) {
  commitNaArea("um\nDA TAREFA\n");
  teste::escreverArquivo(projeto + "/a.txt", "um\nDO PROJETO\n");
  git("commit -q -am projeto");
  abrir();
  clicar("git-paralelo-juntar");
  ASSERT_TRUE(ladoProjeto());
  EXPECT_FALSE(mostrado("git-paralelo-resolucao"));
  clicar("git-paralelo-abrir-conflito");
  ASSERT_TRUE(mostrado("git-paralelo-resolucao"));
  EXPECT_EQ(teste::textoDe(em("git-paralelo-rotulo-resolucao")), "Resultado do conflito: a.txt");
  GtkTextBuffer* editor = gtk_text_view_get_buffer(GTK_TEXT_VIEW(em("git-paralelo-resolucao")));
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(editor, &i, &f);
  gchar* texto = gtk_text_buffer_get_text(editor, &i, &f, FALSE);
  EXPECT_STREQ(texto, "um\nDO PROJETO\n\n<<<<<<< Versão recebida >>>>>>>\num\nDA TAREFA\n");
  g_free(texto);
  EXPECT_EQ(saida(), "Base do conflito:\num\ndois\n");

  // The markers left in make git's state untouched.
  perguntas.clear();
  clicar("git-paralelo-resolver");
  EXPECT_EQ(saida().rfind("Falhou: ", 0), 0u) << saida();
  EXPECT_EQ(git("diff --name-only --diff-filter=U"), "a.txt");

  gtk_text_buffer_set_text(editor, "um\nRESOLVIDO\n", -1);
  clicar("git-paralelo-resolver");
  ASSERT_EQ(perguntas.size(), 2u);
  EXPECT_EQ(perguntas[1].substr(0, perguntas[1].find('\n')), "Salvar resolução e marcar no Git?");
  EXPECT_EQ(teste::lerArquivo(projeto + "/a.txt"), "um\nRESOLVIDO\n");
  EXPECT_EQ(git("diff --name-only --diff-filter=U"), "");
  clicar("git-paralelo-continuar");
  EXPECT_EQ(base::rodar(GitParalelo().operacaoPendente(projeto)), "");
  EXPECT_EQ(git("rev-parse HEAD^2"), git("rev-parse HEAD", area.caminho));
}

// What the person approved is what runs: an edit of either folder between the
// confirmation and the lock stops the change before git moves.
TEST_F(PaginaGitParalela, MudancaDepoisDaConfirmacaoNaoRoda) {
  commitNaArea("um\nDA TAREFA\n");
  struct Caso {
    const char* oque;
    std::string arquivo;
  };
  const Caso casos[] = {{"no projeto", projeto + "/solto.txt"}, {"na área", area.caminho + "/solto.txt"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.oque);
    if (janela) gtk_widget_destroy(janela);
    const std::string head = git("rev-parse HEAD");
    std::string corpo;
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    pagina = git_tarefa_paralela::GitTarefaParalelaPage(
        tarefa, area, [&](GtkWidget*, std::string, std::string b) -> base::Tarefa<bool> {
          corpo = b;
          teste::escreverArquivo(c.arquivo, "mudou\n");
          co_return true;
        });
    gtk_container_add(GTK_CONTAINER(janela), pagina);
    gtk_widget_show_all(janela);
    esperarLivre();
    clicar("git-paralelo-juntar");
    EXPECT_NE(corpo.find(area.branch), std::string::npos) << corpo;
    EXPECT_EQ(saida(), "A branch original mudou. Volte à branch base antes de integrar.");
    EXPECT_EQ(git("rev-parse HEAD"), head);
    fs::remove(c.arquivo);
  }
}

// Push, PR and comments belong to the task branch; the token form stays on
// both sides; a push runs only through a hosting origin, never a plain path.
TEST_F(PaginaGitParalela, ControlesDoRemotoSoNaBranchDaTarefa) {
  definir(Capacidade::redeExterna, Permissao::permitir);
  const std::string nua = raiz + "/remoto.git";
  git("init -q --bare '" + nua + "'", raiz);
  git("remote add origin '" + nua + "'");
  abrir();
  for (const char* nome : {"git-paralelo-push", "git-paralelo-criar-pr", "git-paralelo-comentar",
                           "git-paralelo-revisar-pr", "git-paralelo-token", "git-paralelo-diff-pr"})
    EXPECT_TRUE(mostrado(nome)) << nome;
  clicar("git-paralelo-push");
  ASSERT_EQ(perguntas.size(), 1u);
  EXPECT_EQ(perguntas[0].substr(0, perguntas[0].find('\n')), "Enviar esta branch ao remoto?");
  EXPECT_EQ(saida(), "Use um origin do GitHub ou GitLab correspondente à credencial.");
  EXPECT_EQ(git("branch --list", nua), "");

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(em("git-paralelo-lado-projeto")), TRUE);
  esperarLivre();
  for (const char* nome : {"git-paralelo-push", "git-paralelo-criar-pr", "git-paralelo-comentar",
                           "git-paralelo-revisar-pr"})
    EXPECT_FALSE(mostrado(nome)) << nome;
  EXPECT_TRUE(mostrado("git-paralelo-token"));
  EXPECT_TRUE(mostrado("git-paralelo-diff-pr"));
}

// The tasks panel is where the page is reached: only a row whose record holds
// a whole area gets the button, and it opens the page on that area.
TEST_F(PaginaGitParalela, OPainelAbreAPaginaPelaLinhaDaTarefaParalela) {
  auto& tarefas = Tarefas::instance();
  const auto antes = tarefas.lista;
  Tarefa paralela = tarefa;
  paralela.conversaId = "conversa-paralela";
  paralela.areaParalela = area.toJson().dump();
  Tarefa semArea = paralela;
  semArea.id = "tarefa-sem-area";
  semArea.areaParalela.clear();
  tarefas.lista = {paralela, semArea};

  janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* painel = TarefasPainel({.estado = AppState::instance(), .conversaId = "conversa-paralela"});
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_widget_show_all(janela);
  // Both ended: their rows are in the history.
  gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "aba-historico")));
  ASSERT_NE(teste::achar(painel, "historico-tarefa-sem-area"), nullptr);
  EXPECT_EQ(teste::achar(teste::achar(painel, "historico-tarefa-sem-area"), "git-da-tarefa"), nullptr);
  GtkWidget* botao = teste::achar(teste::achar(painel, "historico-tarefa-1"), "git-da-tarefa");
  ASSERT_NE(botao, nullptr);
  gtk_button_clicked(GTK_BUTTON(botao));
  teste::girar(std::chrono::milliseconds(20));
  GtkWidget* aberta = nullptr;
  GList* janelas = gtk_window_list_toplevels();
  for (GList* l = janelas; l; l = l->next)
    if (std::string(gtk_widget_get_name(GTK_WIDGET(l->data))) == "git-tarefa-paralela-janela")
      aberta = GTK_WIDGET(l->data);
  g_list_free(janelas);
  ASSERT_NE(aberta, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(aberta)), GTK_WINDOW(janela));
  pagina = teste::achar(aberta, "git-tarefa-paralela");
  esperarLivre();
  EXPECT_EQ(teste::textoDe(em("git-paralelo-branch")), area.branch);
  gtk_widget_destroy(aberta);
  pagina = nullptr;
  tarefas.lista = antes;
}

} // namespace
} // namespace zerezi
