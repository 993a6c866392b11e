#pragma once
// "Conexões": every place where the person works (local projects, SSH
// servers, folders other devices share, chat folders) with its live state,
// its detail and its actions. Opened from the app rail and, embedded, from
// the settings page.
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;
struct Projeto;

// A page named "conexoes-page"; `embutida`, a plain heading instead of a bar.
GtkWidget* ConexoesPage(AppState& estado, bool embutida);

// Registers the page for the settings destination "ssh".
void instalarPaginaDeConexoes();

namespace conexoes_page {

// What the page asks other screens for; tests answer in their place.
struct Escolhas {
  std::function<base::Tarefa<std::optional<std::string>>(GtkWidget*)> pasta;
  std::function<base::Tarefa<std::optional<Projeto>>(GtkWidget*)> pastaDeOutroAparelho;
  // The SSH form for the loose terminal, pre-filled from `pre` when given.
  std::function<base::Tarefa<bool>(GtkWidget*, const Projeto* pre)> formularioSsh;
};
// The system's folder chooser, the LAN panel and the SSH form, until replaced.
Escolhas& escolhas();

} // namespace conexoes_page
} // namespace zerezi
