#pragma once
// The three approval presets, as the screens use them: which one the
// settings match and the changes that set them.
#include <map>
#include <optional>
#include <string>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "core/permissoes/permissoes.hpp"

namespace zerezi {

// Each preset as the screens name it, in their order: source texts, put
// through the translation where they are drawn.
struct NomeDaPolitica {
  Politica politica;
  const char* titulo;
  const char* subtitulo;
  // The subtitle where the AI's commands leave a checkpoint to undo them from.
  const char* subtituloComDesfazer;
};
inline constexpr NomeDaPolitica kNomesDasPoliticas[] = {
    {Politica::solicitar, "Solicitar aprovação",
     "Pedir sua aprovação para tudo: rodar comando, mexer em arquivo e abrir a internet.",
     "Pedir sua aprovação para tudo: rodar comando, mexer em arquivo e abrir a internet."},
    {Politica::aprovarPorMim, "Aprovar por mim",
     "Ler arquivos e abrir páginas sai direto. Rodar comando continua passando por você.",
     "Ler arquivos e abrir páginas sai direto. Rodar comando continua passando por você."},
    {Politica::acessoCompleto, "Acesso completo",
     "A IA faz tudo sem perguntar, inclusive rodar comando no seu computador. Não há desfazer.",
     "A IA faz tudo sem perguntar, inclusive rodar comando no seu computador."},
};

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
