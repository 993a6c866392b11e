#include "tests/data/banco/banco_teste.hpp"

#include <glib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/banco/esquema.hpp"
#include "data/log_local.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace teste {

namespace {
base::Tarefa<std::shared_ptr<zerezi::banco::ConexaoDoBanco>> abrirTarefa(zerezi::Db& d) { co_return co_await d.db(); }
} // namespace

void BancoTeste::SetUp() {
  char* r = g_dir_make_tmp("banco-XXXXXX", nullptr);
  ASSERT_NE(r, nullptr);
  raiz_ = r;
  g_free(r);
  g_setenv("XDG_DATA_HOME", raiz_.c_str(), TRUE);
  fs::create_directories(pastaDoApp());
  db_ = novoDb();
}

void BancoTeste::TearDown() {
  if (db_) base::rodar(db_->fechar());
  db_.reset();
  base::rodar(zerezi::LogLocal::instance().esvaziar());
  std::error_code ec;
  fs::remove_all(raiz_, ec);
}

std::unique_ptr<zerezi::Db> BancoTeste::novoDb() {
  auto d = std::make_unique<zerezi::Db>();
  d->esperasDeNovaTentativa = {0ms, 5ms, 5ms, 5ms, 5ms, 5ms};
  return d;
}

std::shared_ptr<zerezi::banco::ConexaoDoBanco> BancoTeste::abrir(zerezi::Db& d) { return base::rodar(abrirTarefa(d)); }

std::string BancoTeste::erroAoAbrir(zerezi::Db& d) {
  try {
    abrir(d);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

std::vector<nlohmann::json> BancoTeste::eventos(const std::string& nome) {
  base::rodar(zerezi::LogLocal::instance().esvaziar());
  std::vector<nlohmann::json> r;
  std::ifstream in(pastaDoApp() + "/logs/zerezi.jsonl");
  std::string linha;
  while (std::getline(in, linha)) {
    auto j = nlohmann::json::parse(linha, nullptr, false);
    if (j.is_object() && j.value("evento", "") == nome) r.push_back(j);
  }
  return r;
}

std::vector<std::string> arquivosDe(const std::string& pasta) {
  std::vector<std::string> r;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(pasta, ec)) r.push_back(e.path().filename().string());
  std::sort(r.begin(), r.end());
  return r;
}

void criarBancoSao(const std::string& caminho, int n) {
  zerezi::sqlite::Conexao c(caminho, zerezi::sqlite::Modo::criar);
  zerezi::banco::criarEsquema(c);
  c.executar("PRAGMA user_version = " + std::to_string(zerezi::banco::kVersaoDoEsquema));
  zerezi::sqlite::Transacao t(c);
  for (int i = 0; i < n; ++i) {
    auto id = "c" + std::to_string(i);
    c.preparar("INSERT INTO conversations (id, title, created_at, updated_at) VALUES (?, ?, 1, 1)")
        .ligar(1, id)
        .ligar(2, std::string(200, 't'))
        .executar();
    c.preparar("INSERT INTO messages (id, conversation_id, role, content_json, created_at, updated_at) VALUES (?, ?, "
               "'user', ?, 1, 1)")
        .ligar(1, "m" + std::to_string(i))
        .ligar(2, id)
        .ligar(3, std::string(800, 'x'))
        .executar();
  }
  t.confirmar();
}

std::int64_t contar(const std::string& caminho, const std::string& sql) {
  zerezi::sqlite::Conexao c(caminho, zerezi::sqlite::Modo::somenteLeitura);
  return c.primeiroInteiro(sql);
}

} // namespace teste
