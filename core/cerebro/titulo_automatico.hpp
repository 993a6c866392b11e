#pragma once
// Titles and topic lists of a conversation, asked from its model.
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"

namespace zerezi {

class TituloAutomatico {
public:
  // The model's topic list, trimmed; empty (nothing asked) when the
  // transcript holds under 40 characters. A provider failure raises.
  static base::Tarefa<std::string> emTopicos(std::string chave, std::vector<Message> mensagens, std::string modelo,
                                             ProviderProfile perfil);
  // A cleaned title of at most 60 characters (then "..."); empty when
  // question and answer hold under 12 characters or the model failed.
  static base::Tarefa<std::string> titularConversa(std::string chave, std::string modelo, std::string pergunta,
                                                   ProviderProfile perfil, std::string resposta);

  // The model's answer made a title: its first line without surrounding
  // quotes, marks, final period or a "Título:" label.
  static std::string _limparTitulo(const std::string& resposta);
  // "Pessoa: "/"IA: " lines, 900 characters of each message at most.
  static std::string transcricaoDosTopicos(const std::vector<Message>& mensagens);

  static const char* const kSistemaDoTitulo;
  static const char* const kSistemaDosTopicos;
};

} // namespace zerezi
