// Git checkpoints of a project on an SSH host: the test's own OpenSSH server
// serves a real repository in a temporary folder, the conversation's
// terminal is connected to it and every step of the store runs there. The
// host is this machine, so the test also reads the same folder as a local
// project: both forms keep the same records, refs and branches.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/store_no_core.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

constexpr const char* kConversaGitNoHost = "conversa-git-no-host";

std::string ghSha(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size());
  std::string r(h);
  g_free(h);
  return r;
}

template <typename T>
std::string ghFalha(base::Tarefa<T> tarefa) {
  try {
    base::rodar(std::move(tarefa));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class GitCheckpointsNoHospedeiro : public ::testing::Test {
protected:
  // The suite's store is the core services' for each test.
  ::teste::StoreNoCore uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    for (const char* v : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) g_setenv(v, "Pessoa", TRUE);
    for (const char* v : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) g_setenv(v, "pessoa@exemplo.invalid", TRUE);
    suite_ = pastaTemporaria("git_hospedeiro_");
    g_setenv("XDG_DATA_HOME", (suite_ + "/dados").c_str(), TRUE);
    if (!Store::instance().pronto()) base::rodar(Store::instance().init(suite_ + "/configuracoes.json"));
  }
  static void TearDownTestSuite() { fs::remove_all(suite_); }

  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    auto portao = PortaoDeArquivos::padrao();
    portao.exigir = [](std::string) -> base::Tarefa<void> { co_return; };
    portao.ajuste = [] { return PortaoDeArquivos::Ajuste::permitir; };
    portao.dentroDaCerca = [](const std::string&) { return true; };
    portao.naCercaDaDazudir = [] { return false; };
    portao.escritaAutorizada = [](const std::string&, const std::optional<std::string>&) { return true; };
    Projetos::instance().portao = portao;
    base_ = fs::canonical(pastaTemporaria("git_hospedeiro_caso_")).string();
    repo_ = base_ + "/repo no host";
    fs::create_directories(repo_ + "/src");
    cofre_ = std::make_unique<Checkpoints>(base_ + "/cofre");

    git(repo_, "init -q -b principal");
    escrever(r("a.txt"), "alfa\n");
    escrever(r("src/b.sh"), "#!/bin/sh\necho b\n", 0755);
    escrever(r("pessoa.txt"), "commitado\n");
    escrever(r("dados.bin"), binario());
    git(repo_, "add -A");
    git(repo_, "commit -qm inicio");
    escrever(r("pessoa.txt"), "na pilha\n");
    git(repo_, "stash -q");
    // The person's own uncommitted work, which no step may take or touch.
    escrever(r("pessoa.txt"), "da pessoa, sem commit\n");
    pessoa_ = estadoDaPessoa();

    projeto_.nome = "git-no-host";
    projeto_.caminho = repo_;
    projeto_.onde = OndeMora::ssh;
    local_ = projeto_;
    local_.onde = OndeMora::local;

    servidor_ = std::make_unique<teste::ServidorSshDeTeste>();
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [](DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    const auto chave = servidor_->novaChave("ed25519");
    terminal_ = &Terminais::instance().de(kConversaGitNoHost);
    base::rodar(
        terminal_->conectar(Servidor{"teste", "127.0.0.1", servidor_->porta(), servidor_->usuario(), chave}));
    ASSERT_TRUE(terminal_->conectado());
  }
  void TearDown() override {
    Projetos::instance().portao = PortaoDeArquivos::padrao();
    if (servidor_) {
      perguntaDeIdentidade() = nullptr;
      base::rodar(Terminais::instance().fecharTodos());
      Terminal::definirAbridor(nullptr);
      servidor_.reset();
    }
    fs::remove_all(base_);
  }

  // HEAD, branch, the index's entries and the stash of the person's repository.
  std::string estadoDaPessoa() const {
    return git(repo_, "rev-parse HEAD") + "\n" + git(repo_, "symbolic-ref HEAD") + "\n" + git(repo_, "ls-files -s") +
           "\n" + git(repo_, "stash list --format=%H");
  }
  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }
  static std::string binario() {
    std::string b;
    for (int i = 0; i < 4096; ++i) b.push_back(static_cast<char>((i * 7) & 0xff));
    return b;
  }
  std::unique_ptr<CheckpointsGitProjeto> noHost() {
    auto l = std::make_unique<CheckpointsGitProjeto>(projeto_, [] {}, cofre_.get());
    l->conexaoSsh = conexaoSshDaConversa(kConversaGitNoHost);
    return l;
  }
  std::unique_ptr<CheckpointsGitProjeto> aqui() {
    return std::make_unique<CheckpointsGitProjeto>(local_, [] {}, cofre_.get());
  }
  // The AI writes (none: deletes) a file; the record of that change.
  ArquivoDoCheckpoint ia(const std::string& nome, std::optional<std::string> novo) {
    ArquivoDoCheckpoint a;
    a.caminho = r(nome);
    a.existia = fs::exists(a.caminho);
    a.hashAntes = a.existia ? ghSha(ler(a.caminho)) : "";
    if (novo) {
      escrever(a.caminho, *novo);
      a.hashDepois = ghSha(*novo);
    } else {
      fs::remove(a.caminho);
      a.hashDepois = "-";
    }
    return a;
  }
  std::size_t registrosDeBackup() const {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(repo_ + "/.zerezi/checkpoints"))
      n += e.path().filename().string().starts_with("backup-");
    return n;
  }
  PontoGitProjeto registrar(std::vector<ArquivoDoCheckpoint> arquivos, const std::string& chave) {
    const auto p = base::rodar(noHost()->registrar(std::move(arquivos), true, "tarefa " + chave, chave, "conversa-1"));
    EXPECT_TRUE(p);
    return p.value_or(PontoGitProjeto{});
  }
  // Two checkpoints of one task: the first edits a.txt and creates
  // src/novo.txt, the second edits both again and deletes dados.bin.
  std::pair<PontoGitProjeto, PontoGitProjeto> duasEtapas() {
    const auto p1 = registrar({ia("a.txt", "alfa da IA 1\n"), ia("src/novo.txt", "novo 1\n")}, "etapa-1");
    const auto p2 =
        registrar({ia("a.txt", "alfa da IA 2\n"), ia("src/novo.txt", "novo 2\n"), ia("dados.bin", std::nullopt)},
                  "etapa-2");
    return {p1, p2};
  }

  static inline std::string suite_;
  std::string base_, repo_, pessoa_;
  std::unique_ptr<Checkpoints> cofre_;
  Projeto projeto_, local_;
  std::unique_ptr<teste::ServidorSshDeTeste> servidor_;
  Terminal* terminal_ = nullptr;
};

TEST_F(GitCheckpointsNoHospedeiro, RegistraListaVoltaEDesfazAVoltaNoHostComOMesmoFormatoDoLocal) {
  const auto [p1, p2] = duasEtapas();
  EXPECT_EQ(p2.pai, p1.commit) << "the second is a child of the first on the task branch";
  EXPECT_EQ(git(repo_, "rev-parse refs/heads/" + p2.branch), p2.commit);
  EXPECT_EQ(git(repo_, "show " + p2.commit + ":src/novo.txt"), "novo 2");
  EXPECT_EQ(git(repo_, "ls-tree --name-only " + p2.commit), "a.txt\npessoa.txt\nsrc") << "dados.bin deleted";
  EXPECT_EQ(git(repo_, "status --porcelain -- .zerezi"), "") << "the records stay out of the person's status";
  EXPECT_EQ(estadoDaPessoa(), pessoa_);

  // The same checkpoints, newest first, over SSH and read here as a local folder.
  const auto remotos = base::rodar(noHost()->listar());
  const auto locais = base::rodar(aqui()->listar());
  ASSERT_EQ(remotos.size(), 2u);
  EXPECT_EQ(remotos[0].id, p2.id);
  EXPECT_EQ(remotos[1].id, p1.id);
  ASSERT_EQ(locais.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(remotos[i].toJson(), locais[i].toJson());

  const auto backup = base::rodar(noHost()->voltar(p1, true));
  ASSERT_TRUE(backup);
  EXPECT_EQ(ler(r("a.txt")), "alfa da IA 1\n");
  EXPECT_EQ(ler(r("src/novo.txt")), "novo 1\n");
  EXPECT_EQ(ler(r("dados.bin")), binario()) << "a file the later checkpoint deleted comes back byte for byte";
  EXPECT_EQ(ler(r("pessoa.txt")), "da pessoa, sem commit\n");
  EXPECT_EQ(estadoDaPessoa(), pessoa_);
  EXPECT_FALSE(fs::exists(repo_ + "/.git/index.lock"));
  EXPECT_FALSE(fs::exists(repo_ + "/.git/HEAD.lock"));

  const auto backups = base::rodar(noHost()->listarBackups());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].id, backup->id);
  EXPECT_TRUE(fs::exists(repo_ + "/.zerezi/checkpoints/backup-" + backup->id + ".json"))
      << "the backup record where a local return keeps it";
  const auto desfeito = base::rodar(noHost()->restaurarBackup(backups[0], true));
  EXPECT_TRUE(desfeito.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "alfa da IA 2\n");
  EXPECT_EQ(ler(r("src/novo.txt")), "novo 2\n");
  EXPECT_FALSE(fs::exists(r("dados.bin")));
  EXPECT_EQ(estadoDaPessoa(), pessoa_);
  EXPECT_FALSE(base::rodar(noHost()->listarBackups())[0].podeDesfazer()) << "an undone return is not undone twice";
}

TEST_F(GitCheckpointsNoHospedeiro, UmaVoltaRecusadaNaoEscreveNadaNoHost) {
  const auto [p1, p2] = duasEtapas();
  const std::string registro = repo_ + "/.zerezi/checkpoints/" + p1.id + ".json";
  struct Caso {
    const char* nome;
    std::function<void()> estragar;
    std::function<void()> consertar;
    const char* falha;
  };
  const std::string original = ler(registro);
  const std::vector<Caso> casos{
      {"a saved file that fails its recorded hash",
       [&] {
         auto m = nlohmann::ordered_json::parse(original);
         m["arquivos"]["a.txt"] = std::string(64, 'a');
         escrever(registro, m.dump(2));
       },
       [&] { escrever(registro, original); }, "checkpoint_blob_mismatch"},
      {"a file changed after the newest checkpoint", [&] { escrever(r("src/novo.txt"), "da pessoa\n"); },
       [&] { escrever(r("src/novo.txt"), "novo 2\n"); }, "checkpoint_changed_since_task"},
      {"a change staged in the person's index",
       [&] {
         escrever(r("preparado.txt"), "no indice\n");
         git(repo_, "add preparado.txt");
       },
       [&] {
         git(repo_, "rm -q --cached preparado.txt");
         fs::remove(r("preparado.txt"));
       },
       "user_index_not_clean"},
      {"a commit of the person's since the task",
       [&] {
         escrever(r("extra.txt"), "x\n");
         git(repo_, "add extra.txt");
         git(repo_, "commit -qm extra");
       },
       [&] {
         git(repo_, "reset -q --soft HEAD~1");
         git(repo_, "rm -q --cached extra.txt");
         fs::remove(r("extra.txt"));
       },
       "checkpoint_base_changed"},
      {"the connection closed", [&] { terminal_->clienteSsh()->fechar(); }, [] {}, "executor_unavailable"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string pessoaNoCaso = estadoDaPessoa();
    caso.estragar();
    const std::string a = ler(r("a.txt")), novo = ler(r("src/novo.txt"));
    const auto backupsAntes = registrosDeBackup();
    EXPECT_EQ(ghFalha(noHost()->voltar(p1, true)), caso.falha);
    EXPECT_EQ(ler(r("a.txt")), a) << "nothing written";
    EXPECT_EQ(ler(r("src/novo.txt")), novo);
    EXPECT_FALSE(fs::exists(r("dados.bin")));
    EXPECT_FALSE(fs::exists(repo_ + "/.git/index.lock"));
    EXPECT_EQ(registrosDeBackup(), backupsAntes);
    caso.consertar();
    EXPECT_EQ(estadoDaPessoa(), pessoaNoCaso);
  }
  EXPECT_EQ(estadoDaPessoa(), pessoa_);
}

TEST_F(GitCheckpointsNoHospedeiro, DesfazerAVoltaRecusaCopiaAdulteradaEArquivoMudadoDepois) {
  struct Caso {
    const char* nome;
    std::function<void(const CheckpointDoTurno&)> estragar;
    const char* falha; // empty: answered as a conflict
  };
  const std::vector<Caso> casos{
      {"a copy in the vault that fails its hash",
       [&](const CheckpointDoTurno& b) {
         for (const auto& a : b.arquivos)
           if (a.existia) escrever(base_ + "/cofre/" + a.referencia, "adulterado\n", 0600);
       },
       "checkpoint_blob_mismatch"},
      {"a file the person changed after the return",
       [&](const CheckpointDoTurno&) { escrever(r("a.txt"), "da pessoa depois\n"); }, ""},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string k = std::to_string(++n);
    const auto p1 = registrar({ia("a.txt", "um " + k + "\n")}, "u-" + k);
    registrar({ia("a.txt", "dois " + k + "\n"), ia("src/novo.txt", "novo " + k + "\n")}, "d-" + k);
    const auto backup = base::rodar(noHost()->voltar(p1, true));
    ASSERT_TRUE(backup);
    caso.estragar(*backup);
    const std::string a = ler(r("a.txt"));
    const std::string novo = fs::exists(r("src/novo.txt")) ? ler(r("src/novo.txt")) : "(ausente)";
    if (*caso.falha) {
      EXPECT_EQ(ghFalha(noHost()->restaurarBackup(*backup, true)), caso.falha);
    } else {
      const auto resultado = base::rodar(noHost()->restaurarBackup(*backup, true));
      EXPECT_FALSE(resultado.concluiu());
      EXPECT_EQ(resultado.conflitos, std::vector<std::string>{r("a.txt")});
    }
    EXPECT_EQ(ler(r("a.txt")), a) << "nothing written";
    EXPECT_EQ(fs::exists(r("src/novo.txt")) ? ler(r("src/novo.txt")) : "(ausente)", novo)
        << "not even the file that would pass";
    EXPECT_EQ(estadoDaPessoa(), pessoa_);
  }
}

} // namespace
} // namespace zerezi

namespace zerezi {
namespace {

// What the store may leave in the git folder: nothing of its own.
std::vector<std::string> ghDeixados(const std::string& repo) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(repo + "/.git")) {
    const std::string n = e.path().filename().string();
    if (n.ends_with(".lock") || n.starts_with("zerezi-index-") || n.starts_with("zerezi-join-") ||
        n.starts_with("zerezi-canon-") || n.starts_with("zerezi-recovery-"))
      r.push_back(n);
  }
  return r;
}

TEST_F(GitCheckpointsNoHospedeiro, JuntarNoHostFazDoUltimoCheckpointUmCommitNoBranchDaPessoa) {
  const std::string base = git(repo_, "rev-parse HEAD");
  const std::string stash = git(repo_, "stash list --format=%H");
  duasEtapas();
  const auto lista = base::rodar(noHost()->listar());
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(ghFalha(noHost()->juntar(lista[1], true)), "checkpoint_not_latest");
  EXPECT_EQ(estadoDaPessoa(), pessoa_);

  base::rodar(noHost()->juntar(lista[0], true));
  EXPECT_EQ(git(repo_, "rev-parse HEAD^"), base);
  EXPECT_EQ(git(repo_, "symbolic-ref HEAD"), "refs/heads/principal");
  EXPECT_EQ(git(repo_, "stash list --format=%H"), stash);
  EXPECT_EQ(git(repo_, "log -1 --format=%s"), "Zerezi: tarefa etapa-2");
  EXPECT_EQ(git(repo_, "show HEAD:a.txt"), "alfa da IA 2");
  EXPECT_EQ(git(repo_, "show HEAD:src/novo.txt"), "novo 2");
  EXPECT_EQ(git(repo_, "ls-tree --name-only HEAD dados.bin"), "");
  // The joined files are clean; only the person's own change is left.
  EXPECT_EQ(git(repo_, "status --porcelain --untracked-files=no"), " M pessoa.txt");
  EXPECT_EQ(ler(r("pessoa.txt")), "da pessoa, sem commit\n");
  EXPECT_TRUE(ghDeixados(repo_).empty());
  const auto registro = nlohmann::json::parse(ler(r(".zerezi/checkpoints/integracao-" + lista[0].id + ".json")));
  EXPECT_EQ(registro["concluida"], true);
  EXPECT_EQ(registro["commit"], git(repo_, "rev-parse HEAD"));
  EXPECT_EQ(ghFalha(noHost()->juntar(lista[0], true)), "checkpoint_base_changed");
}

TEST_F(GitCheckpointsNoHospedeiro, OsBlobsJuntadosNoHostSeguemOsFinsDeLinhaDaPessoaEFiltrosSaoRecusados) {
  git(repo_, "config core.autocrlf true");
  const auto p = registrar({ia("crlf.txt", "um\r\ndois\r\n"), ia("x*.txt", "estrela\n")}, "c1");
  // The checkpoint keeps the raw bytes; the join stores what git add would.
  EXPECT_EQ(git(repo_, "cat-file -p " + p.commit + ":crlf.txt"), "um\r\ndois\r");
  escrever(r("xy.txt"), "não é da tarefa\n");
  base::rodar(noHost()->juntar(p, true));
  EXPECT_EQ(git(repo_, "cat-file -p HEAD:crlf.txt"), "um\ndois");
  EXPECT_EQ(git(repo_, "show 'HEAD:x*.txt'"), "estrela") << "a name that would be a glob is taken as it is";
  EXPECT_EQ(git(repo_, "ls-tree --name-only HEAD xy.txt"), "");
  fs::remove(r("xy.txt"));

  escrever(r(".gitattributes"), "*.dat filter=secreto\n");
  git(repo_, "config filter.secreto.clean 'touch filtro-rodou; cat'");
  const std::string head = git(repo_, "rev-parse HEAD");
  const std::string indice = git(repo_, "ls-files --stage");
  const auto f = base::rodar(noHost()->registrar({ia("x.dat", "dados\n")}, true, "d", "f1", "conversa-filtro"));
  ASSERT_TRUE(f);
  EXPECT_EQ(ghFalha(noHost()->juntar(*f, true)), "checkpoint_external_filter");
  EXPECT_EQ(git(repo_, "rev-parse HEAD"), head);
  EXPECT_EQ(git(repo_, "ls-files --stage"), indice);
  EXPECT_FALSE(fs::exists(r("filtro-rodou"))) << "the project's filter never runs";
  EXPECT_TRUE(ghDeixados(repo_).empty());
}

TEST_F(GitCheckpointsNoHospedeiro, UmaJuncaoInterrompidaNoHostECanceladaOuConcluida) {
  struct Caso {
    const char* etapa;
    bool ramoMovido;
  };
  const std::vector<Caso> casos{{"registro_gravado", false}, {"ramo_movido", true}};
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.etapa);
    const std::string k = std::to_string(++n);
    const std::string base = git(repo_, "rev-parse HEAD");
    const std::string indice = git(repo_, "ls-files -s");
    const auto ponto = registrar({ia("a.txt", "juntado " + k + "\n")}, "j-" + k);
    auto loja = noHost();
    // The app dies at this step: nothing after it runs.
    loja->aoPassoDaJuncao = [&](const std::string& e) {
      if (e == caso.etapa) throw std::runtime_error("morto");
    };
    EXPECT_EQ(ghFalha(loja->juntar(ponto, true)), "morto");
    EXPECT_EQ(git(repo_, "ls-files -s"), indice) << "the person's index not yet replaced";
    EXPECT_TRUE(ghDeixados(repo_).empty()) << "no lock left for the person's git";

    const auto interrompidas = base::rodar(noHost()->integracoesInterrompidas());
    ASSERT_EQ(interrompidas.size(), 1u);
    EXPECT_EQ(interrompidas[0].ponto.id, ponto.id);
    EXPECT_EQ(interrompidas[0].ramoMovido, caso.ramoMovido);
    EXPECT_EQ(base::rodar(noHost()->recuperarIntegracao(ponto, true)), caso.ramoMovido);
    EXPECT_TRUE(base::rodar(noHost()->integracoesInterrompidas()).empty());
    EXPECT_EQ(git(repo_, "symbolic-ref HEAD"), "refs/heads/principal");
    if (caso.ramoMovido) {
      EXPECT_EQ(git(repo_, "rev-parse HEAD^"), base);
      EXPECT_EQ(git(repo_, "show HEAD:a.txt"), "juntado " + k);
      EXPECT_EQ(git(repo_, "status --porcelain --untracked-files=no"), " M pessoa.txt");
    } else {
      EXPECT_EQ(git(repo_, "rev-parse HEAD"), base) << "cancelled: the branch stays";
      EXPECT_EQ(git(repo_, "ls-files -s"), indice);
    }
    EXPECT_TRUE(ghDeixados(repo_).empty());
  }
}

} // namespace
} // namespace zerezi
