#include "equipe/chat_compartilhado.hpp"

#include "data/registros/acao_da_ia.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/web_source.hpp"

namespace zerezi {

// Placeholders until the room apply lands.
base::Tarefa<void> ChatCompartilhado::aplicar(std::string, nlohmann::json) { co_return; }
base::Tarefa<std::optional<Conversation>> ChatCompartilhado::garantirConversa(std::string) { co_return std::nullopt; }
base::Tarefa<std::optional<Conversation>> ChatCompartilhado::_conversaLocal(std::string, Teste) {
  co_return std::nullopt;
}
base::Tarefa<std::vector<ContentPart>> ChatCompartilhado::_anexosRecebidos(std::string, nlohmann::json, Teste) {
  co_return {};
}
std::vector<WebSource> ChatCompartilhado::_fontesDe(const nlohmann::json&) { return {}; }
std::vector<AcaoDaIa> ChatCompartilhado::_acoesDe(const nlohmann::json&, const std::string&) { return {}; }

} // namespace zerezi
