// Opening the file: the one-writer lock, damaged files, locks that clear,
// readers, closing, and a writer that dies mid-transaction.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <thread>
#include <utility>

#include "tests/data/banco/banco_teste.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zerezi::sqlite::Conexao;
using zerezi::sqlite::Modo;

namespace {

bool contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

} // namespace

class AberturaTest : public teste::BancoTeste {};

TEST_F(AberturaTest, SegundoEscritorERecusadoAteOPrimeiroFechar) {
  abrir(*db_);
  auto outro = novoDb();
  auto erro = erroAoAbrir(*outro);
  EXPECT_TRUE(contem(erro, "já está aberto para escrita por outra instância")) << erro;
  base::rodar(db_->fechar());
  // A failed opening leaves nothing pending: the next call opens anew.
  EXPECT_EQ(erroAoAbrir(*outro), "");
  base::rodar(outro->fechar());
}

TEST_F(AberturaTest, AberturasSimultaneasCompartilhamUmaConexao) {
  std::vector<std::shared_ptr<zerezi::banco::ConexaoDoBanco>> vistas;
  auto pedir = [&](zerezi::Db& d) -> base::Tarefa<void> { vistas.push_back(co_await d.db()); };
  base::EscopoDeTarefas escopo;
  for (int i = 0; i < 3; ++i) escopo.disparar(pedir(*db_), "abrir");
  auto esperar = [&]() -> base::Tarefa<void> {
    for (int i = 0; i < 1000 && escopo.emAndamento() > 0; ++i) co_await base::esperar(5ms);
  };
  base::rodar(esperar());
  ASSERT_EQ(vistas.size(), 3u);
  EXPECT_EQ(vistas[0], vistas[1]);
  EXPECT_EQ(vistas[1], vistas[2]);
}

struct Danificado {
  const char* nome;
  // Damages the database file beside a sound one of 300 conversations.
  void (*danificar)(const std::string& caminho);
};

const Danificado kDanificados[] = {
    {"lixo", [](const std::string& p) { teste::escreverArquivo(p, std::string(8192, '\x5a')); }},
    {"truncado", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 3); }},
    {"paginas trocadas",
     [](const std::string& p) {
       auto b = teste::lerArquivo(p);
       for (std::size_t i = 4096 * 2; i < b.size(); i += 7) b[i] = char(b[i] ^ 0x55);
       teste::escreverArquivo(p, b);
     }},
};

TEST_F(AberturaTest, ArquivoDanificadoComBackupSaoERestauradoEPreservado) {
  for (const auto& caso : kDanificados) {
    SCOPED_TRACE(caso.nome);
    fs::remove_all(pastaDoApp());
    fs::create_directories(pastaDeBackups());
    teste::criarBancoSao(pastaDeBackups() + "/varnoque_zu-20200101-000000.db", 3);
    // A newer backup that is itself damaged is skipped.
    teste::escreverArquivo(pastaDeBackups() + "/varnoque_zu-20200102-000000.db", "nada de sqlite aqui");
    teste::criarBancoSao(caminho(), 300);
    teste::escreverArquivo(caminho() + "-wal", "wal velho");
    teste::escreverArquivo(caminho() + "-shm", "shm velho");
    caso.danificar(caminho());
    const auto danificado = teste::lerArquivo(caminho());

    auto d = novoDb();
    ASSERT_EQ(erroAoAbrir(*d), "");
    base::rodar(d->fechar());
    EXPECT_EQ(teste::contar(caminho(), "SELECT COUNT(*) FROM conversations"), 3);

    std::string preservado;
    for (const auto& f : teste::arquivosDe(pastaDoApp()))
      if (contem(f, ".problem-") && !contem(f, "-wal") && !contem(f, "-shm")) preservado = f;
    ASSERT_FALSE(preservado.empty());
    EXPECT_EQ(teste::lerArquivo(pastaDoApp() + "/" + preservado), danificado);
    EXPECT_EQ(teste::lerArquivo(pastaDoApp() + "/" + preservado + "-wal"), "wal velho");
    // SQLite may rebuild the shared-memory index while checking; it only has to be kept.
    EXPECT_TRUE(fs::exists(pastaDoApp() + "/" + preservado + "-shm"));
    EXPECT_FALSE(fs::exists(caminho() + "-wal") && teste::lerArquivo(caminho() + "-wal") == "wal velho");
    auto ev = eventos("banco_restaurado");
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back()["dados"]["backup"], "varnoque_zu-20200101-000000.db");
    EXPECT_EQ(ev.back()["dados"]["preservado"], preservado);
  }
}

TEST_F(AberturaTest, ArquivoDanificadoSemBackupFalhaEFicaIntocado) {
  teste::escreverArquivo(caminho(), std::string(8192, '\x5a'));
  auto erro = erroAoAbrir(*db_);
  EXPECT_TRUE(contem(erro, "not a database")) << erro;
  EXPECT_EQ(teste::lerArquivo(caminho()), std::string(8192, '\x5a'));
  EXPECT_EQ(eventos("banco_corrompido_sem_backup").size(), 1u);
}

TEST_F(AberturaTest, WalIlegivelNaoEConfundidoComCorrupcao) {
  teste::criarBancoSao(caminho(), 4);
  fs::create_directories(pastaDeBackups());
  teste::criarBancoSao(pastaDeBackups() + "/varnoque_zu-20200101-000000.db", 1);
  teste::escreverArquivo(caminho() + "-wal", std::string(10000, '\x33'));
  ASSERT_EQ(erroAoAbrir(*db_), "");
  base::rodar(db_->fechar());
  // The live file stays: its committed rows are all there, nothing was swapped.
  EXPECT_EQ(teste::contar(caminho(), "SELECT COUNT(*) FROM conversations"), 4);
  EXPECT_TRUE(eventos("banco_restaurado").empty());
  for (const auto& f : teste::arquivosDe(pastaDoApp())) EXPECT_FALSE(contem(f, ".problem-")) << f;
}

TEST_F(AberturaTest, FalhaDaVerificacaoQueNaoECorrupcaoNuncaRestaura) {
  // The path cannot be opened at all (a folder stands there): that says
  // nothing of the data, so no backup may replace it.
  fs::create_directories(caminho());
  fs::create_directories(pastaDeBackups());
  teste::criarBancoSao(pastaDeBackups() + "/varnoque_zu-20200101-000000.db", 1);
  EXPECT_NE(erroAoAbrir(*db_), "");
  EXPECT_TRUE(fs::is_directory(caminho()));
  EXPECT_TRUE(eventos("banco_restaurado").empty());
  EXPECT_EQ(eventos("banco_verificacao_falhou").size(), 6u);
  EXPECT_EQ(teste::arquivosDe(pastaDeBackups()).size(), 1u);
}

TEST_F(AberturaTest, BloqueioQueSomeAntesDaSextaTentativaDeixaAbrir) {
  teste::criarBancoSao(caminho(), 2);
  db_->esperasDeNovaTentativa = {0ms, 250ms, 250ms, 250ms, 250ms, 250ms};
  Conexao outra(caminho(), Modo::leituraEEscrita);
  outra.executar("PRAGMA journal_mode = DELETE");
  outra.executar("BEGIN EXCLUSIVE");
  std::thread soltar([&] {
    std::this_thread::sleep_for(400ms);
    outra.executar("COMMIT");
  });
  auto erro = erroAoAbrir(*db_);
  soltar.join();
  EXPECT_EQ(erro, "");
}

TEST_F(AberturaTest, BloqueioTemporarioPeloCodigoOuPeloTexto) {
  struct Caso {
    std::exception_ptr erro;
    bool temporario;
  };
  const Caso casos[] = {
      {std::make_exception_ptr(zerezi::sqlite::Erro(5, "x")), true},
      {std::make_exception_ptr(zerezi::sqlite::Erro(6 | (1 << 8), "x")), true},
      {std::make_exception_ptr(zerezi::sqlite::Erro(1, "Database Is Locked now")), true},
      {std::make_exception_ptr(zerezi::sqlite::Erro(1, "database is busy")), true},
      {std::make_exception_ptr(zerezi::sqlite::Erro(11, "database disk image is malformed")), false},
      {std::make_exception_ptr(std::runtime_error("database is locked")), false},
  };
  for (const auto& c : casos) EXPECT_EQ(zerezi::Db::_bloqueioTemporario(c.erro), c.temporario);
}

namespace {
class EscritorQueFalha : public zerezi::EscritorRemoto {
public:
  base::Tarefa<nlohmann::json> enviar(std::string, nlohmann::json) override { co_return nullptr; }
};
} // namespace

TEST_F(AberturaTest, LeitorNaoVerificaNemRestaura) {
  fs::create_directories(pastaDeBackups());
  teste::criarBancoSao(pastaDeBackups() + "/varnoque_zu-20200101-000000.db", 1);
  teste::escreverArquivo(caminho(), std::string(8192, '\x5a'));
  auto leitor = novoDb();
  leitor->usarEscritorRemoto(std::make_shared<EscritorQueFalha>());
  abrir(*leitor);  // lazy: SQLite reads nothing yet
  base::rodar(leitor->fechar());
  EXPECT_EQ(teste::lerArquivo(caminho()), std::string(8192, '\x5a'));
  EXPECT_FALSE(fs::exists(caminho() + ".lock"));
  EXPECT_TRUE(eventos("banco_restaurado").empty());
}

TEST_F(AberturaTest, FecharSemNadaAbertoOuDuasVezesNaoFazNada) {
  base::rodar(db_->fechar());
  abrir(*db_);
  base::rodar(db_->fechar());
  base::rodar(db_->fechar());
  // The WAL was folded into the file at closing.
  EXPECT_FALSE(fs::exists(caminho() + "-wal") && fs::file_size(caminho() + "-wal") > 0);
  EXPECT_EQ(erroAoAbrir(*db_), "");
}

TEST_F(AberturaTest, EscritorMortoNoMeioDeUmaTransacaoNaoPerdeOQueConfirmou) {
  // The helper is built beside this test.
  const std::string auxiliar = fs::read_symlink("/proc/self/exe").parent_path() / "banco_escritor_interrompido";
  const char* argv[] = {auxiliar.c_str(), raiz_.c_str(), nullptr};
  GPid pid = 0;
  int saida = -1;
  GError* erro = nullptr;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                       nullptr, &pid, nullptr, &saida, nullptr, &erro))
      << (erro ? erro->message : "");
  // Killed and reaped however the test ends.
  struct Filho {
    GPid pid;
    ~Filho() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      g_spawn_close_pid(pid);
    }
  } filho{pid};
  FILE* f = fdopen(saida, "r");
  char linha[64] = {};
  bool noMeio = false;
  while (fgets(linha, sizeof linha, f)) {
    if (std::string(linha) == "meio\n") {
      noMeio = true;
      break;
    }
  }
  ASSERT_TRUE(noMeio);
  // While it lives it holds the writer's lock.
  EXPECT_TRUE(contem(erroAoAbrir(*db_), "outra instância"));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  g_spawn_close_pid(std::exchange(filho.pid, 0));
  fclose(f);
  EXPECT_TRUE(WIFSIGNALED(status));

  auto c = abrir(*db_);
  auto contagem = base::rodar(c->executar([](Conexao& k) {
    return std::make_pair(k.primeiroInteiro("SELECT COUNT(*) FROM conversations WHERE id LIKE 'ok%'"),
                          k.primeiroInteiro("SELECT COUNT(*) FROM conversations WHERE id LIKE 'meio%'"));
  }));
  EXPECT_EQ(contagem.first, 200);
  EXPECT_EQ(contagem.second, 0);
  EXPECT_EQ(base::rodar(c->executar([](Conexao& k) { return k.primeiroTexto("PRAGMA quick_check(1)"); })), "ok");
}
