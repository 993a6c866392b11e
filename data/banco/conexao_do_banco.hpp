#pragma once
// The process's open chat database: one SQLite connection that every
// operation shares.
//
// SQLite runs on worker threads (base::emTrabalhador) so that a long query or
// an fsync never stalls the main loop. Operations take a turn on the main
// loop first, in the order they were asked for, and only the holder of the
// turn reaches the connection: a transaction sees no other statement of the
// process between its steps, and saves of one streamed message land in
// order. The mutex only guards against a holder abandoned mid-work.
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "base/tarefa.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/banco/sqlite.hpp"
#include "data/banco/trava_do_escritor.hpp"

namespace zerezi::banco {

class ConexaoDoBanco : public std::enable_shared_from_this<ConexaoDoBanco> {
public:
  ConexaoDoBanco(sqlite::Conexao conexao, bool leitor, TravaDoEscritor trava)
      : caminho_(conexao.caminho()), leitor_(leitor), conexao_(std::move(conexao)), trava_(std::move(trava)) {}
  ConexaoDoBanco(const ConexaoDoBanco&) = delete;
  ConexaoDoBanco& operator=(const ConexaoDoBanco&) = delete;

  const std::string& caminho() const noexcept { return caminho_; }
  // Read-only connection of a child window.
  bool leitor() const noexcept { return leitor_; }

  // Runs fn(sqlite::Conexao&) on a worker in its turn.
  template <typename F>
  auto executar(F fn) -> base::Tarefa<std::invoke_result_t<F&, sqlite::Conexao&>> {
    using R = std::invoke_result_t<F&, sqlite::Conexao&>;
    auto vez = co_await fila_.vez();
    auto trabalho = naVez(std::move(fn));
    if constexpr (std::is_void_v<R>) {
      co_await std::move(trabalho);
    } else {
      auto r = co_await std::move(trabalho);
      co_return r;
    }
  }

  // For work of several steps: hold the turn, then call naVez for each step.
  Fila::Espera vez() { return fila_.vez(); }

  template <typename F>
  auto naVez(F fn) -> base::Tarefa<std::invoke_result_t<F&, sqlite::Conexao&>> {
    using R = std::invoke_result_t<F&, sqlite::Conexao&>;
    auto eu = shared_from_this();
    auto trabalho = [eu, fn = std::move(fn)]() mutable {
      std::lock_guard<std::mutex> l(eu->mutex_);
      if (!eu->conexao_.aberta()) throw sqlite::Erro(21, "o banco foi fechado");
      return fn(eu->conexao_);
    };
    if constexpr (std::is_void_v<R>) {
      co_await base::emTrabalhador(std::move(trabalho));
    } else {
      auto r = co_await base::emTrabalhador(std::move(trabalho));
      co_return r;
    }
  }

  // Closes the connection, then lets go of the writer's lock.
  base::Tarefa<void> fechar();

private:
  std::string caminho_;
  bool leitor_;
  std::mutex mutex_;
  sqlite::Conexao conexao_;
  TravaDoEscritor trava_;
  Fila fila_;
};

} // namespace zerezi::banco
