#pragma once
// The destinations of the left rail, in its display order. Screens opened in
// the layout area carry one so that the rail highlights it.
#include <string_view>

namespace zerezi {

enum class DestinoDoTrilho { inicio, biblioteca, tarefas, conexoes, personalizar, iaLocal, mensagens, ajustes };

// The value's name, which forms the button's key "trilho-<name>".
constexpr std::string_view nomeDoDestino(DestinoDoTrilho d) {
  switch (d) {
  case DestinoDoTrilho::inicio: return "inicio";
  case DestinoDoTrilho::biblioteca: return "biblioteca";
  case DestinoDoTrilho::tarefas: return "tarefas";
  case DestinoDoTrilho::conexoes: return "conexoes";
  case DestinoDoTrilho::personalizar: return "personalizar";
  case DestinoDoTrilho::iaLocal: return "iaLocal";
  case DestinoDoTrilho::mensagens: return "mensagens";
  case DestinoDoTrilho::ajustes: return "ajustes";
  }
  return {};
}

} // namespace zerezi
