// The main process's side of the link's actions: each runs the same Db
// operation a reader would have run, on this process's own connection.
#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "data/banco/db.hpp"
#include "data/ligacao/acoes_banco_ipc.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/memoria.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

namespace {

using nlohmann::json;
using namespace ligacao;

// A write answers null; a count answers its number.
base::Tarefa<json> semResultado(base::Tarefa<void> escrita) {
  co_await std::move(escrita);
  co_return nullptr;
}

base::Tarefa<json> contagem(base::Tarefa<std::int64_t> conta) {
  std::int64_t n = co_await std::move(conta);
  co_return n;
}

base::Tarefa<json> upsertMemoria(Db& db, json dados) {
  return semResultado(db.upsertMemoria(Memoria::fromRow(linhaDoCampo(dados, "row", "memories"))));
}

base::Tarefa<json> deleteMemoria(Db& db, json dados) {
  return semResultado(db.deleteMemoria(textoDoCampo(dados, "id")));
}

base::Tarefa<json> limparMemorias(Db& db, json) {
  return semResultado(db.limparMemorias());
}

base::Tarefa<json> salvarCompactacao(Db& db, json dados) {
  // The child already checked its identity before sending.
  auto resumo = Message::fromRow(linhaDoCampo(dados, "row", "messages"));
  return semResultado(db.salvarCompactacao(textoDoCampo(dados, "conta"), textosDoCampo(dados, "ids"),
                                           std::move(resumo), revisoesDoCampo(dados, "revisoes")));
}

base::Tarefa<json> marcarCompactadas(Db& db, json dados) {
  return semResultado(db.marcarCompactadas(textoDoCampo(dados, "conversation_id"), inteiroDoCampo(dados, "ate")));
}

base::Tarefa<json> adotarSemDono(Db& db, json dados) {
  return contagem(db.adotarSemDono(textoDoCampo(dados, "conta")));
}

base::Tarefa<json> transferirMemorias(Db& db, json dados) {
  return contagem(db.transferirMemorias(textoDoCampo(dados, "de"), textoDoCampo(dados, "para")));
}

base::Tarefa<json> upsertConversation(Db& db, json dados) {
  return semResultado(db.upsertConversation(Conversation::fromRow(linhaDoCampo(dados, "row", "conversations"))));
}

base::Tarefa<json> touchConversation(Db& db, json dados) {
  return semResultado(db.touchConversation(textoDoCampo(dados, "id"), inteiroOpcionalDoCampo(dados, "at")));
}

base::Tarefa<json> trocarTituloSeAinda(Db& db, json dados) {
  return semResultado(
      db.trocarTituloSeAinda(textoDoCampo(dados, "id"), textoDoCampo(dados, "de"), textoDoCampo(dados, "para")));
}

base::Tarefa<json> deleteConversation(Db& db, json dados) {
  return semResultado(db.deleteConversation(textoDoCampo(dados, "id")));
}

base::Tarefa<json> deleteAllConversations(Db& db, json) {
  return semResultado(db.deleteAllConversations());
}

base::Tarefa<json> upsertMessage(Db& db, json dados) {
  return semResultado(db.upsertMessage(Message::fromRow(linhaDoCampo(dados, "row", "messages"))));
}

base::Tarefa<json> deleteMessage(Db& db, json dados) {
  return semResultado(db.deleteMessage(textoDoCampo(dados, "id")));
}

base::Tarefa<json> deleteFrom(Db& db, json dados) {
  return semResultado(db.deleteFrom(textoDoCampo(dados, "conversation_id"), inteiroDoCampo(dados, "created_at")));
}

base::Tarefa<json> replaceMessages(Db& db, json dados) {
  return semResultado(db.replaceMessages(textoDoCampo(dados, "conversation_id"), mensagensDoCampo(dados, "messages")));
}

base::Tarefa<json> replaceConversationSnapshot(Db& db, json dados) {
  auto conversa = Conversation::fromRow(linhaDoCampo(dados, "row", "conversations"));
  return semResultado(db.replaceConversationSnapshot(std::move(conversa), mensagensDoCampo(dados, "messages")));
}

base::Tarefa<json> juntarConversas(Db& db, json dados) {
  auto mantida = Conversation::fromRow(linhaDoCampo(dados, "row", "conversations"));
  return semResultado(db.juntarConversas(std::move(mantida), textoDoCampo(dados, "sai"), mensagensDoCampo(dados, "messages")));
}

std::string textoOuVazio(const json& dados, const char* campo) {
  auto it = dados.find(campo);
  if (it == dados.end() || it->is_null()) return {};
  return textoDoCampo(dados, campo);
}

// A library item as a child window describes it; the rest stays empty.
ItemDaBiblioteca itemDoPedido(const json& dados, bool comDetalhes) {
  ItemDaBiblioteca item;
  item.mensagemId = textoDoCampo(dados, "mensagem_id");
  item.indice = static_cast<int>(inteiroDoCampo(dados, "indice"));
  item.indiceRemoto = inteiroOpcionalDoCampo(dados, "indice_remoto").value_or(-1);
  item.caminho = textoOuVazio(dados, "caminho");
  if (comDetalhes) {
    item.mime = textoOuVazio(dados, "mime");
    item.nome = textoOuVazio(dados, "nome");
    item.tamanho = inteiroOpcionalDoCampo(dados, "tamanho").value_or(0);
  }
  item.origem = OrigemImagem::enviada;
  item.storage = "local";
  return item;
}

base::Tarefa<json> excluirMidias(Db& db, json dados) {
  std::vector<ItemDaBiblioteca> itens;
  auto lista = dados.find("itens");
  if (lista != dados.end() && lista->is_array()) {
    for (const auto& e : *lista) {
      if (e.is_object()) itens.push_back(itemDoPedido(e, false));
    }
  }
  auto exclusao = db.excluirMidiasDaBiblioteca(std::move(itens));
  auto caminhos = co_await std::move(exclusao);
  co_return json(caminhos);
}

base::Tarefa<json> atualizarStorageBiblioteca(Db& db, json dados) {
  auto item = itemDoPedido(dados, true);
  auto storage = textoDoCampo(dados, "storage");
  auto indice = inteiroOpcionalDoCampo(dados, "remote_index");
  std::optional<std::string> cloudId;
  if (auto it = dados.find("cloud_id"); it != dados.end() && !it->is_null()) cloudId = textoDoCampo(dados, "cloud_id");
  return semResultado(db.atualizarStorageDaBiblioteca(std::move(item), indice, std::move(storage), std::move(cloudId)));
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
    Acao{"trocar_titulo_se_ainda", trocarTituloSeAinda},
    Acao{"delete_conversation", deleteConversation},
    Acao{"delete_all_conversations", deleteAllConversations},
    Acao{"upsert_message", upsertMessage},
    Acao{"delete_message", deleteMessage},
    Acao{"delete_from", deleteFrom},
    Acao{"replace_messages", replaceMessages},
    Acao{"replace_conversation_snapshot", replaceConversationSnapshot},
    Acao{"juntar_conversas", juntarConversas},
    Acao{"excluir_midias", excluirMidias},
    Acao{"atualizar_storage_biblioteca", atualizarStorageBiblioteca},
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
