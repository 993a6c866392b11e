// Undoing a turn of an SSH project: an OpenSSH server of the test's own
// serves the project's folder, the conversation's terminal is connected to
// it and the vault reads, writes and removes the files through that
// conversation's SFTP channel. This device's own link check is switched off,
// so a link is refused only if the walk over SFTP finds it.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/revisao_do_checkpoint.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/operacoes_do_checkpoint.hpp"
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

constexpr const char* kConversaDoHost = "conversa-desfazer-no-host";

// Thirty numbered lines with the given ones replaced.
std::string trintaLinhas(const std::map<int, std::string>& trocadas) {
  std::string r;
  for (int i = 1; i <= 30; ++i) {
    const auto it = trocadas.find(i);
    r += it != trocadas.end() ? it->second : "linha " + std::to_string(i) + "\n";
  }
  return r;
}

const std::string kTresAntes = trintaLinhas({});
const std::string kTresDaIa =
    trintaLinhas({{2, "segunda da IA\n"}, {15, "décima quinta da IA\n"}, {28, "vigésima oitava da IA\n"}});

class DesfazerNoHospedeiro : public ::testing::Test {
protected:
  // The suite's store is the core services' for each test.
  ::teste::StoreNoCore uso_{zerezi::Store::instance()};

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
    chave_ = servidor_->novaChave("ed25519");
    terminal_ = &Terminais::instance().de(kConversaDoHost);
    conectar();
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

  void conectar() {
    base::rodar(
        terminal_->conectar(Servidor{"teste", "127.0.0.1", servidor_->porta(), servidor_->usuario(), chave_}));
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

  // A turn that changes three places of one file, keeping its 0640 mode,
  // and rewrites another.
  void turnoDeTresTrechos(const std::string& turnoId) {
    fs::remove_all(repo_);
    fs::create_directories(repo_ + "/src");
    escrever(r("src/tres.txt"), kTresAntes, 0640);
    escrever(r("b.txt"), "beta\n", 0644);
    turno_.reset();
    editar(*cofre_, turno_, r("src/tres.txt"), kTresDaIa, turnoId);
    editar(*cofre_, turno_, r("b.txt"), "beta da IA\n", turnoId);
  }
  ArquivoDoCheckpoint& entrada(const std::string& nome) {
    for (auto& a : turno_->arquivos)
      if (a.caminho == r(nome)) return a;
    throw std::runtime_error("sem entrada " + nome);
  }
  OpcoesDoCheckpoint opcoes(Validador contexto = {}) {
    OpcoesDoCheckpoint o;
    o.cofre = cofre_.get();
    o.contexto = std::move(contexto);
    return o;
  }
  ArquivoParaRevisao revisar(const std::string& conversa, const std::string& nome, Validador contexto = {}) {
    return base::rodar(
        Ferramentas::instance().revisarArquivoDoCheckpoint(entrada(nome), conversa, projeto_, opcoes(contexto)));
  }
  ResultadoDeRestauracao desfazerTrecho(const std::string& conversa, const std::string& nome, int trecho,
                                        Validador contexto = {}) {
    return base::rodar(Ferramentas::instance().desfazerHunkDoCheckpoint(*turno_, entrada(nome), trecho, conversa,
                                                                        projeto_, opcoes(contexto)));
  }
  // The host as the turn left it.
  void conferirComoOTurnoDeixouOsTrechos() const {
    EXPECT_EQ(ler(r("src/tres.txt")), kTresDaIa);
    EXPECT_EQ(modoDe(r("src/tres.txt")), 0640);
    EXPECT_EQ(ler(r("b.txt")), "beta da IA\n");
    EXPECT_TRUE(temporariosDeixados().empty());
  }

  static inline std::string suite_;
  std::string base_, repo_;
  std::unique_ptr<Checkpoints> cofre_;
  std::optional<CheckpointDoTurno> turno_;
  Projeto projeto_;
  std::unique_ptr<teste::ServidorSshDeTeste> servidor_;
  Terminal* terminal_ = nullptr;
  ClienteSftp* canal_ = nullptr;
  std::string chave_;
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

TEST_F(DesfazerNoHospedeiro, RevisarAceitarEDesfazerUmTrechoDeTresChegamAoHostPeloCanalDaConversa) {
  turnoDeTresTrechos("turno-trechos-1");

  // A conversation without a connected terminal has no way to the host:
  // each operation refuses and nothing on the host changes.
  const std::string semTerminal = "conversa-sem-terminal-no-host";
  const std::vector<std::pair<const char*, std::function<std::string()>>> semCanal{
      {"review", [&] { return revisar(semTerminal, "src/tres.txt").aviso; }},
      {"undo one hunk",
       [&] {
         const auto d = desfazerTrecho(semTerminal, "src/tres.txt", 1);
         return d.falhas.empty() ? std::string() : d.falhas[0];
       }},
      {"accept a file",
       [&] {
         return base::rodar(Ferramentas::instance().aceitarArquivoDoCheckpoint(entrada("b.txt"), semTerminal, projeto_,
                                                                                opcoes()));
       }},
      {"accept all",
       [&] {
         base::rodar(Ferramentas::instance().aceitarTodosDoCheckpoint(*turno_, semTerminal, projeto_, opcoes()));
         return std::string();
       }},
  };
  for (const auto& [nome, operacao] : semCanal) {
    SCOPED_TRACE(nome);
    std::string recusa;
    try {
      recusa = operacao();
    } catch (const std::exception& e) {
      recusa = e.what();
    }
    EXPECT_NE(recusa.find("Sem conexão com o servidor"), std::string::npos) << recusa;
    conferirComoOTurnoDeixouOsTrechos();
    EXPECT_NE(entrada("b.txt").revisao, "aceita");
  }

  const auto primeira = revisar(kConversaDoHost, "src/tres.txt");
  EXPECT_FALSE(primeira.conflito) << primeira.aviso;
  ASSERT_TRUE(primeira.diff);
  ASSERT_EQ(primeira.diff->hunks.size(), 3u);
  EXPECT_EQ(primeira.textoAtual, kTresDaIa);
  const int meio = primeira.diff->hunks[1].id;

  const auto desfeito = desfazerTrecho(kConversaDoHost, "src/tres.txt", meio);
  EXPECT_EQ(desfeito.restaurados, std::vector<std::string>{r("src/tres.txt")})
      << (desfeito.falhas.empty() ? "" : desfeito.falhas[0]);
  EXPECT_EQ(ler(r("src/tres.txt")), trintaLinhas({{2, "segunda da IA\n"}, {28, "vigésima oitava da IA\n"}}))
      << "only the middle hunk goes back";
  EXPECT_EQ(modoDe(r("src/tres.txt")), 0640) << "the file keeps its mode";
  EXPECT_EQ(entrada("src/tres.txt").revisao, "parcial");
  EXPECT_TRUE(temporariosDeixados().empty());
  const auto segunda = revisar(kConversaDoHost, "src/tres.txt");
  EXPECT_FALSE(segunda.conflito) << "the new after state was recorded: " << segunda.aviso;
  ASSERT_TRUE(segunda.diff);
  EXPECT_EQ(segunda.diff->hunks.size(), 2u);

  // Accepting one hunk, one file, then the rest of the turn.
  base::rodar(Ferramentas::instance().aceitarTrechoDoCheckpoint(entrada("src/tres.txt"), segunda.diff->hunks[0].id,
                                                                kConversaDoHost, projeto_, opcoes()));
  EXPECT_EQ(entrada("src/tres.txt").trechosAceitos.size(), 1u);
  EXPECT_EQ(base::rodar(Ferramentas::instance().aceitarArquivoDoCheckpoint(entrada("b.txt"), kConversaDoHost,
                                                                           projeto_, opcoes())),
            r("b.txt"));
  EXPECT_EQ(entrada("b.txt").revisao, "aceita");
  base::rodar(Ferramentas::instance().aceitarTodosDoCheckpoint(*turno_, kConversaDoHost, projeto_, opcoes()));
  EXPECT_EQ(entrada("src/tres.txt").revisao, "aceita");
  EXPECT_EQ(ler(r("b.txt")), "beta da IA\n") << "accepting an in-place change writes nothing";
}

TEST_F(DesfazerNoHospedeiro, UmArquivoMudadoOuTrocadoPorLinkNoHostEConflitoERecusaSemEscrever) {
  struct Caso {
    const char* nome;
    std::function<void(const std::string& fora)> mexer;
    std::function<void(const std::string& fora)> conferir;
  };
  const std::vector<Caso> casos{
      {"the person edited the file after the turn",
       [&](const std::string&) { escrever(r("src/tres.txt"), kTresDaIa + "da pessoa\n", 0640); },
       [&](const std::string&) { EXPECT_EQ(ler(r("src/tres.txt")), kTresDaIa + "da pessoa\n"); }},
      {"the file replaced by a link to a copy outside",
       [&](const std::string& fora) {
         escrever(fora + "/tres.txt", kTresDaIa, 0640);
         fs::remove(r("src/tres.txt"));
         fs::create_symlink(fora + "/tres.txt", r("src/tres.txt"));
       },
       [&](const std::string& fora) {
         EXPECT_EQ(ler(fora + "/tres.txt"), kTresDaIa);
         EXPECT_TRUE(fs::is_symlink(fs::symlink_status(r("src/tres.txt"))));
       }},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    turnoDeTresTrechos("turno-trechos-mexido-" + std::to_string(++n));
    const int trecho = revisar(kConversaDoHost, "src/tres.txt").diff->hunks[1].id;
    const std::string fora = base_ + "/fora-trecho-" + std::to_string(n);
    fs::create_directories(fora);
    caso.mexer(fora);

    std::string revisao;
    try {
      const auto rev = revisar(kConversaDoHost, "src/tres.txt");
      EXPECT_TRUE(rev.conflito);
      revisao = rev.aviso;
    } catch (const std::exception& e) {
      revisao = e.what();
    }
    EXPECT_FALSE(revisao.empty());
    // A conflict or a failure, or a refused first review: never a write.
    try {
      const auto d = desfazerTrecho(kConversaDoHost, "src/tres.txt", trecho);
      EXPECT_TRUE(d.restaurados.empty());
      EXPECT_FALSE(d.conflitos.empty() && d.falhas.empty());
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("link simbólico"), std::string::npos) << e.what();
    }
    EXPECT_THROW(base::rodar(Ferramentas::instance().aceitarArquivoDoCheckpoint(entrada("src/tres.txt"),
                                                                                kConversaDoHost, projeto_, opcoes())),
                 std::exception);
    EXPECT_NE(entrada("src/tres.txt").revisao, "aceita");
    caso.conferir(fora);
    EXPECT_TRUE(temporariosDeixados().empty());
  }
}

TEST_F(DesfazerNoHospedeiro, OTerminalQueCaiNoMeioDaOperacaoDaUmaRecusaLimpa) {
  // The first check of the operation's context drops the connection and the
  // conversation's channel: what the operation holds must still be safe to
  // call, and refuse.
  struct Caso {
    const char* nome;
    std::function<std::string(Validador)> operar;
  };
  const std::vector<Caso> casos{
      {"review", [&](Validador c) { return revisar(kConversaDoHost, "src/tres.txt", std::move(c)).aviso; }},
      {"undo one hunk",
       [&](Validador c) {
         const auto d = desfazerTrecho(kConversaDoHost, "src/tres.txt", 1, std::move(c));
         EXPECT_TRUE(d.restaurados.empty());
         return d.falhas.empty() ? std::string() : d.falhas[0];
       }},
      {"accept a file",
       [&](Validador c) {
         return base::rodar(Ferramentas::instance().aceitarArquivoDoCheckpoint(entrada("b.txt"), kConversaDoHost,
                                                                                projeto_, opcoes(std::move(c))));
       }},
      {"undo the turn",
       [&](Validador c) {
         const auto d = base::rodar(
             Ferramentas::instance().desfazerCheckpoint(*turno_, kConversaDoHost, projeto_, opcoes(std::move(c))));
         EXPECT_TRUE(d.restaurados.empty());
         return d.falhas.empty() ? std::string() : d.falhas[0];
       }},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    turnoDeTresTrechos("turno-queda-" + std::to_string(++n));
    if (!terminal_->conectado()) conectar();
    ASSERT_TRUE(terminal_->conectado());
    bool caiu = false;
    Validador derrubar = [&] {
      if (caiu) return;
      caiu = true;
      terminal_->desconectar();
      base::disparar(CacheSftpDaConversa::instance().invalidar(kConversaDoHost), "canal do teste");
    };
    std::string recusa;
    try {
      recusa = caso.operar(derrubar);
    } catch (const std::exception& e) {
      recusa = e.what();
    }
    EXPECT_TRUE(caiu);
    EXPECT_FALSE(recusa.empty()) << "the operation must refuse, not succeed on a closed channel";
    EXPECT_NE(entrada("b.txt").revisao, "aceita");
    conferirComoOTurnoDeixouOsTrechos();
  }
}

} // namespace
} // namespace zerezi
