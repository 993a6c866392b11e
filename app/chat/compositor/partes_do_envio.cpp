#include "app/chat/compositor/partes_do_envio.hpp"

#include "app/chat/compositor/mencoes.hpp"
#include "data/registros/message.hpp"

namespace zerezi {

base::Tarefa<std::vector<ContentPart>> partesComMencoes(AppState& estado, std::optional<Conversation> conversa,
                                                        const std::vector<Message>& mensagens,
                                                        std::vector<ContentPart> anexos,
                                                        std::vector<MencaoPrompt> mencoes, std::string texto) {
  std::vector<ContentPart> conhecidas;
  for (const auto& m : mensagens)
    for (auto& d : m.docs()) conhecidas.push_back(std::move(d));
  conhecidas.insert(conhecidas.end(), anexos.begin(), anexos.end());
  auto preparo = prepararMencoes(estado, std::move(conversa), std::move(conhecidas), std::move(mencoes), std::move(texto));
  return [](std::vector<ContentPart> partes, base::Tarefa<std::vector<ContentPart>> preparo)
             -> base::Tarefa<std::vector<ContentPart>> {
    auto feitas = co_await std::move(preparo);
    partes.insert(partes.end(), feitas.begin(), feitas.end());
    co_return partes;
  }(std::move(anexos), std::move(preparo));
}

} // namespace zerezi
