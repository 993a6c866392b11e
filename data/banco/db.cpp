#include "data/banco/db.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <sqlite3.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include "base/texto.hpp"
#include "data/banco/db_privado.hpp"
#include "data/banco/esquema.hpp"
#include "data/log_local.hpp"
#include "plataforma/pastas_padrao.hpp"

using namespace std::chrono_literals;

namespace zerezi {

namespace banco {

std::string textoDoErro(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "erro desconhecido";
  }
}

void verificarArquivo(const std::string& caminho, const std::string& prefixo) {
  sqlite::Conexao c(caminho, sqlite::Modo::somenteLeitura);
  std::string r = verificarIntegridade(c);
  c.fechar();
  if (!integridadeOk(r)) throw FalhaDeIntegridade(prefixo + r);
}

} // namespace banco

namespace {

constexpr int kTentativas = 6;

sqlite::Conexao abrirUmaVez(const std::string& caminho, bool leitor) {
  if (leitor) return sqlite::Conexao(caminho, sqlite::Modo::somenteLeitura);
  sqlite::Conexao c(caminho, sqlite::Modo::criar);
  banco::configurar(c);
  banco::prepararEsquema(c);
  return c;
}

base::Tarefa<sqlite::Conexao> abrirNoTrabalhador(std::string caminho, bool leitor) {
  auto trabalho = [caminho, leitor] { return abrirUmaVez(caminho, leitor); };
  auto conexao = co_await base::emTrabalhador(std::move(trabalho));
  co_return conexao;
}

base::Tarefa<void> verificarNoTrabalhador(std::string caminho) {
  auto trabalho = [caminho] { banco::verificarArquivo(caminho, "quick_check: "); };
  co_await base::emTrabalhador(std::move(trabalho));
}

base::Tarefa<void> esperarAntes(const std::vector<std::chrono::milliseconds>& esperas, int tentativa) {
  auto ms = tentativa < int(esperas.size()) ? esperas[tentativa] : 0ms;
  if (ms > 0ms) co_await base::esperar(ms);
}

base::Tarefa<void> backupAposEspera(Db* db, std::shared_ptr<banco::ConexaoDoBanco> c) {
  co_await base::esperar(90s);
  co_await db->_executarBackupSeguro(c, "banco_backup_inicial_falhou");
}

base::Tarefa<void> backupPeriodico(Db* db, std::shared_ptr<banco::ConexaoDoBanco> c) {
  for (;;) {
    co_await base::esperar(std::chrono::duration_cast<std::chrono::milliseconds>(banco::kIntervaloDeBackup));
    co_await db->_executarBackupSeguro(c, "banco_backup_periodico_falhou");
  }
}

} // namespace

Db& Db::instance() {
  // Never destroyed: it outlives every task of the process.
  static Db* db = new Db();
  return *db;
}

Db::Db()
    : esperasDeNovaTentativa{0ms, 250ms, 750ms, 1500ms, 2500ms, 4000ms},
      verificados_(std::make_shared<banco::CacheDeVerificacao>()) {}

Db::~Db() = default;

void Db::usarEscritorRemoto(std::shared_ptr<EscritorRemoto> escritor) {
  if (pendente_) throw ErroDoBanco("O escritor IPC precisa ser definido antes do banco.");
  remoto_ = std::move(escritor);
}

std::string Db::_pasta() {
  std::string pasta = plataforma::pastaDeSuporteDoAplicativo();
  if (pasta.empty()) throw ErroDoBanco("Pasta de suporte do aplicativo indisponível para o banco de conversas.");
  if (g_mkdir_with_parents(pasta.c_str(), 0700) != 0)
    throw ErroDoBanco("Não foi possível criar a pasta do banco de conversas: " + pasta);
  return pasta;
}

std::string Db::caminhoDoArquivo() { return _pasta() + "/" + kNomeDoArquivo; }

bool Db::_bloqueioTemporario(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const sqlite::Erro& e) {
    if (e.codigoPrimario() == SQLITE_BUSY || e.codigoPrimario() == SQLITE_LOCKED) return true;
    std::string t = base::minusculasAscii(e.what());
    return t.find("database is locked") != std::string::npos || t.find("database is busy") != std::string::npos;
  } catch (...) {
    return false;
  }
}

bool Db::_corrupcao(std::exception_ptr erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const banco::FalhaDeIntegridade&) {
    return true;
  } catch (const sqlite::Erro& e) {
    return e.codigoPrimario() == SQLITE_CORRUPT || e.codigoPrimario() == SQLITE_NOTADB;
  } catch (...) {
    return false;
  }
}

base::Tarefa<std::shared_ptr<banco::ConexaoDoBanco>> Db::db() {
  auto a = pendente_;
  if (!a) {
    // Held here: an opening that fails at once has already cleared pendente_.
    a = std::make_shared<Abertura>();
    pendente_ = a;
    aberturas_.disparar(rodarAbertura(a), "abertura do banco");
  }
  co_await a->pronto.esperar();
  if (a->erro) std::rethrow_exception(a->erro);
  co_return a->conexao;
}

base::Tarefa<void> Db::rodarAbertura(std::shared_ptr<Abertura> a) {
  try {
    auto abertura = _openAcompanhado();
    a->conexao = co_await std::move(abertura);
  } catch (...) {
    a->erro = std::current_exception();
    if (pendente_ == a) pendente_.reset();
  }
  a->pronto.disparar();
}

base::Tarefa<std::shared_ptr<banco::ConexaoDoBanco>> Db::_openAcompanhado() {
  sqlite3_initialize();
  const std::string caminho = caminhoDoArquivo();
  const bool existia = g_file_test(caminho.c_str(), G_FILE_TEST_EXISTS);
  const bool escritor = !leitor();

  banco::TravaDoEscritor trava;
  if (escritor) {
    // Before anything may write the file, restores included.
    trava = banco::TravaDoEscritor::tomar(caminho);
    auto preparo = _prepararArquivo(caminho);
    co_await std::move(preparo);
  }
  auto abertura = _abrir(caminho);
  auto conexao = std::make_shared<banco::ConexaoDoBanco>(co_await std::move(abertura), !escritor, std::move(trava));

  if (escritor && !existia) {
    std::exception_ptr falha;
    try {
      auto consulta = conexao->executar([](sqlite::Conexao& c) {
        std::string r = banco::verificarIntegridade(c);
        if (!banco::integridadeOk(r)) throw banco::FalhaDeIntegridade("Falha de integridade SQLite: " + r);
      });
      co_await std::move(consulta);
    } catch (...) {
      falha = std::current_exception();
    }
    if (falha) {
      try {
        co_await conexao->fechar();
      } catch (...) {
      }
      std::rethrow_exception(falha);
    }
  }
  if (escritor) armarTimersDeBackup(conexao);
  co_return conexao;
}

base::Tarefa<void> Db::_prepararArquivo(std::string caminho) {
  if (caminho == ":memory:" || !g_file_test(caminho.c_str(), G_FILE_TEST_EXISTS)) co_return;
  for (int k = 0; k < kTentativas; ++k) {
    co_await esperarAntes(esperasDeNovaTentativa, k);
    std::exception_ptr falha;
    try {
      auto verificacao = verificarNoTrabalhador(caminho);
      co_await std::move(verificacao);
      co_return;
    } catch (...) {
      falha = std::current_exception();
    }
    const bool ultima = k == kTentativas - 1;
    if (_bloqueioTemporario(falha)) {
      if (ultima) std::rethrow_exception(falha);
      continue;
    }
    if (_corrupcao(falha)) {
      // Only a file SQLite itself calls damaged is replaced by a backup.
      auto restauro = _restaurarUltimoBackup(caminho, banco::textoDoErro(falha));
      if (co_await std::move(restauro)) co_return;
      std::rethrow_exception(falha);
    }
    // Anything else (no permission, I/O, no memory) says nothing about the
    // file's content: report it and look again, never restore over it.
    std::fprintf(stderr, "[banco] verificação do arquivo falhou: %s\n", banco::textoDoErro(falha).c_str());
    LogLocal::instance().registrar("banco_verificacao_falhou", {{"erro", banco::textoDoErro(falha)}, {"tentativa", k + 1}},
                                   NivelDoLog::aviso);
    if (ultima) std::rethrow_exception(falha);
  }
}

base::Tarefa<sqlite::Conexao> Db::_abrir(std::string caminho) {
  const bool eLeitor = leitor();
  for (int k = 0; k < kTentativas; ++k) {
    co_await esperarAntes(esperasDeNovaTentativa, k);
    std::exception_ptr falha;
    try {
      auto tentativa = abrirNoTrabalhador(caminho, eLeitor);
      auto conexao = co_await std::move(tentativa);
      co_return conexao;
    } catch (...) {
      falha = std::current_exception();
    }
    if (!_bloqueioTemporario(falha) || k == kTentativas - 1) std::rethrow_exception(falha);
    std::fprintf(stderr, "[banco] arquivo ocupado no arranque; nova tentativa %d/%d\n", k + 2, kTentativas);
  }
  throw ErroDoBanco("abertura do banco terminou sem resultado");
}

void Db::armarTimersDeBackup(const std::shared_ptr<banco::ConexaoDoBanco>& conexao) {
  if (timersArmados_) return;
  timersArmados_ = true;
  timers_ = std::make_unique<base::EscopoDeTarefas>();
  timers_->disparar(backupAposEspera(this, conexao), "backup inicial do banco");
  timers_->disparar(backupPeriodico(this, conexao), "backup periódico do banco");
}

base::Tarefa<void> Db::fechar() {
  timers_.reset();
  timersArmados_ = false;
  auto a = std::exchange(pendente_, nullptr);
  if (!a) co_return;
  co_await a->pronto.esperar();
  if (a->erro || !a->conexao) co_return;
  auto conexao = a->conexao;
  if (!conexao->leitor()) {
    std::exception_ptr falha;
    try {
      if (auto b = backupEmAndamento_) co_await b->fim.esperar();
      auto backup = _backupOnline(conexao);
      co_await std::move(backup);
      auto consulta = conexao->executar([](sqlite::Conexao& c) { c.executar("PRAGMA wal_checkpoint(TRUNCATE)"); });
      co_await std::move(consulta);
    } catch (...) {
      falha = std::current_exception();
    }
    if (falha)
      LogLocal::instance().registrar("banco_falha_ao_fechar", {{"erro", banco::textoDoErro(falha)}}, NivelDoLog::erro);
  }
  co_await conexao->fechar();
}

} // namespace zerezi
