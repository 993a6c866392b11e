#pragma once
// Who a conversation is shared with: a whole team, chosen members of a team,
// or a small personal group of known people and outside e-mail addresses.
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct DestinoDoCompartilhar {
  std::optional<std::string> equipeId; // absent for a personal group
  std::string equipeNome;              // empty for a personal group
  std::vector<std::string> membros;    // chosen members; empty = the whole team
  std::vector<std::string> pessoas;    // known people of a personal group, in ticking order
  std::vector<std::string> emails;     // outside people to invite, in the order added

  friend bool operator==(const DestinoDoCompartilhar&, const DestinoDoCompartilhar&) = default;
};

// A personal group holds the user and at most three more.
inline constexpr int pessoasNoCompartilhadoPessoal = 4;

// The chooser as a modal dialog over `contexto`'s window; none when it is
// dismissed or cancelled. `preferirEquipe` starts on the first team;
// `soEquipe` offers teams only (moving a conversation into a team).
base::Tarefa<std::optional<DestinoDoCompartilhar>> escolherComQuem(GtkWidget* contexto, bool preferirEquipe = false,
                                                                   bool soEquipe = false);

} // namespace zerezi
