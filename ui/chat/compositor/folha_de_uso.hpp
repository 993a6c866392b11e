#pragma once
// The usage sheet of the compose box's meter: how full the context window
// is and what fills it, and the account's usage limits.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/estado/familias/uso_do_contexto.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct EntradasDaFolhaDeUso {
  UsoContexto reserva; // the meter's own numbers
  std::optional<std::string> modelo;
  std::optional<Conversation> conversa;
  std::optional<std::vector<Message>> mensagens;
};

// Named "folha-de-uso"; follows the state while shown. `fechar` closes the
// dropdown it sits in.
GtkWidget* FolhaDeUso(AppState& estado, EntradasDaFolhaDeUso entradas, std::function<void()> fechar);

} // namespace zerezi
