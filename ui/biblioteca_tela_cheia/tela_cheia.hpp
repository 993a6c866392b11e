#pragma once
// The library's full-screen viewer over the window: the items the page
// showed, one per page, with the item actions under each. The viewer does
// no action itself; it hands each to the page.
#include <functional>
#include <vector>

#include "base/tarefa.hpp"
#include "ui/biblioteca_pecas/exibicao_biblioteca.hpp"

namespace zerezi {
namespace biblioteca_ui {

struct OperacoesDaTelaCheia {
  std::function<std::vector<AcaoImagem>(const ItemDaBiblioteca&)> acoesDe;
  std::function<RotuloComIcone(AcaoImagem)> rotuloDaAcao;
  // True only when the item no longer exists.
  std::function<base::Tarefa<bool>(AcaoImagem, ItemDaBiblioteca)> executarAcao;
  std::function<base::Tarefa<void>(ItemDaBiblioteca)> abrirArquivo;
};

// Opens the viewer over `contexto`'s window; returns its widget
// ("biblioteca-tela-cheia"), which is destroyed when the viewer closes.
GtkWidget* abrirTelaCheia(AppState& estado, GtkWidget* contexto, std::vector<ItemDaBiblioteca> itens, int indice,
                          OperacoesDaTelaCheia operacoes);
// False once the viewer `tela` has begun to close (it fades out first).
bool telaCheiaAberta(GtkWidget* tela);

} // namespace biblioteca_ui
} // namespace zerezi
