// Command checkpoints on real git repositories: the private commit taken
// before a shell command, what the command changed captured into the vault,
// listed and undone, and the person's HEAD, branch, index, stash and
// uncommitted work untouched throughout.
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/processo.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/comandos/lista_checkpoints_comandos.hpp"
#include "core/checkpoints/prazo_do_git.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/core/store_no_core.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

std::string sha256DoArquivo(const std::string& caminho) {
  gchar* conteudo = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(caminho.c_str(), &conteudo, &n, nullptr)) return "-";
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<guchar*>(conteudo), n);
  std::string r(h);
  g_free(h);
  g_free(conteudo);
  return r;
}

// What the person's repository must keep whatever the checkpoints do.
struct EstadoDaPessoa {
  std::string head, ramo, indice, stash, refs;
  bool operator==(const EstadoDaPessoa&) const = default;
};

std::ostream& operator<<(std::ostream& o, const EstadoDaPessoa& p) {
  return o << "HEAD " << p.head << " " << p.ramo << "\nindex " << p.indice << "\nstash " << p.stash << "\nrefs "
           << p.refs;
}

// The task branches under refs/heads/zerezi/ are the git checkpoints' own,
// not the person's.
EstadoDaPessoa estadoDe(const std::string& repo) {
  std::string refs;
  std::istringstream linhas(git(repo, "for-each-ref '--format=%(refname)' refs/heads refs/tags"));
  for (std::string l; std::getline(linhas, l);)
    if (!l.starts_with("refs/heads/zerezi/")) refs += l + "\n";
  return {git(repo, "rev-parse HEAD"), git(repo, "symbolic-ref HEAD"), sha256DoArquivo(repo + "/.git/index"),
          git(repo, "stash list --format=%H"), refs};
}

// A shell on the same computer standing in for the SSH host.
class HospedeiroLocal : public ClienteSsh {
public:
  bool aberto() const override { return true; }
  base::Tarefa<std::string> executar(std::string comando) override {
    auto r = executarComStatus(std::move(comando));
    co_return (co_await std::move(r)).saida;
  }
  base::Tarefa<SaidaDaExecucao> executarComStatus(std::string comando) override {
    auto sh = base::executarProcesso({"/bin/sh", "-c", comando});
    const base::ResultadoDeProcesso r = co_await std::move(sh);
    co_return SaidaDaExecucao{r.saida, r.erros, r.status};
  }
  void fechar() override {}
};

class CheckpointsDeComandos : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    for (const char* v : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) g_setenv(v, "Pessoa", TRUE);
    for (const char* v : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) g_setenv(v, "pessoa@exemplo.invalid", TRUE);
    suite_ = pastaTemporaria("checkpoints_comandos_");
    g_setenv("XDG_DATA_HOME", (suite_ + "/dados").c_str(), TRUE);
    if (!Store::instance().pronto()) base::rodar(Store::instance().init(suite_ + "/configuracoes.json"));
  }
  static void TearDownTestSuite() { fs::remove_all(suite_); }

  void SetUp() override {
    base_ = pastaTemporaria("comandos_caso_");
    repo_ = base_ + "/repo";
    fs::create_directories(repo_ + "/src");
    base::rodar(Store::instance().setContaLocal("Pessoa@Exemplo.com"));
    base::rodar(Store::instance().gravarPermissoesDoProjeto("", "{}"));
    Permissoes::instance().carregar();
    base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
    cofre_ = std::make_unique<Checkpoints>(base_ + "/cofre");
    CheckpointsComandos::instance().usarCofre(cofre_.get());

    git(repo_, "init -q -b principal");
    escrever(r("a.txt"), "alfa\n");
    escrever(r("src/b.txt"), "beta\n");
    escrever(r("apagar.txt"), "some\n");
    escrever(r("pessoa.txt"), "commitado\n");
    escrever(r(".gitignore"), "*.log\n");
    git(repo_, "add -A");
    git(repo_, "commit -qm inicio");
    // A stash, a staged change and work not yet committed: all the person's.
    escrever(r("pessoa.txt"), "guardado na pilha\n");
    git(repo_, "stash -q");
    escrever(r("preparado.txt"), "no indice\n");
    git(repo_, "add preparado.txt");
    escrever(r("a.txt"), "alfa da pessoa, sem commit\n");
    escrever(r("rascunho.txt"), "fora do git ainda\n");
    escrever(r("ruido.log"), "ignorado\n");
    projeto_.nome = "repo";
    projeto_.caminho = repo_;
    pessoa_ = estadoDe(repo_);
  }
  void TearDown() override {
    CheckpointsComandos::instance().encerrarEscopo(turno_);
    CheckpointsComandos::instance().usarCofre(nullptr);
    fs::remove_all(base_);
  }

  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }
  EscopoCheckpointComando escopoDaConsulta() const {
    return EscopoCheckpointComando::deProjeto(Store::instance(), "consulta-conversa-1", "conversa-1", projeto_, false);
  }
  void abrir() {
    CheckpointsComandos::instance().abrirEscopo(
        EscopoCheckpointComando::deProjeto(Store::instance(), turno_, "conversa-1", projeto_, true));
  }
  TicketCheckpointComando antesDe(const std::string& chave) {
    const auto foto = base::rodar(SnapshotsProjeto::instance().antesDeComandoLocal(repo_));
    EXPECT_TRUE(foto);
    auto ticket = base::rodar(CheckpointsComandos::instance().antes(chave, turno_, repo_, foto));
    EXPECT_TRUE(ticket);
    return *ticket;
  }
  void shell(const std::string& comando) {
    int status = 0;
    rodarComando("cd '" + repo_ + "' && { " + comando + " ; } 2>&1", &status);
    ASSERT_EQ(status, 0) << comando;
  }
  nlohmann::json registro(const std::string& id) const {
    const std::string caminho = CheckpointsComandos::raiz(escopoDaConsulta(), false) + "/" + id + ".json";
    return nlohmann::json::parse(ler(caminho));
  }

  static inline std::string suite_;
  std::string base_, repo_;
  const std::string turno_ = "mensagem-1";
  std::unique_ptr<Checkpoints> cofre_;
  Projeto projeto_;
  EstadoDaPessoa pessoa_;
  // The suite's store is the core services' for each test.
  ::teste::StoreNoCore uso_{Store::instance()};
};

TEST_F(CheckpointsDeComandos, OQueOComandoEditaCriaEApagaECapturadoEDesfeitoSemTocarNoQueEDaPessoa) {
  abrir();
  const TicketCheckpointComando ticket = antesDe("snap-1");
  EXPECT_EQ(registro(ticket.id)["estado"], "aguardando_codigo_final");
  shell("printf 'alfa do comando\\n' > a.txt; printf 'novo\\n' > src/criado.txt; rm apagar.txt;"
        " printf 'TOKEN=1\\n' > .env; printf '{\"password\": \"x\"}' > config.json; printf 'x' > outro.log;"
        " mkdir -p .zerezi .ssh; printf 'n' > .zerezi/notas.txt; printf 'k' > chave.pem; printf 'i' > .ssh/id");

  const auto capturado = base::rodar(CheckpointsComandos::instance().concluir(ticket));
  ASSERT_TRUE(capturado);
  EXPECT_EQ(CheckpointsComandos::instance().pendentes(), 0u);
  std::map<std::string, const ArquivoDoCheckpoint*> porCaminho;
  for (const auto& a : capturado->checkpoint.arquivos) porCaminho[a.caminho] = &a;
  ASSERT_EQ(porCaminho.size(), 3u)
      << "the .env, the JSON with a password, the ignored log, .zerezi/, a key and .ssh/ stay out";
  EXPECT_TRUE(porCaminho.at(r("a.txt"))->existia);
  EXPECT_FALSE(porCaminho.at(r("src/criado.txt"))->existia);
  EXPECT_EQ(porCaminho.at(r("apagar.txt"))->hashDepois, "-");
  EXPECT_EQ(registro(ticket.id)["estado"], "capturado");
  EXPECT_EQ(estadoDe(repo_), pessoa_);
  // The capture is also the project's git checkpoint, on its task branch.
  const auto ponto = PontoGitProjeto::ler(nlohmann::ordered_json::parse(registro(ticket.id).at("ponto").dump()));
  EXPECT_EQ(ponto.descricao, "Estado observado após comando");
  EXPECT_EQ(ponto.base, pessoa_.head);
  EXPECT_EQ(git(repo_, "rev-parse refs/heads/" + ponto.branch), ponto.commit);
  EXPECT_EQ(ponto.hashDe("apagar.txt"), "-");

  const auto lista = base::rodar(CheckpointsComandos::instance().listar(escopoDaConsulta()));
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].id, ticket.id);
  const auto resultado = base::rodar(CheckpointsComandos::instance().restaurar(escopoDaConsulta(), ticket.id));
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "alfa da pessoa, sem commit\n") << "back to the person's own uncommitted text";
  EXPECT_FALSE(fs::exists(r("src/criado.txt")));
  EXPECT_EQ(ler(r("apagar.txt")), "some\n");
  EXPECT_EQ(ler(r("rascunho.txt")), "fora do git ainda\n");
  EXPECT_EQ(ler(r("preparado.txt")), "no indice\n");
  EXPECT_EQ(ler(r(".env")), "TOKEN=1\n") << "never captured, so never undone";
  EXPECT_EQ(estadoDe(repo_), pessoa_);

  const auto depois = base::rodar(CheckpointsComandos::instance().listar(escopoDaConsulta()));
  ASSERT_EQ(depois.size(), 1u) << "still listed after the undo, now with its restored state";
  EXPECT_FALSE(depois[0].checkpoint.podeDesfazer());
}

TEST_F(CheckpointsDeComandos, OFimDoComandoPeloTerminalFechaOTicketEUmComandoQueNadaMudaNaoDeixaCheckpoint) {
  abrir();
  const TicketCheckpointComando ticket = antesDe("snap-2");
  shell("cat a.txt > /dev/null; printf 'SECRET=1\\n' > .env");
  base::rodar(CheckpointsComandos::instance().finalizarComando(ticket.comando));
  base::rodar(CheckpointsComandos::instance().finalizarComando(ticket.comando));
  EXPECT_EQ(CheckpointsComandos::instance().pendentes(), 0u);
  EXPECT_EQ(registro(ticket.id)["estado"], "sem_delta_publico");
  EXPECT_TRUE(base::rodar(CheckpointsComandos::instance().listar(escopoDaConsulta())).empty());
  EXPECT_EQ(estadoDe(repo_), pessoa_);
}

TEST_F(CheckpointsDeComandos, SemEscopoOuForaDaRaizOComandoNaoRecebeTicket) {
  const auto foto = base::rodar(SnapshotsProjeto::instance().antesDeComandoLocal(repo_));
  ASSERT_TRUE(foto);
  EXPECT_FALSE(base::rodar(CheckpointsComandos::instance().antes("k1", turno_, repo_, foto))) << "no scope open";
  abrir();
  EXPECT_FALSE(base::rodar(CheckpointsComandos::instance().antes("k2", turno_, repo_ + "/src", foto)));
  EXPECT_FALSE(base::rodar(CheckpointsComandos::instance().antes("k3", turno_, repo_, std::nullopt)));
  EXPECT_THROW(base::rodar(CheckpointsComandos::instance().antes("chave com espaço", turno_, repo_, foto)),
               std::runtime_error);
  // On a detached HEAD the command runs without a checkpoint, not refused.
  git(repo_, "update-ref --no-deref HEAD " + pessoa_.head);
  const auto destacada = base::rodar(SnapshotsProjeto::instance().antesDeComandoLocal(repo_));
  EXPECT_FALSE(base::rodar(CheckpointsComandos::instance().antes("k-destacada", turno_, repo_, destacada)));
  EXPECT_EQ(CheckpointsComandos::instance().pendentes(), 0u);
  git(repo_, "symbolic-ref HEAD refs/heads/principal");
  base::rodar(Store::instance().setPreferenciaMemoriaProjeto(projeto_.identidadeNoCatalogo(), "checkpoints", false));
  EXPECT_FALSE(base::rodar(CheckpointsComandos::instance().antes("k4", turno_, repo_, foto)))
      << "checkpoints turned off for the project";
  base::rodar(Store::instance().setPreferenciaMemoriaProjeto(projeto_.identidadeNoCatalogo(), "checkpoints", true));
  EXPECT_EQ(CheckpointsComandos::instance().pendentes(), 0u);
  EXPECT_EQ(estadoDe(repo_), pessoa_);
}

TEST_F(CheckpointsDeComandos, OsTetosDeNomesEDeTicketsPendentesSeguram) {
  abrir();
  const TicketCheckpointComando muitos = antesDe("snap-muitos");
  shell("mkdir -p lote && for i in $(seq 1 101); do echo $i > lote/$i.txt; done");
  try {
    base::rodar(CheckpointsComandos::instance().concluir(muitos));
    ADD_FAILURE() << "101 changed names";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "command_checkpoint_file_count");
  }
  EXPECT_EQ(registro(muitos.id)["estado"], "aguardando_codigo_final");
  // The person's untracked rascunho.txt, unchanged, takes no place among them.
  shell("rm lote/101.txt");
  EXPECT_EQ(base::rodar(CheckpointsComandos::instance().concluir(muitos))->checkpoint.arquivos.size(), 100u);

  const auto foto = base::rodar(SnapshotsProjeto::instance().antesDeComandoLocal(repo_));
  for (std::size_t i = 0; i < CheckpointsComandos::kMaximoPendentes; ++i)
    ASSERT_TRUE(base::rodar(CheckpointsComandos::instance().antes("k" + std::to_string(i), turno_, repo_, foto)));
  try {
    base::rodar(CheckpointsComandos::instance().antes("k-demais", turno_, repo_, foto));
    ADD_FAILURE() << "a 101st pending ticket";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "command_checkpoint_pending_limit");
  }
  // Another account now: the ends drop their tickets without capturing anything.
  base::rodar(Store::instance().setContaLocal("outra@exemplo.com"));
  for (std::size_t i = 0; i < CheckpointsComandos::kMaximoPendentes; ++i)
    base::rodar(CheckpointsComandos::instance().finalizarComando("k" + std::to_string(i)));
  EXPECT_EQ(CheckpointsComandos::instance().pendentes(), 0u);
}

TEST_F(CheckpointsDeComandos, GitDaPessoaMudadoDuranteOComandoEncerraACaptura) {
  const std::vector<std::pair<const char*, const char*>> casos{
      {"the index", "git add rascunho.txt"},
      {"a commit", "git commit -qm meio"},
      {"the branch", "git checkout -q -b outro"},
  };
  abrir();
  int n = 0;
  for (const auto& [nome, comando] : casos) {
    const TicketCheckpointComando ticket = antesDe("snap-git-" + std::to_string(n++));
    shell(std::string("printf 'mudou\\n' > a.txt; ") + comando);
    try {
      base::rodar(CheckpointsComandos::instance().concluir(ticket));
      ADD_FAILURE() << nome;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "command_checkpoint_git_changed") << nome;
    }
    EXPECT_EQ(registro(ticket.id)["estado"], "aguardando_codigo_final") << nome;
  }
}

TEST_F(CheckpointsDeComandos, DesfazerNaoPassaPorCimaDoQueAPessoaMudouNemDeBytesQueFalhamOHash) {
  abrir();
  const TicketCheckpointComando ticket = antesDe("snap-3");
  shell("printf 'do comando\\n' > a.txt; printf 'do comando\\n' > src/b.txt");
  ASSERT_TRUE(base::rodar(CheckpointsComandos::instance().concluir(ticket)));

  escrever(r("a.txt"), "a pessoa mexeu depois\n");
  bool recusou = false;
  try {
    recusou = !base::rodar(CheckpointsComandos::instance().restaurar(escopoDaConsulta(), ticket.id)).concluiu();
  } catch (const std::runtime_error& e) {
    recusou = std::string(e.what()) == "command_checkpoint_restore_conflict";
  }
  EXPECT_TRUE(recusou);
  EXPECT_EQ(ler(r("a.txt")), "a pessoa mexeu depois\n");
  EXPECT_EQ(ler(r("src/b.txt")), "do comando\n") << "a refused undo writes nothing";

  // The saved copy of src/b.txt is altered in the vault: it must never be applied.
  escrever(r("a.txt"), "do comando\n");
  const auto lista = base::rodar(CheckpointsComandos::instance().listar(escopoDaConsulta()));
  ASSERT_EQ(lista.size(), 1u);
  std::string copia, guardado;
  for (const auto& a : lista[0].checkpoint.arquivos)
    if (a.caminho == r("src/b.txt")) copia = base_ + "/cofre/" + a.referencia;
  ASSERT_FALSE(copia.empty());
  guardado = ler(copia);
  escrever(copia, "adulterado\n");
  auto tentar = [&] {
    try {
      return base::rodar(CheckpointsComandos::instance().restaurar(escopoDaConsulta(), ticket.id)).concluiu();
    } catch (const std::runtime_error&) {
      return false;
    }
  };
  EXPECT_FALSE(tentar());
  EXPECT_EQ(ler(r("src/b.txt")), "do comando\n");
  escrever(copia, guardado);
  EXPECT_TRUE(tentar()) << "with its bytes intact the same undo goes through";
  EXPECT_EQ(ler(r("src/b.txt")), "beta\n");
  EXPECT_EQ(estadoDe(repo_), pessoa_);
}

TEST_F(CheckpointsDeComandos, AListaSoMostraRegistrosIntegrosDaContaEDoProjeto) {
  EXPECT_TRUE(base::rodar(CheckpointsComandos::instance().listar(escopoDaConsulta())).empty());
  EXPECT_FALSE(fs::exists(CheckpointsComandos::raiz(escopoDaConsulta(), false))) << "listing creates nothing";
  abrir();
  const TicketCheckpointComando ticket = antesDe("snap-4");
  shell("printf 'mudou\\n' > a.txt");
  ASSERT_TRUE(base::rodar(CheckpointsComandos::instance().concluir(ticket)));
  const std::string pasta = CheckpointsComandos::raiz(escopoDaConsulta(), false);
  const nlohmann::json original = registro(ticket.id);
  auto copia = [&](const std::string& nome, nlohmann::json j) { escrever(pasta + "/" + nome, j.dump()); };

  nlohmann::json extra = original;
  extra["id"] = std::string(64, 'b');
  extra["a_mais"] = 1;
  copia(std::string(64, 'b') + ".json", extra);
  nlohmann::json outraConta = original;
  outraConta["id"] = std::string(64, 'c');
  outraConta["conta"] = std::string(64, '0');
  copia(std::string(64, 'c') + ".json", outraConta);
  copia(std::string(64, 'D') + ".json", original);
  escrever(pasta + "/" + std::string(64, 'e') + ".json", "{não é json");
  EXPECT_EQ(base::rodar(CheckpointsComandos::instance().listar(escopoDaConsulta())).size(), 1u);

  nlohmann::json foraDoProjeto = original;
  foraDoProjeto["id"] = std::string(64, 'f');
  foraDoProjeto["checkpoint"]["id"] = "comando-" + std::string(64, 'f');
  foraDoProjeto["checkpoint"]["arquivos"][0]["caminho"] = base_ + "/fora.txt";
  copia(std::string(64, 'f') + ".json", foraDoProjeto);
  EXPECT_THROW(base::rodar(CheckpointsComandos::instance().listar(escopoDaConsulta())), std::runtime_error);
  EXPECT_EQ(estadoDe(repo_), pessoa_);
}

TEST_F(CheckpointsDeComandos, AFotoEUmCommitPrivadoDaArvoreDeTrabalhoComHeadComoPai) {
  const auto foto = base::rodar(SnapshotsProjeto::instance().antesDeComandoLocal("  " + repo_ + "/src  "));
  ASSERT_TRUE(foto);
  EXPECT_EQ(foto->tipo, "git");
  EXPECT_EQ(foto->referencia, "refs/zerezi/checkpoints/" + foto->id);
  EXPECT_EQ(git(repo_, "rev-parse " + foto->referencia + "^"), pessoa_.head);
  EXPECT_EQ(git(repo_, "show " + foto->referencia + ":a.txt"), "alfa da pessoa, sem commit");
  EXPECT_EQ(git(repo_, "show " + foto->referencia + ":rascunho.txt"), "fora do git ainda");
  EXPECT_EQ(git(repo_, "ls-tree --name-only " + foto->referencia + " -- ruido.log"), "") << "ignored files stay out";
  const auto manifesto = nlohmann::ordered_json::parse(ler(SnapshotsProjeto::raiz() + "/" + foto->id + ".json"));
  std::vector<std::string> chaves;
  for (const auto& [k, v] : manifesto.items()) chaves.push_back(k);
  EXPECT_EQ(chaves, (std::vector<std::string>{"id", "criado_em", "tipo", "projeto", "referencia", "commit"}));
  EXPECT_EQ(manifesto["projeto"], repo_) << "a subfolder is saved as its whole repository";
  for (const auto& e : fs::directory_iterator(SnapshotsProjeto::raiz()))
    EXPECT_FALSE(e.path().filename().string().starts_with("index-")) << e.path();
  EXPECT_EQ(estadoDe(repo_), pessoa_);
  EXPECT_EQ(ler(r("a.txt")), "alfa da pessoa, sem commit\n");
}

TEST_F(CheckpointsDeComandos, PastaForaDoGitFicaSemDesfazerDeComandosMasAsFerramentasDesfazem) {
  const std::string solta = base_ + "/solta";
  const std::string semCommit = base_ + "/sem_commit";
  fs::create_directories(solta);
  fs::create_directories(semCommit);
  git(semCommit, "init -q");
  auto& fotos = SnapshotsProjeto::instance();
  for (const std::string& pasta : {solta, semCommit}) {
    EXPECT_FALSE(base::rodar(fotos.antesDeComandoLocal(" " + pasta + " "))) << pasta;
    EXPECT_TRUE(fotos.semDesfazerDeComando(pasta)) << pasta;
    EXPECT_TRUE(fotos.semDesfazerDeComando(pasta + "  ")) << pasta;
  }
  EXPECT_FALSE(fotos.semDesfazerDeComando(repo_));
  EXPECT_THROW(base::rodar(fotos.antesDeComandoLocal(base_ + "/nao_existe")), std::runtime_error);

  Projeto p;
  p.nome = "solta";
  p.caminho = solta;
  CheckpointsComandos::instance().abrirEscopo(EscopoCheckpointComando::deProjeto(Store::instance(), turno_, "conversa-1", p, true));
  EXPECT_FALSE(base::rodar(CheckpointsComandos::instance().antes("k", turno_, solta, std::nullopt)));

  // A file tool's edit in the same folder still goes through the vault.
  std::optional<CheckpointDoTurno> turno;
  escrever(solta + "/nota.txt", "antes\n");
  editar(*cofre_, turno, solta + "/nota.txt", std::string("depois\n"), "turno-solto");
  EXPECT_TRUE(base::rodar(cofre_->restaurar(*turno, &p)).concluiu());
  EXPECT_EQ(ler(solta + "/nota.txt"), "antes\n");

  // Once the folder has a commit, its next local snapshot lifts the mark.
  escrever(semCommit + "/x.txt", "x\n");
  git(semCommit, "add -A");
  git(semCommit, "commit -qm primeiro");
  EXPECT_TRUE(base::rodar(fotos.antesDeComandoLocal(semCommit)));
  EXPECT_FALSE(fotos.semDesfazerDeComando(semCommit));
}

TEST_F(CheckpointsDeComandos, AFotoRemotaRodaComoUmScriptEAguentaAspasNoNomeDaPasta) {
  HospedeiroLocal ssh;
  auto& fotos = SnapshotsProjeto::instance();
  const std::string comAspas = base_ + "/it's repo";
  fs::create_directories(comAspas);
  escrever(comAspas + "/a.txt", "a\n");
  rodarComando("cd \"" + comAspas + "\" && git init -q && git add -A && git commit -qm um");
  const auto foto = base::rodar(fotos.antesDeComandoRemoto(&ssh, " " + comAspas + " "));
  ASSERT_TRUE(foto);
  EXPECT_EQ(foto->tipo, "git");
  EXPECT_EQ(foto->referencia, "refs/zerezi/checkpoints/" + foto->id);
  EXPECT_EQ(rodarComando("git -C \"" + comAspas + "\" show " + foto->referencia + ":a.txt"), "a\n");
  EXPECT_EQ(rodarComando("git -C \"" + comAspas + "\" log -1 --format=%an%n%s " + foto->referencia),
            "Zerezi Checkpoint\nZerezi checkpoint " + foto->id + "\n");

  const std::string solta = base_ + "/remota solta";
  fs::create_directories(solta);
  EXPECT_FALSE(base::rodar(fotos.antesDeComandoRemoto(&ssh, solta)));
  EXPECT_TRUE(fotos.semDesfazerDeComando(solta));

  const std::string semCommit = base_ + "/remota_sem_commit";
  fs::create_directories(semCommit);
  git(semCommit, "init -q");
  try {
    base::rodar(fotos.antesDeComandoRemoto(&ssh, semCommit));
    ADD_FAILURE() << "a repository without commits cannot be saved over SSH";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Nao consegui proteger o projeto remoto: ")) << e.what();
  }
  EXPECT_FALSE(base::rodar(fotos.antesDeComandoRemoto(nullptr, solta)));

  // A host that answers nothing gives no snapshot and no mark.
  class Mudo : public HospedeiroLocal {
  public:
    base::Tarefa<SaidaDaExecucao> executarComStatus(std::string) override { co_return SaidaDaExecucao{}; }
  } mudo;
  const std::string calada = base_ + "/calada";
  EXPECT_FALSE(base::rodar(fotos.antesDeComandoRemoto(&mudo, calada)));
  EXPECT_FALSE(fotos.semDesfazerDeComando(calada));
}

} // namespace
} // namespace zerezi

namespace zerezi {
namespace {

// A git first in PATH that, while its switch file says so, hangs instead of
// running: "tudo" every call, "captura" only the capture's own calls.
class GitQueTrava {
public:
  explicit GitQueTrava(const std::string& pasta) : pasta_(pasta), antigo_(g_getenv("PATH") ? g_getenv("PATH") : "") {
    fs::create_directories(pasta_);
    const std::string real = rodarComando("command -v git");
    escrever(pasta_ + "/git", "#!/bin/sh\n"
                              "modo=$(cat '" + chave() + "' 2>/dev/null)\n"
                              "if [ \"$modo\" = tudo ] || { [ \"$modo\" = captura ] && [ \"${GIT_OPTIONAL_LOCKS:-}\" = 0 ]; }; "
                              "then exec sleep 600; fi\n"
                              "exec '" + base::aparar(real) + "' \"$@\"\n");
    fs::permissions(pasta_ + "/git", fs::perms::owner_all);
    g_setenv("PATH", (pasta_ + ":" + antigo_).c_str(), TRUE);
  }
  ~GitQueTrava() { g_setenv("PATH", antigo_.c_str(), TRUE); }
  void travar(const std::string& modo) { escrever(chave(), modo); }
  void soltar() { fs::remove(chave()); }

private:
  std::string chave() const { return pasta_ + "/modo"; }
  std::string pasta_, antigo_;
};

TEST_F(CheckpointsDeComandos, UmGitTravadoECortadoPeloPrazoEOComandoFicaSemDesfazerComOAviso) {
  const auto prazoAntigo = prazoDoGitDosComandos();
  prazoDoGitDosComandos() = std::chrono::seconds(1);
  struct Restaurar {
    std::chrono::milliseconds p;
    ~Restaurar() { prazoDoGitDosComandos() = p; }
  } restaurar{prazoAntigo};
  GitQueTrava trava(base_ + "/bin");
  auto& fotos = SnapshotsProjeto::instance();
  abrir();

  struct Caso {
    const char* nome;
    std::function<void()> rodar;
  };
  const std::vector<Caso> casos{
      {"a foto antes do comando",
       [&] {
         trava.travar("tudo");
         EXPECT_FALSE(base::rodar(fotos.antesDeComandoLocal(repo_)));
       }},
      {"o pedido do ticket",
       [&] {
         const auto foto = base::rodar(fotos.antesDeComandoLocal(repo_));
         ASSERT_TRUE(foto);
         trava.travar("captura");
         EXPECT_FALSE(base::rodar(CheckpointsComandos::instance().antes("trava-1", turno_, repo_, foto)));
       }},
      {"a captura depois do comando",
       [&] {
         // Counted from what is pending already: this command's own ticket is the one that must go.
         const std::size_t antes = CheckpointsComandos::instance().pendentes();
         const TicketCheckpointComando ticket = antesDe("trava-2");
         shell("printf 'mudou\\n' > a.txt");
         trava.travar("captura");
         base::rodar(CheckpointsComandos::instance().finalizarComando(ticket.comando));
         EXPECT_EQ(CheckpointsComandos::instance().pendentes(), antes);
         EXPECT_EQ(registro(ticket.id)["estado"], "aguardando_codigo_final") << "nothing captured";
       }},
      {"a foto no hospedeiro SSH",
       [&] {
         HospedeiroLocal ssh;
         trava.travar("tudo");
         EXPECT_FALSE(base::rodar(fotos.antesDeComandoRemoto(&ssh, repo_)));
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    trava.soltar();
    EXPECT_TRUE(base::rodar(fotos.antesDeComandoLocal(repo_))) << "a working git lifts the mark";
    EXPECT_FALSE(fotos.avisoDeComando(repo_));
    caso.rodar();
    trava.soltar();
    const auto aviso = fotos.avisoDeComando(repo_);
    ASSERT_TRUE(aviso);
    EXPECT_NE(aviso->find("passou do tempo"), std::string::npos) << *aviso;
    EXPECT_FALSE(fotos.semDesfazerDeComando(repo_)) << "the folder is still under git";
    EXPECT_EQ(estadoDe(repo_), pessoa_);
  }
}

} // namespace
} // namespace zerezi
