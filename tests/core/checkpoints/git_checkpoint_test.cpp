// Git checkpoints on real repositories in temporary folders, with the
// person's own uncommitted change and stash present throughout.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/checkpoints/git_checkpoint_privado.hpp"
#include "core/projetos/projetos.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/comum/repositorio_grande.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"

extern char** environ;

namespace zerezi {
namespace {

using namespace teste_cofre;

std::string gcSha(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

template <typename T>
std::string gcFalha(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// What must never change under the person: branch, index, stash.
struct GcDaPessoa {
  std::string head, ramo, indice, preparado, stash;
  bool operator==(const GcDaPessoa&) const = default;
};

std::ostream& operator<<(std::ostream& o, const GcDaPessoa& p) {
  return o << "HEAD " << p.head << " " << p.ramo << "\nindex " << p.indice << "\nstash " << p.stash;
}

class CheckpointsGit : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    Projetos::instance().usar(*store);
    auto portao = PortaoDeArquivos::padrao();
    portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
    portao.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
    portao.dentroDaCerca = [](const std::string&) { return true; };
    portao.naCercaDaDazudir = [] { return false; };
    portao.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    Projetos::instance().portao = portao;
    const char* filho = std::getenv("ZEREZI_GITCK_FILHO");
    base_ = filho ? std::string(filho) : std::filesystem::canonical(pastaTemporaria("gitck_")).string();
    repo_ = base_ + "/repo";
    cofre_ = std::make_unique<Checkpoints>(base_ + "/suporte/checkpoints");
    projeto_.nome = "repo";
    projeto_.caminho = repo_;
    projeto_.dono = Projetos::esteAparelho();
    if (filho) return;
    std::filesystem::create_directories(repo_);
    git(repo_, "init -q -b principal");
    git(repo_, "config user.email pessoa@exemplo.invalid");
    git(repo_, "config user.name Pessoa");
    escrever(r("a.txt"), "linha 1\nlinha 2\n");
    escrever(r("b.sh"), "#!/bin/sh\necho b\n", 0755);
    escrever(r("pessoa.txt"), "da pessoa\n");
    git(repo_, "add -A");
    git(repo_, "commit -q -m inicio");
    escrever(r("pessoa.txt"), "guardado no stash\n");
    git(repo_, "stash -q");
    // Uncommitted work of the person's that no checkpoint may take or touch.
    escrever(r("pessoa.txt"), "da pessoa\nmudança não gravada\n");
  }
  void TearDown() override {
    Projetos::instance().portao = PortaoDeArquivos::padrao();
    if (!std::getenv("ZEREZI_GITCK_FILHO")) std::filesystem::remove_all(base_);
    teste::EstadoTeste::TearDown();
  }

  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }
  std::unique_ptr<CheckpointsGitProjeto> loja() {
    return std::make_unique<CheckpointsGitProjeto>(projeto_, [] {}, cofre_.get());
  }
  GcDaPessoa daPessoa() {
    return {git(repo_, "rev-parse HEAD"),         git(repo_, "symbolic-ref HEAD"),
            git(repo_, "ls-files --stage"), git(repo_, "diff --cached --name-status"),
            git(repo_, "stash list --format=%H")};
  }

  // The AI writes a file (none deletes it); the record of that change.
  ArquivoDoCheckpoint ia(const std::string& nome, std::optional<std::string> novo, std::optional<int> modo = {}) {
    ArquivoDoCheckpoint a;
    a.caminho = r(nome);
    a.existia = std::filesystem::exists(a.caminho);
    a.hashAntes = a.existia ? gcSha(ler(a.caminho)) : "";
    if (novo) {
      escrever(a.caminho, *novo, modo);
      a.hashDepois = gcSha(*novo);
    } else {
      std::filesystem::remove(a.caminho);
      a.hashDepois = "-";
    }
    return a;
  }

  std::optional<PontoGitProjeto> registrar(std::vector<ArquivoDoCheckpoint> arquivos, const std::string& chave,
                                           const std::string& descricao = "tarefa da IA") {
    auto l = loja();
    return base::rodar(l->registrar(std::move(arquivos), true, descricao, chave, "conversa-1"));
  }

  std::vector<std::string> adminDeixados() {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator(repo_ + "/.git")) {
      const std::string n = e.path().filename().string();
      if (n.ends_with(".lock") || n.starts_with("zerezi-index-") || n.starts_with("zerezi-join-") ||
          n.starts_with("zerezi-canon-") || n.starts_with("zerezi-recovery-"))
        r.push_back(n);
    }
    return r;
  }

  std::string base_, repo_;
  Projeto projeto_;
  std::unique_ptr<Checkpoints> cofre_;
};

TEST_F(CheckpointsGit, RegisteringCommitsOnATaskBranchAndLeavesThePersonsBranchIndexAndStashAlone) {
  const GcDaPessoa antes = daPessoa();
  const std::string base = antes.head;
  auto p1 = registrar({ia("a.txt", "linha 1\nda IA\n"), ia("novo.txt", "criado\n"), ia("b.sh", "#!/bin/sh\necho IA\n")},
                      "msg-1", "primeira\ntarefa");
  ASSERT_TRUE(p1);
  EXPECT_EQ(daPessoa(), antes);
  EXPECT_EQ(ler(r("pessoa.txt")), "da pessoa\nmudança não gravada\n");
  EXPECT_TRUE(p1->branch.starts_with("zerezi/tarefa-"));
  EXPECT_EQ(git(repo_, "rev-parse refs/heads/" + p1->branch), p1->commit);
  EXPECT_EQ(git(repo_, "rev-parse " + p1->commit + "^"), base);
  EXPECT_EQ(git(repo_, "log -1 --format=%s " + p1->commit), "Zerezi: primeira tarefa");
  EXPECT_EQ(git(repo_, "show " + p1->commit + ":a.txt"), "linha 1\nda IA");
  EXPECT_EQ(git(repo_, "show " + p1->commit + ":pessoa.txt"), "da pessoa");
  // An executable of the parent stays executable; a new file is not.
  EXPECT_TRUE(git(repo_, "ls-tree " + p1->commit + " b.sh").starts_with("100755 "));
  EXPECT_TRUE(git(repo_, "ls-tree " + p1->commit + " novo.txt").starts_with("100644 "));
  EXPECT_EQ(git(repo_, "log -1 --format=%an " + p1->commit), "Zerezi");

  // The same conversation and key: the same checkpoint, no new commit.
  const std::string refs = git(repo_, "for-each-ref");
  auto denovo = registrar({}, "msg-1");
  ASSERT_TRUE(denovo);
  EXPECT_EQ(denovo->commit, p1->commit);
  EXPECT_EQ(git(repo_, "for-each-ref"), refs);

  // The next one chains on the first and carries its paths.
  auto p2 = registrar({ia("a.txt", "linha 1\nde novo\n"), ia("b.sh", std::nullopt)}, "msg-2");
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->branch, p1->branch);
  EXPECT_EQ(p2->pai, p1->commit);
  EXPECT_EQ(git(repo_, "rev-parse " + p2->commit + "^"), p1->commit);
  EXPECT_EQ(p2->hashDe("novo.txt"), gcSha("criado\n"));
  EXPECT_EQ(p2->hashDe("b.sh"), "-");
  EXPECT_EQ(git(repo_, "ls-tree --name-only " + p2->commit + " b.sh"), "");

  auto l = loja();
  const auto lista = base::rodar(l->listar());
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0].id, p2->id);
  EXPECT_EQ(lista[1].id, p1->id);
  EXPECT_EQ(daPessoa(), antes);
  EXPECT_TRUE(adminDeixados().empty());
}

// A record written whose branch move never happened (the person switched
// branches in between) is published by the same call later, and only while
// nothing it rests on has moved.
TEST_F(CheckpointsGit, ARegistrationLeftUnpublishedIsResumedOnlyOnItsOwnBase) {
  auto l = loja();
  const EstadoGitObservado observado = base::rodar(l->observarEstado());
  auto p = registrar({ia("a.txt", "da IA\n")}, "m1");
  ASSERT_TRUE(p);
  EXPECT_EQ(base::rodar(l->observarEstado()), observado);
  git(repo_, "update-ref -d refs/heads/" + p->branch);
  EXPECT_TRUE(base::rodar(l->listar()).empty());

  git(repo_, "checkout -q -b outro");
  EXPECT_NE(base::rodar(l->observarEstado()), observado);
  EXPECT_EQ(gcFalha(l->registrar({}, true, "d", "m1", "conversa-1")), "checkpoint_transaction_conflict");
  int status = 0;
  rodarComando("git -C '" + repo_ + "' rev-parse -q --verify refs/heads/" + p->branch, &status);
  EXPECT_NE(status, 0) << "the task branch moved on another branch's behalf";
  git(repo_, "checkout -q principal");
  EXPECT_EQ(base::rodar(l->observarEstado()), observado);
  auto retomado = registrar({}, "m1");
  ASSERT_TRUE(retomado);
  EXPECT_EQ(retomado->commit, p->commit);
  EXPECT_EQ(git(repo_, "rev-parse refs/heads/" + p->branch), p->commit);
  ASSERT_EQ(base::rodar(l->listar()).size(), 1u);
}

// Two stores of one project: the second operation's queued part starts
// only after the first has ended, though the first fails.
TEST_F(CheckpointsGit, OperationsOnOneProjectRunOneAfterTheOther) {
  auto p1 = registrar({ia("a.txt", "versão 1\n")}, "m1");
  auto p2 = registrar({ia("a.txt", "versão 2\n")}, "m2");
  ASSERT_TRUE(p1 && p2);
  git(repo_, "add pessoa.txt");
  std::vector<int> ordem;
  CheckpointsGitProjeto um(projeto_, [&] { ordem.push_back(1); }, cofre_.get());
  CheckpointsGitProjeto dois(projeto_, [&] { ordem.push_back(2); }, cofre_.get());
  std::string falhaDoUm;
  bool doisTerminou = false;
  auto primeiro = [&]() -> base::Tarefa<void> {
    try {
      auto t = um.voltar(*p1, true);
      co_await std::move(t);
    } catch (const std::exception& e) {
      falhaDoUm = e.what();
    }
  };
  auto segundo = [&]() -> base::Tarefa<void> {
    auto t = dois.registrar({ia("c.txt", "c\n")}, true, "d", "m3", "conversa-2");
    doisTerminou = (co_await std::move(t)).has_value();
  };
  {
    base::EscopoDeTarefas escopo;
    escopo.disparar(primeiro(), "um");
    escopo.disparar(segundo(), "dois");
    ASSERT_TRUE(teste::esperarAte([&] { return escopo.emAndamento() == 0; }, std::chrono::seconds(60)));
  }
  EXPECT_EQ(falhaDoUm, "user_index_not_clean");
  EXPECT_TRUE(doisTerminou);
  // Each call checks once before it queues; past that, no interleaving.
  auto depois = std::find(ordem.begin(), ordem.end(), 2);
  ASSERT_NE(depois, ordem.end());
  ordem.erase(depois);
  const auto primeiroDois = std::find(ordem.begin(), ordem.end(), 2);
  EXPECT_TRUE(std::none_of(primeiroDois, ordem.end(), [](int i) { return i == 1; }));
  EXPECT_GT(std::count(ordem.begin(), primeiroDois, 1), 3);
  git(repo_, "reset -q pessoa.txt");
}

TEST_F(CheckpointsGit, RegisteringRefusesWhatItMustNotCommit) {
  struct Caso {
    const char* nome;
    std::function<std::vector<ArquivoDoCheckpoint>()> arquivos;
    bool confirmado;
    std::string erro;
  };
  const std::vector<Caso> casos = {
      {"changed after the task",
       [&] {
         auto a = ia("a.txt", "da IA\n");
         escrever(r("a.txt"), "a pessoa mexeu\n");
         return std::vector{a};
       },
       true, "checkpoint_changed_since_task"},
      {"a quoted secret", [&] { return std::vector{ia("conf.json", "{\"password\": \"abc123\"}\n")}; }, true,
       "sensitive_checkpoint_content"},
      {"a sensitive path", [&] { return std::vector{ia(".env", "X=1\n")}; }, true, "sensitive_checkpoint_path"},
      {"not confirmed", [&] { return std::vector{ia("c.txt", "c\n")}; }, false, "checkpoint_confirmation_required"},
  };
  const GcDaPessoa antes = daPessoa();
  const std::string refs = git(repo_, "for-each-ref");
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto l = loja();
    EXPECT_EQ(gcFalha(l->registrar(c.arquivos(), c.confirmado, "d", "k" + std::to_string(n++), "conversa-1")), c.erro);
    EXPECT_EQ(git(repo_, "for-each-ref"), refs);
    EXPECT_FALSE(std::filesystem::exists(r(".zerezi/checkpoints")));
  }
  // Only the store's own files: nothing qualifies, nothing is written.
  EXPECT_FALSE(registrar({ia(".zerezi/nota.txt", "x\n")}, "so-zerezi"));
  EXPECT_EQ(git(repo_, "for-each-ref"), refs);
  // A project opened on a subfolder of the repository.
  std::filesystem::create_directories(r("sub"));
  Projeto sub = projeto_;
  sub.caminho = r("sub");
  CheckpointsGitProjeto emSub(sub, {});
  EXPECT_EQ(gcFalha(emSub.listar()), "checkpoint_requires_repository_root");
  EXPECT_TRUE(base::rodar(listarCheckpointsGit(sub)).empty());
  escrever(r("a.txt"), "linha 1\nlinha 2\n");
  std::filesystem::remove(r("c.txt"));
  std::filesystem::remove(r("conf.json"));
  std::filesystem::remove(r(".env"));
  EXPECT_EQ(daPessoa().ramo, antes.ramo);
  EXPECT_EQ(daPessoa().indice, antes.indice);
  EXPECT_EQ(daPessoa().stash, antes.stash);
}

TEST_F(CheckpointsGit, ListingSkipsBrokenAndUnpublishedRecordsButFailsOnAMissingKey) {
  auto p1 = registrar({ia("a.txt", "um\n")}, "m1");
  ASSERT_TRUE(p1);
  const std::string pasta = r(".zerezi/checkpoints/");
  escrever(pasta + std::string(64, 'a') + ".json", "{ nao e json");
  // A record whose commit is on no task branch.
  auto falso = p1->toJson();
  falso["id"] = std::string(64, 'b');
  falso["branch"] = "zerezi/tarefa-0000000000000000";
  escrever(pasta + std::string(64, 'b') + ".json", falso.dump());
  auto l = loja();
  auto lista = base::rodar(l->listar());
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].id, p1->id);
  EXPECT_EQ(lista[0].commit, p1->commit);

  auto semCommit = p1->toJson();
  semCommit.erase("commit");
  semCommit["id"] = std::string(64, 'c');
  escrever(pasta + std::string(64, 'c') + ".json", semCommit.dump());
  EXPECT_NE(gcFalha(l->listar()), "");
  std::filesystem::remove(pasta + std::string(64, 'c') + ".json");

  // The task branch deleted: its checkpoint is no longer listed.
  git(repo_, "update-ref -d refs/heads/" + p1->branch);
  EXPECT_TRUE(base::rodar(l->listar()).empty());
}

// The listing reads the first 200 records by name; a task branch whose tip
// record sorts after them still chains and can still be returned from.
TEST_F(CheckpointsGit, ATaskBranchKeepsItsChainPastTheListedRecords) {
  auto p1 = registrar({ia("a.txt", "versão 1\n")}, "m1");
  ASSERT_TRUE(p1);
  for (int i = 0; i < 200; ++i) {
    char nome[80];
    std::snprintf(nome, sizeof nome, "%061d%03d.json", 0, i);
    escrever(r(".zerezi/checkpoints/") + nome, "{ registro quebrado");
  }
  auto l = loja();
  EXPECT_TRUE(base::rodar(l->listar()).empty());
  auto p2 = registrar({ia("a.txt", "versão 2\n")}, "m2");
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->pai, p1->commit);
  ASSERT_TRUE(base::rodar(l->voltar(*p1, true)));
  EXPECT_EQ(ler(r("a.txt")), "versão 1\n");
}

TEST_F(CheckpointsGit, JoiningSquashesTheLatestCheckpointIntoThePersonsBranch) {
  const GcDaPessoa antes = daPessoa();
  registrar({ia("a.txt", "linha 1\nda IA\n")}, "m1");
  auto p2 = registrar({ia("novo.txt", "criado\n"), ia("b.sh", std::nullopt)}, "m2", "juntar isto");
  ASSERT_TRUE(p2);
  auto l = loja();
  auto lista = base::rodar(l->listar());
  ASSERT_EQ(lista.size(), 2u);
  // Only the tip of a task branch can be joined.
  EXPECT_EQ(gcFalha(l->juntar(lista[1], true)), "checkpoint_not_latest");
  EXPECT_TRUE(adminDeixados().empty());

  // What git last saw of a file the join does not touch (size, times, inode).
  const std::string vistoAntes = git(repo_, "ls-files --debug -- pessoa.txt");
  base::rodar(l->juntar(lista[0], true));
  EXPECT_EQ(git(repo_, "ls-files --debug -- pessoa.txt"), vistoAntes)
      << "the person's next git command would hash every such file again";
  const GcDaPessoa depois = daPessoa();
  EXPECT_EQ(depois.ramo, antes.ramo);
  EXPECT_EQ(depois.stash, antes.stash);
  EXPECT_EQ(depois.preparado, "");
  EXPECT_EQ(git(repo_, "rev-parse HEAD^"), antes.head);
  EXPECT_EQ(git(repo_, "log -1 --format=%s"), "Zerezi: juntar isto");
  EXPECT_EQ(git(repo_, "show HEAD:a.txt"), "linha 1\nda IA");
  EXPECT_EQ(git(repo_, "show HEAD:novo.txt"), "criado");
  EXPECT_EQ(git(repo_, "ls-tree --name-only HEAD b.sh"), "");
  // The joined files are clean; only the person's own change is left.
  EXPECT_EQ(git(repo_, "status --porcelain --untracked-files=no"), " M pessoa.txt");
  EXPECT_EQ(ler(r("pessoa.txt")), "da pessoa\nmudança não gravada\n");
  EXPECT_TRUE(adminDeixados().empty());
  const auto registro =
      nlohmann::json::parse(ler(r(".zerezi/checkpoints/integracao-" + lista[0].id + ".json")));
  EXPECT_EQ(registro["concluida"], true);
  EXPECT_EQ(registro["commit"], git(repo_, "rev-parse HEAD"));

  EXPECT_EQ(gcFalha(l->juntar(lista[0], true)), "checkpoint_base_changed");
  EXPECT_EQ(git(repo_, "rev-parse HEAD^"), antes.head);
}

TEST_F(CheckpointsGit, AJoinThatMeetsThePersonsWorkChangesNothing) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::function<void()> desfazer;
    std::string erro;
  };
  const std::vector<Caso> casos = {
      {"the person edited a joined file", [&] { escrever(r("a.txt"), "a pessoa\n"); },
       [&] { escrever(r("a.txt"), "linha 1\nda IA\n"); }, "checkpoint_changed_since_task"},
      {"something is staged", [&] { git(repo_, "add pessoa.txt"); }, [&] { git(repo_, "reset -q pessoa.txt"); },
       "user_index_not_clean"},
      {"git is running", [&] { escrever(r(".git/index.lock"), ""); },
       [&] { std::filesystem::remove(r(".git/index.lock")); }, "index.lock: File exists"},
      {"the person committed during the task",
       [&] {
         escrever(r("outro.txt"), "commit da pessoa\n");
         git(repo_, "add outro.txt");
         git(repo_, "commit -q -m pessoa");
       },
       [&] {
         git(repo_, "reset -q --soft HEAD^");
         git(repo_, "rm -q --cached outro.txt");
         std::filesystem::remove(r("outro.txt"));
       },
       "checkpoint_base_changed"},
  };
  auto p = registrar({ia("a.txt", "linha 1\nda IA\n")}, "m1");
  ASSERT_TRUE(p);
  escrever(r("pessoa.txt"), "da pessoa\nmudança não gravada\n");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    c.preparar();
    const GcDaPessoa antes = daPessoa();
    const std::string trabalho = ler(r("a.txt")) + ler(r("pessoa.txt"));
    auto l = loja();
    const std::string falha = gcFalha(l->juntar(*p, true));
    EXPECT_TRUE(falha.ends_with(c.erro)) << falha;
    EXPECT_EQ(daPessoa(), antes);
    EXPECT_EQ(ler(r("a.txt")) + ler(r("pessoa.txt")), trabalho);
    auto deixados = adminDeixados();
    std::erase(deixados, std::string("index.lock"));
    EXPECT_TRUE(deixados.empty());
    c.desfazer();
  }
  // Once nothing stands in the way, the same checkpoint joins.
  auto l = loja();
  base::rodar(l->juntar(*p, true));
  EXPECT_EQ(git(repo_, "show HEAD:a.txt"), "linha 1\nda IA");
}

TEST_F(CheckpointsGit, AJoinStoppedBetweenItsStepsPutsTheBranchBack) {
  auto p = registrar({ia("a.txt", "linha 1\nda IA\n")}, "m1");
  ASSERT_TRUE(p);
  const GcDaPessoa antes = daPessoa();
  auto l = loja();
  // The line-ending settings change after the policy was read.
  l->aoPassoDaJuncao = [&](const std::string& e) {
    if (e == "registro_gravado") git(repo_, "config core.autocrlf input");
  };
  EXPECT_EQ(gcFalha(l->juntar(*p, true)), "checkpoint_conversion_changed");
  EXPECT_EQ(daPessoa(), antes);
  EXPECT_FALSE(std::filesystem::exists(r(".git/index.lock")));
  // The index cannot be written once the branch moved: the branch goes back.
  l->aoPassoDaJuncao = [&](const std::string& e) {
    if (e != "ramo_movido") return;
    std::filesystem::remove(r(".git/index.lock"));
    std::filesystem::create_directory(r(".git/index.lock"));
  };
  EXPECT_NE(gcFalha(l->juntar(*p, true)), "");
  EXPECT_EQ(daPessoa(), antes);
  std::filesystem::remove(r(".git/index.lock"));
  std::filesystem::remove(r(".git/HEAD.lock"));
  // Both left the record in progress: the next join cancels it and joins afresh.
  l->aoPassoDaJuncao = {};
  base::rodar(l->juntar(*p, true));
  EXPECT_EQ(git(repo_, "rev-parse HEAD^"), antes.head);
  EXPECT_EQ(git(repo_, "show HEAD:a.txt"), "linha 1\nda IA");
  EXPECT_EQ(git(repo_, "diff --cached --name-only"), "");
}

TEST_F(CheckpointsGit, JoinedBlobsTakeThePersonsLineEndingsAndFiltersAreRefused) {
  git(repo_, "config core.autocrlf true");
  auto p = registrar({ia("crlf.txt", "um\r\ndois\r\n")}, "m1");
  ASSERT_TRUE(p);
  // The checkpoint keeps the raw bytes; the join stores what git add would.
  EXPECT_EQ(git(repo_, "cat-file -p " + p->commit + ":crlf.txt"), "um\r\ndois\r");
  auto l = loja();
  base::rodar(l->juntar(*p, true));
  EXPECT_EQ(git(repo_, "cat-file -p HEAD:crlf.txt"), "um\ndois");
  EXPECT_EQ(git(repo_, "status --porcelain --untracked-files=no"), " M pessoa.txt");

  // Attributes of the person's own, and a name that would be a glob.
  escrever(r(".gitattributes"), "eol.txt text eol=crlf\n");
  auto a = registrar({ia("eol.txt", "um\r\ndois\r\n"), ia("x*.txt", "estrela\n")}, "m1b");
  ASSERT_TRUE(a);
  escrever(r("xy.txt"), "não é da tarefa\n");
  base::rodar(l->juntar(*a, true));
  EXPECT_EQ(git(repo_, "rev-parse HEAD:eol.txt"), git(repo_, "hash-object eol.txt"));
  EXPECT_EQ(git(repo_, "show HEAD:x*.txt"), "estrela");
  EXPECT_EQ(git(repo_, "ls-tree --name-only HEAD xy.txt"), "");
  std::filesystem::remove(r("xy.txt"));

  escrever(r(".gitattributes"), "*.dat filter=secreto\nenc.txt working-tree-encoding=UTF-16\n");
  const std::string head = git(repo_, "rev-parse HEAD");
  const std::string indice = git(repo_, "ls-files --stage");
  // One task branch per conversation, so each refusal is its own tip.
  auto f = base::rodar(l->registrar({ia("x.dat", "dados\n")}, true, "d", "m2", "conversa-filtro"));
  auto e = base::rodar(l->registrar({ia("enc.txt", "texto\n")}, true, "d", "m3", "conversa-codificacao"));
  ASSERT_TRUE(f && e);
  EXPECT_EQ(gcFalha(l->juntar(*f, true)), "checkpoint_external_filter");
  EXPECT_EQ(gcFalha(l->juntar(*e, true)), "checkpoint_encoding_unsupported");
  EXPECT_EQ(git(repo_, "rev-parse HEAD"), head);
  EXPECT_EQ(git(repo_, "ls-files --stage"), indice);
  EXPECT_TRUE(adminDeixados().empty());
}

TEST_F(CheckpointsGit, ReturningToACheckpointKeepsABackupThatUndoesTheReturn) {
  const GcDaPessoa antes = daPessoa();
  auto p1 = registrar({ia("a.txt", "versão 1\n")}, "m1");
  auto p2 = registrar({ia("a.txt", "versão 2\n"), ia("b.sh", std::nullopt), ia("c.txt", "novo\n")}, "m2");
  ASSERT_TRUE(p1 && p2);
  const std::string trabalhoDaTarefa = git(repo_, "status --porcelain");
  EXPECT_EQ(trabalhoDaTarefa.find(".zerezi"), std::string::npos) << "the store's records stay out of git status";
  auto l = loja();
  // The newest one itself: nothing to change, no backup.
  EXPECT_FALSE(base::rodar(l->voltar(*p2, true)));
  EXPECT_TRUE(base::rodar(l->listarBackups()).empty());

  auto backup = base::rodar(l->voltar(*p1, true));
  ASSERT_TRUE(backup);
  EXPECT_EQ(ler(r("a.txt")), "versão 1\n");
  EXPECT_EQ(ler(r("b.sh")), "#!/bin/sh\necho b\n");
  EXPECT_EQ(modoDe(r("b.sh")) & 0777, 0755);
  EXPECT_FALSE(std::filesystem::exists(r("c.txt")));
  EXPECT_EQ(daPessoa().head, antes.head);
  EXPECT_EQ(daPessoa().indice, antes.indice);
  EXPECT_EQ(daPessoa().stash, antes.stash);
  EXPECT_EQ(ler(r("pessoa.txt")), "da pessoa\nmudança não gravada\n");
  EXPECT_TRUE(adminDeixados().empty());

  auto backups = base::rodar(loja()->listarBackups());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].id, backup->id);
  auto resultado = base::rodar(l->restaurarBackup(backups[0], true));
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "versão 2\n");
  EXPECT_FALSE(std::filesystem::exists(r("b.sh")));
  EXPECT_EQ(ler(r("c.txt")), "novo\n");
  EXPECT_EQ(git(repo_, "status --porcelain"), trabalhoDaTarefa);
  EXPECT_EQ(daPessoa(), antes);
  EXPECT_TRUE(adminDeixados().empty());
}

TEST_F(CheckpointsGit, AReturnOrRestoreMeetingThePersonsEditsWritesNothing) {
  auto p1 = registrar({ia("a.txt", "versão 1\n")}, "m1");
  auto p2 = registrar({ia("a.txt", "versão 2\n")}, "m2");
  ASSERT_TRUE(p1 && p2);
  auto l = loja();
  escrever(r("a.txt"), "a pessoa mexeu\n");
  EXPECT_EQ(gcFalha(l->voltar(*p1, true)), "checkpoint_changed_since_task");
  EXPECT_EQ(ler(r("a.txt")), "a pessoa mexeu\n");
  escrever(r("a.txt"), "versão 2\n");
  git(repo_, "add pessoa.txt");
  EXPECT_EQ(gcFalha(l->voltar(*p1, true)), "user_index_not_clean");
  git(repo_, "reset -q pessoa.txt");

  // A lock of the person's git: the return waits for nothing and writes nothing.
  escrever(r(".git/index.lock"), "");
  EXPECT_TRUE(gcFalha(l->voltar(*p1, true)).ends_with("File exists"));
  EXPECT_EQ(ler(r("a.txt")), "versão 2\n");
  std::filesystem::remove(r(".git/index.lock"));

  auto backup = base::rodar(l->voltar(*p1, true));
  ASSERT_TRUE(backup);
  escrever(r("a.txt"), "depois da volta\n");
  auto resultado = base::rodar(l->restaurarBackup(*backup, true));
  EXPECT_FALSE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "depois da volta\n");
  EXPECT_TRUE(adminDeixados().empty());
}

// ---- a join killed between its steps ----
TEST_F(CheckpointsGit, AnOperationGoneWhileWaitingLetsTheNextStartOnlyWhenTheOneBeforeEnds) {
  auto l = loja();
  std::vector<std::string> eventos;
  auto operacao = [&](std::string nome, int ms) -> base::Tarefa<void> {
    std::function<base::Tarefa<void>()> acao = [&eventos, nome, ms]() -> base::Tarefa<void> {
      eventos.push_back(nome + " começa");
      co_await base::esperar(std::chrono::milliseconds(ms));
      eventos.push_back(nome + " termina");
    };
    auto t = GitCkInterno::exclusivo<void>(*l, std::move(acao));
    co_await std::move(t);
  };
  base::EscopoDeTarefas primeiro, terceiro;
  auto segundo = std::make_unique<base::EscopoDeTarefas>();
  primeiro.disparar(operacao("1", 300), "1");
  segundo->disparar(operacao("2", 0), "2");
  terceiro.disparar(operacao("3", 0), "3");
  ASSERT_TRUE(teste::esperarAte([&] { return !eventos.empty(); }, std::chrono::seconds(5)));
  segundo.reset();
  ASSERT_TRUE(teste::esperarAte([&] { return terceiro.emAndamento() == 0; }, std::chrono::seconds(5)));
  EXPECT_EQ(eventos, (std::vector<std::string>{"1 começa", "1 termina", "3 começa", "3 termina"}));
}

// The child half: joins the checkpoint and stops at the step it is told.
TEST_F(CheckpointsGit, DISABLED_JuntaAteSerMorto) {
  if (!std::getenv("ZEREZI_GITCK_FILHO")) GTEST_SKIP();
  const std::string etapa = std::getenv("ZEREZI_GITCK_ETAPA");
  auto l = loja();
  auto lista = base::rodar(l->listar());
  ASSERT_FALSE(lista.empty());
  l->aoPassoDaJuncao = [&](const std::string& e) {
    if (e != etapa) return;
    escrever(base_ + "/pronto", e);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  };
  base::rodar(l->juntar(lista[0], true));
}

class JuncaoInterrompida : public CheckpointsGit, public ::testing::WithParamInterface<const char*> {
protected:
  void matarNaEtapa(const std::string& etapa) {
    std::vector<std::string> ambiente{"ZEREZI_GITCK_FILHO=" + base_, "ZEREZI_GITCK_ETAPA=" + etapa};
    for (char** e = environ; *e; ++e) ambiente.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : ambiente) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string a0 = "filho", a1 = "--gtest_also_run_disabled_tests",
                a2 = "--gtest_filter=CheckpointsGit.DISABLED_JuntaAteSerMorto";
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      ::execve("/proc/self/exe", argv, envp.data());
      ::_exit(127);
    }
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(base_ + "/pronto") && std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(filho, SIGKILL);
    int status = 0;
    ::waitpid(filho, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(base_ + "/pronto")) << "the child never reached " << etapa;
    ASSERT_TRUE(WIFSIGNALED(status));
  }
};

TEST_P(JuncaoInterrompida, IsFinishedOrCancelledAndNeverJoinedTwice) {
  const std::string etapa = GetParam();
  const GcDaPessoa antes = daPessoa();
  auto p = registrar({ia("a.txt", "linha 1\nda IA\n"), ia("novo.txt", "criado\n")}, "m1", "morta a meio");
  ASSERT_TRUE(p);
  matarNaEtapa(etapa);
  ASSERT_FALSE(HasFailure());

  // The killed join left git's locks (index.lock became the index at the
  // last step): nothing proceeds while they are there.
  ASSERT_TRUE(std::filesystem::exists(r(".git/HEAD.lock")));
  const std::string headMorto = git(repo_, "rev-parse HEAD");
  auto l = loja();
  EXPECT_NE(gcFalha(l->recuperarIntegracao(*p, true)), "");
  EXPECT_EQ(git(repo_, "rev-parse HEAD"), headMorto);
  // The person clears them, as git tells them to.
  std::filesystem::remove(r(".git/index.lock"));
  std::filesystem::remove(r(".git/HEAD.lock"));
  if (etapa == "registro_gravado") {
    // Staged since the crash: the join can no longer be proven to be undone.
    git(repo_, "add pessoa.txt");
    EXPECT_EQ(gcFalha(l->recuperarIntegracao(*p, true)), "checkpoint_transaction_conflict");
    // Unstaged again (git rewrote the index file meanwhile): provable once more.
    git(repo_, "reset -q pessoa.txt");
  }

  const bool terminou = base::rodar(l->recuperarIntegracao(*p, true));
  EXPECT_EQ(terminou, etapa != std::string("registro_gravado"));
  if (terminou) {
    // Finished: the same checkpoint is not joined a second time.
    EXPECT_EQ(gcFalha(l->juntar(*p, true)), "checkpoint_base_changed");
  } else {
    const auto cancelado = nlohmann::json::parse(ler(r(".zerezi/checkpoints/integracao-" + p->id + ".json")));
    EXPECT_EQ(cancelado["cancelada"], true);
    EXPECT_EQ(git(repo_, "rev-parse HEAD"), antes.head);
    EXPECT_EQ(daPessoa(), antes);
    base::rodar(l->juntar(*p, true));
  }
  EXPECT_EQ(git(repo_, "rev-parse HEAD^"), antes.head);
  EXPECT_EQ(git(repo_, "rev-list --count " + antes.head + "..HEAD"), "1");
  EXPECT_EQ(git(repo_, "show HEAD:novo.txt"), "criado");
  EXPECT_EQ(git(repo_, "diff --cached --name-only"), "");
  EXPECT_EQ(git(repo_, "status --porcelain --untracked-files=no"), " M pessoa.txt");
  EXPECT_EQ(daPessoa().ramo, antes.ramo);
  EXPECT_EQ(daPessoa().stash, antes.stash);
  const auto registro = nlohmann::json::parse(ler(r(".zerezi/checkpoints/integracao-" + p->id + ".json")));
  EXPECT_EQ(registro["concluida"], true);
  EXPECT_FALSE(registro.contains("cancelada"));
  EXPECT_FALSE(base::rodar(l->recuperarIntegracao(*p, true)));
}

INSTANTIATE_TEST_SUITE_P(Etapas, JuncaoInterrompida,
                         ::testing::Values("registro_gravado", "ramo_movido", "indice_trocado"));

TEST_F(CheckpointsGit, RecoveryRefusesWhatItCannotProve) {
  auto p = registrar({ia("a.txt", "linha 1\nda IA\n")}, "m1");
  ASSERT_TRUE(p);
  const std::string head = git(repo_, "rev-parse HEAD");
  auto l = loja();
  // No record: nothing to do.
  EXPECT_FALSE(base::rodar(l->recuperarIntegracao(*p, true)));
  const std::string rel = r(".zerezi/checkpoints/integracao-" + p->id + ".json");
  escrever(rel, nlohmann::json{{"projeto", "outro"}}.dump());
  EXPECT_EQ(gcFalha(l->recuperarIntegracao(*p, true)), "invalid_checkpoint_transaction");
  escrever(rel, nlohmann::json{{"projeto", projeto_.identidadeNoCatalogo()},
                               {"branchUsuario", "refs/heads/principal"},
                               {"base", head},
                               {"commit", head},
                               {"admin", "/tmp/zerezi-tx-1-2"}}
                    .dump());
  EXPECT_EQ(gcFalha(l->recuperarIntegracao(*p, true)), "checkpoint_transaction_conflict");
  EXPECT_EQ(gcFalha(l->juntar(*p, true)), "checkpoint_transaction_conflict");
  EXPECT_EQ(git(repo_, "rev-parse HEAD"), head);
  EXPECT_TRUE(adminDeixados().empty());
}

// The same join on a copy of a repository at a real project's size, whose
// index lists past what a command's output may hold.
class JuncaoNoRepositorioGrande : public JuncaoInterrompida {
protected:
  void SetUp() override {
    JuncaoInterrompida::SetUp();
    std::filesystem::remove_all(repo_);
    teste::copiarRepositorioGrande(repo_);
    git(repo_, "config user.email pessoa@exemplo.invalid");
    git(repo_, "config user.name Pessoa");
    grande_ = teste::repositorioGrande();
  }
  teste::RepositorioGrande grande_;
};

TEST_F(JuncaoNoRepositorioGrande, KilledAfterTheBranchMovedIsFinishedAndJoinsOnce) {
  const std::string headAntes = git(repo_, "rev-parse HEAD");
  const std::string ramoAntes = git(repo_, "symbolic-ref HEAD");
  escrever(r(grande_.nomeEstranho), "a mudança da pessoa\n");
  auto p = registrar({ia(grande_.texto, "// da IA\nint x;\n"), ia("novo.txt", "criado\n")}, "m1", "no grande");
  ASSERT_TRUE(p);
  auto l = loja();

  // Thousands of staged paths are one answer, not a listing that overflows.
  git(repo_, "rm -r -q --cached pacotes/p000 pacotes/p001 pacotes/p002 pacotes/p003 pacotes/p004 pacotes/p005 "
             "pacotes/p006 pacotes/p007 pacotes/p008 pacotes/p009 pacotes/p010 pacotes/p011 pacotes/p012 "
             "pacotes/p013 pacotes/p014 pacotes/p015 pacotes/p016 pacotes/p017 pacotes/p018 pacotes/p019");
  EXPECT_EQ(gcFalha(l->juntar(*p, true)), "user_index_not_clean");
  EXPECT_TRUE(adminDeixados().empty());
  git(repo_, "reset -q");

  matarNaEtapa("ramo_movido");
  ASSERT_FALSE(HasFailure());
  std::filesystem::remove(r(".git/index.lock"));
  std::filesystem::remove(r(".git/HEAD.lock"));
  // The same entries in another file form: only a listing of each index,
  // 30,000 entries long, tells it is still the person's old one.
  git(repo_, "update-index --index-version 4");
  EXPECT_TRUE(base::rodar(l->recuperarIntegracao(*p, true)));
  EXPECT_EQ(gcFalha(l->juntar(*p, true)), "checkpoint_base_changed");

  EXPECT_EQ(git(repo_, "rev-parse HEAD^"), headAntes);
  EXPECT_EQ(git(repo_, "symbolic-ref HEAD"), ramoAntes);
  EXPECT_EQ(git(repo_, "show HEAD:novo.txt"), "criado");
  EXPECT_EQ(git(repo_, "diff --cached --name-only"), "");
  // Porcelain quotes a name with spaces.
  EXPECT_EQ(git(repo_, "-c core.quotePath=false status --porcelain --untracked-files=no"),
            " M \"" + grande_.nomeEstranho + "\"");
  EXPECT_EQ(ler(r(grande_.nomeEstranho)), "a mudança da pessoa\n");
  // Only the killed join's own scratch index stays: no process was left to
  // remove it.
  const auto deixados = adminDeixados();
  ASSERT_LE(deixados.size(), 1u);
  for (const auto& n : deixados) EXPECT_TRUE(n.starts_with("zerezi-join-")) << n;
}

} // namespace
} // namespace zerezi
