// Opens the chat database under the folder given, commits 200
// conversations one by one, then starts a big transaction and waits, with
// it open, to be killed. Prints "meio" once the transaction is under way.
#include <glib.h>

#include <cstdio>

#include "base/tarefa.hpp"
#include "data/banco/db.hpp"

using namespace std::chrono_literals;

namespace {

base::Tarefa<void> escrever(zerezi::Db& db) {
  auto c = co_await db.db();
  for (int i = 0; i < 200; ++i) {
    auto insercao = c->executar([i](zerezi::sqlite::Conexao& k) {
      k.preparar("INSERT INTO conversations (id, created_at, updated_at) VALUES (?, 1, 1)")
          .ligar(1, "ok" + std::to_string(i))
          .executar();
    });
    co_await std::move(insercao);
  }
  auto transacao = c->executar([](zerezi::sqlite::Conexao& k) {
    k.executar("BEGIN IMMEDIATE");
    for (int i = 0; i < 20000; ++i)
      k.preparar("INSERT INTO conversations (id, title, created_at, updated_at) VALUES (?, ?, 1, 1)")
          .ligar(1, "meio" + std::to_string(i))
          .ligar(2, std::string(500, 'm'))
          .executar();
  });
  co_await std::move(transacao);
  std::printf("meio\n");
  std::fflush(stdout);
  co_await base::esperar(60s);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  g_setenv("XDG_DATA_HOME", argv[1], TRUE);
  zerezi::Db db;
  base::rodar(escrever(db));
  return 0;
}
