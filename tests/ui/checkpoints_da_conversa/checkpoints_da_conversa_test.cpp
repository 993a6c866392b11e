// The conversation's checkpoints as the person reaches them from the chat
// page's menu: the answers that changed files, newest first, and the review
// of one of them undoing its turn on a real git repository.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/checkpoints/snapshots_projeto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/app/operacoes_de_mensagem/apoio_operacoes.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/checkpoints_da_conversa/checkpoints_da_conversa.hpp"
#include "ui/checkpoints_da_conversa/fontes_de_checkpoints.hpp"
#include "ui/checkpoints_da_conversa/juncao_de_checkpoints.hpp"
#include "ui/moldura/acoes_da_lateral/acoes_da_lateral.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using teste::achar;
using teste::acharNasJanelas;
using teste::janelaChamada;
using Json = nlohmann::ordered_json;

// 2025-12-19 14:05:00 UTC.
constexpr std::int64_t kCriadoEm = 1766153100000;

std::string lerDoRepo(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
void gravarNoRepo(const std::string& p, const std::string& texto) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << texto;
}
std::string gitDoRepo(const std::string& pasta, const std::string& args) {
  const std::string cmd = "git -C '" + pasta + "' " + args + " 2>&1";
  std::string saida;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) saida.append(buf, n);
    pclose(p);
  }
  return saida;
}

class CheckpointsDaConversa : public teste::OperacoesTeste {
protected:
  static void SetUpTestSuite() {
    setenv("TZ", "UTC", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  }
  void SetUp() override {
    OperacoesTeste::SetUp();
    zerezi::Projetos::instance().usar(*store);
    repo = raiz_ + "/repo";
    fs::create_directories(repo);
    gitDoRepo(repo, "init -q -b principal");
    gitDoRepo(repo, "config user.email t@t");
    gitDoRepo(repo, "config user.name t");
    gravarNoRepo(repo + "/a.txt", "um\n");
    gravarNoRepo(repo + "/b.txt", "bê\n");
    gravarNoRepo(repo + "/meu.txt", "da pessoa\n");
    gitDoRepo(repo, "add -A");
    gitDoRepo(repo, "commit -q -m inicio");
    gravarNoRepo(repo + "/meu.txt", "da pessoa, sem commit\n");
    zerezi::Projeto p;
    p.nome = "proj";
    p.caminho = repo;
    base::rodar(zerezi::Projetos::instance().abrir(p));
    cofreDoTurno = std::make_unique<zerezi::Checkpoints>(raiz_ + "/cofre");
    gitAntes = estadoDoGit();

    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 700);
    ancora = gtk_button_new_with_label("menu");
    gtk_widget_set_name(ancora, "ancora");
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(caixa), ancora, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(janela), caixa);
    gtk_widget_show_all(janela);
    teste::girar(30ms);
  }
  void TearDown() override {
    escopo.reset();
    for (const char* nome : {"confirmar-revisao", "revisao-de-codigo", "confirmar-checkpoint", "falha-do-checkpoint"})
      while (GtkWidget* d = janelaChamada(nome)) gtk_widget_destroy(d);
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    zerezi::GanchosDasAcoes::instance().checkpoints = {};
    zerezi::FontesDeCheckpoints::instance() = {};
    zerezi::Projetos::instance().portao = zerezi::PortaoDeArquivos::padrao();
    OperacoesTeste::TearDown();
  }

  // The file permission and the project's file gate let every step through;
  // the gate goes back to its default when the test ends.
  void liberarOsArquivos() {
    zerezi::Permissoes::instance().carregar();
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::arquivos, zerezi::Permissao::permitir));
    abrirOPortao();
  }
  void abrirOPortao() {
    auto portao = zerezi::PortaoDeArquivos::padrao();
    portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
    portao.ajuste = [] { return zerezi::PortaoDeArquivos::Ajuste::permitir; };
    portao.dentroDaCerca = [](const std::string&) { return true; };
    portao.naCercaDaDazudir = [] { return false; };
    portao.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    zerezi::Projetos::instance().portao = portao;
  }

  // HEAD, branch, index and stash of the person's repository.
  std::string estadoDoGit() {
    return gitDoRepo(repo, "rev-parse HEAD") + gitDoRepo(repo, "symbolic-ref HEAD") +
           gitDoRepo(repo, "diff --cached --stat") + gitDoRepo(repo, "stash list");
  }

  // One AI edit of `nome` in turn `turnoId`, as the file tools make it.
  zerezi::CheckpointDoTurno editar(const std::string& turnoId, const std::string& nome, const std::string& novo) {
    const std::string c = repo + "/" + nome;
    const std::string velho = lerDoRepo(c);
    auto t = base::rodar(
        cofreDoTurno->guardarAntes(std::nullopt, zerezi::Bytes(velho.begin(), velho.end()), c, true, turnoId));
    gravarNoRepo(c, novo);
    cofreDoTurno->guardarDepois(t, c, zerezi::Bytes(novo.begin(), novo.end()));
    t.criadoEm = kCriadoEm;
    return t;
  }

  zerezi::Message resposta(const zerezi::Conversation& c, const std::string& id, std::int64_t quando,
                           const std::string& pedido, const std::optional<zerezi::CheckpointDoTurno>& t) {
    zerezi::Message m(id, c.id(), "assistant", {zerezi::ContentPart::text("feito")}, quando, quando);
    m.status = "completed";
    Json j = {{"etapa", "concluida"}, {"pedido", pedido}};
    if (t) j["checkpoint"] = t->toJson();
    m.execucao = zerezi::ExecucaoDaTarefa::fromJson(j.dump());
    base::rodar(db->upsertMessage(m));
    return m;
  }

  zerezi::Conversation abrirConversa(const zerezi::Conversation& c) {
    base::rodar(
        operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));
    return c;
  }

  void mostrar(const zerezi::Conversation& c) {
    escopo = std::make_unique<base::EscopoDeTarefas>();
    terminou = false;
    escopo->disparar(
        [](CheckpointsDaConversa* self, std::string id) -> base::Tarefa<void> {
          auto mostrar = zerezi::mostrarCheckpointsDaConversa(self->ancora, *self->estado, id,
                                                              {.cofre = self->cofreDoTurno.get()});
          co_await std::move(mostrar);
          self->terminou = true;
        }(this, c.id()),
        "checkpoints no teste");
  }

  std::optional<zerezi::CheckpointDoTurno> checkpointGravado(const std::string& conversa, const std::string& id) {
    for (const auto& m : linhas(conversa))
      if (m.id() == id && m.execucao) return zerezi::CheckpointDoTurno::fromJson(m.execucao->toJson()["checkpoint"]);
    return std::nullopt;
  }

  static std::string iconeDe(GtkWidget* linha) {
    const gchar* nome = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(achar(linha, "icone-do-checkpoint")), &nome, nullptr);
    return nome ? nome : "";
  }

  std::string repo, gitAntes;
  std::unique_ptr<zerezi::Checkpoints> cofreDoTurno;
  GtkWidget* janela = nullptr;
  GtkWidget* ancora = nullptr;
  std::unique_ptr<base::EscopoDeTarefas> escopo;
  bool terminou = false;
};

TEST_F(CheckpointsDaConversa, TheAnswersThatChangedFilesAreListedNewestFirstAndOneIsUndoneFromItsReview) {
  auto c = gravarConversa("Conversa", 1000, "proj");
  const auto pendente = editar("a1", "a.txt", "um\ndois\n");
  auto desfeito = editar("a2", "b.txt", "bê da IA\n");
  ASSERT_TRUE(base::rodar(cofreDoTurno->restaurar(desfeito, nullptr)).concluiu());
  resposta(c, "a1", 1100, "mude a.txt", pendente);
  resposta(c, "a2", 1200, std::string(300, 'x') + "\nsegunda linha", desfeito);
  resposta(c, "a3", 1300, "só li", std::nullopt);
  abrirConversa(c);

  mostrar(c);
  ASSERT_TRUE(teste::esperarAte([] { return acharNasJanelas("checkpoints-da-conversa") != nullptr; }));
  GtkWidget* lista = acharNasJanelas("checkpoints-da-conversa");
  EXPECT_EQ(teste::textoDe(achar(lista, "checkpoints-vazio")), "");
  EXPECT_EQ(achar(lista, "checkpoint-a3"), nullptr) << "an answer without changed files is not listed";
  GtkWidget* a1 = achar(lista, "checkpoint-a1");
  GtkWidget* a2 = achar(lista, "checkpoint-a2");
  ASSERT_TRUE(a1 && a2);
  int lugarA1 = -1, lugarA2 = -1, i = 0;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  for (GList* l = filhos; l; l = l->next, ++i) {
    if (l->data == a1) lugarA1 = i;
    if (l->data == a2) lugarA2 = i;
  }
  g_list_free(filhos);
  EXPECT_LT(lugarA2, lugarA1) << "newest first";

  EXPECT_EQ(iconeDe(a1), "view-dual-symbolic") << "still undoable";
  EXPECT_EQ(iconeDe(a2), "document-revert-symbolic") << "already restored";
  const std::string titulo = teste::textoDe(achar(a1, "titulo-do-checkpoint"));
  EXPECT_TRUE(titulo.ends_with(" · 14:05")) << titulo;
  EXPECT_EQ(teste::textoDe(achar(a1, "subtitulo-do-checkpoint")), "1 arquivos · mude a.txt");
  GtkWidget* longo = achar(a2, "subtitulo-do-checkpoint");
  EXPECT_EQ(teste::textoDe(longo).find('\n'), std::string::npos);
  EXPECT_EQ(gtk_label_get_ellipsize(GTK_LABEL(longo)), PANGO_ELLIPSIZE_END);
  EXPECT_TRUE(gtk_label_get_single_line_mode(GTK_LABEL(longo)));

  gtk_button_clicked(GTK_BUTTON(a1));
  ASSERT_TRUE(teste::esperarAte([] { return janelaChamada("revisao-de-codigo") != nullptr; }));
  GtkWidget* revisao = janelaChamada("revisao-de-codigo");
  ASSERT_TRUE(teste::esperarAte([&] { return achar(revisao, "trecho-1") != nullptr; }))
      << "the review loads the file through the state";
  GtkWidget* recusar = achar(revisao, "recusar-tudo");
  ASSERT_NE(recusar, nullptr);
  gtk_button_clicked(GTK_BUTTON(recusar));
  ASSERT_TRUE(teste::esperarAte([] { return janelaChamada("confirmar-revisao") != nullptr; }));
  gtk_dialog_response(GTK_DIALOG(janelaChamada("confirmar-revisao")), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return lerDoRepo(repo + "/a.txt") == "um\n"; }));
  ASSERT_TRUE(teste::esperarAte([&] {
    const auto t = checkpointGravado(c.id(), "a1");
    return t && t->estado == "restaurado";
  })) << "the answer's record keeps the undo";
  EXPECT_FALSE(terminou) << "open until the review is closed";

  gtk_button_clicked(GTK_BUTTON(achar(revisao, "fechar-revisao")));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_EQ(lerDoRepo(repo + "/meu.txt"), "da pessoa, sem commit\n");
  EXPECT_EQ(estadoDoGit(), gitAntes);
}

TEST_F(CheckpointsDaConversa, WithoutChangesTheListSaysSoAndClosingItOpensNothing) {
  auto c = gravarConversa("Conversa", 1000, "proj");
  resposta(c, "a1", 1100, "só li", std::nullopt);
  abrirConversa(c);

  // Reached the way the chat page's menu reaches it.
  zerezi::instalarCheckpointsDaConversa(*estado);
  ASSERT_TRUE(zerezi::GanchosDasAcoes::instance().checkpoints);
  zerezi::GanchosDasAcoes::instance().checkpoints(ancora, c.id());
  ASSERT_TRUE(teste::esperarAte([] { return acharNasJanelas("checkpoints-da-conversa") != nullptr; }));
  GtkWidget* lista = acharNasJanelas("checkpoints-da-conversa");
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  EXPECT_EQ(g_list_length(filhos), 3u) << "title, divider and the notice";
  g_list_free(filhos);
  EXPECT_EQ(teste::textoDe(achar(lista, "checkpoints-vazio")), "Nenhuma alteração de arquivo nesta conversa.");

  gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(lista, GTK_TYPE_POPOVER)));
  ASSERT_TRUE(teste::esperarAte([] { return acharNasJanelas("checkpoints-da-conversa") == nullptr; }));
  teste::girar(50ms);
  EXPECT_EQ(janelaChamada("revisao-de-codigo"), nullptr);
}

// Git and command checkpoints come from their own sources, below the
// answers, and choosing one hands it to its owner.
TEST_F(CheckpointsDaConversa, CheckpointsOfOtherKindsAreListedBelowTheAnswersAndOpenThroughTheirOwner) {
  auto c = gravarConversa("Conversa", 1000, "proj");
  resposta(c, "a1", 1100, "mude", editar("a1", "a.txt", "um\ndois\n"));
  abrirConversa(c);
  std::vector<std::string> pedidos;
  std::string aberto;
  auto fonte = [&](const char* tipo, bool podeDesfazer) {
    return [&, tipo, podeDesfazer](zerezi::AppState&, std::string conversa)
               -> base::Tarefa<std::vector<zerezi::OutroCheckpointDaConversa>> {
      pedidos.push_back(std::string(tipo) + ":" + conversa);
      zerezi::OutroCheckpointDaConversa o;
      o.id = tipo;
      o.criadoEm = kCriadoEm;
      o.resumo = std::string(tipo) + "\nresumo";
      o.podeDesfazer = podeDesfazer;
      o.abrir = [&, tipo](GtkWidget* origem) -> base::Tarefa<void> {
        aberto = std::string(tipo) + (origem == ancora ? "@ancora" : "");
        co_return;
      };
      co_return std::vector<zerezi::OutroCheckpointDaConversa>{o};
    };
  };
  zerezi::FontesDeCheckpoints::instance().git = fonte("git", true);
  zerezi::FontesDeCheckpoints::instance().comandos = fonte("comando", false);

  mostrar(c);
  ASSERT_TRUE(teste::esperarAte([] { return acharNasJanelas("checkpoints-da-conversa") != nullptr; }));
  EXPECT_EQ(pedidos, (std::vector<std::string>{"git:" + c.id(), "comando:" + c.id()}));
  GtkWidget* lista = acharNasJanelas("checkpoints-da-conversa");
  std::vector<std::string> nomes;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista));
  for (GList* l = filhos; l; l = l->next)
    nomes.push_back(GTK_IS_SEPARATOR(l->data) ? "|" : gtk_widget_get_name(GTK_WIDGET(l->data)));
  g_list_free(filhos);
  EXPECT_EQ(nomes, (std::vector<std::string>{"titulo-dos-checkpoints", "|", "checkpoint-a1", "|", "outro-checkpoint-0",
                                             "outro-checkpoint-1"}));
  GtkWidget* git = achar(lista, "outro-checkpoint-0");
  EXPECT_EQ(iconeDe(git), "view-dual-symbolic");
  EXPECT_EQ(iconeDe(achar(lista, "outro-checkpoint-1")), "document-revert-symbolic");
  EXPECT_EQ(teste::textoDe(achar(git, "subtitulo-do-checkpoint")), "git resumo");

  gtk_button_clicked(GTK_BUTTON(achar(lista, "outro-checkpoint-1")));
  ASSERT_TRUE(teste::esperarAte([&] { return terminou; }));
  EXPECT_EQ(aberto, "comando@ancora");
  EXPECT_EQ(janelaChamada("revisao-de-codigo"), nullptr);
}

// An undo that leaves a file alone raises with that file's path, so the
// review can show it; the file keeps the person's bytes.
TEST_F(CheckpointsDaConversa, AnUndoThatLeavesAChangedFileRaisesWithItsPath) {
  auto c = gravarConversa("Conversa", 1000, "proj");
  resposta(c, "a1", 1100, "mude", editar("a1", "a.txt", "um\ndois\n"));
  abrirConversa(c);
  gravarNoRepo(repo + "/a.txt", "da pessoa depois\n");
  auto ops = zerezi::operacoesDaRevisaoDaResposta(*estado, c.id(), "a1", {.cofre = cofreDoTurno.get()});
  std::string falha;
  try {
    base::rodar(ops.desfazerTurno());
  } catch (const std::exception& e) {
    falha = e.what();
  }
  EXPECT_EQ(falha, repo + "/a.txt");
  EXPECT_EQ(lerDoRepo(repo + "/a.txt"), "da pessoa depois\n");
}

// A git checkpoint and a command checkpoint of a real repository, listed
// from the conversation menu and taken back from there: the return to the
// git checkpoint, then the undo of that return through its backup, then the
// command's changes; the person's HEAD, branch, index and stash stay put.
TEST_F(CheckpointsDaConversa, GitAndCommandCheckpointsOfARealRepositoryAreUndoneFromTheList) {
  base::rodar(store->setContaLocal("pessoa@exemplo.invalid"));
  liberarOsArquivos();
  struct Restaurar {
    ~Restaurar() { zerezi::CheckpointsComandos::instance().usarCofre(nullptr); }
  } restaurar;
  zerezi::CheckpointsComandos::instance().usarCofre(cofreDoTurno.get());

  // The person's own stash and staged change, beside their uncommitted work.
  gravarNoRepo(repo + "/meu.txt", "na pilha\n");
  gitDoRepo(repo, "stash -q");
  gravarNoRepo(repo + "/preparado.txt", "no índice\n");
  gitDoRepo(repo, "add preparado.txt");
  gravarNoRepo(repo + "/meu.txt", "da pessoa, sem commit\n");
  auto pessoa = [&] {
    return gitDoRepo(repo, "rev-parse HEAD") + gitDoRepo(repo, "symbolic-ref HEAD") + gitDoRepo(repo, "ls-files -s") +
           gitDoRepo(repo, "stash list --format=%H");
  };
  const std::string antes = pessoa();

  auto c = gravarConversa("Conversa", 1000, "proj");
  abrirConversa(c);
  const auto projeto = zerezi::Projetos::instance().porNome("proj");
  ASSERT_TRUE(projeto);

  // An AI edit registered as a git checkpoint, then edited again.
  const auto turno = editar("a1", "a.txt", "um\ndois\n");
  zerezi::CheckpointsGitProjeto git(*projeto, {});
  const auto ponto = base::rodar(git.registrar(turno.arquivos, true, "mude a.txt", "chave-1", c.id()));
  ASSERT_TRUE(ponto);
  gravarNoRepo(repo + "/a.txt", "um\ndois\ntrês\n");

  // A command that edits, creates and deletes, captured around its run.
  const std::string turnoDoComando = "turno-do-comando";
  zerezi::CheckpointsComandos::instance().abrirEscopo(
      zerezi::EscopoCheckpointComando::deProjeto(*store, turnoDoComando, c.id(), *projeto, false));
  const auto foto = base::rodar(zerezi::SnapshotsProjeto::instance().antesDeComandoLocal(repo));
  ASSERT_TRUE(foto);
  const auto ticket = base::rodar(zerezi::CheckpointsComandos::instance().antes("cmd-1", turnoDoComando, repo, foto));
  ASSERT_TRUE(ticket);
  ASSERT_EQ(std::system(("cd '" + repo + "' && printf 'bê do comando\\n' > b.txt && printf 'novo\\n' > criado.txt").c_str()), 0);
  fs::remove(repo + "/a.txt");
  const auto capturado = base::rodar(zerezi::CheckpointsComandos::instance().concluir(*ticket));
  zerezi::CheckpointsComandos::instance().encerrarEscopo(turnoDoComando);
  ASSERT_TRUE(capturado);
  EXPECT_EQ(pessoa(), antes);

  zerezi::instalarCheckpointsDaConversa(*estado);
  auto abrirLista = [&]() -> GtkWidget* {
    zerezi::GanchosDasAcoes::instance().checkpoints(ancora, c.id());
    if (!teste::esperarAte([] { return acharNasJanelas("checkpoints-da-conversa") != nullptr; }, 10000ms))
      return nullptr;
    return acharNasJanelas("checkpoints-da-conversa");
  };
  // The row whose subtitle begins with `inicio`, and the subtitles seen.
  auto linhaQueComeca = [&](GtkWidget* lista, const std::string& inicio, std::vector<std::string>* vistos) {
    GtkWidget* achada = nullptr;
    for (int i = 0; i < 16; ++i) {
      GtkWidget* l = achar(lista, "outro-checkpoint-" + std::to_string(i));
      if (!l) break;
      const std::string sub = teste::textoDe(achar(l, "subtitulo-do-checkpoint"));
      if (vistos) vistos->push_back(sub);
      if (!achada && sub.starts_with(inicio)) achada = l;
    }
    return achada;
  };
  auto escolherEConfirmar = [&](GtkWidget* linha) {
    gtk_button_clicked(GTK_BUTTON(linha));
    ASSERT_TRUE(teste::esperarAte([] { return janelaChamada("confirmar-checkpoint") != nullptr; }));
    gtk_dialog_response(GTK_DIALOG(janelaChamada("confirmar-checkpoint")), GTK_RESPONSE_ACCEPT);
  };

  GtkWidget* lista = abrirLista();
  ASSERT_NE(lista, nullptr);
  std::vector<std::string> vistos;
  GtkWidget* doGit = linhaQueComeca(lista, "Checkpoint git · mude a.txt", &vistos);
  ASSERT_NE(doGit, nullptr) << testing::PrintToString(vistos);
  EXPECT_NE(linhaQueComeca(lista, "Checkpoint git · Estado observado após comando", nullptr), nullptr)
      << "the command's capture registered its git point: " << testing::PrintToString(vistos);
  ASSERT_NE(linhaQueComeca(lista, "Checkpoint de comando · 3 arquivos", nullptr), nullptr)
      << testing::PrintToString(vistos);
  EXPECT_EQ(linhaQueComeca(lista, "Desfazer a volta ao checkpoint", nullptr), nullptr) << "no return made yet";

  // Cancelling the question changes nothing.
  gtk_button_clicked(GTK_BUTTON(doGit));
  ASSERT_TRUE(teste::esperarAte([] { return janelaChamada("confirmar-checkpoint") != nullptr; }));
  gtk_dialog_response(GTK_DIALOG(janelaChamada("confirmar-checkpoint")), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(teste::esperarAte([] { return janelaChamada("confirmar-checkpoint") == nullptr; }));
  teste::girar(50ms);
  EXPECT_FALSE(fs::exists(repo + "/a.txt"));

  // With a staged change of the person's the return is refused, in their words.
  lista = abrirLista();
  ASSERT_NE(lista, nullptr);
  escolherEConfirmar(linhaQueComeca(lista, "Checkpoint git · mude a.txt", nullptr));
  ASSERT_TRUE(teste::esperarAte([] { return janelaChamada("falha-do-checkpoint") != nullptr; }, 10000ms));
  GtkWidget* falha = janelaChamada("falha-do-checkpoint");
  gchar* texto = nullptr;
  g_object_get(falha, "text", &texto, nullptr);
  EXPECT_STREQ(texto, "Há alterações preparadas no índice do git. Faça o commit ou retire-as antes de voltar a um "
                      "checkpoint.");
  g_free(texto);
  gtk_dialog_response(GTK_DIALOG(falha), GTK_RESPONSE_CLOSE);
  ASSERT_TRUE(teste::esperarAte([] { return janelaChamada("falha-do-checkpoint") == nullptr; }));
  EXPECT_FALSE(fs::exists(repo + "/a.txt"));
  EXPECT_EQ(pessoa(), antes);

  // The person takes their change out of the index; from now on that is their state.
  gitDoRepo(repo, "reset -q -- preparado.txt");
  const std::string semPreparado = pessoa();
  lista = abrirLista();
  ASSERT_NE(lista, nullptr);
  escolherEConfirmar(linhaQueComeca(lista, "Checkpoint git · mude a.txt", nullptr));
  ASSERT_TRUE(teste::esperarAte([&] { return lerDoRepo(repo + "/a.txt") == "um\ndois\n"; }, 10000ms))
      << "the return to the git checkpoint";
  EXPECT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);

  lista = abrirLista();
  ASSERT_NE(lista, nullptr);
  GtkWidget* backup = linhaQueComeca(lista, "Desfazer a volta ao checkpoint", nullptr);
  ASSERT_NE(backup, nullptr) << "the return left its backup in the list";
  escolherEConfirmar(backup);
  ASSERT_TRUE(teste::esperarAte([&] { return !fs::exists(repo + "/a.txt"); }, 10000ms))
      << "undoing the return puts back what was there before it";
  EXPECT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);

  lista = abrirLista();
  ASSERT_NE(lista, nullptr);
  escolherEConfirmar(linhaQueComeca(lista, "Checkpoint de comando · 3 arquivos", nullptr));
  auto desfeito = [&] {
    return !fs::exists(repo + "/criado.txt") && lerDoRepo(repo + "/b.txt") == "bê\n" &&
           lerDoRepo(repo + "/a.txt") == "um\ndois\ntrês\n";
  };
  teste::esperarAte([&] { return desfeito() || janelaChamada("falha-do-checkpoint") != nullptr; }, 10000ms);
  ASSERT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);
  EXPECT_TRUE(desfeito()) << "edited, created and deleted files back as before the command";

  lista = abrirLista();
  ASSERT_NE(lista, nullptr);
  GtkWidget* comando = linhaQueComeca(lista, "Checkpoint de comando", nullptr);
  ASSERT_NE(comando, nullptr);
  EXPECT_EQ(iconeDe(comando), "document-revert-symbolic") << "nothing of it left to undo";
  gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(lista, GTK_TYPE_POPOVER)));
  teste::girar(50ms);

  EXPECT_EQ(lerDoRepo(repo + "/meu.txt"), "da pessoa, sem commit\n");
  EXPECT_EQ(lerDoRepo(repo + "/preparado.txt"), "no índice\n");
  EXPECT_EQ(pessoa(), semPreparado);
  EXPECT_EQ(gitDoRepo(repo, "log --format=%s"), "inicio\n") << "the person's branch did not move";
}

// The project's command runner answers whether there is git at all; where
// it cannot (no repository, no connection to the host) the list simply has
// no git rows, and no failure reaches the person.
TEST_F(CheckpointsDaConversa, OnlyAProjectTheRunnerFindsInGitListsGitCheckpoints) {
  base::rodar(store->setContaLocal("pessoa@exemplo.invalid"));
  liberarOsArquivos();
  const std::string solta = raiz_ + "/solta";
  fs::create_directories(solta);
  gravarNoRepo(solta + "/a.txt", "um\n");
  zerezi::Projeto semGit;
  semGit.nome = "sem-git";
  semGit.caminho = solta;
  base::rodar(zerezi::Projetos::instance().abrir(semGit));
  zerezi::Projeto semConexao;
  semConexao.nome = "sem-conexao";
  semConexao.caminho = repo;
  semConexao.onde = zerezi::OndeMora::ssh;
  semConexao.host = "127.0.0.1";
  semConexao.porta = 1;
  semConexao.usuario = "ninguem";
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir(semConexao));

  // A checkpoint of the repository, so the ask is all that keeps the others empty.
  auto doRepo = gravarConversa("No repositório", 1000, "proj");
  zerezi::CheckpointsGitProjeto git(*zerezi::Projetos::instance().porNome("proj"), {});
  abrirConversa(doRepo);
  ASSERT_TRUE(base::rodar(git.registrar(editar("r1", "a.txt", "um\ndois\n").arquivos, true, "mude a.txt", "chave-r1",
                                        doRepo.id())));
  struct Caso {
    const char* projeto;
    std::size_t pontosGit;
  };
  for (const Caso& c : {Caso{"proj", 1}, Caso{"sem-git", 0}, Caso{"sem-conexao", 0}}) {
    SCOPED_TRACE(c.projeto);
    const auto conversa = std::string(c.projeto) == "proj" ? doRepo : gravarConversa(c.projeto, 1000, c.projeto);
    const auto linhas = base::rodar(zerezi::checkpointsGitDaConversa(*estado, conversa.id()));
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const auto& l) { return l.id.starts_with("git:"); }),
              std::ptrdiff_t(c.pontosGit));
    if (c.pontosGit == 0) {
      EXPECT_TRUE(linhas.empty());
    }
    EXPECT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);
  }
}

TEST_F(CheckpointsDaConversa, ATaskBranchIsJoinedFromTheListAndAnInterruptedJoinIsCancelledOrFinished) {
  base::rodar(store->setContaLocal("pessoa@exemplo.invalid"));
  liberarOsArquivos();

  auto c = gravarConversa("Conversa", 1000, "proj");
  abrirConversa(c);
  const auto projeto = zerezi::Projetos::instance().porNome("proj");
  ASSERT_TRUE(projeto);
  const std::string headAntes = gitDoRepo(repo, "rev-parse HEAD");
  const auto turno = editar("a1", "a.txt", "um\ndois\n");
  zerezi::CheckpointsGitProjeto git(*projeto, {});
  const auto ponto = base::rodar(git.registrar(turno.arquivos, true, "mude a.txt", "chave-1", c.id()));
  ASSERT_TRUE(ponto);
  zerezi::instalarCheckpointsDaConversa(*estado);

  auto linhaQueComeca = [&](const std::string& inicio, std::vector<std::string>* vistos) -> GtkWidget* {
    zerezi::GanchosDasAcoes::instance().checkpoints(ancora, c.id());
    if (!teste::esperarAte([] { return acharNasJanelas("checkpoints-da-conversa") != nullptr; }, 10000ms))
      return nullptr;
    GtkWidget* lista = acharNasJanelas("checkpoints-da-conversa");
    GtkWidget* achada = nullptr;
    for (int i = 0; i < 16; ++i) {
      GtkWidget* l = achar(lista, "outro-checkpoint-" + std::to_string(i));
      if (!l) break;
      const std::string sub = teste::textoDe(achar(l, "subtitulo-do-checkpoint"));
      if (vistos) vistos->push_back(sub);
      if (!achada && sub.starts_with(inicio)) achada = l;
    }
    if (!achada) gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(lista, GTK_TYPE_POPOVER)));
    return achada;
  };
  // Chooses the row, answers the question and gives back its title.
  auto escolherEConfirmar = [&](GtkWidget* linha) -> std::string {
    gtk_button_clicked(GTK_BUTTON(linha));
    if (!teste::esperarAte([] { return janelaChamada("confirmar-checkpoint") != nullptr; })) return "";
    GtkWidget* pergunta = janelaChamada("confirmar-checkpoint");
    gchar* texto = nullptr;
    g_object_get(pergunta, "text", &texto, nullptr);
    const std::string titulo = texto ? texto : "";
    g_free(texto);
    gtk_dialog_response(GTK_DIALOG(pergunta), GTK_RESPONSE_ACCEPT);
    teste::esperarAte([] { return janelaChamada("confirmar-checkpoint") == nullptr; });
    return titulo;
  };
  // The join's record is written last, so a concluded one means the join is over.
  auto registroDaJuncao = [&](const std::string& id) {
    return Json::parse(lerDoRepo(repo + "/.zerezi/checkpoints/integracao-" + id + ".json"), nullptr, false);
  };
  auto concluida = [&](const std::string& id) {
    const Json r = registroDaJuncao(id);
    return r.is_object() && r.value("concluida", false);
  };

  // A join stopped after its record (the branch never moved) is cancelled; one
  // stopped after the branch moved is finished with the saved index.
  struct Caso {
    const char* etapa;
    const char* titulo;
    bool ramoMovido;
  };
  const std::vector<Caso> casos{{"registro_gravado", "Cancelar a junção interrompida?", false},
                                {"ramo_movido", "Concluir a junção interrompida?", true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.etapa);
    zerezi::CheckpointsGitProjeto interrompido(*projeto, {});
    interrompido.aoPassoDaJuncao = [&](const std::string& etapa) {
      if (etapa == caso.etapa) throw std::runtime_error("parou aqui");
    };
    EXPECT_THROW(base::rodar(interrompido.juntar(*ponto, true)), std::runtime_error);
    EXPECT_FALSE(fs::exists(repo + "/.git/index.lock"));
    EXPECT_EQ(gitDoRepo(repo, "rev-parse HEAD") != headAntes, caso.ramoMovido);

    std::vector<std::string> vistos;
    GtkWidget* linha = linhaQueComeca("Junção interrompida · mude a.txt", &vistos);
    ASSERT_NE(linha, nullptr) << testing::PrintToString(vistos);
    EXPECT_EQ(std::count_if(vistos.begin(), vistos.end(), [](const std::string& v) { return v.starts_with("Juntar"); }),
              0)
        << "no fresh join is offered over an interrupted one: " << testing::PrintToString(vistos);
    EXPECT_EQ(escolherEConfirmar(linha), caso.titulo);
    ASSERT_TRUE(teste::esperarAte([&] { return concluida(ponto->id); }, 10000ms));
    EXPECT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);
    EXPECT_EQ(registroDaJuncao(ponto->id).value("cancelada", false), !caso.ramoMovido);
    EXPECT_EQ(linhaQueComeca("Junção interrompida", nullptr), nullptr) << "resolved, it leaves the list";
  }
  EXPECT_EQ(gitDoRepo(repo, "log --format=%s"), "Zerezi: mude a.txt\ninicio\n");
  EXPECT_EQ(gitDoRepo(repo, "rev-parse HEAD^"), headAntes);
  EXPECT_EQ(gitDoRepo(repo, "status --porcelain"), " M meu.txt\n") << "the joined file is committed, the person's not";
  EXPECT_EQ(lerDoRepo(repo + "/meu.txt"), "da pessoa, sem commit\n");

  // A fresh checkpoint on the new base is joined from its own row.
  const auto outro = editar("a2", "b.txt", "bê\ndois\n");
  const auto segundo = base::rodar(git.registrar(outro.arquivos, true, "mude b.txt", "chave-2", c.id()));
  ASSERT_TRUE(segundo);
  std::vector<std::string> vistos;
  GtkWidget* juntar = linhaQueComeca("Juntar ao seu branch · mude b.txt", &vistos);
  ASSERT_NE(juntar, nullptr) << testing::PrintToString(vistos);
  EXPECT_EQ(escolherEConfirmar(juntar), "Juntar este checkpoint ao seu branch?");
  ASSERT_TRUE(teste::esperarAte([&] { return concluida(segundo->id); }, 10000ms));
  EXPECT_EQ(gitDoRepo(repo, "log -1 --format=%s"), "Zerezi: mude b.txt\n");
  EXPECT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);
  EXPECT_EQ(gitDoRepo(repo, "status --porcelain"), " M meu.txt\n");
  EXPECT_EQ(lerDoRepo(repo + "/b.txt"), "bê\ndois\n");
  EXPECT_EQ(gitDoRepo(repo, "stash list"), "");
}

TEST_F(CheckpointsDaConversa, AnSshProjectsGitCheckpointsAreReturnedToUndoneAndJoinedFromTheList) {
  if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
  base::rodar(store->setContaLocal("pessoa@exemplo.invalid"));
  base::rodar(store->setContaLocal("pessoa@exemplo.invalid"));
  abrirOPortao();
  struct Restaurar {
    ~Restaurar() {
      zerezi::perguntaDeIdentidade() = nullptr;
      base::rodar(zerezi::Terminais::instance().fecharTodos());
      zerezi::Terminal::definirAbridor(nullptr);
    }
  } restaurar;

  // The same repository, served by the test's own SSH server as a project on a host.
  teste::ServidorSshDeTeste servidor;
  zerezi::instalarClienteLibssh();
  zerezi::ChavesConhecidas::instance().carregar(std::nullopt);
  zerezi::perguntaDeIdentidade() = [](zerezi::DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
  zerezi::Projeto noHost;
  noHost.nome = "proj-ssh";
  noHost.caminho = repo;
  noHost.onde = zerezi::OndeMora::ssh;
  noHost.host = "127.0.0.1";
  noHost.porta = servidor.porta();
  noHost.usuario = servidor.usuario();
  base::rodar(zerezi::Projetos::instance().registrarSemAbrir(noHost));
  auto c = gravarConversa("Conversa no host", 1000, "proj-ssh");
  abrirConversa(c);
  const auto projeto = zerezi::Projetos::instance().porNome("proj-ssh");
  ASSERT_TRUE(projeto && projeto->remoto());
  zerezi::Terminal& terminal = zerezi::Terminais::instance().de(c.id());
  base::rodar(terminal.conectar(zerezi::Servidor{"teste", "127.0.0.1", servidor.porta(), servidor.usuario(),
                                                 servidor.novaChave("ed25519")}));
  ASSERT_TRUE(terminal.conectado());

  const std::string headAntes = gitDoRepo(repo, "rev-parse HEAD");
  zerezi::CheckpointsGitProjeto git(*projeto, {});
  git.conexaoSsh = zerezi::conexaoSshDaConversa(c.id());
  const auto t1 = editar("h1", "a.txt", "um\ndois\n");
  ASSERT_TRUE(base::rodar(git.registrar(t1.arquivos, true, "primeiro", "chave-h1", c.id())));
  const auto t2 = editar("h2", "a.txt", "um\ndois\ntrês\n");
  const auto segundo = base::rodar(git.registrar(t2.arquivos, true, "segundo", "chave-h2", c.id()));
  ASSERT_TRUE(segundo);
  zerezi::instalarCheckpointsDaConversa(*estado);

  auto linhaQueComeca = [&](const std::string& inicio, std::vector<std::string>* vistos) -> GtkWidget* {
    zerezi::GanchosDasAcoes::instance().checkpoints(ancora, c.id());
    if (!teste::esperarAte([] { return acharNasJanelas("checkpoints-da-conversa") != nullptr; }, 10000ms))
      return nullptr;
    GtkWidget* lista = acharNasJanelas("checkpoints-da-conversa");
    GtkWidget* achada = nullptr;
    for (int i = 0; i < 16; ++i) {
      GtkWidget* l = achar(lista, "outro-checkpoint-" + std::to_string(i));
      if (!l) break;
      const std::string sub = teste::textoDe(achar(l, "subtitulo-do-checkpoint"));
      if (vistos) vistos->push_back(sub);
      if (!achada && sub.starts_with(inicio)) achada = l;
    }
    if (!achada) gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(lista, GTK_TYPE_POPOVER)));
    return achada;
  };
  auto escolherEConfirmar = [&](GtkWidget* linha) {
    gtk_button_clicked(GTK_BUTTON(linha));
    ASSERT_TRUE(teste::esperarAte([] { return janelaChamada("confirmar-checkpoint") != nullptr; }));
    gtk_dialog_response(GTK_DIALOG(janelaChamada("confirmar-checkpoint")), GTK_RESPONSE_ACCEPT);
    teste::esperarAte([] { return janelaChamada("confirmar-checkpoint") == nullptr; });
  };

  // Back to the first checkpoint, through the host.
  std::vector<std::string> vistos;
  GtkWidget* primeiro = linhaQueComeca("Checkpoint git · primeiro", &vistos);
  ASSERT_NE(primeiro, nullptr) << testing::PrintToString(vistos);
  escolherEConfirmar(primeiro);
  ASSERT_TRUE(teste::esperarAte([&] { return lerDoRepo(repo + "/a.txt") == "um\ndois\n"; }, 10000ms));
  EXPECT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);

  // The return undone from its backup's row.
  vistos.clear();
  GtkWidget* desfazer = linhaQueComeca("Desfazer a volta ao checkpoint", &vistos);
  ASSERT_NE(desfazer, nullptr) << testing::PrintToString(vistos);
  escolherEConfirmar(desfazer);
  ASSERT_TRUE(teste::esperarAte([&] { return lerDoRepo(repo + "/a.txt") == "um\ndois\ntrês\n"; }, 10000ms));
  EXPECT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);
  EXPECT_EQ(gitDoRepo(repo, "rev-parse HEAD"), headAntes);

  // The task branch joined into the person's branch on the host.
  vistos.clear();
  GtkWidget* juntar = linhaQueComeca("Juntar ao seu branch · segundo", &vistos);
  ASSERT_NE(juntar, nullptr) << testing::PrintToString(vistos);
  escolherEConfirmar(juntar);
  // The join's record is written last, so a concluded one means the join is over.
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        const Json r = Json::parse(lerDoRepo(repo + "/.zerezi/checkpoints/integracao-" + segundo->id + ".json"),
                                   nullptr, false);
        return r.is_object() && r.value("concluida", false);
      },
      10000ms));
  EXPECT_EQ(gitDoRepo(repo, "rev-parse HEAD^"), headAntes);
  EXPECT_EQ(janelaChamada("falha-do-checkpoint"), nullptr);
  EXPECT_EQ(gitDoRepo(repo, "show HEAD:a.txt"), "um\ndois\ntrês\n");
  EXPECT_EQ(gitDoRepo(repo, "status --porcelain"), " M meu.txt\n");
}

// A restore that stopped tells what it left; "nothing was changed" only
// when nothing was written.
TEST(RestauracaoEmPalavras, SaysNothingChangedOnlyWhenNothingWasWritten) {
  struct Caso {
    zerezi::ResultadoDeRestauracao r;
    std::string esperado;
  } casos[] = {
      {{.conflitos = {"/p/a.txt"}}, "Um arquivo mudou depois do checkpoint; nada foi alterado.\n/p/a.txt"},
      {{.restaurados = {"/p/b.txt"}, .conflitos = {"/p/a.txt"}},
       "Alguns arquivos voltaram ao checkpoint; estes ficaram como estavam:\n/p/a.txt"},
      {{.falhas = {"restore_failed"}}, "Não foi possível concluir esta operação no checkpoint.\nrestore_failed"},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::restauracaoEmPalavras(c.r), c.esperado);
}

} // namespace
