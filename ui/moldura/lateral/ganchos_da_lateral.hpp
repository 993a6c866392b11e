#pragma once

#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// What the conversation sidebar asks of the menus, the folder actions and the
// account panel, which live in their own files; each is installed once at
// start and an empty one leaves its control inert.
struct GanchosDaLateral {
  struct Ponto {
    bool valido = false; // false: open under the control instead
    double x = 0;        // root coordinates of the pointer
    double y = 0;
  };
  // The menu of a conversation row.
  std::function<void(GtkWidget* linha, const std::string& conversaId, Ponto ponto)> menuDaConversa;
  // The menu of a folder group's header; `pasta` is the folder's name.
  std::function<void(GtkWidget* cabecalho, const std::string& pasta, Ponto ponto)> menuDaPasta;
  // A conversation dropped on a folder group ("" for no folder).
  std::function<void(const std::string& conversaId, const std::string& pasta)> moverParaPasta;
  // The archived conversations page.
  std::function<void(GtkWidget* origem)> abrirArquivadas;
  // A team's shared AI room listed among the chats: opened, and its menu.
  std::function<void(GtkWidget* origem, const std::string& salaId)> abrirSalaCompartilhada;
  std::function<void(GtkWidget* linha, const std::string& salaId, Ponto ponto)> menuDaSalaCompartilhada;
  // The account panel at the sidebar's foot; none: no panel.
  std::function<GtkWidget*()> painelDaConta;

  static GanchosDaLateral& instance();
};

} // namespace zerezi
