#pragma once
// The entries a room message's menu offers, by who wrote it, what the room
// allows and the person's role; no widget, so the offers are tested alone.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/menus/menu_com_secoes.hpp"

namespace zerezi::sala_page {

struct ContextoDoMenuDaMensagem {
  std::string eu;                      // the signed-in person's id
  bool temOutros = false;              // the room has other members
  std::vector<std::string> recursos;   // the room's message features
  std::string meuPapel;                // "dono", "admin", "membro"…
};

// The reactions offered in the menu, in order.
const std::vector<std::string>& emojisDoMenuDaMensagem();

// Three sections: the message's actions, the reactions, and report, block
// and delete. The values are "responder", "info", "copiar", "encaminhar",
// "fixar", "tarefa", "reagir:<emoji>", "denunciar", "bloquear", "apagar".
std::vector<SecaoDoMenu<std::string>> secoesDoMenuDaMensagem(const nlohmann::json& mensagem,
                                                             const ContextoDoMenuDaMensagem& contexto);

// A task's title: the text up to its first line break.
std::string tituloDaTarefa(const std::string& texto);

} // namespace zerezi::sala_page
