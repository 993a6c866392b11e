// Operations of Db on memories. Every account filter here matches that
// account only, never the owner-less rows.
#include <nlohmann/json.hpp>

#include "data/banco/db.hpp"
#include "data/banco/db_privado.hpp"
#include "data/registros/memoria.hpp"

namespace zerezi {

namespace {

std::vector<Memoria> memoriasDe(const std::vector<Linha>& linhas) {
  std::vector<Memoria> r;
  r.reserve(linhas.size());
  for (const auto& l : linhas) r.push_back(Memoria::fromRow(l));
  return r;
}

} // namespace

base::Tarefa<std::optional<Memoria>> Db::memoriaPorRemoto(std::string remoteId, std::string conta) {
  auto c = co_await db();
  auto consulta = c->executar([remoteId, conta](sqlite::Conexao& k) {
    auto cmd = k.preparar("SELECT * FROM memories WHERE remote_id = ? AND conta = ? LIMIT 1");
    cmd.ligar(1, remoteId).ligar(2, conta);
    return banco::lerLinhas(cmd);
  });
  auto linhas = co_await std::move(consulta);
  if (linhas.empty()) co_return std::nullopt;
  co_return Memoria::fromRow(linhas.front());
}

base::Tarefa<std::vector<Memoria>> Db::listMemorias(std::string conta, bool somenteAtivas) {
  auto c = co_await db();
  auto consulta = c->executar([conta, somenteAtivas](sqlite::Conexao& k) {
    auto cmd = k.preparar(std::string("SELECT * FROM memories WHERE ") + (somenteAtivas ? "ativa = 1 AND " : "") +
                          "conta = ? ORDER BY updated_at DESC");
    cmd.ligar(1, conta);
    return banco::lerLinhas(cmd);
  });
  auto linhas = co_await std::move(consulta);
  co_return memoriasDe(linhas);
}

base::Tarefa<std::int64_t> Db::countMemorias(std::string conta) {
  auto c = co_await db();
  auto consulta = c->executar([conta](sqlite::Conexao& k) -> std::int64_t {
    auto cmd = k.preparar("SELECT COUNT(*) FROM memories WHERE conta = ?");
    cmd.ligar(1, conta);
    return cmd.passo() && !cmd.nulo(0) ? cmd.inteiro(0) : 0;
  });
  auto resultado = co_await std::move(consulta);
  co_return resultado;
}

base::Tarefa<void> Db::upsertMemoria(Memoria memoria) {
  auto linha = memoria.toRow();
  if (leitor()) {
    auto envio = enviar("upsert_memoria", {{"row", linhaParaJson(linha)}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([linha = std::move(linha)](sqlite::Conexao& k) { banco::inserir(k, "memories", linha, true); });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::deleteMemoria(std::string id) {
  if (leitor()) {
    auto envio = enviar("delete_memoria", {{"id", id}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([id](sqlite::Conexao& k) { k.preparar("DELETE FROM memories WHERE id = ?").ligar(1, id).executar(); });
  co_await std::move(consulta);
}

base::Tarefa<std::int64_t> Db::transferirMemorias(std::string de, std::string para) {
  if (de.empty() || para.empty() || de == para) co_return 0;
  if (leitor()) {
    auto envio = enviar("transferir_memorias", {{"de", de}, {"para", para}});
    auto r = co_await std::move(envio);
    co_return r.is_number() ? r.get<std::int64_t>() : 0;
  }
  auto c = co_await db();
  auto consulta = c->executar([de, para](sqlite::Conexao& k) -> std::int64_t {
    k.preparar("UPDATE memories SET conta = ?, remote_id = NULL, remote_revision = 0, sync_state = 'local' WHERE conta = ?")
        .ligar(1, para)
        .ligar(2, de)
        .executar();
    return k.mudancas();
  });
  auto resultado = co_await std::move(consulta);
  co_return resultado;
}

} // namespace zerezi
