// Undoing a turn of an SSH project: an OpenSSH server of the test's own
// serves the project's folder, the conversation's terminal is connected to
// it and the vault reads, writes and removes the files through that
// conversation's SFTP channel. This device's own link check is switched off,
// so a link is refused only if the walk over SFTP finds it.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/ferramentas/acesso_remoto.hpp"
#include "core/ferramentas/ferramentas.hpp"
#include "core/ferramentas/operacoes_do_checkpoint.hpp"
#include "core/governanca/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/cache_sftp_da_conversa.hpp"
#include "core/terminal/chaves_conhecidas.hpp"
#include "core/terminal/cliente_libssh.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "tests/comum/servidor_ssh_de_teste.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

constexpr const char* kConversaDoHost = "conversa-desfazer-no-host";

class DesfazerNoHospedeiro : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    suite_ = pastaTemporaria("desfazer_hospedeiro_");
    g_setenv("XDG_DATA_HOME", (suite_ + "/dados").c_str(), TRUE);
    if (!Store::instance().pronto()) base::rodar(Store::instance().init(suite_ + "/configuracoes.json"));
  }
  static void TearDownTestSuite() { fs::remove_all(suite_); }

  void SetUp() override {
    if (auto porque = teste::ServidorSshDeTeste::indisponivel()) GTEST_SKIP() << *porque;
    base_ = pastaTemporaria("desfazer_caso_");
    repo_ = base_ + "/projeto no host";
    base::rodar(Store::instance().setContaLocal("Pessoa@Exemplo.com"));
    base::rodar(Store::instance().gravarPermissoesDoProjeto("", "{}"));
    Permissoes::instance().carregar();
    base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
    cofre_ = std::make_unique<Checkpoints>(base_ + "/cofre");
    cofre_->conferirCaminhoSemLinks = nullptr;

    projeto_.nome = "no-host";
    projeto_.caminho = repo_;
    projeto_.onde = OndeMora::ssh;

    servidor_ = std::make_unique<teste::ServidorSshDeTeste>();
    instalarClienteLibssh();
    ChavesConhecidas::instance().carregar(std::nullopt);
    perguntaDeIdentidade() = [](DesafioDeIdentidade) -> base::Tarefa<bool> { co_return true; };
    const auto chave = servidor_->novaChave("ed25519");
    terminal_ = &Terminais::instance().de(kConversaDoHost);
    base::rodar(
        terminal_->conectar(Servidor{"teste", "127.0.0.1", servidor_->porta(), servidor_->usuario(), chave}));
    ASSERT_TRUE(terminal_->conectado());
    canal_ = base::rodar(ferramentas::_sftpDaConversa(kConversaDoHost));
    ASSERT_NE(canal_, nullptr);
  }
  void TearDown() override {
    if (servidor_) {
      base::rodar(CacheSftpDaConversa::instance().invalidar(kConversaDoHost));
      perguntaDeIdentidade() = nullptr;
      base::rodar(Terminais::instance().fecharTodos());
      Terminal::definirAbridor(nullptr);
      servidor_.reset();
    }
    fs::remove_all(base_);
  }

  std::string r(const std::string& nome) const { return repo_ + "/" + nome; }
  static std::string binario() {
    std::string b;
    for (int i = 0; i < 3000; ++i) b.push_back(static_cast<char>((i * 13) & 0xff));
    return b;
  }

  // The project as the person left it, then a turn that edits a file and
  // its mode, rewrites a binary one, creates one, deletes one and deletes
  // another with its folder, each recorded as the file tools record it.
  void turnoNoHost(const std::string& turnoId) {
    fs::remove_all(repo_);
    fs::create_directories(repo_ + "/src/velho");
    escrever(r("a.txt"), "alfa\n", 0755);
    escrever(r("dados.bin"), binario(), 0640);
    escrever(r("apagar.txt"), "some\n", 0600);
    escrever(r("src/velho/c.txt"), "antigo\n", 0644);
    turno_.reset();
    editar(*cofre_, turno_, r("a.txt"), "alfa do turno\n", turnoId, 0644);
    editar(*cofre_, turno_, r("dados.bin"), binario() + std::string("\0\377", 2), turnoId);
    editar(*cofre_, turno_, r("src/novo.txt"), "novo\n", turnoId);
    editar(*cofre_, turno_, r("apagar.txt"), std::nullopt, turnoId);
    editar(*cofre_, turno_, r("src/velho/c.txt"), std::nullopt, turnoId);
    fs::remove(r("src/velho"));
  }
  // What the turn left, for "nothing was written".
  void conferirComoOTurnoDeixou() const {
    EXPECT_EQ(ler(r("a.txt")), "alfa do turno\n");
    EXPECT_EQ(modoDe(r("a.txt")), 0644);
    EXPECT_EQ(ler(r("src/novo.txt")), "novo\n");
    EXPECT_FALSE(fs::exists(r("apagar.txt")));
    EXPECT_FALSE(fs::exists(r("src/velho")));
  }
  ResultadoDeRestauracao desfazer(ClienteSftp* canal, std::map<std::string, EscolhaNoConflito> escolhas = {}) {
    OpcoesDeRestauracao o;
    o.sftp = canal;
    o.escolhas = std::move(escolhas);
    return base::rodar(cofre_->restaurar(*turno_, &projeto_, std::move(o)));
  }
  std::vector<std::string> temporariosDeixados() const {
    std::vector<std::string> r;
    for (const auto& e : fs::recursive_directory_iterator(repo_))
      if (e.path().filename().string().find(".zerezi-") != std::string::npos) r.push_back(e.path().string());
    return r;
  }

  static inline std::string suite_;
  std::string base_, repo_;
  std::unique_ptr<Checkpoints> cofre_;
  std::optional<CheckpointDoTurno> turno_;
  Projeto projeto_;
  std::unique_ptr<teste::ServidorSshDeTeste> servidor_;
  Terminal* terminal_ = nullptr;
  ClienteSftp* canal_ = nullptr;
};

TEST_F(DesfazerNoHospedeiro, OTurnoVoltaByteAByteComSeusModosPeloCanalDaConversa) {
  turnoNoHost("turno-host-1");

  // Without the conversation's channel the host is not reached at all.
  const auto semCanal = desfazer(nullptr);
  EXPECT_TRUE(semCanal.restaurados.empty());
  ASSERT_FALSE(semCanal.falhas.empty());
  EXPECT_NE(semCanal.falhas[0].find("Sem conexão com o servidor"), std::string::npos) << semCanal.falhas[0];
  conferirComoOTurnoDeixou();

  const auto resultado = desfazer(canal_);
  EXPECT_TRUE(resultado.concluiu()) << (resultado.falhas.empty() ? "" : resultado.falhas[0]);
  EXPECT_EQ(resultado.restaurados.size(), 5u);
  EXPECT_EQ(turno_->estado, "restaurado");
  EXPECT_EQ(ler(r("a.txt")), "alfa\n");
  EXPECT_EQ(modoDe(r("a.txt")), 0755) << "the mode the file had before the turn";
  EXPECT_EQ(ler(r("dados.bin")), binario());
  EXPECT_EQ(modoDe(r("dados.bin")), 0640) << "a rewritten file keeps its mode";
  EXPECT_FALSE(fs::exists(r("src/novo.txt"))) << "the file the turn created is removed";
  EXPECT_EQ(ler(r("apagar.txt")), "some\n");
  EXPECT_EQ(modoDe(r("apagar.txt")), 0600);
  EXPECT_EQ(ler(r("src/velho/c.txt")), "antigo\n") << "a folder the turn removed comes back with its file";
  EXPECT_TRUE(temporariosDeixados().empty());
}

TEST_F(DesfazerNoHospedeiro, UmArquivoMudadoDepoisDoTurnoEConflitoEFicaComoAPessoaODeixou) {
  turnoNoHost("turno-host-2");
  escrever(r("a.txt"), "alfa da pessoa depois\n", 0644);

  const auto primeiro = desfazer(canal_);
  EXPECT_EQ(primeiro.conflitos, std::vector<std::string>{r("a.txt")});
  EXPECT_TRUE(primeiro.restaurados.empty());
  EXPECT_EQ(turno_->estado, "conflito");
  EXPECT_EQ(ler(r("a.txt")), "alfa da pessoa depois\n");
  EXPECT_EQ(ler(r("src/novo.txt")), "novo\n") << "a conflict stops the whole undo before any write";
  EXPECT_FALSE(fs::exists(r("apagar.txt")));

  // The person keeps their text: the rest of the turn is undone around it.
  const auto segundo = desfazer(canal_, {{r("a.txt"), EscolhaNoConflito::manter}});
  EXPECT_TRUE(segundo.concluiu());
  EXPECT_EQ(segundo.mantidos, std::vector<std::string>{r("a.txt")});
  EXPECT_EQ(ler(r("a.txt")), "alfa da pessoa depois\n");
  EXPECT_FALSE(fs::exists(r("src/novo.txt")));
  EXPECT_EQ(ler(r("apagar.txt")), "some\n");
  EXPECT_EQ(ler(r("dados.bin")), binario());
}

TEST_F(DesfazerNoHospedeiro, UmLinkNoHostUmCaminhoForaDoProjetoOuUmaCopiaAdulteradaSaoRecusadosSemEscreverNada) {
  struct Caso {
    const char* nome;
    // A planted link's outside place holds what the turn left, so only the
    // link itself can tell the two apart.
    std::function<void(const std::string& fora)> plantar;
    std::function<void(const std::string& fora)> conferirFora;
    const char* recusa;
  };
  const std::vector<Caso> casos{
      {"a saved copy that fails its hash",
       [&](const std::string&) {
         for (const auto& a : turno_->arquivos)
           if (a.caminho == r("apagar.txt")) escrever(base_ + "/cofre/" + a.referencia, "adulterado\n", 0600);
       },
       [&](const std::string&) { EXPECT_EQ(ler(r("a.txt")), "alfa do turno\n"); },
       "não passou na conferência"},
      {"a record naming a file that climbs out of the project",
       [&](const std::string& fora) {
         escrever(fora + "/novo.txt", "novo\n");
         const std::string subindo = repo_ + "/../" + fs::path(fora).filename().string() + "/novo.txt";
         for (auto& a : turno_->arquivos)
           if (a.caminho == r("src/novo.txt")) a.caminho = subindo;
       },
       [&](const std::string& fora) { EXPECT_EQ(ler(fora + "/novo.txt"), "novo\n"); },
       "Fora da pasta do projeto"},
      {"the edited file replaced by a link",
       [&](const std::string& fora) {
         escrever(fora + "/a.txt", "alfa do turno\n", 0644);
         fs::remove(r("a.txt"));
         fs::create_symlink(fora + "/a.txt", r("a.txt"));
       },
       [&](const std::string& fora) {
         EXPECT_EQ(ler(fora + "/a.txt"), "alfa do turno\n");
         EXPECT_TRUE(fs::is_symlink(fs::symlink_status(r("a.txt"))));
       },
       "link simbólico"},
      {"a folder on the way replaced by a link",
       [&](const std::string& fora) {
         fs::rename(r("src"), fora + "/src");
         fs::create_directory_symlink(fora + "/src", r("src"));
       },
       [&](const std::string& fora) {
         EXPECT_EQ(ler(fora + "/src/novo.txt"), "novo\n");
         EXPECT_FALSE(fs::exists(fora + "/src/velho"));
         EXPECT_TRUE(fs::is_symlink(fs::symlink_status(r("src"))));
       },
       "link simbólico"},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    turnoNoHost("turno-link-" + std::to_string(++n));
    const std::string fora = base_ + "/fora-" + std::to_string(n);
    fs::create_directories(fora);
    caso.plantar(fora);

    // As on this device, the refusal comes as a failure of the undo or, for
    // a mode check ahead of the reads, as an error.
    std::string falha;
    try {
      const auto resultado = desfazer(canal_);
      EXPECT_TRUE(resultado.restaurados.empty());
      if (!resultado.falhas.empty()) falha = resultado.falhas[0];
    } catch (const std::exception& e) {
      falha = e.what();
    }
    EXPECT_NE(falha.find(caso.recusa), std::string::npos) << falha;
    caso.conferirFora(fora);
    EXPECT_FALSE(fs::exists(r("apagar.txt"))) << "nothing else was written either";
    EXPECT_EQ(ler(r("dados.bin")), binario() + std::string("\0\377", 2));
  }
}

TEST_F(DesfazerNoHospedeiro, UmaTrocaQueFalhaDevolveNoHostOQueJaTinhaSidoDesfeito) {
  // Swaps run from the last edit to the first: a.txt is the last one.
  struct Caso {
    const char* nome;
    bool pessoaMexeNoNovo;
    bool textoDeRetorno;
  };
  const Caso casos[] = {
      {"the last swap fails", false, false},
      {"the person rewrites a file already put back, then the swap fails", true, true},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    turnoNoHost("turno-volta-" + std::to_string(++n));
    OpcoesDeRestauracao o;
    o.sftp = canal_;
    const std::string a = r("a.txt"), novo = r("src/novo.txt");
    const bool mexe = caso.pessoaMexeNoNovo;
    o.antesDeRestaurar = [a, novo, mexe](std::string caminho) -> base::Tarefa<void> {
      if (caminho != a) co_return;
      if (mexe) escrever(novo, "da pessoa no meio\n");
      throw std::runtime_error("falha no host");
    };
    const auto resultado = base::rodar(cofre_->restaurar(*turno_, &projeto_, std::move(o)));
    ASSERT_EQ(resultado.falhas.size(), 1u);
    EXPECT_EQ(resultado.falhas[0].rfind("falha no host", 0), 0u) << resultado.falhas[0];
    EXPECT_EQ(resultado.falhas[0].find(" · rollback: ") != std::string::npos, caso.textoDeRetorno)
        << resultado.falhas[0];
    EXPECT_TRUE(resultado.restaurados.empty());
    EXPECT_EQ(ler(a), "alfa do turno\n");
    EXPECT_EQ(ler(r("dados.bin")), binario() + std::string("\0\377", 2)) << "put back over the channel";
    EXPECT_FALSE(fs::exists(r("apagar.txt")));
    EXPECT_FALSE(fs::exists(r("src/velho/c.txt")));
    EXPECT_EQ(ler(novo), mexe ? "da pessoa no meio\n" : "novo\n") << "a file the person wrote meanwhile is left alone";
    EXPECT_TRUE(temporariosDeixados().empty());
  }
}

TEST_F(DesfazerNoHospedeiro, ODesfazerDaTarefaChegaAoHostPeloCanalDaConversa) {
  turnoNoHost("turno-host-3");
  OpcoesDoCheckpoint o;
  o.cofre = cofre_.get();
  const auto resultado =
      base::rodar(Ferramentas::instance().desfazerCheckpoint(*turno_, kConversaDoHost, projeto_, std::move(o)));
  EXPECT_TRUE(resultado.concluiu()) << (resultado.falhas.empty() ? "" : resultado.falhas[0]);
  EXPECT_EQ(ler(r("a.txt")), "alfa\n");
  EXPECT_EQ(modoDe(r("a.txt")), 0755);
  EXPECT_FALSE(fs::exists(r("src/novo.txt")));
  EXPECT_EQ(ler(r("src/velho/c.txt")), "antigo\n");
}

} // namespace
} // namespace zerezi
