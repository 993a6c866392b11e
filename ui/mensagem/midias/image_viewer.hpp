#pragma once
// The full-window image viewer: pages through media, zooms, downloads and
// copies the current item, and keeps sensitive items blurred until revealed.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

struct PedidoDaImagem {
  std::vector<std::string> fontes; // an empty text: an item without a picture
  int indice = 0;
  std::string mime = "image/jpeg";
  std::optional<std::vector<std::string>> mimes;
  std::optional<std::vector<bool>> sensiveis;
  std::set<int> reveladas;
  std::optional<std::vector<std::string>> legendas;
  std::optional<std::vector<std::string>> origens;
  // Used instead of the shown source to download, copy and open the file.
  std::optional<std::vector<std::string>> arquivos;
};

// Opens the viewer over the window of `contexto`; `aoFechar` runs once it
// is closed. Answers the viewer's window.
GtkWidget* abrirImagem(AppState& estado, GtkWidget* contexto, PedidoDaImagem pedido,
                       std::function<void()> aoFechar = {});

// What a viewer shows now, for its tests.
int posicaoDoVisualizador(GtkWidget* janela);
double escalaDoVisualizador(GtkWidget* janela);
bool visualizadorEncerrado(GtkWidget* janela);

} // namespace zerezi
