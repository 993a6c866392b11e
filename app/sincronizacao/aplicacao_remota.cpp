#include "app/sincronizacao/aplicacao_remota.hpp"

#include <map>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace {

std::string textoDe(const nlohmann::json& m, const char* chave) {
  auto it = m.find(chave);
  if (it == m.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

} // namespace

struct AplicacaoRemota::Internos {};

AplicacaoRemota::AplicacaoRemota() : internos_(std::make_unique<Internos>()) {}
AplicacaoRemota::~AplicacaoRemota() = default;

void preservarMetadadosLocais(Message&, const Message*) {}
std::string origemAoReconstruir(const std::string& origemLocal, const std::string& origemDoServidor) {
  return origemDoServidor.empty() ? origemLocal : origemDoServidor;
}
std::string origemRemotaAoReconstruir(const std::string&, const std::string&, const std::string&,
                                      const std::string& origemRemotaLocal) {
  return origemRemotaLocal;
}
bool codigoAoReconstruir(bool, const std::string&) { return false; }

base::Tarefa<void> AplicacaoRemota::_puxarUma(const ProviderProfile*, ZiVidu, std::string, std::int64_t) {
  co_return;
}

base::Tarefa<std::optional<Conversation>> AplicacaoRemota::_localDaRemota(ZuConversation conversa) {
  auto& s = app();
  if (!conversa.id.empty()) {
    auto porRemoto = s.db.byRemoteId(conversa.id);
    auto c = co_await std::move(porRemoto);
    if (c) co_return c;
  }
  if (!conversa.clientId.empty()) {
    auto porCliente = s.db.getConversation(conversa.clientId);
    auto c = co_await std::move(porCliente);
    if (c) co_return c;
  }
  co_return std::nullopt;
}

base::Tarefa<void> AplicacaoRemota::aplicarConversaDaConta(const ProviderProfile* provedor,
                                                                ZuConversation conversa) {
  auto& s = app();
  if (conversa.id.empty() || s._conversaRemotaFoiApagada(conversa)) co_return;
  std::string provedorId = provedor ? provedor->id() : std::string();
  std::string modeloDoProvedor = provedor ? provedor->model : std::string();

  auto busca = _localDaRemota(conversa);
  std::optional<Conversation> existente = co_await std::move(busca);
  std::string id = existente ? existente->id() : (!conversa.clientId.empty() ? conversa.clientId : AppState::newId());

  Conversation c = existente ? *existente
                             : Conversation(id, s.contaDasConversas(), provedorId, "", conversa.title,
                                            conversa.createdAt * 1000, conversa.updatedAt * 1000);
  c.title = conversa.title;
  if (!conversa.model.empty()) c.model = conversa.model;
  if (c.model.empty()) c.model = modeloDoProvedor;
  if (c.providerId.empty()) c.providerId = provedorId;
  c.remoteId = conversa.id;
  c.revision = conversa.revision;
  c.syncState = "synced";
  c.pinned = conversa.pinned;
  c.createdAt = conversa.createdAt * 1000;
  c.updatedAt = conversa.updatedAt * 1000;
  if (c.origemRemota.empty()) c.origemRemota = (!conversa.clientId.empty() && conversa.clientId == id) ? "" : conversa.id;
  if (!conversa.origem.empty() && c.origem.empty()) c.origem = conversa.origem;

  std::vector<Message> mensagens;
  auto lista = nlohmann::json::parse(conversa.messagesJson, nullptr, false);
  if (lista.is_array()) {
    std::int64_t i = 0;
    for (const auto& m : lista) {
      std::string mid = textoDe(m, "id");
      if (mid.empty()) mid = std::to_string(i);
      std::string papel = textoDe(m, "role");
      if (papel.empty()) papel = "user";
      auto n = AppState::_num(&m, {"created_at"});
      const std::int64_t quando = n ? *n * 1000 : c.createdAt + i;
      Message msg(conversa.id + ":" + mid, id, papel, {ContentPart::text(textoDe(m, "content"))}, quando, quando);
      msg.model = textoDe(m, "model");
      msg.syncState = "synced";
      mensagens.push_back(std::move(msg));
      ++i;
    }
  }
  auto escrita = s.db.replaceConversationSnapshot(c, std::move(mensagens));
  co_await std::move(escrita);
}

} // namespace zerezi
