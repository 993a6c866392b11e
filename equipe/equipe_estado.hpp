#pragma once
// Teams: their state, the shared AI chats and the team-inbox notices.
#include <map>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"

namespace zerezi {

class Navegador;

class EquipeEstado : public base::Ouvivel {
public:
  static EquipeEstado& instance();
  void ligar();
  bool ligado() const { return ligado_; }

private:
  bool ligado_ = false;
};

class ChatCompartilhado : public base::Ouvivel {
public:
  static ChatCompartilhado& instance();
  void ligar();
  bool ligado() const { return ligado_; }
  // The team room linked to a local conversation, or none.
  std::optional<std::string> salaDe(const std::string& conversaId) const;
  // Rooms by local conversation id, filled by the shared-chat sync.
  std::map<std::string, std::string> salas;

private:
  bool ligado_ = false;
};

namespace avisos_da_equipe {
// Starts the notices of team inboxes over the root navigator.
void ligarCaixaDaEquipe(Navegador* navegador);
bool ligada();
} // namespace avisos_da_equipe

} // namespace zerezi
