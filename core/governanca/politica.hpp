#pragma once
// The three approval presets, as the screens use them: which one the
// settings match and the changes that set them.
#include <map>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/governanca/permissoes.hpp"

namespace zerezi {

// The first preset whose table gives every one of the twelve capabilities
// the setting in `portas` (capability id -> setting name, as fotografia()).
std::optional<Politica> politicaDe(const std::map<std::string, std::string>& portas);

// Permissoes::politica, aplicar and definir of the current state.
std::optional<Politica> politicaAtual();
base::Tarefa<void> aplicarPolitica(Politica p);
base::Tarefa<void> definirPorta(Capacidade c, Permissao v);
// Told after every saved change of the permissions.
base::Ouvivel& avisosDaPolitica();

} // namespace zerezi
