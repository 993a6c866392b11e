// Command checkpoints of a project on an SSH host: an OpenSSH server of the
// test's own serves a real git repository in a temporary folder; the
// conversation's terminal is connected to it, the snapshot, the capture and
// the undo go over that connection and its SFTP channel, and the person's
// HEAD, branch, index and stash on the host stay as they were.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/git_checkpoint.hpp"
#include "core/checkpoints/snapshots_projeto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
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

constexpr const char* kConversaNoHospedeiro = "conversa-no-hospedeiro";

class ComandosNoHospedeiro : public ::testing::Test {
protected:
  // The suite's store is the core services' for each test.
  ::teste::StoreNoCore uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    for (const char* v : {"GIT_AUTHOR_NAME", "GIT_COMMITTER_NAME"}) g_setenv(v, "Pessoa", TRUE);
    for (const char* v : {"GIT_AUTHOR_EMAIL", "GIT_COMMITTER_EMAIL"}) g_setenv(v, "pessoa@exemplo.invalid", TRUE);
    suite_ = pastaTemporaria("comandos_hospedeiro_");
    g_setenv("XDG_DATA_HOME", (suite_ + "/dados").c_str(), TRUE);
    if (!Store::instance().pronto()) base::rodar(Store::instance().init(suite_ + "/configuracoes.json"));
  }
  static void TearDownTestSuite() { fs::remove_all(suite_); }

  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    base_ = pastaTemporaria("hospedeiro_caso_");
    repo_ = base_ + "/repo no host";
    fs::create_directories(repo_ + "/src");
    base::rodar(Store::instance().setContaLocal("Pessoa@Exemplo.com"));
    base::rodar(Store::instance().gravarPermissoesDoProjeto("", "{}"));
    Permissoes::instance().carregar();
    base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
    cofre_ = std::make_unique<Checkpoints>(base_ + "/cofre");
    CheckpointsComandos::instance().usarCofre(cofre_.get());

    git(repo_, "init -q -b principal");
    escrever(repo_ + "/a.txt", "alfa\n");
    escrever(repo_ + "/src/b.txt", "beta\n");
    escrever(repo_ + "/apagar.txt", "some\n");
    escrever(repo_ + "/pessoa.txt", "commitado\n");
    escrever(repo_ + "/dados.bin", binario());
    git(repo_, "add -A");
    git(repo_, "commit -qm inicio");
    escrever(repo_ + "/pessoa.txt", "na pilha\n");
    git(repo_, "stash -q");
    escrever(repo_ + "/preparado.txt", "no indice\n");
    git(repo_, "add preparado.txt");
    escrever(repo_ + "/a.txt", "alfa da pessoa, sem commit\n");
    pessoa_ = estadoDaPessoa();

    projeto_.nome = "no-host";
    projeto_.caminho = repo_;
    projeto_.onde = OndeMora::ssh;

    servidor_ = std::make_unique<teste::ServidorSshDeTeste>();
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [](DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    const auto chave = servidor_->novaChave("ed25519");
    terminal_ = &Terminais::instance().de(kConversaNoHospedeiro);
    base::rodar(
        terminal_->conectar(Servidor{"teste", "127.0.0.1", servidor_->porta(), servidor_->usuario(), chave}));
    ASSERT_TRUE(terminal_->conectado());
  }
  void TearDown() override {
    CheckpointsComandos::instance().encerrarEscopo(turno_);
    CheckpointsComandos::instance().usarCofre(nullptr);
    if (servidor_) {
      base::rodar(CacheSftpDaConversa::instance().invalidar(kConversaNoHospedeiro));
      perguntaDeIdentidade() = nullptr;
      base::rodar(Terminais::instance().fecharTodos());
      Terminal::definirAbridor(nullptr);
      servidor_.reset();
    }
    fs::remove_all(base_);
  }

  // HEAD, branch, the index's entries and the stash of the person's repository.
  std::string estadoDaPessoa() const {
    return git(repo_, "rev-parse HEAD") + git(repo_, "symbolic-ref HEAD") + git(repo_, "ls-files -s") +
           git(repo_, "stash list --format=%H");
  }
  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }
  static std::string binario() {
    std::string b;
    for (int i = 0; i < 4096; ++i) b.push_back(static_cast<char>((i * 7) & 0xff));
    return b;
  }
  EscopoCheckpointComando consulta() const {
    return EscopoCheckpointComando::deProjeto(Store::instance(), "consulta-" + std::string(kConversaNoHospedeiro),
                                              kConversaNoHospedeiro, projeto_, false);
  }
  // A command of the turn run on the host between its snapshot and its capture.
  std::optional<RegistroCheckpointComando> comandoNoHost(const std::string& chave, const std::string& comando) {
    CheckpointsComandos::instance().abrirEscopo(
        EscopoCheckpointComando::deProjeto(Store::instance(), turno_, kConversaNoHospedeiro, projeto_, true));
    const auto foto = base::rodar(SnapshotsProjeto::instance().antesDeComandoRemoto(terminal_->clienteSsh(), repo_));
    EXPECT_TRUE(foto);
    const auto ticket = base::rodar(CheckpointsComandos::instance().antes(chave, turno_, repo_, foto));
    EXPECT_TRUE(ticket);
    if (!ticket) return std::nullopt;
    const auto r = base::rodar(terminal_->clienteSsh()->executarComStatus("cd '" + repo_ + "' && { " + comando + "; }"));
    EXPECT_EQ(r.status, 0) << r.erros;
    auto capturado = base::rodar(CheckpointsComandos::instance().concluir(*ticket));
    CheckpointsComandos::instance().encerrarEscopo(turno_);
    return capturado;
  }
  std::string falhaAoDesfazer(const std::string& id) {
    try {
      base::rodar(CheckpointsComandos::instance().restaurar(consulta(), id));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  static inline std::string suite_;
  std::string base_, repo_, pessoa_;
  const std::string turno_ = "turno-no-host";
  std::unique_ptr<Checkpoints> cofre_;
  Projeto projeto_;
  std::unique_ptr<teste::ServidorSshDeTeste> servidor_;
  Terminal* terminal_ = nullptr;
};

TEST_F(ComandosNoHospedeiro, OQueOComandoMudaNoHostECapturadoEDesfeitoPelaConexaoDaConversa) {
  const auto capturado = comandoNoHost(
      "cmd-1", "printf 'alfa do comando\\n' > a.txt; printf 'novo\\n' > src/criado.txt; rm apagar.txt;"
               " printf 'TOKEN=1\\n' > .env; printf '\\000\\377' >> dados.bin");
  ASSERT_TRUE(capturado);
  std::map<std::string, const ArquivoDoCheckpoint*> porCaminho;
  for (const auto& a : capturado->checkpoint.arquivos) porCaminho[a.caminho] = &a;
  ASSERT_EQ(porCaminho.size(), 4u) << "the .env stays out";
  EXPECT_EQ(ler(r("dados.bin")).size(), binario().size() + 2);
  EXPECT_TRUE(porCaminho.at(r("a.txt"))->existia);
  EXPECT_FALSE(porCaminho.at(r("src/criado.txt"))->existia);
  EXPECT_EQ(porCaminho.at(r("apagar.txt"))->hashDepois, "-");
  EXPECT_EQ(estadoDaPessoa(), pessoa_);
  // The capture's git checkpoint, on the host's task branch.
  const auto pontos =
      base::rodar(listarCheckpointsGit(projeto_, {}, conexaoSshDaConversa(kConversaNoHospedeiro)));
  ASSERT_EQ(pontos.size(), 1u);
  EXPECT_EQ(git(repo_, "show " + pontos[0].commit + ":a.txt"), "alfa do comando");
  EXPECT_EQ(git(repo_, "rev-parse refs/heads/" + pontos[0].branch), pontos[0].commit);

  const auto lista = base::rodar(CheckpointsComandos::instance().listar(consulta()));
  ASSERT_EQ(lista.size(), 1u);
  const auto resultado = base::rodar(CheckpointsComandos::instance().restaurar(consulta(), capturado->id));
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "alfa da pessoa, sem commit\n") << "back to the person's own uncommitted text";
  EXPECT_FALSE(fs::exists(r("src/criado.txt")));
  EXPECT_EQ(ler(r("apagar.txt")), "some\n");
  EXPECT_EQ(ler(r(".env")), "TOKEN=1\n");
  EXPECT_EQ(ler(r("dados.bin")), binario()) << "binary bytes come back exactly";
  EXPECT_EQ(estadoDaPessoa(), pessoa_);
  EXPECT_FALSE(base::rodar(CheckpointsComandos::instance().listar(consulta()))[0].checkpoint.podeDesfazer());
}

TEST_F(ComandosNoHospedeiro, OUndoNoHostGuardaOsBitsDeUmArquivoQueFicouEDevolveOsDoGitAUmApagado) {
  fs::permissions(r("a.txt"), fs::perms(0600));
  escrever(r("roda.sh"), "echo roda\n", 0755);
  git(repo_, "add roda.sh");
  git(repo_, "commit -qm roda -- roda.sh");
  pessoa_ = estadoDaPessoa();
  const auto capturado = comandoNoHost("cmd-bits", "printf 'do comando\n' > a.txt; rm roda.sh");
  ASSERT_TRUE(capturado);
  const auto resultado = base::rodar(CheckpointsComandos::instance().restaurar(consulta(), capturado->id));
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "alfa da pessoa, sem commit\n");
  EXPECT_EQ(static_cast<int>(fs::status(r("a.txt")).permissions()) & 0777, 0600) << "a private file stays private";
  EXPECT_EQ(ler(r("roda.sh")), "echo roda\n");
  EXPECT_EQ(static_cast<int>(fs::status(r("roda.sh")).permissions()) & 0777, 0755);
  EXPECT_EQ(estadoDaPessoa(), pessoa_);
}

// git lists every path the command wrote, the ones the capture leaves out
// too: 2,000 of them in the store's own folder run well past a command
// output's 128 KiB.
TEST_F(ComandosNoHospedeiro, ACommandThatWritesThousandsOfLeftOutFilesIsStillCapturedOnTheHost) {
  const auto capturado = comandoNoHost(
      "cmd-muitos", "mkdir -p .zerezi/gerados && for i in $(seq 1 2000); do printf \"$i\\n\" > "
                    ".zerezi/gerados/arquivo-gerado-pelo-comando-$i.txt; done; printf 'alfa do comando\\n' > a.txt");
  ASSERT_TRUE(capturado);
  ASSERT_EQ(capturado->checkpoint.arquivos.size(), 1u);
  EXPECT_EQ(capturado->checkpoint.arquivos[0].caminho, r("a.txt"));
  const auto resultado = base::rodar(CheckpointsComandos::instance().restaurar(consulta(), capturado->id));
  EXPECT_TRUE(resultado.concluiu());
  EXPECT_EQ(ler(r("a.txt")), "alfa da pessoa, sem commit\n");
  EXPECT_TRUE(fs::exists(r(".zerezi/gerados/arquivo-gerado-pelo-comando-2000.txt")));
  EXPECT_EQ(estadoDaPessoa(), pessoa_);
}

TEST_F(ComandosNoHospedeiro, OUndoNoHostRecusaCopiaAdulteradaEArquivoMudadoDepoisSemEscreverNada) {
  struct Caso {
    const char* nome;
    std::function<void(const RegistroCheckpointComando&)> estragar;
    const char* falha;
  };
  const std::vector<Caso> casos{
      {"a copy in the vault that fails its hash",
       [&](const RegistroCheckpointComando& c) {
         for (const auto& a : c.checkpoint.arquivos)
           if (a.existia) escrever(base_ + "/cofre/" + a.referencia, "adulterado\n", 0600);
       },
       "checkpoint_blob_mismatch"},
      {"a file the person changed after the command",
       [&](const RegistroCheckpointComando&) { escrever(r("src/b.txt"), "da pessoa depois\n"); },
       "command_checkpoint_restore_conflict"},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::string antesDoComando = ler(r("src/b.txt"));
    const auto capturado =
        comandoNoHost("cmd-" + std::to_string(++n), "printf 'do comando\\n' > src/b.txt; printf 'x\\n' > outro.txt");
    ASSERT_TRUE(capturado);
    caso.estragar(*capturado);
    const std::string b = ler(r("src/b.txt"));
    EXPECT_EQ(falhaAoDesfazer(capturado->id), caso.falha);
    EXPECT_EQ(ler(r("src/b.txt")), b) << "nothing written";
    EXPECT_TRUE(fs::exists(r("outro.txt"))) << "not even the files that would pass";
    EXPECT_EQ(estadoDaPessoa(), pessoa_);
    // Put back by hand for the next case.
    escrever(r("src/b.txt"), antesDoComando);
    fs::remove(r("outro.txt"));
  }
}

TEST_F(ComandosNoHospedeiro, OUndoNoHostDevolvePastaEArquivoPelaTrocaExclusivaSemDeixarTemporarios) {
  const auto capturado = comandoNoHost("cmd-pasta", "rm -r src; printf 'alfa do comando\\n' > a.txt; chmod 0600 a.txt");
  ASSERT_TRUE(capturado);
  ASSERT_FALSE(fs::exists(r("src")));

  const auto resultado = base::rodar(CheckpointsComandos::instance().restaurar(consulta(), capturado->id));
  EXPECT_TRUE(resultado.concluiu()) << (resultado.falhas.empty() ? "" : resultado.falhas[0]);
  EXPECT_EQ(ler(r("src/b.txt")), "beta\n") << "the folder the command removed comes back with its file";
  EXPECT_EQ(ler(r("a.txt")), "alfa da pessoa, sem commit\n");
  for (const auto& e : fs::recursive_directory_iterator(repo_))
    EXPECT_EQ(e.path().filename().string().find(".zerezi-"), std::string::npos) << e.path();
  EXPECT_EQ(estadoDaPessoa(), pessoa_);
}

} // namespace
} // namespace zerezi
