#pragma once
// The icon of an AI activity: a tinted rounded square with the tool's icon
// in the tool's colour, a ring while it runs, the error icon on a failure.
#include <cstdint>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EntradasDoIcone {
  std::string ferramenta; // empty: not about a tool
  bool pensamento = false; // the reasoning icon instead of the tool's
  bool falhou = false;
  int tamanho = 18;
  bool emCurso = false;
  std::optional<std::string> icone; // a role replacing the tool's icon
  std::optional<std::uint32_t> cor; // ARGB replacing the tool's colour
};

// Named "icone-em-curso" while it runs, else "icone-de-atividade"; its data
// "icone" (role) and "cor" (ARGB) tell what it draws.
GtkWidget* IconeDeAtividade(const EntradasDoIcone& entradas);
// The icon theme's name for a role ("check-circle", "shield", ...).
const char* nomeDoIcone(const std::string& papel);

} // namespace zerezi
