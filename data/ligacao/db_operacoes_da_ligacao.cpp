// Db operations that exist for the link's sake: a reader sends them, the
// main process writes them.
#include <glib.h>

#include <nlohmann/json.hpp>

#include "data/banco/db.hpp"
#include "data/banco/db_privado.hpp"

namespace zerezi {

base::Tarefa<void> Db::touchConversation(std::string id, std::optional<std::int64_t> at) {
  if (leitor()) {
    // Without `at` the main process's clock decides.
    auto envio = enviar("touch_conversation", {{"id", id}, {"at", at ? nlohmann::json(*at) : nlohmann::json(nullptr)}});
    co_await std::move(envio);
    co_return;
  }
  const std::int64_t quando = at.value_or(g_get_real_time() / 1000);
  auto c = co_await db();
  auto consulta = c->executar([id, quando](sqlite::Conexao& k) {
    k.preparar("UPDATE conversations SET updated_at = ? WHERE id = ?").ligar(1, quando).ligar(2, id).executar();
  });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::trocarTituloSeAinda(std::string id, std::string de, std::string para) {
  if (leitor()) {
    auto envio = enviar("trocar_titulo_se_ainda", {{"id", id}, {"de", de}, {"para", para}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([id, de, para](sqlite::Conexao& k) {
    k.preparar("UPDATE conversations SET title = ? WHERE id = ? AND title = ?")
        .ligar(1, para)
        .ligar(2, id)
        .ligar(3, de)
        .executar();
  });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::marcarCompactadas(std::string conversationId, std::int64_t ate) {
  if (leitor()) {
    auto envio = enviar("marcar_compactadas", {{"conversation_id", conversationId}, {"ate", ate}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([conversationId, ate](sqlite::Conexao& k) {
    k.preparar("UPDATE messages SET compacted = 1 WHERE conversation_id = ? AND created_at <= ? AND role != ?")
        .ligar(1, conversationId)
        .ligar(2, ate)
        .ligar(3, std::string("summary"))
        .executar();
  });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::limparMemorias() {
  if (leitor()) {
    auto envio = enviar("limpar_memorias", nullptr);
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([](sqlite::Conexao& k) { k.executar("DELETE FROM memories"); });
  co_await std::move(consulta);
}

} // namespace zerezi
