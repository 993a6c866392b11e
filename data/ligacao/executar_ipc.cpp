// The main process's side of the link's actions: each runs the same Db
// operation a reader would have run, on this process's own connection.
#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/banco/db.hpp"
#include "data/ligacao/acoes_banco_ipc.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

using nlohmann::json;
using namespace ligacao;

base::Tarefa<json> upsertMemoria(Db& db, json dados) {
  auto t = db.upsertMemoria(Memoria::fromRow(linhaDoCampo(dados, "row", "memories")));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> deleteMemoria(Db& db, json dados) {
  auto t = db.deleteMemoria(textoDoCampo(dados, "id"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> limparMemorias(Db& db, json) {
  auto t = db.limparMemorias();
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> salvarCompactacao(Db& db, json dados) {
  // The child already checked its identity before sending.
  auto resumo = Message::fromRow(linhaDoCampo(dados, "row", "messages"));
  auto t = db.salvarCompactacao(textoDoCampo(dados, "conta"), textosDoCampo(dados, "ids"), std::move(resumo),
                                revisoesDoCampo(dados, "revisoes"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> marcarCompactadas(Db& db, json dados) {
  auto t = db.marcarCompactadas(textoDoCampo(dados, "conversation_id"), inteiroDoCampo(dados, "ate"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> adotarSemDono(Db& db, json dados) {
  auto t = db.adotarSemDono(textoDoCampo(dados, "conta"));
  std::int64_t n = co_await std::move(t);
  co_return n;
}

base::Tarefa<json> transferirMemorias(Db& db, json dados) {
  auto t = db.transferirMemorias(textoDoCampo(dados, "de"), textoDoCampo(dados, "para"));
  std::int64_t n = co_await std::move(t);
  co_return n;
}

base::Tarefa<json> upsertConversation(Db& db, json dados) {
  auto t = db.upsertConversation(Conversation::fromRow(linhaDoCampo(dados, "row", "conversations")));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> touchConversation(Db& db, json dados) {
  auto t = db.touchConversation(textoDoCampo(dados, "id"), inteiroOpcionalDoCampo(dados, "at"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> deleteConversation(Db& db, json dados) {
  auto t = db.deleteConversation(textoDoCampo(dados, "id"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> deleteAllConversations(Db& db, json) {
  auto t = db.deleteAllConversations();
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> upsertMessage(Db& db, json dados) {
  auto t = db.upsertMessage(Message::fromRow(linhaDoCampo(dados, "row", "messages")));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> deleteMessage(Db& db, json dados) {
  auto t = db.deleteMessage(textoDoCampo(dados, "id"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> deleteFrom(Db& db, json dados) {
  auto t = db.deleteFrom(textoDoCampo(dados, "conversation_id"), inteiroDoCampo(dados, "created_at"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> replaceMessages(Db& db, json dados) {
  auto t = db.replaceMessages(textoDoCampo(dados, "conversation_id"), mensagensDoCampo(dados, "messages"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> replaceConversationSnapshot(Db& db, json dados) {
  auto conversa = Conversation::fromRow(linhaDoCampo(dados, "row", "conversations"));
  auto t = db.replaceConversationSnapshot(std::move(conversa), mensagensDoCampo(dados, "messages"));
  co_await std::move(t);
  co_return nullptr;
}

base::Tarefa<json> juntarConversas(Db& db, json dados) {
  auto mantida = Conversation::fromRow(linhaDoCampo(dados, "row", "conversations"));
  auto t = db.juntarConversas(std::move(mantida), textoDoCampo(dados, "sai"), mensagensDoCampo(dados, "messages"));
  co_await std::move(t);
  co_return nullptr;
}

struct Acao {
  std::string_view nome;
  base::Tarefa<json> (*executar)(Db&, json);
};

constexpr std::array kAcoes{
    Acao{"upsert_memoria", upsertMemoria},
    Acao{"delete_memoria", deleteMemoria},
    Acao{"limpar_memorias", limparMemorias},
    Acao{"salvar_compactacao", salvarCompactacao},
    Acao{"marcar_compactadas", marcarCompactadas},
    Acao{"adotar_sem_dono", adotarSemDono},
    Acao{"transferir_memorias", transferirMemorias},
    Acao{"upsert_conversation", upsertConversation},
    Acao{"touch_conversation", touchConversation},
    Acao{"delete_conversation", deleteConversation},
    Acao{"delete_all_conversations", deleteAllConversations},
    Acao{"upsert_message", upsertMessage},
    Acao{"delete_message", deleteMessage},
    Acao{"delete_from", deleteFrom},
    Acao{"replace_messages", replaceMessages},
    Acao{"replace_conversation_snapshot", replaceConversationSnapshot},
    Acao{"juntar_conversas", juntarConversas},
};

} // namespace

base::Tarefa<json> Db::executarIpc(std::string acao, json dados) {
  if (leitor()) throw ErroDoBanco("Uma janela leitora nao pode virar escritora IPC.");
  if (dados.is_null()) dados = json::object();
  if (!dados.is_object()) throw ErroDoBanco("dados precisa ser um objeto");
  for (const auto& a : kAcoes) {
    if (a.nome != acao) continue;
    auto execucao = a.executar(*this, std::move(dados));
    json resultado = co_await std::move(execucao);
    co_return resultado;
  }
  throw OperacaoNaoSuportada("Operacao SQLite IPC desconhecida: " + acao);
}

} // namespace zerezi
