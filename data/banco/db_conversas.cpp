// Operations of Db on conversations and messages.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "data/banco/db.hpp"
#include "data/banco/db_privado.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

using banco::lerLinhas;
using sqlite::Conexao;

std::vector<Conversation> conversasDe(const std::vector<Linha>& linhas) {
  std::vector<Conversation> r;
  r.reserve(linhas.size());
  for (const auto& l : linhas) r.push_back(Conversation::fromRow(l));
  return r;
}

std::optional<Conversation> primeiraConversa(const std::vector<Linha>& linhas) {
  if (linhas.empty()) return std::nullopt;
  return Conversation::fromRow(linhas.front());
}

// Rows of a query with text parameters.
std::vector<Linha> consultar(Conexao& c, const std::string& sql, const std::vector<sqlite::Valor>& parametros = {}) {
  auto cmd = c.preparar(sql);
  cmd.ligarTodos(parametros);
  return lerLinhas(cmd);
}

// Records straight from the statement, made on the worker: the rows reach
// the main loop as records, with no map per row to build and read again.
template <typename R>
std::vector<R> registrosDe(sqlite::Comando& cmd, const std::vector<sqlite::Valor>& parametros,
                           std::size_t previstos = 0) {
  cmd.ligarTodos(parametros);
  std::vector<R> r;
  r.reserve(previstos);
  if constexpr (requires(std::span<const VistaDeValor> v) { R::fromValores(v); }) {
    banco::porPosicao(cmd, R::colunas(), [&](std::span<const VistaDeValor> v) { r.push_back(R::fromValores(v)); });
  } else {
    banco::porLinha(cmd, [&](const Linha& l) { r.push_back(R::fromRow(l)); });
  }
  return r;
}

template <typename R>
std::vector<R> registrosDe(Conexao& c, const std::string& sql, const std::vector<sqlite::Valor>& parametros = {}) {
  auto cmd = c.preparar(sql);
  return registrosDe<R>(cmd, parametros);
}

std::string marcas(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
  return s;
}

// UPDATE by id; a plain INSERT when no row changed.
void upsertConversa(Conexao& c, const Linha& linha) {
  banco::exigirColunas(linha, banco::colunasPermitidas("conversations"), "conversations");
  auto id = linha.find("id");
  if (id == linha.end()) throw ErroDoBanco("Conversa sem id");
  std::string sets;
  for (const auto& [nome, valor] : linha) sets += (sets.empty() ? "" : ", ") + nome + " = ?";
  auto cmd = c.preparar("UPDATE conversations SET " + sets + " WHERE id = ?");
  int i = 1;
  for (const auto& [nome, valor] : linha) cmd.ligar(i++, valor);
  cmd.ligar(i, id->second);
  cmd.executar();
  if (c.mudancas() == 0) banco::inserir(c, "conversations", linha, false);
}

void apagarMensagensDe(Conexao& c, const std::string& conversa) {
  c.preparar("DELETE FROM messages WHERE conversation_id = ?").ligar(1, conversa).executar();
}

// The messages of `conversa` become `linhas`, as deleting them all and
// inserting the rows would leave them, touching only what differs: a sync
// snapshot is mostly the rows already stored, and every row deleted and
// inserted again rewrote its trigrams in the search index. With `erro`, a
// row of another conversation is refused.
void substituirMensagensDe(Conexao& c, const std::string& conversa, const std::vector<Linha>& linhas,
                           const char* erro) {
  std::set<std::string, std::less<>> vindas;
  for (const auto& l : linhas) vindas.insert(textoDaColuna(l, "id").value_or(""));
  std::map<std::string, Linha, std::less<>> guardadas;
  auto apagar = c.preparar("DELETE FROM messages WHERE rowid = ?");
  for (auto& l : consultar(c, "SELECT rowid, * FROM messages WHERE conversation_id = ?", {conversa})) {
    const auto* id = std::get_if<std::string>(valorDaColuna(l, "id"));
    if (id && vindas.count(*id)) {
      guardadas.emplace(*id, std::move(l));
    } else {
      apagar.ligar(1, *valorDaColuna(l, "rowid")).executar();
      apagar.reiniciar();
    }
  }
  for (const auto& l : linhas) {
    if (erro && textoDaColuna(l, "conversation_id").value_or("") != conversa) throw ErroDoBanco(erro);
    banco::exigirColunas(l, banco::colunasPermitidas("messages"), "messages");
    auto guardada = guardadas.find(textoDaColuna(l, "id").value_or(""));
    // A row lacking a stored column would reset it to its default: replaced whole.
    const bool cobre = guardada != guardadas.end() &&
                       std::ranges::all_of(guardada->second, [&](const auto& par) {
                         return l.count(par.first) || !banco::colunasPermitidas("messages").count(par.first);
                       });
    if (!cobre) {
      // Whatever was stored is gone: a repeated id compares with nothing.
      if (guardada != guardadas.end()) guardadas.erase(guardada);
      banco::inserir(c, "messages", l, true);
      continue;
    }
    // Only the columns that differ are set, so the index's trigger runs only
    // when the content, the conversation or the status really changed.
    std::string sets;
    std::vector<sqlite::Valor> valores;
    for (const auto& [nome, valor] : l) {
      // NULL equals NULL here, unlike in SQL.
      if (auto antes = guardada->second.find(nome); antes != guardada->second.end() && antes->second == valor) continue;
      sets += (sets.empty() ? "" : ", ") + nome + " = ?";
      valores.push_back(valor);
    }
    if (sets.empty()) continue;
    valores.push_back(guardada->first);
    auto cmd = c.preparar("UPDATE messages SET " + sets + " WHERE id = ?");
    cmd.ligarTodos(valores);
    cmd.executar();
    // A repeated id updates the row its first copy left.
    guardada->second = l;
  }
}

std::vector<Linha> linhasDe(const std::vector<Message>& mensagens) {
  std::vector<Linha> r;
  r.reserve(mensagens.size());
  for (const auto& m : mensagens) r.push_back(m.toRow());
  return r;
}

nlohmann::json jsonDeLinhas(const std::vector<Linha>& linhas) {
  auto lista = nlohmann::json::array();
  for (const auto& l : linhas) lista.push_back(linhaParaJson(l));
  return lista;
}

// The base conditions and the clauses of the account, search and exclusions.
struct Clausulas {
  std::string sql;
  std::vector<sqlite::Valor> parametros;
  // The LIKE pattern of the search, "" without one: prepararAchadas runs
  // before the statement.
  std::string padraoDaBusca;
};

// The conversations with a message that matches the search, kept in a
// temporary table of the connection while nothing was written: the list, its
// folder counts and the folders it completes ask one search after another.
// The same LIKE as over the messages, answered from the trigram index (which
// SQLite checks again against the text, so the matches are LIKE's) and, for
// the messages still streaming, from their own small index; the titles from
// theirs, whose candidates are tested with LIKE itself (the index folds the
// case of every letter, LIKE only of ASCII ones).
void prepararAchadas(Conexao& k, const std::string& padrao) {
  k.executar("CREATE TEMP TABLE IF NOT EXISTS busca_achadas (id TEXT PRIMARY KEY);"
             "CREATE TEMP TABLE IF NOT EXISTS busca_da_vez (padrao TEXT, versao INTEGER, mudancas INTEGER)");
  // data_version moves with the commits of other connections, the total of
  // changes with this one's own writes.
  const std::int64_t versao = k.primeiroInteiro("PRAGMA data_version");
  auto daVez = k.preparar("SELECT 1 FROM busca_da_vez WHERE padrao = ? AND versao = ? AND mudancas = ?");
  daVez.ligar(1, padrao).ligar(2, versao).ligar(3, std::int64_t(sqlite3_total_changes64(k.bruto())));
  if (daVez.passo()) return;
  k.executar("DELETE FROM busca_achadas; DELETE FROM busca_da_vez");
  k.preparar("INSERT OR IGNORE INTO busca_achadas (id) SELECT conversa FROM busca_mensagens WHERE texto LIKE ?1 "
             "UNION ALL SELECT conversation_id FROM messages WHERE status = 'streaming' AND content_json LIKE ?1 "
             "UNION ALL SELECT c.id FROM busca_titulos b JOIN conversations c ON c.id = b.conversa "
             "WHERE b.titulo LIKE ?1 AND c.title LIKE ?1")
      .ligar(1, padrao)
      .executar();
  auto marca = k.preparar("INSERT INTO busca_da_vez (padrao, versao, mudancas) VALUES (?, ?, ?)");
  // Counted with the row this very insert adds.
  marca.ligar(1, padrao).ligar(2, versao).ligar(3, std::int64_t(sqlite3_total_changes64(k.bruto()) + 1));
  marca.executar();
}

// The rows of `sql` after the search's matches are ready.
template <typename R>
std::vector<R> registrosDaLista(Conexao& k, const std::string& sql, const std::vector<sqlite::Valor>& p,
                                const std::string& padrao) {
  if (!padrao.empty()) prepararAchadas(k, padrao);
  return registrosDe<R>(k, sql, p);
}

std::vector<Linha> linhasDaLista(Conexao& k, const std::string& sql, const std::vector<sqlite::Valor>& p,
                                 const std::string& padrao) {
  if (!padrao.empty()) prepararAchadas(k, padrao);
  return consultar(k, sql, p);
}

// `paraContar`: the counts read the account's index. A page of the list
// walks the list's order and stops early, and a search looks up its few
// matches: an index on the account would turn either into reading every
// conversation of the account (the planner has no figures to tell).
Clausulas clausulasDaLista(const std::string& conta, const std::string& query, const std::set<std::string>& excluir,
                           bool paraContar = false) {
  Clausulas k;
  k.sql = "c.tem_mensagens = 1 AND c.segundo_plano = 0 AND COALESCE(c.conversa_pai_id, '') = '' AND "
          "c.origem <> 'dazudir'";
  const char* dono = paraContar && query.empty() ? "c.conta" : "+c.conta";
  // Signed out, only the conversations nobody owns: an account that signed
  // out on this computer keeps its own out of the next person's list.
  if (!conta.empty()) {
    k.sql += std::string(" AND (") + dono + " = ? OR " + dono + " = '')";
    k.parametros.emplace_back(conta);
  } else {
    k.sql += std::string(" AND ") + dono + " = ''";
  }
  if (!query.empty()) {
    k.padraoDaBusca = "%" + query + "%";
    k.sql += " AND c.id IN (SELECT id FROM temp.busca_achadas)";
  }
  if (!excluir.empty()) {
    k.sql += " AND c.id NOT IN (" + marcas(excluir.size()) + ")";
    for (const auto& id : excluir) k.parametros.emplace_back(id);
  }
  return k;
}

} // namespace

base::Tarefa<nlohmann::json> Db::enviar(std::string acao, nlohmann::json dados) {
  auto envio = remoto_->enviar(std::move(acao), std::move(dados));
  auto resposta = co_await std::move(envio);
  co_return resposta;
}

// ---- reads ----

base::Tarefa<std::optional<Conversation>> Db::getConversation(std::string id) {
  auto c = co_await db();
  auto consulta = c->executar(
      [id](Conexao& k) { return consultar(k, "SELECT * FROM conversations WHERE id = ? LIMIT 1", {id}); });
  auto linhas = co_await std::move(consulta);
  co_return primeiraConversa(linhas);
}

base::Tarefa<std::optional<Conversation>> Db::byRemoteId(std::string remoteId) {
  auto c = co_await db();
  auto consulta = c->executar(
      [remoteId](Conexao& k) { return consultar(k, "SELECT * FROM conversations WHERE remote_id = ? LIMIT 1", {remoteId}); });
  auto linhas = co_await std::move(consulta);
  co_return primeiraConversa(linhas);
}

base::Tarefa<bool> Db::conversationExists(std::string id) {
  auto c = co_await db();
  auto consulta = c->executar(
      [id](Conexao& k) { return !consultar(k, "SELECT 1 FROM conversations WHERE id = ? LIMIT 1", {id}).empty(); });
  auto resultado = co_await std::move(consulta);
  co_return resultado;
}

base::Tarefa<std::vector<Conversation>> Db::listConversationsDaConta(std::string conta) {
  auto c = co_await db();
  auto consulta = c->executar(
      [conta](Conexao& k) { return consultar(k, "SELECT * FROM conversations WHERE conta = ?", {conta}); });
  auto linhas = co_await std::move(consulta);
  co_return conversasDe(linhas);
}

namespace {

// The list's statement and its parameters; none to run when `f` asks for no ids.
std::optional<std::pair<std::string, Clausulas>> consultaDaLista(const FiltroDeConversas& f) {
  if (f.somenteIds && f.somenteIds->empty()) return std::nullopt;
  auto k = clausulasDaLista(f.conta, f.query, f.excluirIds);
  std::string sql = "SELECT c.* FROM conversations c WHERE " + k.sql;
  if (f.somenteIds) {
    sql += " AND c.id IN (" + marcas(f.somenteIds->size()) + ")";
    for (const auto& id : *f.somenteIds) k.parametros.emplace_back(id);
  }
  if (f.projetos) {
    std::vector<std::string> alternativas;
    if (!f.projetos->empty()) {
      alternativas.push_back("c.projeto IN (" + marcas(f.projetos->size()) + ")");
      for (const auto& p : *f.projetos) k.parametros.emplace_back(p);
    }
    if (f.incluirChatSolto) alternativas.push_back("c.projeto = ''");
    if (alternativas.empty()) {
      sql += " AND 0";
    } else {
      sql += " AND (" + alternativas[0] + (alternativas.size() > 1 ? " OR " + alternativas[1] : "") + ")";
    }
  }
  const std::string ordem = " ORDER BY c.pinned DESC, c.updated_at DESC";
  sql += ordem;
  if (f.limit > 0) sql += " LIMIT " + std::to_string(f.limit);
  if (f.limit > 0 && f.offset > 0) sql += " OFFSET " + std::to_string(f.offset);
  // The preview is read only for the rows of the page, not for every match.
  sql = "SELECT c.*, (SELECT substr(replace(m.content_json, '\\n', ' '), 1, 220) FROM messages m "
        "WHERE m.conversation_id = c.id ORDER BY m.created_at DESC LIMIT 1) AS preview FROM (" +
        sql + ") c" + ordem;
  return std::pair{std::move(sql), std::move(k)};
}

std::pair<std::string, Clausulas> consultaDaContagem(const std::string& conta, const std::set<std::string>& excluir,
                                                     const std::string& query) {
  auto k = clausulasDaLista(conta, query, excluir, true);
  // Grouped in the index's order, the account's and the unowned apart.
  std::string sql = "SELECT COALESCE(c.projeto, '') AS p, COUNT(*) AS n FROM conversations c WHERE " + k.sql +
                    " GROUP BY c.conta, c.projeto";
  return {std::move(sql), std::move(k)};
}

std::map<std::string, std::int64_t> contagemDasLinhas(const std::vector<Linha>& linhas) {
  std::map<std::string, std::int64_t> r;
  for (const auto& l : linhas) r[textoDaColuna(l, "p").value_or("")] += numeroInteiroDaColuna(l, "n").value_or(0);
  return r;
}

} // namespace

base::Tarefa<std::vector<Conversation>> Db::listConversations(FiltroDeConversas f) {
  auto consulta = consultaDaLista(f);
  if (!consulta) co_return std::vector<Conversation>{};
  auto c = co_await db();
  auto leitura = c->executar([sql = std::move(consulta->first), p = std::move(consulta->second.parametros),
                              b = consulta->second.padraoDaBusca](Conexao& x) {
    return registrosDaLista<Conversation>(x, sql, p, b);
  });
  auto conversas = co_await std::move(leitura);
  co_return conversas;
}

base::Tarefa<std::map<std::string, std::int64_t>> Db::contarPorProjeto(std::string conta, std::set<std::string> excluir,
                                                                       std::string query) {
  auto [sql, k] = consultaDaContagem(conta, excluir, query);
  auto c = co_await db();
  auto consulta = c->executar(
      [sql, p = std::move(k.parametros), b = k.padraoDaBusca](Conexao& x) { return linhasDaLista(x, sql, p, b); });
  auto linhas = co_await std::move(consulta);
  co_return contagemDasLinhas(linhas);
}

base::Tarefa<ListaEContagem> Db::listarEContar(FiltroDeConversas f) {
  auto lista = consultaDaLista(f);
  auto [sqlDaContagem, k] = consultaDaContagem(f.conta, f.excluirIds, f.query);
  auto c = co_await db();
  // One trip to the database for both, the search's matches found once.
  auto leitura = c->executar([lista = std::move(lista), sqlDaContagem, p = std::move(k.parametros),
                              b = k.padraoDaBusca](Conexao& x) {
    ListaEContagem r;
    if (lista) r.conversas = registrosDaLista<Conversation>(x, lista->first, lista->second.parametros, b);
    r.contagem = contagemDasLinhas(linhasDaLista(x, sqlDaContagem, p, b));
    return r;
  });
  auto r = co_await std::move(leitura);
  co_return r;
}

base::Tarefa<std::int64_t> Db::contarSoltasPorModo(std::string conta, std::set<std::string> excluir, std::string query) {
  auto k = clausulasDaLista(conta, query, excluir, true);
  std::string sql = "SELECT COUNT(*) AS chats FROM conversations c WHERE c.projeto = '' AND " + k.sql;
  auto c = co_await db();
  auto consulta = c->executar(
      [sql, p = std::move(k.parametros), b = k.padraoDaBusca](Conexao& x) { return linhasDaLista(x, sql, p, b); });
  auto linhas = co_await std::move(consulta);
  co_return linhas.empty() ? 0 : numeroInteiroDaColuna(linhas.front(), "chats").value_or(0);
}

base::Tarefa<std::set<std::string>> Db::projetosComConversas(std::string conta) {
  auto c = co_await db();
  auto consulta = c->executar([conta](Conexao& k) {
    return consultar(k, "SELECT DISTINCT projeto FROM conversations WHERE projeto <> '' AND (conta = ? OR conta = '')",
                     {conta});
  });
  auto linhas = co_await std::move(consulta);
  std::set<std::string> r;
  for (const auto& l : linhas) r.insert(textoDaColuna(l, "projeto").value_or(""));
  co_return r;
}

base::Tarefa<EstatisticasDoBanco> Db::stats(std::string conta) {
  auto c = co_await db();
  auto consulta = c->executar([conta](Conexao& k) {
    const std::string clausula = conta.empty() ? "AND c.conta = ''" : "AND (c.conta = ? OR c.conta = '')";
    std::vector<sqlite::Valor> p;
    if (!conta.empty()) p.emplace_back(conta);
    auto contar = [&](const std::string& sql) -> std::int64_t {
      auto linhas = consultar(k, sql + clausula, p);
      return linhas.empty() ? 0 : numeroInteiroDaColuna(linhas.front(), "c").value_or(0);
    };
    EstatisticasDoBanco e;
    e.conversas = contar("SELECT COUNT(*) c FROM conversations c WHERE 1=1 ");
    e.mensagens = contar("SELECT COUNT(*) c FROM messages m JOIN conversations c ON c.id = m.conversation_id WHERE 1=1 ");
    e.sincronizadas = contar("SELECT COUNT(*) c FROM conversations c WHERE c.remote_id IS NOT NULL ");
    return e;
  });
  auto resultado = co_await std::move(consulta);
  co_return resultado;
}

base::Tarefa<std::optional<Conversation>> Db::conversaVazia() {
  auto c = co_await db();
  auto consulta = c->executar([](Conexao& k) {
    return consultar(k, "SELECT c.* FROM conversations c  LEFT JOIN messages m ON m.conversation_id = c.id  WHERE "
                        "c.remote_id IS NULL AND c.segundo_plano = 0  AND COALESCE(c.conversa_pai_id, '') = ''  GROUP "
                        "BY c.id HAVING COUNT(m.id) = 0  ORDER BY c.updated_at DESC LIMIT 1");
  });
  auto linhas = co_await std::move(consulta);
  co_return primeiraConversa(linhas);
}

base::Tarefa<std::vector<Conversation>> Db::listConversasEmSegundoPlano() {
  auto c = co_await db();
  auto consulta = c->executar([](Conexao& k) {
    return consultar(k, "SELECT * FROM conversations WHERE segundo_plano = 1 ORDER BY updated_at DESC");
  });
  auto linhas = co_await std::move(consulta);
  co_return conversasDe(linhas);
}

base::Tarefa<std::vector<Conversation>> Db::listPendentesDeVinculo(std::string conta, std::int64_t desde) {
  auto c = co_await db();
  auto consulta = c->executar([conta, desde](Conexao& k) {
    return consultar(k,
                     "SELECT * FROM conversations WHERE remote_id IS NULL AND sincroniza = 1 AND segundo_plano = 0 AND "
                     "created_at >= ? AND (conta = ? OR conta = '') ORDER BY created_at DESC LIMIT 200",
                     {desde, conta});
  });
  auto linhas = co_await std::move(consulta);
  co_return conversasDe(linhas);
}

base::Tarefa<std::vector<Conversation>> Db::listVinculadasEntre(std::string conta, std::int64_t de, std::int64_t ate) {
  auto c = co_await db();
  auto consulta = c->executar([conta, de, ate](Conexao& k) {
    return consultar(k,
                     "SELECT * FROM conversations WHERE remote_id IS NOT NULL AND segundo_plano = 0 AND created_at "
                     "BETWEEN ? AND ? AND (conta = ? OR conta = '') LIMIT 50",
                     {de, ate, conta});
  });
  auto linhas = co_await std::move(consulta);
  co_return conversasDe(linhas);
}

base::Tarefa<std::vector<std::string>> Db::idsDeConversasDeOrigem() {
  auto c = co_await db();
  auto consulta = c->executar(
      [](Conexao& k) { return consultar(k, "SELECT id FROM conversations WHERE origem = ? LIMIT 500", {std::string("dazudir")}); });
  auto linhas = co_await std::move(consulta);
  std::vector<std::string> ids;
  for (const auto& l : linhas) ids.push_back(textoDaColuna(l, "id").value_or(""));
  co_return ids;
}

base::Tarefa<std::vector<Message>> Db::listMessages(std::string conversationId) {
  auto c = co_await db();
  auto consulta = c->executar([conversationId](Conexao& k) {
    // Counted first, from the index alone: a list that grows as it fills
    // moves every record again at each growth, a thousand times over here.
    auto conta = k.guardado("SELECT count(*) FROM messages WHERE conversation_id = ?");
    conta->ligar(1, conversationId);
    const auto previstos = conta->passo() ? static_cast<std::size_t>(std::max<std::int64_t>(0, conta->inteiro(0))) : 0;
    auto cmd = k.guardado("SELECT * FROM messages WHERE conversation_id = ? ORDER BY created_at ASC");
    return registrosDe<Message>(*cmd, {conversationId}, previstos);
  });
  auto mensagens = co_await std::move(consulta);
  co_return mensagens;
}

base::Tarefa<std::vector<Message>> Db::listMessagesEmAndamento() {
  auto c = co_await db();
  auto consulta = c->executar([](Conexao& k) {
    return registrosDe<Message>(
        k, "SELECT * FROM messages WHERE role = 'assistant' AND status = 'streaming' ORDER BY created_at ASC");
  });
  auto mensagens = co_await std::move(consulta);
  co_return mensagens;
}

// ---- writes ----

base::Tarefa<void> Db::upsertConversation(Conversation conversa) {
  auto linha = conversa.toRow();
  if (leitor()) {
    auto envio = enviar("upsert_conversation", {{"row", linhaParaJson(linha)}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([linha = std::move(linha)](Conexao& k) { upsertConversa(k, linha); });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::deleteConversation(std::string id) {
  if (leitor()) {
    auto envio = enviar("delete_conversation", {{"id", id}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([id](Conexao& k) {
    sqlite::Transacao t(k);
    k.preparar("DELETE FROM conversations WHERE conversa_pai_id = ? AND segundo_plano = 1").ligar(1, id).executar();
    k.preparar("DELETE FROM conversations WHERE id = ?").ligar(1, id).executar();
    t.confirmar();
  });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::deleteAllConversations() {
  if (leitor()) {
    auto envio = enviar("delete_all_conversations", nullptr);
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([](Conexao& k) { k.executar("DELETE FROM conversations"); });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::upsertMessage(Message mensagem) {
  auto escrita = upsertMessageRow(mensagem.toRow());
  co_await std::move(escrita);
}

base::Tarefa<void> Db::upsertMessageRow(Linha linha) {
  if (leitor()) {
    auto envio = enviar("upsert_message", {{"row", linhaParaJson(linha)}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([linha = std::move(linha)](Conexao& k) { banco::inserir(k, "messages", linha, true); });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::deleteMessage(std::string id) {
  if (leitor()) {
    auto envio = enviar("delete_message", {{"id", id}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([id](Conexao& k) { k.preparar("DELETE FROM messages WHERE id = ?").ligar(1, id).executar(); });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::deleteFrom(std::string conversationId, std::int64_t createdAt) {
  if (leitor()) {
    auto envio = enviar("delete_from", {{"conversation_id", conversationId}, {"created_at", createdAt}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([conversationId, createdAt](Conexao& k) {
    k.preparar("DELETE FROM messages WHERE conversation_id = ? AND created_at >= ?")
        .ligar(1, conversationId)
        .ligar(2, createdAt)
        .executar();
  });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::replaceMessages(std::string conversationId, std::vector<Message> mensagens) {
  auto linhas = linhasDe(mensagens);
  if (leitor()) {
    auto envio = enviar("replace_messages", {{"conversation_id", conversationId}, {"messages", jsonDeLinhas(linhas)}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([conversationId, linhas = std::move(linhas)](Conexao& k) {
    sqlite::Transacao t(k);
    substituirMensagensDe(k, conversationId, linhas, nullptr);
    t.confirmar();
  });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::replaceConversationSnapshot(Conversation conversa, std::vector<Message> mensagens) {
  auto linha = conversa.toRow();
  auto linhas = linhasDe(mensagens);
  if (leitor()) {
    auto envio = enviar("replace_conversation_snapshot", {{"row", linhaParaJson(linha)}, {"messages", jsonDeLinhas(linhas)}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto consulta = c->executar([id = conversa.id(), linha = std::move(linha), linhas = std::move(linhas)](Conexao& k) {
    sqlite::Transacao t(k);
    upsertConversa(k, linha);
    substituirMensagensDe(k, id, linhas, "Mensagem de outra conversa no retrato remoto");
    t.confirmar();
  });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::juntarConversas(Conversation mantida, std::string sai, std::vector<Message> mensagens) {
  auto linha = mantida.toRow();
  auto linhas = linhasDe(mensagens);
  if (leitor()) {
    auto envio = enviar("juntar_conversas", {{"row", linhaParaJson(linha)}, {"sai", sai}, {"messages", jsonDeLinhas(linhas)}});
    co_await std::move(envio);
    co_return;
  }
  if (sai == mantida.id()) throw ErroDoBanco("Uma conversa não se junta com ela mesma");
  auto c = co_await db();
  auto consulta = c->executar([id = mantida.id(), sai, linha = std::move(linha), linhas = std::move(linhas)](Conexao& k) {
    sqlite::Transacao t(k);
    k.preparar("DELETE FROM conversations WHERE conversa_pai_id = ? AND segundo_plano = 1").ligar(1, sai).executar();
    apagarMensagensDe(k, sai);
    k.preparar("DELETE FROM conversations WHERE id = ?").ligar(1, sai).executar();
    upsertConversa(k, linha);
    substituirMensagensDe(k, id, linhas, "Mensagem de outra conversa na junção");
    t.confirmar();
  });
  co_await std::move(consulta);
}

base::Tarefa<void> Db::salvarCompactacao(std::string conta, std::vector<std::string> ids, Message resumo,
                                         std::map<std::string, std::int64_t> revisoes,
                                         std::function<bool()> identidadeValida) {
  std::set<std::string> distintos(ids.begin(), ids.end());
  if (resumo.role != "summary" || ids.empty() || distintos.size() != ids.size() || distintos.count(resumo.id()))
    throw std::invalid_argument("Compactação inválida.");
  auto conferir = [&] {
    if (identidadeValida && !identidadeValida()) throw ErroDoBanco("A identidade mudou durante a compactação.");
  };
  conferir();
  auto linha = resumo.toRow();
  if (leitor()) {
    auto mapa = nlohmann::json::object();
    for (const auto& [id, rev] : revisoes) mapa[id] = rev;
    auto envio = enviar("salvar_compactacao", {{"row", linhaParaJson(linha)}, {"conta", conta}, {"ids", ids}, {"revisoes", mapa}});
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  // The turn is held from BEGIN to the end, so no other statement of the
  // process runs between the checks and the marks; the identity is asked on
  // the main loop between the steps.
  auto vez = co_await c->vez();
  auto inicio = c->naVez([](Conexao& k) { k.executar("BEGIN IMMEDIATE"); });
  co_await std::move(inicio);
  std::exception_ptr falha;
  try {
    conferir();
    const std::string conversa = resumo.conversationId;
    auto leitura = c->naVez([conversa, conta](Conexao& k) {
      return !consultar(k, "SELECT conta FROM conversations WHERE id = ? AND conta = ? LIMIT 1", {conversa, conta}).empty();
    });
    bool dela = co_await std::move(leitura);
    if (!dela) throw ErroDoBanco("A conversa mudou durante a compactação.");
    conferir();
    auto insercao = c->naVez([linha](Conexao& k) { banco::inserir(k, "messages", linha, false); });
    co_await std::move(insercao);
    for (const auto& id : ids) {
      std::optional<std::int64_t> rev;
      if (auto it = revisoes.find(id); it != revisoes.end()) rev = it->second;
      auto marca = c->naVez([id, conversa, rev](Conexao& k) {
        std::string sql = "UPDATE messages SET compacted = 1 WHERE id = ? AND conversation_id = ? AND compacted = 0 AND "
                          "role IN ('user', 'assistant')";
        if (rev) sql += " AND updated_at = ?";
        auto cmd = k.preparar(sql);
        cmd.ligar(1, id).ligar(2, conversa);
        if (rev) cmd.ligar(3, *rev);
        cmd.executar();
        return k.mudancas();
      });
      int mudou = co_await std::move(marca);
      if (mudou != 1) throw ErroDoBanco("O histórico mudou durante a compactação.");
      conferir();
    }
    conferir();
    auto confirmacao = c->naVez([](Conexao& k) { k.executar("COMMIT"); });
    co_await std::move(confirmacao);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    auto desfazer = c->naVez([](Conexao& k) {
      if (k.emTransacao()) k.executar("ROLLBACK");
    });
    co_await std::move(desfazer);
    std::rethrow_exception(falha);
  }
}

base::Tarefa<std::int64_t> Db::adotarSemDono(std::string conta) {
  if (conta.empty()) co_return 0;
  if (leitor()) {
    auto envio = enviar("adotar_sem_dono", {{"conta", conta}});
    auto r = co_await std::move(envio);
    co_return r.is_number() ? r.get<std::int64_t>() : 0;
  }
  auto c = co_await db();
  auto consulta = c->executar([conta](Conexao& k) -> std::int64_t {
    k.preparar("UPDATE memories SET conta = ? WHERE conta = ''").ligar(1, conta).executar();
    k.preparar("UPDATE conversations SET conta = ? WHERE conta = ''").ligar(1, conta).executar();
    return k.mudancas();
  });
  auto resultado = co_await std::move(consulta);
  co_return resultado;
}

} // namespace zerezi
