// Undoing, reviewing and accepting a turn of a folder another device shares:
// the folder server shares a temporary folder over loopback, this device is
// paired with it, and the turn's edits and their undo go through the folder
// client. The test writes the shared folder directly as the person on the
// other device would.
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
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/operacoes_do_checkpoint.hpp"
#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "tests/core/checkpoints/apoio_do_cofre.hpp"
#include "tests/core/pasta_rede/apoio_servidor_de_pasta.hpp"
#include "tests/core/store_no_core.hpp"

namespace zerezi {
namespace {

using namespace teste_cofre;

constexpr const char* kConversaNaRede = "conversa-desfazer-na-rede";
constexpr const char* kSemLigacao = "Sem ligação com o outro aparelho.";

std::string trintaLinhasNaRede(const std::map<int, std::string>& trocadas) {
  std::string r;
  for (int i = 1; i <= 30; ++i) {
    const auto it = trocadas.find(i);
    r += it != trocadas.end() ? it->second : "linha " + std::to_string(i) + "\n";
  }
  return r;
}

const std::string kAntesNaRede = trintaLinhasNaRede({});
const std::string kDaIaNaRede =
    trintaLinhasNaRede({{2, "segunda da IA\n"}, {15, "décima quinta da IA\n"}, {28, "vigésima oitava da IA\n"}});

std::string binarioNaRede() {
  std::string b;
  for (int i = 0; i < 3000; ++i) b.push_back(static_cast<char>((i * 13) & 0xff));
  return b;
}

class DesfazerNaRede : public ::testing::Test {
protected:
  // The suite's store is the core services' for each test.
  ::teste::StoreNoCore uso_{zerezi::Store::instance()};

  static void SetUpTestSuite() {
    suite_ = pastaTemporaria("desfazer_rede_");
    g_setenv("XDG_DATA_HOME", (suite_ + "/dados").c_str(), TRUE);
    if (!Store::instance().pronto()) base::rodar(Store::instance().init(suite_ + "/configuracoes.json"));
  }
  static void TearDownTestSuite() { fs::remove_all(suite_); }

  void SetUp() override {
    base_ = pastaTemporaria("desfazer_rede_caso_");
    compartilhada_ = base_ + "/compartilhada";
    fs::create_directories(compartilhada_);
    base::rodar(Store::instance().setContaLocal("Pessoa@Exemplo.com"));
    base::rodar(Store::instance().gravarPermissoesDoProjeto("", "{}"));
    Permissoes::instance().carregar();
    base::rodar(Permissoes::instance().definir(Capacidade::arquivos, Permissao::permitir));
    cofre_ = std::make_unique<Checkpoints>(base_ + "/cofre");
    // The other device's paths name its files, not this device's: walking
    // them here for links would look at something else.
    cofre_->conferirCaminhoSemLinks = [](const std::string& c) { ADD_FAILURE() << "local link walk of " << c; };

    auto& servidor = ServidorDePasta::instance();
    servidor.portaDeProcura = teste::portaUdpLivre();
    const std::string codigo = servidor.ligar(compartilhada_);
    auto par = base::rodar(ClienteDePasta::parear(codigo, "127.0.0.1", servidor.porta()));
    projeto_.nome = "compartilhada-desfazer";
    projeto_.caminho = par.raiz;
    projeto_.onde = OndeMora::rede;
    projeto_.host = "127.0.0.1";
    projeto_.porta = servidor.porta();
    projeto_.dono = par.aparelho;
    projeto_.ficha = par.cliente->chave();
    cliente_ = std::move(par.cliente);
  }
  void TearDown() override {
    if (cliente_) cliente_->fechar();
    PastasEmRede::instance().fechar(projeto_.nome);
    ServidorDePasta::instance().desligar();
    fs::remove_all(base_);
  }

  std::string r(const std::string& nome) const { return projeto_.caminho + "/" + nome; }
  // The shared file as the other device holds it.
  std::string la(const std::string& nome) const { return compartilhada_ + "/" + nome; }
  void escreverLa(const std::string& nome, const std::string& bytes) const {
    fs::create_directories(fs::path(la(nome)).parent_path());
    escrever(la(nome), bytes);
  }

  // One AI edit as the file tools make it in a shared folder: the before
  // state read and kept, then the change sent to the other device. No mode
  // is recorded, since that device offers none.
  void editarNaRede(const std::string& nome, std::optional<std::string> novo, const std::string& turnoId) {
    const auto antes = base::rodar(cliente_->lerBytesSeExistir(r(nome)));
    turno_ = base::rodar(cofre_->guardarAntes(turno_, antes.value_or(Bytes{}), r(nome), antes.has_value(), turnoId));
    if (!novo) {
      base::rodar(cliente_->remover(r(nome)));
      cofre_->guardarAusenciaDepois(*turno_, r(nome));
      return;
    }
    base::rodar(cliente_->gravarBytes(r(nome), bytesDe(*novo)));
    cofre_->guardarDepois(*turno_, r(nome), bytesDe(*novo));
  }

  // A turn that edits a file, rewrites a binary one, creates one in a new
  // folder and deletes one.
  // The shared folder emptied; the folder itself stays shared.
  void esvaziarLa() const {
    for (const auto& e : fs::directory_iterator(compartilhada_)) fs::remove_all(e.path());
  }

  void turnoNaRede(const std::string& turnoId) {
    esvaziarLa();
    escreverLa("a.txt", "alfa\n");
    escreverLa("dados.bin", binarioNaRede());
    escreverLa("apagar.txt", "some\n");
    turno_.reset();
    editarNaRede("a.txt", "alfa do turno\n", turnoId);
    editarNaRede("dados.bin", binarioNaRede() + std::string("\0\377", 2), turnoId);
    editarNaRede("src/novo.txt", "novo\n", turnoId);
    editarNaRede("apagar.txt", std::nullopt, turnoId);
  }
  void conferirComoOTurnoDeixou(bool contandoA = true) const {
    if (contandoA) {
      EXPECT_EQ(ler(la("a.txt")), "alfa do turno\n");
    }
    EXPECT_EQ(ler(la("dados.bin")), binarioNaRede() + std::string("\0\377", 2));
    EXPECT_EQ(ler(la("src/novo.txt")), "novo\n");
    EXPECT_FALSE(fs::exists(la("apagar.txt")));
  }
  ResultadoDeRestauracao desfazer(ClienteDePasta* rede, OpcoesDeRestauracao o = {}) {
    o.rede = rede;
    return base::rodar(cofre_->restaurar(*turno_, &projeto_, std::move(o)));
  }

  void turnoDeTresTrechos(const std::string& turnoId) {
    esvaziarLa();
    escreverLa("src/tres.txt", kAntesNaRede);
    escreverLa("b.txt", "beta\n");
    turno_.reset();
    editarNaRede("src/tres.txt", kDaIaNaRede, turnoId);
    editarNaRede("b.txt", "beta da IA\n", turnoId);
  }
  ArquivoDoCheckpoint& entrada(const std::string& nome) {
    for (auto& a : turno_->arquivos)
      if (a.caminho == r(nome)) return a;
    throw std::runtime_error("sem entrada " + nome);
  }
  OpcoesDoCheckpoint opcoes() {
    OpcoesDoCheckpoint o;
    o.cofre = cofre_.get();
    return o;
  }

  static inline std::string suite_;
  std::string base_, compartilhada_;
  std::unique_ptr<Checkpoints> cofre_;
  std::unique_ptr<ClienteDePasta> cliente_;
  std::optional<CheckpointDoTurno> turno_;
  Projeto projeto_;
};

TEST_F(DesfazerNaRede, OTurnoVoltaByteAByteNaPastaDoOutroAparelho) {
  turnoNaRede("turno-rede-1");

  const auto semCliente = desfazer(nullptr);
  EXPECT_TRUE(semCliente.restaurados.empty());
  ASSERT_EQ(semCliente.falhas.size(), 1u);
  EXPECT_EQ(semCliente.falhas[0], kSemLigacao);
  conferirComoOTurnoDeixou();

  const auto resultado = desfazer(cliente_.get());
  EXPECT_TRUE(resultado.concluiu()) << (resultado.falhas.empty() ? "" : resultado.falhas[0]);
  EXPECT_EQ(resultado.restaurados.size(), 4u);
  EXPECT_EQ(turno_->estado, "restaurado");
  EXPECT_EQ(ler(la("a.txt")), "alfa\n");
  EXPECT_EQ(ler(la("dados.bin")), binarioNaRede());
  EXPECT_FALSE(fs::exists(la("src/novo.txt"))) << "the file the turn created is removed";
  EXPECT_EQ(ler(la("apagar.txt")), "some\n") << "the file the turn deleted comes back";
}

// The folder closed on this device while its undo runs: the undo keeps the
// client it started with, which now refuses, so the undo fails with the
// closed folder's text instead of using a freed client. Closed before its
// first request, nothing was written and the folder opened again finishes
// it; closed between its writes, the undo stops as partial.
TEST_F(DesfazerNaRede, FecharAPastaNoMeioDoDesfazerFalhaComClarezaENadaLiberadoEUsado) {
  auto& f = Ferramentas::instance();
  const auto algoVoltou = [&] {
    return ler(la("a.txt")) == "alfa\n" || ler(la("dados.bin")) == binarioNaRede() ||
           !fs::exists(la("src/novo.txt")) || fs::exists(la("apagar.txt"));
  };
  struct Caso {
    const char* quando;
    std::function<bool()> fecharAgora;
    const char* estado;
  };
  const Caso casos[] = {
      {"before its first request", [] { return true; }, "ativo"},
      {"between its writes", algoVoltou, "parcial"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quando);
    turnoNaRede(std::string("turno-rede-fechada-") + c.estado);
    bool fechou = false;
    auto o = opcoes();
    o.contexto = [&] {
      if (!fechou && c.fecharAgora()) {
        fechou = true;
        PastasEmRede::instance().fechar(projeto_.nome);
      }
    };
    const auto d = base::rodar(f.desfazerCheckpoint(*turno_, kConversaNaRede, projeto_, o));
    ASSERT_TRUE(fechou);
    EXPECT_FALSE(d.concluiu());
    EXPECT_TRUE(d.restaurados.empty());
    ASSERT_EQ(d.falhas.size(), 1u);
    EXPECT_TRUE(d.falhas[0].starts_with("A pasta em rede foi fechada neste aparelho.")) << d.falhas[0];
    EXPECT_EQ(turno_->estado, c.estado);
    if (std::string(c.estado) != "ativo") continue;
    conferirComoOTurnoDeixou();
    const auto depois = base::rodar(f.desfazerCheckpoint(*turno_, kConversaNaRede, projeto_, opcoes()));
    EXPECT_TRUE(depois.concluiu()) << (depois.falhas.empty() ? "" : depois.falhas[0]);
    EXPECT_EQ(depois.restaurados.size(), 4u);
    EXPECT_EQ(ler(la("a.txt")), "alfa\n");
    EXPECT_EQ(ler(la("dados.bin")), binarioNaRede());
    EXPECT_FALSE(fs::exists(la("src/novo.txt")));
    EXPECT_EQ(ler(la("apagar.txt")), "some\n");
  }
}

TEST_F(DesfazerNaRede, OQueMudouNoOutroAparelhoNuncaESobrescrito) {
  struct Caso {
    const char* nome;
    std::function<void(OpcoesDeRestauracao&)> preparar;
    bool conflito;     // found while planning: nothing at all is written
    const char* falha; // else how the failure the undo answers begins
    std::string textoDeA;
  };
  const std::string daPessoa = "alfa da pessoa no outro aparelho\n";
  const std::vector<Caso> casos{
      {"edited there after the turn", [&](OpcoesDeRestauracao&) { escreverLa("a.txt", daPessoa); }, true, "",
       daPessoa},
      // a.txt, the first edit, is the last swap: the three before it were
      // already put back and go to the turn's state again, while a.txt's
      // own rollback refuses to touch the person's text.
      {"edited there right before its swap",
       [&](OpcoesDeRestauracao& o) {
         const std::string alvo = r("a.txt");
         o.antesDeRestaurar = [this, alvo, daPessoa](std::string caminho) -> base::Tarefa<void> {
           if (caminho == alvo) escreverLa("a.txt", daPessoa);
           co_return;
         };
       },
       false, "O arquivo mudou depois deste turno. Revise novamente.", daPessoa},
      {"a mode asked for there", [&](OpcoesDeRestauracao& o) { o.modosPosix = std::map<std::string, int>{{r("a.txt"), 0644}}; }, false,
       "checkpoint_mode_unavailable", "alfa do turno\n"},
  };
  int n = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    turnoNaRede("turno-rede-mudou-" + std::to_string(++n));
    OpcoesDeRestauracao o;
    caso.preparar(o);
    const auto resultado = desfazer(cliente_.get(), std::move(o));
    EXPECT_TRUE(resultado.restaurados.empty());
    if (caso.conflito) {
      EXPECT_EQ(resultado.conflitos, std::vector<std::string>{r("a.txt")});
      EXPECT_EQ(turno_->estado, "conflito");
    } else {
      ASSERT_EQ(resultado.falhas.size(), 1u);
      EXPECT_EQ(resultado.falhas[0].rfind(caso.falha, 0), 0u) << resultado.falhas[0];
      EXPECT_EQ(turno_->estado, "parcial");
    }
    EXPECT_EQ(ler(la("a.txt")), caso.textoDeA);
    conferirComoOTurnoDeixou(false);
  }

  // Grown there past the checkpoint's limit: not read whole, not replaced.
  turnoNaRede("turno-rede-grande");
  const std::string grande(kLimiteDoCheckpoint + 1, 'g');
  escreverLa("a.txt", grande);
  EXPECT_THROW(desfazer(cliente_.get()), LeituraDoCheckpointExcedida);
  EXPECT_EQ(fs::file_size(la("a.txt")), grande.size());
  conferirComoOTurnoDeixou(false);

  // The person keeps their text: the rest of the turn is undone around it.
  turnoNaRede("turno-rede-manter");
  escreverLa("a.txt", daPessoa);
  OpcoesDeRestauracao o;
  o.escolhas = {{r("a.txt"), EscolhaNoConflito::manter}};
  const auto mantido = desfazer(cliente_.get(), std::move(o));
  EXPECT_TRUE(mantido.concluiu()) << (mantido.falhas.empty() ? "" : mantido.falhas[0]);
  EXPECT_EQ(ler(la("a.txt")), daPessoa);
  EXPECT_EQ(ler(la("apagar.txt")), "some\n");
  EXPECT_FALSE(fs::exists(la("src/novo.txt")));
}

TEST_F(DesfazerNaRede, RevisarAceitarEDesfazerUmTrechoDeTresPeloClienteDaPasta) {
  turnoDeTresTrechos("turno-rede-trechos");
  auto& f = Ferramentas::instance();

  // A copy of the project without its access key, and none registered:
  // there is no way to the other device, and each operation says so.
  Projeto semChave = projeto_;
  semChave.nome = "compartilhada-sem-chave";
  semChave.ficha.clear();
  const std::vector<std::pair<const char*, std::function<std::string()>>> semCliente{
      {"review", [&] { return base::rodar(f.revisarArquivoDoCheckpoint(entrada("src/tres.txt"), kConversaNaRede,
                                                                       semChave, opcoes())).aviso; }},
      {"undo one hunk",
       [&] {
         const auto d = base::rodar(
             f.desfazerHunkDoCheckpoint(*turno_, entrada("src/tres.txt"), 1, kConversaNaRede, semChave, opcoes()));
         return d.falhas.empty() ? std::string() : d.falhas[0];
       }},
      {"accept a file",
       [&] { return base::rodar(f.aceitarArquivoDoCheckpoint(entrada("b.txt"), kConversaNaRede, semChave, opcoes())); }},
      {"accept all",
       [&] {
         base::rodar(f.aceitarTodosDoCheckpoint(*turno_, kConversaNaRede, semChave, opcoes()));
         return std::string();
       }},
      {"undo the turn",
       [&] {
         const auto d = base::rodar(f.desfazerCheckpoint(*turno_, kConversaNaRede, semChave, opcoes()));
         return d.falhas.empty() ? std::string() : d.falhas[0];
       }},
  };
  for (const auto& [nome, operacao] : semCliente) {
    SCOPED_TRACE(nome);
    std::string recusa;
    try {
      recusa = operacao();
    } catch (const std::exception& e) {
      recusa = e.what();
    }
    EXPECT_NE(recusa.find(kSemLigacao), std::string::npos) << recusa;
    EXPECT_EQ(ler(la("src/tres.txt")), kDaIaNaRede);
    EXPECT_EQ(ler(la("b.txt")), "beta da IA\n");
    EXPECT_NE(entrada("b.txt").revisao, "aceita");
  }

  // With the project's key the operations reach the other device.
  const auto primeira =
      base::rodar(f.revisarArquivoDoCheckpoint(entrada("src/tres.txt"), kConversaNaRede, projeto_, opcoes()));
  EXPECT_FALSE(primeira.conflito) << primeira.aviso;
  ASSERT_TRUE(primeira.diff);
  ASSERT_EQ(primeira.diff->hunks.size(), 3u);
  EXPECT_EQ(primeira.textoAtual, kDaIaNaRede);

  const auto desfeito = base::rodar(f.desfazerHunkDoCheckpoint(*turno_, entrada("src/tres.txt"),
                                                               primeira.diff->hunks[1].id, kConversaNaRede, projeto_,
                                                               opcoes()));
  EXPECT_EQ(desfeito.restaurados, std::vector<std::string>{r("src/tres.txt")})
      << (desfeito.falhas.empty() ? "" : desfeito.falhas[0]);
  EXPECT_EQ(ler(la("src/tres.txt")), trintaLinhasNaRede({{2, "segunda da IA\n"}, {28, "vigésima oitava da IA\n"}}))
      << "only the middle hunk goes back";
  EXPECT_EQ(entrada("src/tres.txt").revisao, "parcial");
  const auto segunda =
      base::rodar(f.revisarArquivoDoCheckpoint(entrada("src/tres.txt"), kConversaNaRede, projeto_, opcoes()));
  EXPECT_FALSE(segunda.conflito) << "the new after state was recorded: " << segunda.aviso;
  ASSERT_TRUE(segunda.diff);
  ASSERT_EQ(segunda.diff->hunks.size(), 2u);

  // A hunk changed there meanwhile is not undone over the person's text.
  escreverLa("b.txt", "beta da pessoa\n");
  EXPECT_TRUE(base::rodar(f.revisarArquivoDoCheckpoint(entrada("b.txt"), kConversaNaRede, projeto_, opcoes())).conflito);
  const auto recusado =
      base::rodar(f.desfazerHunkDoCheckpoint(*turno_, entrada("b.txt"), 1, kConversaNaRede, projeto_, opcoes()));
  EXPECT_EQ(recusado.conflitos, std::vector<std::string>{r("b.txt")});
  EXPECT_THROW(base::rodar(f.aceitarArquivoDoCheckpoint(entrada("b.txt"), kConversaNaRede, projeto_, opcoes())),
               std::exception);
  EXPECT_EQ(ler(la("b.txt")), "beta da pessoa\n");
  EXPECT_NE(entrada("b.txt").revisao, "aceita");

  // Accepting one hunk, then the rest of the file, writes nothing.
  const std::string antesDoAceite = ler(la("src/tres.txt"));
  base::rodar(f.aceitarTrechoDoCheckpoint(entrada("src/tres.txt"), segunda.diff->hunks[0].id, kConversaNaRede,
                                          projeto_, opcoes()));
  EXPECT_EQ(entrada("src/tres.txt").trechosAceitos.size(), 1u);
  EXPECT_EQ(base::rodar(f.aceitarArquivoDoCheckpoint(entrada("src/tres.txt"), kConversaNaRede, projeto_, opcoes())),
            r("src/tres.txt"));
  EXPECT_EQ(entrada("src/tres.txt").revisao, "aceita");
  EXPECT_EQ(ler(la("src/tres.txt")), antesDoAceite);
}

} // namespace
} // namespace zerezi
