#pragma once
// Titles and topic summaries of a conversation, asked from its model.
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class TituloAutomatico {
public:
  // "• " lines, at most 6; empty when the transcript holds under 40
  // characters. A failure of the provider reaches the caller.
  static base::Tarefa<std::string> emTopicos(std::string chave, std::vector<Message> mensagens, std::string modelo,
                                             ProviderProfile perfil);
  // At most 6 words and 60 characters; empty when the two texts hold under
  // 12 characters or the call fails.
  static base::Tarefa<std::string> titularConversa(std::string chave, std::string modelo, std::string pergunta,
                                                   ProviderProfile perfil, std::string resposta);

  // The model's answer made a title: first line, no quotes, marks or label.
  static std::string limparTitulo(const std::string& bruto);
  // The model's answer made topic lines.
  static std::string limparTopicos(const std::string& bruto);
  // "Pessoa:"/"Assistente:" lines, the most recent `maximo` UTF-16 units.
  static std::string transcricao(const std::vector<Message>& mensagens, std::size_t maximo);
};

} // namespace zerezi
