#include "ui/biblioteca_tela_cheia/tela_cheia.hpp"

namespace zerezi::biblioteca_ui {

GtkWidget* abrirTelaCheia(AppState&, GtkWidget*, std::vector<ItemDaBiblioteca>, int, OperacoesDaTelaCheia) {
  return nullptr;
}

} // namespace zerezi::biblioteca_ui
