// Backups beside the database: the 6-hour rule, rotation, and what an
// unsound copy may and may not do.
#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <filesystem>

#include "tests/data/banco/banco_teste.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

void envelhecer(const std::string& arquivo, std::chrono::hours idade) {
  struct utimbuf t;
  t.actime = t.modtime = std::time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(idade).count();
  ::utime(arquivo.c_str(), &t);
}

bool novoDeHoje(const std::string& nome) {
  std::time_t agora = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&agora, &utc);
  char dia[32];
  std::strftime(dia, sizeof dia, "varnoque_zu-%Y%m%d-", &utc);
  return nome.rfind(dia, 0) == 0 && nome.size() == std::string("varnoque_zu-YYYYMMDD-hhmmss.db").size();
}

} // namespace

class BackupsTest : public teste::BancoTeste {
protected:
  void backup() {
    auto c = abrir(*db_);
    base::rodar(db_->_backupOnline(c));
  }
  std::string velho(int n) { return pastaDeBackups() + "/varnoque_zu-2020010" + std::to_string(n) + "-000000.db"; }
};

TEST_F(BackupsTest, BackupNovoEUmaCopiaVerificadaComNomeUtc) {
  auto c = abrir(*db_);
  base::rodar(c->executar([](zerezi::sqlite::Conexao& k) {
    k.executar("INSERT INTO conversations (id, created_at, updated_at) VALUES ('a', 1, 1)");
  }));
  base::rodar(db_->_backupOnline(c));
  auto nomes = teste::arquivosDe(pastaDeBackups());
  ASSERT_EQ(nomes.size(), 1u);
  EXPECT_TRUE(novoDeHoje(nomes[0])) << nomes[0];
  EXPECT_EQ(teste::contar(pastaDeBackups() + "/" + nomes[0], "SELECT COUNT(*) FROM conversations"), 1);
  auto ev = eventos("banco_backup_ok");
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0]["dados"]["arquivo"], nomes[0]);
}

TEST_F(BackupsTest, UmBackupSaoRecenteSeguraOsProximosPorSeisHoras) {
  struct Caso {
    std::chrono::hours idade;
    std::size_t arquivosDepois;
  };
  for (auto caso : {Caso{1h, 1u}, Caso{5h, 1u}, Caso{7h, 2u}}) {
    SCOPED_TRACE(caso.idade.count());
    fs::remove_all(pastaDeBackups());
    fs::create_directories(pastaDeBackups());
    teste::criarBancoSao(velho(1), 1);
    envelhecer(velho(1), caso.idade);
    backup();
    EXPECT_EQ(teste::arquivosDe(pastaDeBackups()).size(), caso.arquivosDepois);
  }
}

TEST_F(BackupsTest, BackupDanificadoNaoSeguraNemConta) {
  fs::create_directories(pastaDeBackups());
  // Newest by name and just written, yet unsound: it must not stop a backup.
  const auto ruim = pastaDeBackups() + "/varnoque_zu-29991231-235959.db";
  teste::escreverArquivo(ruim, "isto não é um banco");
  for (int n = 1; n <= 5; ++n) {
    teste::criarBancoSao(velho(n), 1);
    envelhecer(velho(n), 10h);
  }
  backup();
  auto nomes = teste::arquivosDe(pastaDeBackups());
  // Five sound ones remain: the new one and the four newest old ones.
  ASSERT_EQ(nomes.size(), 5u);
  EXPECT_FALSE(fs::exists(ruim));
  EXPECT_FALSE(fs::exists(velho(1)));
  for (int n = 2; n <= 5; ++n) EXPECT_TRUE(fs::exists(velho(n))) << n;
  EXPECT_EQ(std::count_if(nomes.begin(), nomes.end(), novoDeHoje), 1);
}

TEST_F(BackupsTest, DepoisDoSextoFicamOsCincoMaisNovos) {
  fs::create_directories(pastaDeBackups());
  for (int n = 1; n <= 5; ++n) {
    teste::criarBancoSao(velho(n), 1);
    envelhecer(velho(n), 10h);
  }
  // Any file named like a backup takes part, whatever made it.
  backup();
  auto nomes = teste::arquivosDe(pastaDeBackups());
  EXPECT_EQ(nomes.size(), 5u);
  EXPECT_FALSE(fs::exists(velho(1)));
}

TEST_F(BackupsTest, BackupsGuardadosAoMesmoTempoFazemUmSo) {
  auto c = abrir(*db_);
  auto ambos = [&]() -> base::Tarefa<void> {
    auto a = db_->_executarBackupSeguro(c, "banco_backup_inicial_falhou");
    auto b = db_->_executarBackupSeguro(c, "banco_backup_periodico_falhou");
    co_await std::move(a);
    co_await std::move(b);
  };
  base::rodar(ambos());
  EXPECT_EQ(teste::arquivosDe(pastaDeBackups()).size(), 1u);
  EXPECT_TRUE(eventos("banco_backup_inicial_falhou").empty());
  EXPECT_TRUE(eventos("banco_backup_periodico_falhou").empty());
}

TEST_F(BackupsTest, FecharFazOUltimoBackupSobARegraDasSeisHoras) {
  abrir(*db_);
  base::rodar(db_->fechar());
  EXPECT_EQ(teste::arquivosDe(pastaDeBackups()).size(), 1u);
  abrir(*db_);
  base::rodar(db_->fechar());
  EXPECT_EQ(teste::arquivosDe(pastaDeBackups()).size(), 1u);
}

TEST_F(BackupsTest, FalhasDeBackupSoDeixamEventoEFecharFechaMesmoAssim) {
  // A file where the folder should be: every backup fails.
  teste::escreverArquivo(pastaDeBackups(), "no caminho");
  auto c = abrir(*db_);
  base::rodar(db_->_executarBackupSeguro(c, "banco_backup_inicial_falhou"));
  EXPECT_EQ(eventos("banco_backup_inicial_falhou").size(), 1u);
  base::rodar(db_->fechar());
  EXPECT_EQ(eventos("banco_falha_ao_fechar").size(), 1u);
  // Closed for real: the writer's lock is free for another instance.
  auto outro = novoDb();
  EXPECT_EQ(erroAoAbrir(*outro), "");
  fs::remove(pastaDeBackups());
  base::rodar(outro->fechar());
}
