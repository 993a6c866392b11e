// Backups of the chat database beside it, and the restore of a damaged file.
#include <glib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "data/arquivo_atomico.hpp"
#include "data/banco/db.hpp"
#include "data/banco/db_privado.hpp"
#include "data/log_local.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

constexpr const char* kPrefixo = "varnoque_zu-";
constexpr std::size_t kMantidos = 5;

std::string nomeDoBackup() {
  std::time_t agora = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&agora, &utc);
  char nome[64];
  std::snprintf(nome, sizeof nome, "%s%04d%02d%02d-%02d%02d%02d.db", kPrefixo, utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return nome;
}

std::int64_t mtimeNs(const std::string& caminho) {
  auto t = fs::last_write_time(caminho);
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// A file seen before with the same size and time is not read again.
bool backupSao(const std::string& caminho, banco::CacheDeVerificacao& cache) {
  std::error_code ec;
  auto tamanho = fs::file_size(caminho, ec);
  if (ec) return false;
  auto mtime = mtimeNs(caminho);
  {
    std::lock_guard<std::mutex> l(cache.m);
    auto it = cache.entradas.find(caminho);
    if (it != cache.entradas.end() && it->second.mtime == mtime && it->second.tamanho == tamanho) return it->second.sao;
  }
  bool sao = true;
  try {
    banco::verificarArquivo(caminho, "Falha de integridade SQLite: ");
  } catch (...) {
    sao = false;
  }
  std::lock_guard<std::mutex> l(cache.m);
  cache.entradas[caminho] = {mtime, tamanho, sao};
  return sao;
}

// Only a sound backup holds the next one back.
bool backupRecenteSao(const std::string& pasta, banco::CacheDeVerificacao& cache) {
  for (const auto& b : Db::_listarBackups(pasta)) {
    if (!backupSao(b, cache)) continue;
    auto idade = fs::file_time_type::clock::now() - fs::last_write_time(b);
    return idade < banco::kIntervaloDeBackup;
  }
  return false;
}

// Keeps the five newest sound backups; a backup that fails its check is
// worth nothing, so it goes too.
void girarBackups(const std::string& pasta, banco::CacheDeVerificacao& cache) {
  std::size_t saos = 0;
  for (const auto& b : Db::_listarBackups(pasta)) {
    if (backupSao(b, cache) && ++saos <= kMantidos) continue;
    fs::remove(b);
    std::lock_guard<std::mutex> l(cache.m);
    cache.entradas.erase(b);
  }
}

std::string baseDe(const std::string& caminho) { return fs::path(caminho).filename().string(); }

} // namespace

std::string Db::_pastaDeBackups(const std::string& caminhoDoBanco) {
  auto pasta = (fs::path(caminhoDoBanco).parent_path() / "db-backups").string();
  fs::create_directories(pasta);
  return pasta;
}

std::vector<std::string> Db::_listarBackups(const std::string& pasta) {
  std::vector<std::string> lista;
  for (const auto& e : fs::directory_iterator(pasta)) {
    if (!e.is_regular_file()) continue;
    if (e.path().filename().string().rfind(kPrefixo, 0) == 0) lista.push_back(e.path().string());
  }
  std::sort(lista.rbegin(), lista.rend());
  return lista;
}

base::Tarefa<void> Db::_executarBackupSeguro(std::shared_ptr<banco::ConexaoDoBanco> conexao, std::string evento) {
  auto b = backupEmAndamento_;
  if (!b) {
    b = std::make_shared<Backup>();
    backupEmAndamento_ = b;
    backups_.disparar(rodarBackup(b, std::move(conexao), std::move(evento)), "backup do banco");
  }
  co_await b->fim.esperar();
}

base::Tarefa<void> Db::rodarBackup(std::shared_ptr<Backup> b, std::shared_ptr<banco::ConexaoDoBanco> conexao,
                                   std::string evento) {
  std::exception_ptr falha;
  try {
    auto backup = _backupOnline(std::move(conexao));
    co_await std::move(backup);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) LogLocal::instance().registrar(evento, {{"erro", banco::textoDoErro(falha)}}, NivelDoLog::erro);
  if (backupEmAndamento_ == b) backupEmAndamento_.reset();
  b->fim.disparar();
}

base::Tarefa<void> Db::_backupOnline(std::shared_ptr<banco::ConexaoDoBanco> conexao) {
  const std::string origem = conexao->caminho();
  if (origem.empty() || origem == ":memory:") co_return;
  auto cache = verificados_;
  auto criarPasta = [origem] { return _pastaDeBackups(origem); };
  auto pasta = co_await base::emTrabalhador(std::move(criarPasta));
  auto verRecente = [pasta, cache] { return backupRecenteSao(pasta, *cache); };
  if (co_await base::emTrabalhador(std::move(verRecente))) co_return;

  const std::string nome = nomeDoBackup();
  const std::string alvo = (fs::path(pasta) / nome).string();
  auto copia = conexao->executar([alvo](sqlite::Conexao& c) { c.executar("VACUUM INTO " + sqlite::literal(alvo)); });
  co_await std::move(copia);
  auto verificarNovo = [alvo, cache] {
    try {
      banco::verificarArquivo(alvo, "Falha de integridade SQLite: ");
    } catch (...) {
      // A copy that fails its check must neither count nor hold back the next one.
      std::error_code ec;
      fs::remove(alvo, ec);
      throw;
    }
    std::error_code ec;
    auto tamanho = fs::file_size(alvo, ec);
    std::lock_guard<std::mutex> l(cache->m);
    cache->entradas[alvo] = {mtimeNs(alvo), tamanho, true};
  };
  co_await base::emTrabalhador(std::move(verificarNovo));
  auto girar = [pasta, cache] { girarBackups(pasta, *cache); };
  co_await base::emTrabalhador(std::move(girar));
  LogLocal::instance().registrar("banco_backup_ok", {{"arquivo", nome}}, NivelDoLog::info);
}

base::Tarefa<bool> Db::_restaurarUltimoBackup(std::string caminho, std::string erro) {
  auto cache = verificados_;
  auto listar = [caminho] { return _listarBackups(_pastaDeBackups(caminho)); };
  auto candidatos = co_await base::emTrabalhador(std::move(listar));
  for (const auto& candidato : candidatos) {
    auto verificarCandidato = [candidato, cache] { return backupSao(candidato, *cache); };
    bool sao = co_await base::emTrabalhador(std::move(verificarCandidato));
    if (!sao) continue;

    const std::string preservado = caminho + ".problem-" + std::to_string(g_get_real_time() / 1000);
    auto preservarELer = [caminho, preservado, candidato] {
      fs::copy_file(caminho, preservado);
      // The damaged file's WAL would be replayed over the restored copy.
      for (const char* sufixo : {"-wal", "-shm"}) {
        if (!fs::exists(caminho + sufixo)) continue;
        fs::copy_file(caminho + sufixo, preservado + sufixo);
        fs::remove(caminho + sufixo);
      }
      std::ifstream in(candidato, std::ios::binary);
      std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) throw ErroDoBanco("Não foi possível ler o backup " + candidato);
      return b;
    };
    auto bytes = co_await base::emTrabalhador(std::move(preservarELer));
    auto gravacao = ArquivoAtomico::gravarBytes(caminho, std::move(bytes));
    co_await std::move(gravacao);
    LogLocal::instance().registrar(
        "banco_restaurado", {{"backup", baseDe(candidato)}, {"preservado", baseDe(preservado)}, {"erro", erro}},
        NivelDoLog::aviso);
    co_return true;
  }
  LogLocal::instance().registrar("banco_corrompido_sem_backup", {{"erro", erro}}, NivelDoLog::erro);
  co_return false;
}

} // namespace zerezi
