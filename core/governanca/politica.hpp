#pragma once
// The three approval presets that set all twelve capabilities at once, and
// which of them the current settings match (none: custom settings).
#include <map>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/governanca/permissoes.hpp"

namespace zerezi {

enum class Politica { solicitar, aprovarPorMim, acessoCompleto };
// Also the order in which presets are matched.
inline constexpr Politica kPoliticas[] = {Politica::solicitar, Politica::aprovarPorMim, Politica::acessoCompleto};

const char* nomeDe(Politica p);
// The preset's setting of one capability.
Permissao portaDe(Politica p, Capacidade c);
// The first preset whose table gives every one of the twelve capabilities
// the setting in `portas` (capability id -> setting name, as fotografia()).
std::optional<Politica> politicaDe(const std::map<std::string, std::string>& portas);

// The preset of the settings that apply now.
std::optional<Politica> politicaAtual();
// Sets all twelve from the preset for the current project, drops the
// standing approvals of what it no longer allows, saves, then tells the
// listeners of avisosDaPolitica().
base::Tarefa<void> aplicarPolitica(Politica p);
// Sets one capability, the same way; the preset becomes the one the settings
// then match, if any.
base::Tarefa<void> definirPorta(Capacidade c, Permissao v);
// Told after every change made here.
base::Ouvivel& avisosDaPolitica();

} // namespace zerezi
